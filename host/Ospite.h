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

// A clinic's own installation, laid out from nothing: who the practice is and
// where its data go.
struct NuovaInstallazione {
    QString cartella;   // the main archive is cartella/dati/archivio.fdb
    QString ditta;      // the practice's name, the first user's company
    QString partitaIva; // eleven digits
    QString nomeUtente; // the first user, number 1
    QString bin, temp;  // empty: bin/ and temp/ under cartella
};

// Lays out an empty installation: the users database of the program in
// programma (made here, or reached through the server its user/dati.ini
// names) with the host's tables, the first user of the practice and his
// company parameters; the main archive with the installation's tables and no
// rows but the practice's name and VAT number, created through the server
// that the dati.ini of its folder names, else here; the bin folder with the
// program's report projects, and the temporary folder. Refused, before
// anything is written, when the users database has users or the archive is
// there: an installation in use is never laid over.
bool PreparaInstallazione(const QString &programma, const NuovaInstallazione &nuova, QString *errore);

// Makes sure the host's window log has the slot.
void RegistraFinestra(const QString &cartella, int finestra, const QString &descrizione);

} // namespace Ospite
