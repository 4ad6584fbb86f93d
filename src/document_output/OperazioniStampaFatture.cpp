#include "document_output/OperazioniStampaFatture.h"

#include "document_data/TipiDocumento.h"
#include "platform/IBDatabase.h"

namespace curavel {

std::optional<int> TipoIvaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT TIPOIVA"), "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsInteger();
}

QString EmailClienteDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT B.EMAIL"), "FROM " + d.Testata() + " A LEFT JOIN CLIENTI B ON",
             QStringLiteral("(A.CODICECLIENTE=B.CODICE)"), QStringLiteral("WHERE (A.ID=:ID)")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

QStringList TabelleStampaAbbandonate(IBDatabase *db, const QString &prefisso, const QString &marca)
{
    // the tables of this user only: the attachments of the others need not all be in sight
    LetturaIsolata lettura(db);
    IBQuery &q = lettura.Apri(
        {QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R"),
         QStringLiteral("WHERE R.RDB$RELATION_NAME STARTING WITH :PREFISSO AND R.RDB$OWNER_NAME=CURRENT_USER"),
         QStringLiteral("AND R.RDB$DESCRIPTION STARTING WITH CAST(:MARCA AS VARCHAR(40))"),
         QStringLiteral("AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A WHERE"),
         QStringLiteral(
             "CAST(R.RDB$DESCRIPTION AS VARCHAR(80))=CAST(:ATTACCO AS VARCHAR(40)) || A.MON$ATTACHMENT_ID)")},
        {{QStringLiteral("PREFISSO"), prefisso}, {QStringLiteral("MARCA"), marca}, {QStringLiteral("ATTACCO"), marca}});
    QStringList tabelle;
    for (; !q.Eof(); q.Next())
        tabelle << q.Fields(0).AsString();
    return tabelle;
}

void SegnaDocumentoStampato(IBDatabase *db, const DescrittoreDocumento &d, qint64 id)
{
    IBTransaction tr(nullptr, db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, db, &tr);
    q.SQL = {"UPDATE " + d.Testata() + " SET", QStringLiteral("STAMPATO=1"), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    q.ExecSQL();
    g.Conferma();
}

} // namespace curavel
