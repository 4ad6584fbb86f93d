/*
 * Reads two one-column lists from the accounting archive, each through a local query that
 * primaColonna opens and empties into a list.
 */
#include "settings/ElenchiContabilita.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Expects the SQL and its parameters to be set. No rows give an empty list.
QStringList primaColonna(IBQuery &q)
{
    q.Open();
    QStringList valori;
    for (; !q.Eof(); q.Next())
        valori << q.Fields(0).AsString();
    q.Close();
    return valori;
}

} // namespace

QStringList LineeFattureContabilita(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    // The transaction must be running before primaColonna opens the query. It is not ended here;
    // that stays with the caller.
    tr->Assicura();
    q.SQL = {QStringLiteral("SELECT NOME FROM LINEE WHERE TIPO=:TIPO ORDER BY NOME")};
    q.SetParam(QStringLiteral("TIPO"), QStringLiteral("FT"));
    return primaColonna(q);
}

QStringList TipiDocumentoContabilita(IBDatabase *db, IBTransaction *tr, const QString &linea)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {QStringLiteral("SELECT"),    QStringLiteral("  TIPODOCUMENTO"), QStringLiteral("FROM"),
             QStringLiteral("  TIPIDOC"), QStringLiteral("WHERE"),           QStringLiteral("  LINEA=:LINEA"),
             QStringLiteral("ORDER BY"),  QStringLiteral("  TIPODOCUMENTO")};
    q.SetParam(QStringLiteral("LINEA"), linea);
    return primaColonna(q);
}

} // namespace curavel
