#pragma once
// The agenda history (STOAGE) of one professional over a range of days, as
// the rebuild from history previews it: how many rows, and the preview's
// dataset. The count reads in the caller's transaction and throws IBError on
// failure; the professional's code is bound as given.
#include <QDate>
#include <QString>

namespace curavel {

class IBQuery;
class IBTransaction;

qint64 ContaStoricoAgenda(IBTransaction *tr, const QDate &inizio, const QDate &fine, const QString &professionista);
// The dataset's text and values: the rows by day, then professional.
void PreparaAnteprimaStorico(IBQuery &q, const QDate &inizio, const QDate &fine, const QString &professionista);

} // namespace curavel
