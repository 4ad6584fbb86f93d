/*
 * Tells whether an archive has a table by counting the rows of its system catalogue that bear
 * exactly the given name.
 */
#include "foundation/CatalogoArchivio.h"

#include "platform/IBDatabase.h"

namespace curavel {

bool TabellaPresente(IBTransaction *tr, const QString &nome)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
    q.SetParam(QStringLiteral("NOME"), nome);
    q.Open();
    return q.Fields(0).AsInteger() != 0;
}

} // namespace curavel
