#pragma once
// The statements the data grid writes around its list's own: the list's rows
// limited by one more condition, and the same rows giving other values (a
// row's sort values read by its key).
#include <QString>
#include <QStringList>

namespace curavel {

// The statement of a list with one more condition on its rows, its own
// condition kept whole in brackets (an OR of its own must not take the new
// one in); empty when its shape is not the plain SELECT ... FROM ... [WHERE]
// of a list.
QString ConCondizione(const QStringList &sql, const QString &condizione);

// The statement with another list of selected values; empty without a FROM.
QString ConValori(const QString &testo, const QStringList &valori);

} // namespace curavel
