/*
 * Reads document headers and the codes around them for the document window, and composes the SQL
 * of its searches. Some functions run a query and return plain values, so nothing of the query
 * outlives the call; others only build text or prepare a query that the caller runs. For the list,
 * ColonneElencoDocumenti comes first and ends in an open WHERE, to which the criteria functions
 * add lines beginning with "AND(". The descriptor supplies the table names, so one function serves
 * several kinds of document.
 */
#include "documents/OperazioniTestata.h"

#include <QVariant>
#include <utility>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Shared by the two code lists below: the statement passed must yield columns called CODICE and
// DESCRIZIONE, and its ORDER BY decides the order of the result.
std::vector<VoceCodice> voci(IBDatabase *db, IBTransaction *tr, const QStringList &sql)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = sql;
    tr->Assicura();
    q.Open();
    std::vector<VoceCodice> v;
    for (; !q.Eof(); q.Next())
        v.push_back({q.FieldByName(QStringLiteral("CODICE")).AsString(),
                     q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString()});
    return v;
}

} // namespace

std::vector<VoceCodice> RiferimentiIncasso(IBDatabase *db, IBTransaction *tr)
{
    return voci(db, tr,
                {QStringLiteral("SELECT"), QStringLiteral("   CODICE,"), QStringLiteral("   DESCRIZIONE"),
                 QStringLiteral("FROM"), QStringLiteral("   RIFINCASSI"), QStringLiteral("ORDER BY"),
                 QStringLiteral("   DESCRIZIONE")});
}

// The number becomes part of the table's name, so 2 reads CLASSFT2. A table name cannot be a bound
// parameter and nothing here checks the range: callers must keep to 1-3.
std::vector<VoceCodice> Classificazioni(IBDatabase *db, IBTransaction *tr, int n)
{
    return voci(db, tr,
                {QStringLiteral("SELECT"), QStringLiteral("  CODICE,"), QStringLiteral("  DESCRIZIONE"),
                 QStringLiteral("FROM"), "  CLASSFT" + QString::number(n), QStringLiteral("ORDER BY"),
                 QStringLiteral("  CODICE")});
}

void PreparaRicercaClassificazione(IBQuery &q, int n, const QString &testo)
{
    // The condition on ID is there to open the WHERE, so that the text criterion can simply be
    // added with AND.
    q.SQL = {"SELECT CODICE,DESCRIZIONE FROM CLASSFT" + QString::number(n), QStringLiteral("WHERE"),
             QStringLiteral("(ID IS NOT NULL)")};
    if (!testo.isEmpty()) {
        // Only the columns are upper-cased, so a lower-case text would match nothing. The outer
        // brackets keep the OR inside one criterion, and the casts let the bound text be longer
        // than the columns.
        q.SQL << QStringLiteral("AND((UPPER(CODICE) LIKE CAST(:TESTO AS VARCHAR(255)))")
              << QStringLiteral("OR(UPPER(DESCRIZIONE) LIKE CAST(:TESTO AS VARCHAR(255))))");
        // "RX" is bound as "%RX%", found at any position. A "%" or "_" within the text acts as a
        // wildcard too.
        q.SetParam(QStringLiteral("TESTO"), QLatin1Char('%') + testo + QLatin1Char('%'));
    }
    q.SQL << QStringLiteral("ORDER BY CODICE,DESCRIZIONE");
}

