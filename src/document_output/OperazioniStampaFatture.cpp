#include "document_output/OperazioniStampaFatture.h"

#include <QDateTime>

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

DataENumero DataENumeroDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return {};
    return {q.Fields(0).AsDate(), q.Fields(1).AsString().trimmed()};
}

void RegistraCopiaPDF(IBDatabase *db, const CopiaPDF &c, int operatore, const std::function<qint64()> &nuovoId)
{
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    q.SQL = {QStringLiteral("SELECT ID FROM DOCESTERNI"),
             QStringLiteral("WHERE PERCORSOPARZIALE=:CARTELLA AND NOMEFILE=:NOME")};
    q.SetParam(QStringLiteral("CARTELLA"), c.cartella);
    q.SetParam(QStringLiteral("NOME"), c.nome);
    q.Open();
    const bool esiste = !q.Eof();
    qint64 id = esiste ? q.Fields(0).AsInt64() : 0;
    q.Close();
    const QDateTime adesso = QDateTime::currentDateTime();
    if (!esiste) {
        id = nuovoId();
        q.SQL = {QStringLiteral("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,"),
                 QStringLiteral("PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,"),
                 QStringLiteral("OPERATOREINSERIMENTO,TIPO) VALUES("),
                 QStringLiteral(":ID,:BASE,:CARTELLA,:NOME,:ADESSO,:UTENTE,2)")};
        q.SetParam(QStringLiteral("ID"), id);
        q.SetParam(QStringLiteral("BASE"), c.base);
        q.SetParam(QStringLiteral("CARTELLA"), c.cartella);
        q.SetParam(QStringLiteral("NOME"), c.nome);
        q.SetParam(QStringLiteral("ADESSO"), adesso);
        q.SetParam(QStringLiteral("UTENTE"), operatore);
        q.ExecSQL();
    } else {
        q.SQL = {QStringLiteral("UPDATE DOCESTERNI SET"), QStringLiteral("DATAORAULTIMOAGGIORNAMENTO=:ADESSO,"),
                 QStringLiteral("OPERATOREAGGIORNAMENTO=:UTENTE"), QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ADESSO"), adesso);
        q.SetParam(QStringLiteral("UTENTE"), operatore);
        q.SetParam(QStringLiteral("ID"), id);
        q.ExecSQL();
    }
    // the next line number among the file's links, for a document not yet linked
    q.SQL = {QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,"),
             QStringLiteral("TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO)"),
             QStringLiteral("SELECT GEN_ID(IDDOCESTERNICOLLCOUNTER,1),CAST(:FILE AS INTEGER),"),
             QStringLiteral("(SELECT COALESCE(MAX(NRIGA),0)+1 FROM DOCESTERNICOLL WHERE IDDOCESTERNO=:FILE),"),
             QStringLiteral("CAST(:TIPO AS VARCHAR(20)),CAST(:DOCUMENTO AS VARCHAR(40)) FROM RDB$DATABASE"),
             QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM DOCESTERNICOLL"),
             QStringLiteral("WHERE IDDOCESTERNO=:FILE AND RIFCOLLEGAMENTO=:DOCUMENTO)")};
    q.SetParam(QStringLiteral("FILE"), id);
    q.SetParam(QStringLiteral("TIPO"), c.tipoCollegamento);
    q.SetParam(QStringLiteral("DOCUMENTO"), c.documento);
    q.ExecSQL();
    g.Conferma();
}

} // namespace curavel
