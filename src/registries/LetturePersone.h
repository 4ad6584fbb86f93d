#pragma once
// The persons registry's search (PERSONE), as the registry form's criteria
// lines and summary: the code compared exactly (typed apostrophes stored as
// "´"), the name contained in any case; an empty value is no criterion.
#include <QString>
#include <QStringList>

namespace curavel {

void CriteriRicercaPersone(const QString &codice, const QString &ragioneSociale, QStringList &sql, QString &sommario);

} // namespace curavel
