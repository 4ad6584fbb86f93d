#pragma once
// What the settings offer to choose from the accounting program's archive:
// its invoice lines and a line's document kinds. Each reads in the
// transaction given, started when it is not, and throws IBError on failure.
#include <QString>
#include <QStringList>

namespace curavel {

class IBDatabase;
class IBTransaction;

// The names of the invoice lines (LINEE of kind FT), in order.
QStringList LineeFattureContabilita(IBDatabase *db, IBTransaction *tr);
// The document kinds of the line, in order.
QStringList TipiDocumentoContabilita(IBDatabase *db, IBTransaction *tr, const QString &linea);

} // namespace curavel