// Commas are the delicate part. The fixed columns end with INIBIZIONEBOLLO, which has none after
// it, and each optional column brings its own in front, so any combination of options leaves a
// valid list.
QStringList ColonneElencoDocumenti(const DescrittoreDocumento &d, const OpzioniElencoDocumenti &o)
{
    QStringList sql;
    const QString t = d.Testata();
    sql << QStringLiteral("SELECT") << t + ".ID," << t + ".DATAFATTURA," << t + ".NFATTURA,";
    // NFTPROF is asked for only where the kind numbers by professional.
    if (d.numeroProfessionista)
        sql << t + ".NFTPROF,";
    sql << t + ".CODICECLIENTE," << QStringLiteral("CLIENTI.RAGSOC,") << t + ".CODICEPROFESSIONISTA,"
        << t + ".CODICEPRESTAZIONE," << t + ".TIPOIVA," << t + ".TOTALEIMPORTI," << t + ".PERCIVA,"
        << t + ".IMPORTOIVA," << t + ".TOTALEFATTURA," << t + ".GENERATOTIMBROPROF," << t + ".GENERATAPRESTAZIONE,"
        << t + ".TIPOFATT,";
    // Three groups, one for each rate: the first pass adds IMPONIBILE1, ALIQUOTA1 and IMPOSTA1.
    for (int i = 1; i <= 3; ++i)
        sql << QStringLiteral("%1.IMPONIBILE%2,").arg(t).arg(i) << QStringLiteral("%1.ALIQUOTA%2,").arg(t).arg(i)
            << QStringLiteral("%1.IMPOSTA%2,").arg(t).arg(i);
    sql << t + ".PUNTEGGIO," << t + ".STAMPATO," << t + ".FLAG1," << t + ".FLAG2"
        << "," + t + ".FLAG3," << t + ".PAGAMENTO," << t + ".RIFINCASSO," << t + ".IDPREFT," << t + ".OP1,"
        << t + ".OP2," << t + ".BOLLOVIRTUALE," << t + ".CONSENSO730," << t + ".INIBIZIONEBOLLO";
    if (o.pianoTerapie)
        sql << "," + t + ".PIANOTERAPIE";
    // The options count from 0 and the columns from 1: classificazioni[0] turns on CLASSFT1.
    for (int i = 0; i < 3; ++i)
        if (o.classificazioni[size_t(i)])
            sql << QStringLiteral(",%1.CLASSFT%2").arg(t).arg(i + 1);
    if (o.basic)
        for (const char *c : {"TOTALEPREZZOBASE", "STATODOCUMENTO", "DURATAPIANO", "PERIODCONTROLLI", "NOTE"})
            sql << "," + t + "." + QLatin1String(c);
    // The left join keeps documents whose client is not in the registry. The condition on ID
    // leaves the WHERE ready for further "AND(" lines.
    sql << "FROM " + t + " LEFT JOIN CLIENTI ON"
        << "(" + t + ".CODICECLIENTE=CLIENTI.CODICE)"
        << "WHERE (" + t + ".ID IS NOT NULL)";
    return sql;
}

void CriteriRicercaDocumenti(const DescrittoreDocumento &d, const RicercaDocumenti &r, QStringList &sql,
                             QString &sommario)
{
    const QString t = d.Testata();
    // The date is compared as an SQL literal, while the summary keeps the operator's own typing.
    if (r.data)
        CriterioUguale(sql, sommario, t + ".DATAFATTURA", LetteraleSQLData(*r.data), r.dataDigitata);
    CriterioContiene(sql, sommario, t + ".NFATTURA", r.numero);
    CriterioContiene(sql, sommario, t + ".CODICECLIENTE", r.cliente);
    CriterioContiene(sql, sommario, QStringLiteral("CLIENTI.RAGSOC"), r.ragioneSociale);
    CriterioContiene(sql, sommario, t + ".CODICEPROFESSIONISTA", r.professionista);
    CriterioContiene(sql, sommario, t + ".CODICEPRESTAZIONE", r.prestazione);
}

QString CriterioProfessionistaDocumenti(const DescrittoreDocumento &d, const QString &professionista)
{
    // The code must be equal here, whereas the search frame's criterion on the same column accepts
    // it as a part.
    return "AND(" + d.Testata() + ".CODICEPROFESSIONISTA=" + LetteraleSQL(professionista) + ")";
}

std::optional<TotaleDocumento> LeggiTotaleDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                    qint64 id)
{
    IBQuery q(nullptr, db, tr);
    // COALESCE turns a missing total into 0, so no result at all means that the document is not
    // there, not that it lacks a total.
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,"), QStringLiteral("COALESCE(TOTALEFATTURA,0) AS TOTFT"),
             "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return TotaleDocumento{q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                           q.FieldByName(QStringLiteral("NFATTURA")).AsString(),
                           q.FieldByName(QStringLiteral("TOTFT")).AsImporto()};
}

