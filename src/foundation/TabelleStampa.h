#pragma once
// The per-user print tables of the main archive, which the report library
// reads: their statements, and the steps of a print run over them, each
// answering with the message the run tells when it fails. Nothing here shows
// anything; the print run (RichiestaStampa.h) does.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "foundation/Esito.h"

namespace curavel {

class IBQuery;
class IBTransaction;
class TTabXForm;

// Makes a print table through q and its transaction, which it neither starts
// nor ends: the columns as SQL definitions, then the primary key on chiave,
// named tabella + nomeChiave; no key when chiave is empty.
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
// when unica (the rows' columns, no key). base is drawn here from the user's
// code and the print counter; each table is committed on its own.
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
