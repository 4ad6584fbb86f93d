/*
 * Reads, for one header table, the documents split into internal ones and what is needed to judge
 * them. ContaDocumenti and PerDocumento pick the main documents with the same date filter. For
 * each of these, the caller passes its date and a number prefix to Totali and SenzaProfessionista,
 * and a service code to Offerte. Those three reuse query members whose text is set once in the
 * constructor, so each call only binds values, opens, copies the result and closes.
 * ProfessionistiPrestazione stands apart and reads through a LetturaIsolata of its own.
 */
#include "settings/LettureInterne.h"

namespace curavel {

// The table name is joined into the SQL text because a parameter can stand for a value but not for
// a table. An object therefore serves one table for its whole life, and tabella must come from a
// fixed list.
LettureInterne::LettureInterne(IBDatabase *db, IBTransaction *tr, const QString &tabella)
    : db_(db), tr_(tr), tabella_(tabella), importi_(nullptr, db, tr), mancanti_(nullptr, db, tr),
      servizio_(nullptr, db, tr)
{
    // a document's internal documents: its date, and its number followed by INT
    importi_.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS N,SUM(TOTALEFATTURA) AS TOTDOC,"),
                               QStringLiteral("SUM(IMPORTOIVA) AS TOTIVA"), "FROM " + tabella,
                               QStringLiteral("WHERE (DATAFATTURA=:DATA)AND"),
                               QStringLiteral("(NFATTURA STARTING WITH :PREFISSO)")};
    mancanti_.SQL = QStringList{QStringLiteral("SELECT ID,DATAFATTURA,NFATTURA,CODICEPRESTAZIONE"), "FROM " + tabella,
                                QStringLiteral("WHERE (DATAFATTURA=:DATA)AND"),
                                QStringLiteral("(NFATTURA STARTING WITH :PREFISSO)AND"),
                                QStringLiteral("(CODICEPROFESSIONISTA IS NULL)")};
    // The LEFT JOIN keeps a price list row whose professional is absent from PROFESS, with CODICE
    // and RAGSOC null. Such a row still counts as an offer in the result of Offerte.
    servizio_.SQL = QStringList{QStringLiteral("SELECT A.CODICEPRESTAZIONE,B.CODICE,B.RAGSOC"),
                                QStringLiteral("FROM PRESTAZ A LEFT JOIN PROFESS B ON"),
                                QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICE)"),
                                QStringLiteral("WHERE A.CODICEPRESTAZIONE=:PRESTAZIONE")};
}

// Shared by the count and the list so that both select the same documents. Whoever appends these
// lines must bind DATAINIZIALE and DATAFINALE; both ends of the range are included.
QStringList LettureInterne::condizioni() const
{
    return {QStringLiteral("WHERE (TIPOFATT='STD MOLTI')"), QStringLiteral("AND(DATAFATTURA>=:DATAINIZIALE)"),
            QStringLiteral("AND(DATAFATTURA<=:DATAFINALE)")};
}

qint64 LettureInterne::ContaDocumenti(const QDate &inizio, const QDate &fine)
{
    IBQuery conta(nullptr, db_, tr_);
    conta.SQL = QStringList{"SELECT COUNT(*) AS TOT FROM " + tabella_} + condizioni();
    conta.SetParam(QStringLiteral("DATAINIZIALE"), inizio);
    conta.SetParam(QStringLiteral("DATAFINALE"), fine);
    conta.Open();
    const qint64 totale = conta.FieldByName(QStringLiteral("TOT")).AsInt64();
    conta.Close();
    return totale;
}

void LettureInterne::PerDocumento(const QDate &inizio, const QDate &fine,
                                  const std::function<void(const DocumentoConInterne &)> &azione)
{
    IBQuery elenco(nullptr, db_, tr_);
    elenco.SQL =
        QStringList{QStringLiteral("SELECT DATAFATTURA,NFATTURA,TOTALEIMPORTI"), "FROM " + tabella_} + condizioni();
    elenco.SetParam(QStringLiteral("DATAINIZIALE"), inizio);
    elenco.SetParam(QStringLiteral("DATAFINALE"), fine);
    elenco.Open();
    // The list is still open while azione runs. The action may call Totali, SenzaProfessionista
    // and Offerte because they work on other query objects.
    for (; !elenco.Eof(); elenco.Next())
        azione({elenco.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                elenco.FieldByName(QStringLiteral("NFATTURA")).AsString(),
                elenco.FieldByName(QStringLiteral("TOTALEIMPORTI")).AsImporto()});
    elenco.Close();
}

TotaliInterne LettureInterne::Totali(const QDate &data, const QString &prefisso)
{
    importi_.SetParam(QStringLiteral("DATA"), data);
    importi_.SetParam(QStringLiteral("PREFISSO"), prefisso);
    importi_.Open();
    TotaliInterne t;
    t.quante = importi_.FieldByName(QStringLiteral("N")).AsInt64();
    // COUNT gives one row even when nothing matches, but SUM over no rows is NULL. The sums are
    // read only when there are documents, otherwise they keep their initial values.
    if (t.quante != 0) {
        t.totaleDocumenti = importi_.FieldByName(QStringLiteral("TOTDOC")).AsImporto();
        t.totaleIva = importi_.FieldByName(QStringLiteral("TOTIVA")).AsImporto();
    }
    importi_.Close();
    return t;
}

std::vector<InternaSenzaProfessionista> LettureInterne::SenzaProfessionista(const QDate &data, const QString &prefisso)
{
    mancanti_.SetParam(QStringLiteral("DATA"), data);
    mancanti_.SetParam(QStringLiteral("PREFISSO"), prefisso);
    mancanti_.Open();
    std::vector<InternaSenzaProfessionista> interne;
    for (; !mancanti_.Eof(); mancanti_.Next())
        interne.push_back({mancanti_.FieldByName(QStringLiteral("ID")).AsInt64(),
                           mancanti_.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                           mancanti_.FieldByName(QStringLiteral("NFATTURA")).AsString(),
                           mancanti_.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString()});
    mancanti_.Close();
    return interne;
}

std::vector<OffertaPrestazione> LettureInterne::Offerte(const QString &prestazione)
{
    servizio_.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    servizio_.Open();
    std::vector<OffertaPrestazione> offerte;
    for (; !servizio_.Eof(); servizio_.Next())
        offerte.push_back({servizio_.FieldByName(QStringLiteral("CODICE")).AsString(),
                           servizio_.FieldByName(QStringLiteral("RAGSOC")).AsString()});
    servizio_.Close();
    return offerte;
}

QStringList ProfessionistiPrestazione(IBDatabase *db, const QString &prestazione)
{
    // q is a reference obtained from l, so l has to stay in scope until the last row is read.
    LetturaIsolata l(db);
    IBQuery &q = l.Apri({QStringLiteral("SELECT CODICEPROFESSIONISTA"), QStringLiteral("FROM PRESTAZ"),
                         QStringLiteral("WHERE CODICEPRESTAZIONE=:PRESTAZIONE")},
                        {{QStringLiteral("PRESTAZIONE"), prestazione}});
    QStringList codici;
    for (; !q.Eof(); q.Next())
        codici << q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    return codici;
}

} // namespace curavel
