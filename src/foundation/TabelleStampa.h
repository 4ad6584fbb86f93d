#pragma once
// The per-user print tables of the main archive, which the report library
// reads: their statements, and the steps of a print run over them, each
// answering with the message the run tells when it fails. Nothing here shows
// anything; the print run (RichiestaStampa.h) does.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/Esito.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TTabXForm;

// The names of the per-user print tables begin with it.
inline const QString PrefissoTabelleStampa = QStringLiteral("TMP_ST_USER");

// The statement (an EXECUTE BLOCK, run with ParamCheck off) marking print
// tables, in the transaction that makes them, as the attachment's that runs
// it: their comment ends with the engine's number of the connection.
QStringList MarcaturaTabelleStampa(const QStringList &tabelle);

// Drops this user's print tables that no live attachment holds (a process
// killed mid-print left them), each in a transaction of its own, saying
// nothing. A table marked by a live attachment stays (another workstation
// prints under the same user); an unmarked one goes only when no other
// attachment of the user is open. A lost server is thrown; any other failure
// leaves the table.
void EliminaTabelleStampaAbbandonate(IBDatabase *db);

// The base of a new print run's table names, from the user's code and the
// print counter, once the abandoned print tables are dropped.
QString NuoveTabelleStampa(TTabXForm *tabX);

// Makes a print table through q and its transaction, which it neither starts
// nor ends: the columns as SQL definitions, then the primary key on chiave,
// named tabella + nomeChiave; no key when chiave is empty. It is marked as
// this attachment's (MarcaturaTabelleStampa).
void CreaTabellaStampa(IBQuery &q, const QString &tabella, const QStringList &colonne, const QStringList &chiave,
                       const QString &nomeChiave);

// Drops a print table of the main archive when it exists, through q and its
// transaction, which it neither starts nor ends; a failure raises, q holding
// the statement that failed.
void EliminaTabellaStampa(IBQuery &q, const QString &tabella);

// The statement the report library runs over a print table of its own.
QString SelezioneTabellaStampa(const QString &tabella);

// A print run's tables, named base + "_T" and base + "_R" (heads with
// NPAGINA, rows with NPAGINA, NRIGA before their own columns), or base alone
// when unica (the rows' columns, no key). base is drawn here
// (NuoveTabelleStampa); each table is committed on its own.
Esito CreaTabelleRichiesta(TTabXForm *tabX, bool unica, const QStringList &colonneTestate,
                           const QStringList &colonneRighe, QString &base);
// The run's values, in one transaction: the one head row (page 1) and the
// rows numbered from 1, in the order of the columns.
Esito RiempiTabelleRichiesta(TTabXForm *tabX, const QString &base, bool unica, const QStringList &colonneTestate,
                             const QStringList &colonneRighe, const QVariantList &testata,
                             const std::vector<QVariantList> &righe);
// The run's tables dropped, each committed on its own; the first failure stops.
Esito EliminaTabelleRichiesta(TTabXForm *tabX, const QStringList &tabelle);

// A print window's table dropped or emptied in tr, committed, or rolled back
// and refused with messaggio.
Esito EliminaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio);
Esito SvuotaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio);

} // namespace curavel
