#pragma once
// What the host keeps of the users database, and the demo installation.
#include <QString>

namespace Ospite {

// Opens <cartella>user/user.fdb (creating the file when missing, unless it is
// a server's) and creates the host's tables UTENTI, TABPLIMBAR and
// QUARLLOGFUNZ that are missing.
bool TabelleOspite(const QString &cartella, QString *errore);

// Lays out a demo installation in cartella: the program and its libraries,
// the users database with one user and his company's parameters, the main
// archive from the schema with its sample rows, the bin and temporary folders.
// An installation already there is kept as it is.
bool PreparaDemo(const QString &sorgente, const QString &cartella, QString *errore);

// Makes sure the host's window log has the slot.
void RegistraFinestra(const QString &cartella, int finestra, const QString &descrizione);

} // namespace Ospite
