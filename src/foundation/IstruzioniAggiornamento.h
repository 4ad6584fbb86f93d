#pragma once
// The modify and insert statements of an update object, built from the fields
// of a query over one table: what a window that edits the rows it reads (a
// position table, a grid's stored layout) sends back. Building one from a query
// runs the query's text once more in its transaction, which it starts when
// needed, and throws IBError on failure.
#include <QString>
#include <QStringList>

namespace curavel {

class IBQuery;

// The statements of an update object.
struct TAggiornamentoSQL {
    QStringList ModifySQL, InsertSQL;
};

// Both statements for `tabella` from its column names, in their order; the
// caller appends the WHERE lines of the modify statement.
TAggiornamentoSQL IstruzioniDaCampi(const QString &tabella, const QStringList &campi);

// Fills the modify (tipo "UPDATE") or insert (tipo "INSERT") statement of `agg`
// from the fields of `query`, for `tabella`; any other kind changes nothing.
// The caller appends the WHERE lines of the modify statement.
void ComponiSQLAggiornamento(IBQuery *query, const QString &tabella, const QString &tipo, TAggiornamentoSQL *agg);

} // namespace curavel
