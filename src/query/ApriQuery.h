#pragma once
// The entries of the Firebird query window and the openers the query library
// installs for the areas below it: F8 of the data grid (and the clients'
// "Stampa") and the Paradox window of the accounting look-ups.
//
// The window never works on the caller's connection: it opens a private
// attachment with the caller's connection parameters and a read-only copy of
// the caller's transaction parameters, so the caller's data set, transaction
// and row locks stay as they were. With the engine of this process that
// attachment reads as UtenteLetturaQuery.
//
// Paths written for the old installations' Windows folder ("c:\windows\...",
// and the default folder "C:\WINDOWS") stand for one local place: the
// program's folder (CartellaProgramma()).
#include <QString>

class QWidget;

namespace curavel {

class IBDatabase;
class IBTransaction;

// The user the window's own attachment reads as with the engine of this
// process: SELECT on the archive's tables and views, nothing else.
inline const QString UtenteLetturaQuery = QStringLiteral("LETTORE_QUERY");

// The INI of the query library as the callers name it.
inline const QString IniQueryPredefinito = QStringLiteral("c:\\windows\\plimbar.ini");

// A path as the program can open it: the Windows folder mapped to the program's
// folder, backslashes turned into slashes; any other path as it is. The
// query library's INI is the running account's own (FileIniQuery): the
// program's folder is root's, and one file there would be every account's.
QString PercorsoLocale(const QString &percorso);

// A key of an INI named as the callers name it; the default when the file
// (or its name) is missing. For the query library's INI, a key the account's
// own file lacks is read from plimbar.ini in the program's folder, the
// installation's preset for every account (never written).
QString LeggiIni(const QString &file, const QString &sezione, const QString &chiave, const QString &predefinito = {});

// The caller's open table (its name) on its transaction, the caller's connection.
void ApriQueryIB(const QString &tabella, IBTransaction *transazione, IBDatabase *db, const QString &cartellaBin,
                 const QString &cartellaLavoro, const QString &ditta, bool eseguiAllApertura);
void ApriQueryIBIni(const QString &tabella, IBTransaction *transazione, IBDatabase *db, const QString &cartellaBin,
                    const QString &cartellaLavoro, const QString &ditta, bool eseguiAllApertura,
                    const QString &fileIni);
// Returns once the window has closed. A connection or a table that cannot be
// opened is told to the user and opens no window.
void ApriQueryIBConnessione(const QString &tabella, IBTransaction *transazione, IBDatabase *db,
                            const QString &cartellaBin, const QString &cartellaLavoro, const QString &ditta,
                            bool eseguiAllApertura, const QString &fileIni, int utente);

// Installs GestoreQueryGriglia() and FinestraQuery(); run when the library loads.
void InstallaApritoriQuery();

} // namespace curavel
