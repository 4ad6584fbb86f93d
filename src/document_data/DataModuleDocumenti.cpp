// The documents' facet: its private snapshot and the statements of each kind,
// written once over the kinds' table and prepared on first use.
#include "document_data/DataModuleDocumenti.h"

#include "document_data/IstruzioneDocumento.h"
#include "foundation/TabelleModificabili.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QStringList inserimento(const DescrittoreDocumento &d)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    if (d.numeroProfessionista)
        return {QStringLiteral("INSERT INTO %1 (ID,DATAFATTURA,NFTPROF,").arg(d.Testata()),
                QStringLiteral("CODICEPROFESSIONISTA,TIPOFATT,TIPOIVA,PUNTEGGIO,FLAG2,"),
                QStringLiteral("FLAG3,OP1,PAGAMENTO,BOLLOVIRTUALE,ANNONUMERO,NFATTURA) VALUES("),
                QStringLiteral(":ID,"),
                QStringLiteral(":DATAFATTURA,"),
                QStringLiteral(":NFTPROF,"),
                QStringLiteral(":CODICEPROFESSIONISTA,"),
                QStringLiteral("'STD UNO',"),
                QStringLiteral(":TIPOIVA,"),
                QStringLiteral("0,"),
                QStringLiteral(":FLAG2,"),
                QStringLiteral("0,"),
                QStringLiteral(":OP1,"),
                QStringLiteral("0,"),
                QStringLiteral(":BOLLOVIRTUALE,"),
                QStringLiteral(":ANNONUMERO,"),
                QStringLiteral(":NFATTURA)")};
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    return {QStringLiteral("INSERT INTO %1 (ID,DATAFATTURA,TIPOFATT,TIPOIVA,").arg(d.Testata()),
            QStringLiteral("PUNTEGGIO,FLAG2,FLAG3,OP1,PAGAMENTO,BOLLOVIRTUALE,ANNONUMERO,NFATTURA) VALUES("),
            QStringLiteral(":ID,"),
            QStringLiteral(":DATAFATTURA,"),
            QStringLiteral("'STD UNO',"),
            QStringLiteral(":TIPOIVA,"),
            QStringLiteral("0,"),
            QStringLiteral(":FLAG2,"),
            QStringLiteral("0,"),
            QStringLiteral(":OP1,"),
            QStringLiteral("0,"),
            QStringLiteral(":BOLLOVIRTUALE,"),
            QStringLiteral(":ANNONUMERO,"),
            QStringLiteral(":NFATTURA)")};
}

// The year of a number: the year of the day of insertion of the document
// that the numbering numbered (ANNONUMERO), the year of the date for any
// other number. The unique keys of the numbering hold in the same year.
const QString AnnoNumero = QStringLiteral("COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA))");

// The year's highest number is the first key of an index over the same
// expression (schema/archivio-documenti.sql): read, not searched for, with
// that key (CHIAVE), above which the year holds no number.
QStringList piuAlto(const DescrittoreDocumento &d)
{
    if (d.numeroPerData)
        // the highest number among the documents of the year's latest date; a
        // document not numbered yet (or left so) holds no number
        return {"SELECT FIRST 1 DATAFATTURA,NFATTURA," + AnnoNumero + "||NFATTURA AS CHIAVE",
                QStringLiteral("FROM %1").arg(d.Testata()), "WHERE (" + AnnoNumero + "=:ANNO)",
                QStringLiteral("AND(NFATTURA IS NOT NULL)"), QStringLiteral("ORDER BY DATAFATTURA DESC,NFATTURA DESC")};
    return {"SELECT FIRST 1 DATAFATTURA,NFATTURA," + AnnoNumero + "||NFATTURA AS CHIAVE",
            QStringLiteral("FROM %1").arg(d.Testata()), "WHERE (" + AnnoNumero + "||NFATTURA STARTING WITH :ANNO)",
            "ORDER BY " + AnnoNumero + "||NFATTURA DESC"};
}

// The year's numbers, given by the numbering or not, over the same index:
// one of them (CHIAVE the year and the number), or all (CHIAVE the year).
QStringList occupato(const DescrittoreDocumento &d)
{
    return {QStringLiteral("SELECT FIRST 1 NFATTURA FROM %1").arg(d.Testata()),
            "WHERE " + AnnoNumero + "||NFATTURA=:CHIAVE"};
}