std::optional<DocumentoInserito> LeggiDocumentoInserito(IBDatabase *db, IBTransaction *tr,
                                                        const DescrittoreDocumento &d, qint64 id)
{
    // This flag governs both the columns selected and the fields read further down. The two must
    // change together, or a field would be read that the query does not return.
    const bool prof = d.numeroProfessionista;
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,TIPOIVA,TIPOFATT,FLAG2,BOLLOVIRTUALE") +
                 (prof ? QStringLiteral(",NFTPROF,CODICEPROFESSIONISTA") : QString()),
             "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    tr->Assicura();
    q.Open();
    if (q.Eof())
        return std::nullopt;
    auto campo = [&q](const char *nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
    DocumentoInserito v;
    v.data = campo("DATAFATTURA");
    v.numero = campo("NFATTURA");
    v.tipoFatt = campo("TIPOFATT");
    v.tipoIva = campo("TIPOIVA");
    v.flag2 = campo("FLAG2");
    v.bolloVirtuale = campo("BOLLOVIRTUALE");
    if (prof) {
        v.nftprof = campo("NFTPROF");
        v.professionista = campo("CODICEPROFESSIONISTA");
    }
    return v;
}

// Excluding the document's own ID lets it keep its date and number without clashing with itself.
// The professional is not compared, even in the kinds that number by professional.
bool DataENumeroInUso(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &data,
                      const QString &numero, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Testata(), QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
             QStringLiteral("AND(NFATTURA=CAST(:NUMERO AS VARCHAR(255)))"), QStringLiteral("AND(ID<>:ID)")};
    q.SetParam(QStringLiteral("DATA"), data);
    q.SetParam(QStringLiteral("NUMERO"), numero);
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return !q.Eof();
}

std::optional<DocumentoRiletto> RileggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Testata() + " WHERE ID=:ID"};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    const auto testo = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    return DocumentoRiletto{q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(), testo("NFATTURA"),
                            testo("CODICECLIENTE"), testo("PUNTEGGIO"), testo("TIPOFATT")};
}

// One row is enough, whatever it contains: a row with an empty description also counts as text.
bool DocumentoConTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Righe() + " WHERE IDFATTURA=:ID"};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return !q.Eof();
}

SuddivisioneDocumento LeggiSuddivisioneDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT TIPOFATT,DATAFATTURA,NFATTURA FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    // The date stays a QVariant so that NULL can be told from a real date; AsString and AsDate
    // would not carry that difference as plainly.
    return {q.FieldByName(QStringLiteral("TIPOFATT")).AsString(), q.FieldByName(QStringLiteral("DATAFATTURA")).Value(),
            q.FieldByName(QStringLiteral("NFATTURA")).AsString()};
}

// Unlike the other reads it takes no transaction, because it opens a snapshot of its own.
bool ClienteInviatoDaZero(IBDatabase *db, const QString &cliente)
{
    // as committed now: the window's list may be older than another
    // workstation's change of the client
    LetturaIsolata l(db);
    IBQuery &q = l.Apri(
        {QStringLiteral("SELECT INVIATODA"), QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), cliente}});
    // The text must be exactly "0": an unknown client or any other value gives false.
    return !q.Eof() && q.FieldByName(QStringLiteral("INVIATODA")).AsString() == QLatin1String("0");
}

bool ClienteSenzaCFEPI(IBDatabase *db, IBTransaction *tr, const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CF, PI FROM CLIENTI WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), cliente);
    q.Open();
    // An unknown client gives false, so true means that the row was found and both columns are
    // empty. One of the two filled is enough for false.
    return !q.Eof() && q.FieldByName(QStringLiteral("CF")).AsString().isEmpty() &&
           q.FieldByName(QStringLiteral("PI")).AsString().isEmpty();
}

// The table is fixed to FTPROF, so the id must belong to a professional's invoice: the same number
// in another kind's table is a different document.
QString NoteProfessionistaFatturaProf(IBDatabase *db, IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT B.NOTE FROM FTPROF A LEFT JOIN PROFESS B ON "
                            "(A.CODICEPROFESSIONISTA=B.CODICE) WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("NOTE")).AsString();
}

} // namespace curavel
