#pragma once
// The stored layout rows of one grid as its personalisation dialog shows and
// edits them (titles, colours, visibility): the dialog's query prepared, with
// the statement that writes one row back, and that write. Both run in the
// dialog's own transaction, which the dialog ends; they commit nothing and
// throw IBError on failure.
#include <QString>
#include <QVariant>

#include "foundation/IstruzioniAggiornamento.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// One row of the dialog.
struct RigaPersonalizzata {
    QString nomeCampo, nomeColonna;
    QVariant colore; // null: the grid's own
    bool visibile = true;
    int posizione = 0;
};

// Sets q's text to the grid's rows (the table's name written as given) and
// builds in agg the statement that writes one back, keyed by the grid and the
// row's position; agg inserts nothing. Building it reads the rows once.
void PreparaRighePersonalizzazione(IBQuery &q, TAggiornamentoSQL &agg, const QString &tabella, int situazione,
                                   int utente, int progetto);

// One row written back through agg, in tr (started when it is not); the title
// cut to its column.
void ScriviRigaPersonalizzata(IBDatabase *db, IBTransaction *tr, const TAggiornamentoSQL &agg,
                              const RigaPersonalizzata &riga);

} // namespace curavel