QStringList numeriAnno(const DescrittoreDocumento &d)
{
    return {QStringLiteral("SELECT NFATTURA FROM %1").arg(d.Testata()),
            "WHERE " + AnnoNumero + "||NFATTURA STARTING WITH :CHIAVE"};
}

// A professional's numbers of the year (CHIAVE the code in ten characters and
// the year), one or all.
QStringList occupatoProfessionista(const DescrittoreDocumento &d)
{
    if (!d.numeroProfessionista)
        return {};
    return {QStringLiteral("SELECT FIRST 1 NFTPROF FROM %1").arg(d.Testata()),
            "WHERE RPAD(CODICEPROFESSIONISTA,10)||" + AnnoNumero + "||NFTPROF=:CHIAVE"};
}

QStringList numeriProfessionista(const DescrittoreDocumento &d)
{
    if (!d.numeroProfessionista)
        return {};
    return {QStringLiteral("SELECT NFTPROF FROM %1").arg(d.Testata()),
            "WHERE RPAD(CODICEPROFESSIONISTA,10)||" + AnnoNumero + "||NFTPROF STARTING WITH :CHIAVE"};
}

QStringList piuAltoProfessionista(const DescrittoreDocumento &d)
{
    if (!d.numeroProfessionista)
        return {};
    return {"SELECT FIRST 1 NFTPROF AS MAX_NFTPROF,RPAD(CODICEPROFESSIONISTA,10)||" + AnnoNumero +
                "||NFTPROF AS CHIAVE",
            QStringLiteral("FROM %1").arg(d.Testata()),
            "WHERE (RPAD(CODICEPROFESSIONISTA,10)||" + AnnoNumero + "||NFTPROF STARTING WITH :CHIAVE)",
            "ORDER BY RPAD(CODICEPROFESSIONISTA,10)||" + AnnoNumero + "||NFTPROF DESC"};
}

// The number given to an existing document, with the year it counts in; a
// professional's invoice would get its professional's number in the same
// statement (NULL leaves it as it is).
QStringList scritturaNumero(const DescrittoreDocumento &d)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    if (d.numeroProfessionista)
        return {QStringLiteral("UPDATE %1 SET").arg(d.Testata()),
                QStringLiteral("NFATTURA=:NFATTURA,"),
                QStringLiteral("NFTPROF=COALESCE(:NFTPROF,NFTPROF),"),
                QStringLiteral("ANNONUMERO=:ANNONUMERO"),
                QStringLiteral("WHERE"),
                QStringLiteral("  ID=:ID")};
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    return {QStringLiteral("UPDATE %1 SET").arg(d.Testata()), QStringLiteral("NFATTURA=:NFATTURA,"),
            QStringLiteral("ANNONUMERO=:ANNONUMERO"), QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
}

// What the totals are computed from, in one read: the header's VAT mode,
// stamp duty and single rate beside each of its rows' amount and rate; a
// document with no rows gives one row with none, a document that is not
// there nothing. Grouped by the caller: an engine's sort costs more than the
// rows of a document.
QStringList gruppi(const DescrittoreDocumento &d)
{
    return {QStringLiteral("SELECT T.TIPOIVA,T.FLAG1,T.PERCIVA AS ALIQUOTAUNICA,R.ALIQUOTAIVA,R.IMPORTO"),
            QStringLiteral("FROM %1 T LEFT JOIN %2 R ON R.IDFATTURA=T.ID").arg(d.Testata(), d.Righe()),
            QStringLiteral("WHERE T.ID=:ID")};
}

QStringList totali(const DescrittoreDocumento &d)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    QStringList l = {QStringLiteral("UPDATE %1 SET").arg(d.Testata()), QStringLiteral("TOTALEIMPORTI=:TOTALEIMPORTI,"),
                     QStringLiteral("TOTALEFATTURA=:TOTALEFATTURA")};
    for (const char *c : {"IMPORTOIVA", "IMPONIBILE1", "IMPONIBILE2", "IMPONIBILE3", "ALIQUOTA1", "ALIQUOTA2",
                          "ALIQUOTA3", "IMPOSTA1", "IMPOSTA2", "IMPOSTA3"})
        l << QStringLiteral(",%1=:%1").arg(QLatin1String(c));
    l << QStringLiteral("WHERE ID=:ID");
    return l;
}

} // namespace

