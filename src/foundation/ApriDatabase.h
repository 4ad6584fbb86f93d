#pragma once
// Opening (and, where a file of this machine is missing, creating) every
// database of the system: through the dati.ini beside it to a server, by alias
// or share path, or by converting a network folder; asking for the server when
// the file is not on this machine (one that is there but does not open is said
// why, never a server's). A server is never asked to create one.
#include <QString>
#include <functional>

#include "platform/Esito.h"

class QWidget;

namespace curavel {

class IBDatabase;
class IBError;

// What an opening tells the operator on the way (a database created, a share
// named wrongly, why it stops) and the server it asks for when nothing works:
// the caller's dialogs, so that the opening shows none of its own. From a
// window (or none): the dialogs service's boxes and the server question over
// it (QelIn2Form.cpp); built empty, it tells nobody and asks nothing.
struct DialoghiApertura {
    DialoghiApertura() = default;
    DialoghiApertura(QWidget *proprietario);
    std::function<void(const QString &testo)> Informa;
    // The server's name and drive letter typed by the operator; false when not given.
    std::function<bool(QString &server, QString &lettera)> ChiediServer;
};

// Password of the database server's administrator used when none is given:
// the ISC_PASSWORD setting of the environment, else the server's usual default.
QString PasswordServerPredefinita();

// True when the dati.ini of cartella (ending with its separator) names a
// server: the folder's databases are that server's.
bool CartellaSuServer(const QString &cartella);

// True when a database can be looked for: its file is on this machine, or the
// dati.ini of its folder names the server that holds it (which then decides).
bool DatabaseRaggiungibile(const QString &percorso);

// The warning for a main archive DatabaseRaggiungibile did not find: the path
// it looked for, the dati.ini that names no server, and the setting to check.
QString ArchivioCuravelNonTrovato(const QString &percorso);

// Opens database on cartella + nomeFile ("archivio.fdb" when empty); cartella
// ends with its separator. Goes through when the database is connected at the
// end. A file missing on this machine is created empty by its engine; one a
// server lacks is never created there: an empty archive has none of the
// installation's tables, and the file is far more often a wrong Nome Server
// or Alias than a new one.
// soloApertura: an archive that must already exist (a reference, a peer's):
// nothing is created, and no server is asked for.
// A failure tells (an error) the name first asked for (the server's alias when
// dati.ini has one) and why it was not opened; for a file the server lacks
// (but soloApertura's), the server, the path asked for and the dati.ini to check.
Esito ApriArchivio(IBDatabase *database, const QString &cartella, const QString &nomeFile, const QString &utente,
                   const QString &password, const DialoghiApertura &dialoghi, bool soloApertura = false);
// ApriArchivio for the callers that rely only on the result.
bool ApriDatabaseArchivio(IBDatabase *database, const QString &cartella, const QString &nomeFile, const QString &utente,
                          const QString &password, const DialoghiApertura &dialoghi, bool soloApertura = false);

// Opens the users database, <cartellaProgramma>user/user.fdb. Without a server
// it is made when missing, unless its folder is closed to this account or the
// installation is in use (the main archive RicordaArchivioInstallazione noted
// holds clients or documents): an empty one would lose every user and
// setting, and the failure says how to restore it. Through the server that
// user/dati.ini names it is only opened: a file the server lacks is a wrong
// Nome Server or Alias far more often than a new installation, and it is
// created on the server once, when the server is set up. A failure tells why
// as ApriArchivio's; for a file the server lacks it names the server, the path
// asked for and the dati.ini to check.
// dialoghi: what the opening tells (the creation), a window's boxes unless given.
Esito ApriDatabaseUtenti(IBDatabase *database, const QString &cartellaProgramma,
                         const DialoghiApertura &dialoghi = DialoghiApertura(nullptr));

// Notes beside a users database of this machine the installation's main
// archive, just opened: ApriDatabaseUtenti looks there before making one.
void RicordaArchivioInstallazione(const QString &cartellaProgramma, const QString &archivio);

// Why an attempt on nome failed, in the user's words: a refused user or
// password, a server that does not answer, a file held by another engine (who
// holds it, when on this machine, and how to name the server), a file missing
// or not readable, else the engine's own text.
QString MotivoNonAperto(const IBError &errore, const QString &nome);

// Empty when the attachment's user may change the database's tables (its
// owner, or an administrator); else the message saying whose the archive is
// and how to make it the clinic user's.
QString ArchivioDiAltroUtente(IBDatabase *database);

// One connection attempt; a file of this machine is created when it does not
// exist, unless crea is false (through a server, never). While the users database is on a server (the
// dati.ini beside the program names one) a file is never opened, nor created,
// by this process's own engine: the attempt fails saying which dati.ini must
// name the server. A failure tells (an error) the name asked for and the
// reason, as MotivoNonAperto says it.
Esito TentaConnessione(IBDatabase *database, const QString &percorso, const QString &server, const QString &lettera,
                       const QString &utente, const QString &password, const DialoghiApertura &dialoghi,
                       bool crea = true);
// TentaConnessione for the callers that rely only on the result.
bool ConnettiOCreaDatabase(IBDatabase *database, const QString &percorso, const QString &server, const QString &lettera,
                           const QString &utente, const QString &password, const DialoghiApertura &dialoghi,
                           bool crea = true);

// The name an attempt opens: server + ":" + path (the path's first character
// replaced by the server's drive letter when one is given), or the path itself.
QString NomeDatabase(const QString &percorso, const QString &server, const QString &lettera);

// Turns a network folder \\server\share\rest into a path on the server.
// True means stop: make no local attempt.
bool ConvertiPercorsoRete(const QString &cartella, const QString &percorsoNelServer, QString &percorso,
                          bool &condivisioneConNome, const DialoghiApertura &dialoghi = DialoghiApertura(nullptr));

// Reads "Nome Server" and "Lettera Disco Server" from cartella's dati.ini,
// asking for them (and writing them there) when the server is missing.
void LeggiServerDatabase(QString &server, QString &lettera, const QString &cartella, const DialoghiApertura &dialoghi,
                         QString &serverLetto);

} // namespace curavel
