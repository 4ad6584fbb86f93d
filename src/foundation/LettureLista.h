#pragma once
// The statements the data grid writes around its list's own: the list's rows
// limited by one more condition, the same rows giving other values (a row's
// sort values read by its key), and the rows with a joined row alone.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace curavel {

class IBDatabase;
class IBTransaction;

// The statement of a list with one more condition on its rows, its own
// condition kept whole in brackets (an OR of its own must not take the new
// one in); empty when its shape is not the plain SELECT ... FROM ... [WHERE]
// of a list.
QString ConCondizione(const QStringList &sql, const QString &condizione);

// The statement with another list of selected values; empty without a FROM.
QString ConValori(const QString &testo, const QStringList &valori);

// The statement without the LEFT [OUTER] JOINs ON (...) of its own level
// that nothing else in it names (the list's keys read in its order need no
// joined row: a list found by its key has one row per key); what it cannot
// tell apart it keeps.
QString SenzaGiunzioniInutili(const QString &testo);

// The statement counting the list's rows up to `righe` (a long list costs
// no more); empty without a FROM.
QString ConteggioFinoA(const QString &testo, int righe);

// The statement with its one LEFT [OUTER] JOIN of `tabella` made an inner
// JOIN (the same rows where a row of it is joined, which the engine may then
// read first, by its own indexes); empty when the statement has no such join
// of its own level, or more than one.
QString ConGiunzioneInterna(const QString &testo, const QString &tabella);

// The statement read from the keys that name no row of `tabella` with a
// value in `colonna` (a key of no row, a row without the value, no key), for
// the rows whose joined `colonna` is NULL: the keys the two tables give read
// whole and grouped, then the rows of those keys by the list's own index,
// where the LEFT JOIN alone would look up the joined row of every row of the
// list. The rows are the same once the caller asks `colonna` IS NULL. Empty
// when the statement is not FROM T [alias] LEFT JOIN `tabella` ON (a = b).
QString DaiNonGiunti(const QString &testo, const QString &tabella, const QString &colonna);

// Whether indexes of `tabella` begin with `colonna` both ways, ascending and
// descending: a list sorted on it is read a span of its values at a time.
bool IndicizzataNeiDueVersi(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QString &colonna);

// The value of `colonna` in the row of `tabella` that has `passi` rows
// before it among those past `da` in the column's order (descending when
// `discendente`; from its first value when `da` is NULL), read by its index;
// NULL when the table ends before.
QVariant ValoreDopo(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QString &colonna,
                    const QVariant &da, int passi, bool discendente);

} // namespace curavel