TDataModuleDocumenti::Istruzioni::Istruzioni(const DescrittoreDocumento &d, IBDatabase *db, IBTransaction *lettura,
                                             IBTransaction *serie)
    : inserisci(db, nullptr, inserimento(d)), scriviNumero(db, nullptr, scritturaNumero(d)),
      piuAlto(db, lettura, curavel::piuAlto(d)), piuAltoProfessionista(db, lettura, curavel::piuAltoProfessionista(d)),
      salvato(db, lettura,
              {QStringLiteral("SELECT NFATTURA,%1 AS NFTPROF").arg(d.numeroProfessionista ? "NFTPROF" : "NULL"),
               QStringLiteral("FROM %1").arg(d.Testata()), QStringLiteral("WHERE ID=:ID")}),
      occupato(db, lettura, curavel::occupato(d)), numeriAnno(db, lettura, curavel::numeriAnno(d)),
      occupatoProfessionista(db, lettura, curavel::occupatoProfessionista(d)),
      numeriProfessionista(db, lettura, curavel::numeriProfessionista(d)),
      // an update that sets a column to itself: the row's lock, nothing changed
      bloccaSerie(db, serie,
                  {QStringLiteral("UPDATE NUMERAZIONI SET ANNO=ANNO"),
                   QStringLiteral("WHERE TABELLA=:TABELLA AND ANNO=:ANNO")}),
      nuovaSerie(db, serie, {QStringLiteral("INSERT INTO NUMERAZIONI (TABELLA,ANNO) VALUES (:TABELLA,:ANNO)")}),
      gruppi(db, nullptr, curavel::gruppi(d)), totali(db, nullptr, curavel::totali(d)),
      identificativi(db, nullptr,
                     {QStringLiteral("SELECT GEN_ID(%1,1) FROM RDB$DATABASE")
                          .arg(IdentificatoreSQL(QString::fromLatin1(d.generatoreId)))})
{
}

TDataModuleDocumenti::Istruzioni &TDataModuleDocumenti::Istruzioni::Scrivendo(IBTransaction *tr)
{
    for (IstruzioneDocumento *i : {&inserisci, &scriviNumero, &gruppi, &totali, &identificativi})
        i->q.SetTransaction(tr);
    tr->Assicura();
    return *this;
}

TDataModuleDocumenti::TDataModuleDocumenti(TDataModuleCuravelF *dm) : dm_(dm)
{
    // read-only and read-committed: kept open, it sees each commit as it comes
    // and holds back no garbage collection
    lettura_ = std::make_unique<TransazionePropria>(nullptr, dm->TabX()->IBDatabase1());
    lettura_->Params = {OpzioneTransazione::Read, OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                        OpzioneTransazione::NoWait};
    // waits for a series another workstation holds (each wait as long as the
    // numbering's time left); the engine's wait is what finds a dead holder
    // and frees its lock, after its DeadlockTimeout
    serie_ = std::make_unique<TransazionePropria>(nullptr, dm->TabX()->IBDatabase1());
    serie_->Params = {OpzioneTransazione::Write, OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                      OpzioneTransazione::Wait};
}

TDataModuleDocumenti::~TDataModuleDocumenti()
{
    // a document left open goes with the window's transaction, which rolls back
    aperto_.reset();
    rilasciaSerie();
    // the statements go before the transaction they read in
    for (auto &i : istruzioni_)
        i.reset();
    lettura_.reset();
    serie_.reset();
}

TDataModuleDocumenti::Istruzioni &TDataModuleDocumenti::istruzioni(const DescrittoreDocumento &d)
{
    std::unique_ptr<Istruzioni> &i = istruzioni_[size_t(d.tipo)];
    if (!i)
        i = std::make_unique<Istruzioni>(d, TabX()->IBDatabase1(), lettura_.get(), serie_.get());
    return *i;
}

EsitoDocumento TDataModuleDocumenti::CheckLockDocumento(int tipo, const QString &id, bool blocca)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    return d ? dm_->CheckLock(d->blocco, {id}, blocca) : EsitoDocumento(false);
}

void TDataModuleDocumenti::RilasciaLockDocumento(int tipo)
{
    if (const DescrittoreDocumento *d = Descrittore(tipo))
        dm_->RilasciaLock(d->blocco);
}

} // namespace curavel
