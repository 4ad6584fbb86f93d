#include "document_data/ScrittureDocumenti.h"

#include "platform/IBDatabase.h"

namespace curavel {

void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE FATTURE SET"), QStringLiteral("   PIANOTERAPIE=:PIANO"), QStringLiteral("WHERE"),
             QStringLiteral("   ID=:ID")};
    q.SetParam(QStringLiteral("PIANO"), piano ? QVariant(*piano) : QVariant());
    q.SetParam(QStringLiteral("ID"), idFattura);
    q.ExecSQL();
}

} // namespace curavel
