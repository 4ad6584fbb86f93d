/*
 * Holds the SQL that changes documents already in the database: header, rows, stamp amount,
 * numbers and single corrections. The table names come from the kind's descriptor, given by the
 * caller or looked up from the kind's number, and the values are bound as parameters. Every
 * function works in the transaction it receives and neither commits nor rolls it back, so the
 * caller can join several of them into one unit. Some return whether a row was really touched; the
 * others report nothing when the key matches no document. Where a statement's columns vary, the
 * same conditions build its text and bind its values, and the two must change together.
 */
#include "document_data/ScrittureDocumenti.h"

#include <utility>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// An absent value becomes an invalid QVariant, which is bound as NULL; a present zero stays a
// zero.
template <class T>
QVariant oNull(const std::optional<T> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// A code of spaces alone is none.
QVariant codiceONull(const QString &codice) { return codice.trimmed().isEmpty() ? QVariant() : QVariant(codice); }

// The amounts of the VAT mode, each with its column, in the order they are written.
std::vector<std::pair<QString, std::optional<Importo>>> importiDelModo(const TestataDocumento &t)
{
    // The list decides both which columns the UPDATE names and which values are bound. A column
    // left out keeps its stored value, while one listed with an empty optional is set to NULL.
    std::vector<std::pair<QString, std::optional<Importo>>> importi;
    // Mode 0 writes the stamp alone and leaves the stored totals as they are. A mode outside 0 to
    // 2 gives an empty list, so no amount is touched, not even FLAG1.
    if (t.modoIva >= 0 && t.modoIva <= 2)
        importi.push_back({QStringLiteral("FLAG1"), t.bollo});
    if (t.modoIva == 1) {
        importi.push_back({QStringLiteral("TOTALEIMPORTI"), t.totaleImporti});
        importi.push_back({QStringLiteral("PERCIVA"), t.percIva});
        importi.push_back({QStringLiteral("IMPORTOIVA"), t.importoIva});
        importi.push_back({QStringLiteral("TOTALEFATTURA"), t.totaleFattura});
    } else if (t.modoIva == 2) {
        // Three VAT groups, numbered from 1 in the column names: i = 0 gives ALIQUOTA1,
        // IMPONIBILE1 and IMPOSTA1. With FLAG1 and the total, mode 2 writes eleven columns.
        for (size_t i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            importi.push_back({"ALIQUOTA" + n, t.aliquota[i]});
            importi.push_back({"IMPONIBILE" + n, t.imponibile[i]});
            importi.push_back({"IMPOSTA" + n, t.imposta[i]});
        }
        importi.push_back({QStringLiteral("TOTALEFATTURA"), t.totaleFattura});
    }
    return importi;
}

// Builds the header's UPDATE from the parts this kind and this document need.
// ScriviTestataDocumento binds the values under the same conditions, so a column added here needs
// its parameter there.
QStringList testoTestata(const DescrittoreDocumento &d, const TestataDocumento &t,
                         const std::vector<std::pair<QString, std::optional<Importo>>> &importi)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    QStringList sql{"UPDATE " + d.Testata() + " SET", QStringLiteral("DATAFATTURA=:DATAFATTURA,"),
                    QStringLiteral("NFATTURA=:NFATTURA,")};
    if (d.numeroProfessionista)
        sql << QStringLiteral("NFTPROF=:NFTPROF,");
    sql << QStringLiteral("CODICECLIENTE=:CODICECLIENTE,")
        << QStringLiteral("CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA,")
        << QStringLiteral("CODICEPRESTAZIONE=:CODICEPRESTAZIONE,") << QStringLiteral("FLAG2=:FLAG2,")
        << QStringLiteral("PUNTEGGIO=:PUNTEGGIO,") << QStringLiteral("FLAG3=:FLAG3,")
        << QStringLiteral("BOLLOVIRTUALE=:BOLLOVIRTUALE,") << QStringLiteral("INIBIZIONEBOLLO=:INIBIZIONEBOLLO,")
        << QStringLiteral("PAGAMENTO=:PAGAMENTO,") << QStringLiteral("RIFINCASSO=:RIFINCASSO,")
        << QStringLiteral("CONSENSO730=:CONSENSO730,");
    for (const auto &[colonna, valore] : importi)
        sql << colonna + "=:" + colonna + ",";
    // OP2 is the turning point of the commas: the assignments before it end with one, and it
    // carries none because it may be the last. The optional ones after it therefore begin with a
    // comma.
    sql << QStringLiteral("OP2=:OP2");
    // A classification that is not active is left out of the statement, so whatever the document
    // already holds there survives the save.
    for (int i = 0; i < 3; ++i)
        if (t.classificazioneAttiva[size_t(i)])
            sql << QStringLiteral(",CLASSFT%1=:CLASSFT%1").arg(i + 1);
    if (t.base)
        sql << QStringLiteral(",TOTALEPREZZOBASE=:TOTALEPREZZOBASE")
            << QStringLiteral(",STATODOCUMENTO=:STATODOCUMENTO") << QStringLiteral(",DURATAPIANO=:DURATAPIANO")
            << QStringLiteral(",PERIODCONTROLLI=:PERIODCONTROLLI") << QStringLiteral(",NOTE=:NOTE");
    sql << QStringLiteral("WHERE ID=:ID");
    return sql;
}

} // namespace

// Passing no plan writes NULL and so detaches the document from its plan. The table is fixed to
// FATTURE, unlike the other functions here, which take theirs from the kind.
void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE FATTURE SET"), QStringLiteral("   PIANOTERAPIE=:PIANO"), QStringLiteral("WHERE"),
             QStringLiteral("   ID=:ID")};
    q.SetParam(QStringLiteral("PIANO"), piano ? QVariant(*piano) : QVariant());
    q.SetParam(QStringLiteral("ID"), idFattura);
    q.ExecSQL();
}

namespace {

// Turns an unknown kind into an exception, so callers can use the result without a check and no
// SQL is built on a missing table name.
const DescrittoreDocumento &descrittore(int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        throw IBError(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo), 0, {});
    return *d;
}

// An update or deletion by a document's key, with the rows it touched; a
// correction that touched none leaves its statement in "Errore.sql".
qint64 perChiave(IBTransaction *tr, const QStringList &sql, qint64 id, const QString &professionista = {})
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = sql;
    q.SetParam(QStringLiteral("ID"), id);
    // The deletions leave the argument out, and the null string tells that their SQL has no
    // PROFESSIONISTA parameter to bind. The same test below keeps them from being recorded as
    // errors when they find nothing.
    if (!professionista.isNull())
        q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.ExecSQL();
    const qint64 righe = q.RowsAffected();
    if (righe == 0 && !professionista.isNull())
        q.ScriviErrore();
    return righe;
}

} // namespace

// The count of deleted rows is dropped: a document without rows is a normal case, not a failure.
// An unknown kind throws before any statement runs.
void EliminaRigheDocumento(IBTransaction *tr, int tipo, qint64 id)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    perChiave(tr,
              {QStringLiteral("DELETE FROM %1").arg(descrittore(tipo).Righe()), QStringLiteral("WHERE IDFATTURA=:ID")},
              id);
}

// True when exactly one header went; false means that no document of this kind has the id. The
// rows are not touched here, they are the work of EliminaRigheDocumento.
bool EliminaTestataDocumento(IBTransaction *tr, int tipo, qint64 id)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    return perChiave(
               tr, {QStringLiteral("DELETE FROM %1").arg(descrittore(tipo).Testata()), QStringLiteral("WHERE ID=:ID")},
               id) == 1;
}

// The table arrives as text, so it is compared with the header table of each kind, from 0 up to
// the first number without a descriptor, and goes into the SQL only after a match. Any other name
// throws. The result is false when the id is not in that table, and the statement is then recorded
// by perChiave.
bool CorreggiProfessionistaDocumento(IBTransaction *tr, const QString &testata, qint64 id,
                                     const QString &professionista)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    for (int tipo = 0; Descrittore(tipo); ++tipo)
        if (Descrittore(tipo)->Testata() == testata)
            return perChiave(tr,
                             {QStringLiteral("UPDATE %1 SET").arg(testata),
                              QStringLiteral("CODICEPROFESSIONISTA=:PROFESSIONISTA"), QStringLiteral("WHERE (ID=:ID)")},
                             id, professionista) == 1;
    throw IBError(QStringLiteral("Errore interno: %1 non è una tabella di documenti").arg(testata), 0, {});
}

void AggiungiRigaDocumento(IBTransaction *tr, int tipo, qint64 id, const RigaDaAggiungere &r)
{
    // Looked up first, since it throws on an unknown kind, and kept because the statement names
    // the table twice: for the insertion and for the subquery that finds the number.
    const QString tabellaRighe = descrittore(tipo).Righe();
    // the next number after the highest, so that a gap left by a deleted row is never filled twice
    IBQuery qi(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    qi.SQL = {QStringLiteral("INSERT INTO ") + tabellaRighe + QStringLiteral("("),
              QStringLiteral("IDFATTURA,"),
              QStringLiteral("NRIGA,"),
              QStringLiteral("QUANTITA,"),
              QStringLiteral("DESCRIZIONE,"),
              QStringLiteral("PREZZOUNITARIO,"),
              QStringLiteral("IMPORTO,"),
              QStringLiteral("CODICEPRESTAZIONE,"),
              QStringLiteral("DENTE,"),
              QStringLiteral("LIVELLOTARIFFA,"),
              QStringLiteral("CODICEGRUPPO"),
              QStringLiteral(")"),
              QStringLiteral("VALUES("),
              QStringLiteral("  :ID,"),
              QStringLiteral("("),
              QStringLiteral("  SELECT"),
              QStringLiteral("    COALESCE(MAX(NRIGA), 0)+1"),
              QStringLiteral("  FROM"),
              QStringLiteral("    ") + tabellaRighe,
              QStringLiteral("  WHERE"),
              QStringLiteral("    IDFATTURA=:ID"),
              QStringLiteral("),"),
              QStringLiteral("1,"),
              QStringLiteral(":DESCRIZIONE,"),
              QStringLiteral(":PREZZO,"),
              QStringLiteral(":IMPORTO,"),
              QStringLiteral(":CODICE,"),
              QStringLiteral(":DENTE,"),
              QStringLiteral(":LIVELLO,"),
              QStringLiteral(":GRUPPO"),
              QStringLiteral(")")};
    // The row's number is not bound but worked out by the subquery over the same document: rows 1,
    // 2 and 5 give 6, and a document without rows gives 1 through COALESCE. The quantity is a
    // fixed 1, and price and amount are stored as received, with no calculation between them.
    qi.SetParam(QStringLiteral("ID"), QVariant::fromValue(id));
    qi.SetParam(QStringLiteral("DESCRIZIONE"), TestoONull(r.descrizione));
    qi.SetParam(QStringLiteral("PREZZO"), r.prezzo);
    qi.SetParam(QStringLiteral("IMPORTO"), r.importo);
    qi.SetParam(QStringLiteral("CODICE"), r.codice);
    qi.SetParam(QStringLiteral("DENTE"), TestoONull(r.dente));
    qi.SetParam(QStringLiteral("LIVELLO"), TestoONull(r.livello));
    qi.SetParam(QStringLiteral("GRUPPO"), TestoONull(r.gruppo));
    qi.ExecSQL();
}

// The state is overwritten whatever it was before, so repeating the call changes nothing more. An
// id that matches no document goes unreported.
void SegnaPreventivoAccettato(IBTransaction *tr, int tipo, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {QStringLiteral("UPDATE ") + descrittore(tipo).Testata() + QStringLiteral(" SET"),
             QStringLiteral("STATODOCUMENTO='ACCETTATO'"), QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

// Writes the whole header in one UPDATE. Apart from the parts that testoTestata leaves out, every
// column is overwritten, so the caller must pass a complete header: an optional left empty clears
// the stored value instead of keeping it.
void ScriviTestataDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                            const TestataDocumento &t)
{
    // Computed once and used for both the text and the values, so the amount columns named in the
    // statement are exactly those bound below.
    const auto importi = importiDelModo(t);
    IstruzioneDocumento u(db, tr, testoTestata(d, t, importi));
    // The check boxes are stored as the numbers 1 and 0, not as booleans.
    const auto spunta = [](bool b) { return b ? 1 : 0; };
    u.Param(QStringLiteral("DATAFATTURA"), t.data);
    u.Param(QStringLiteral("NFATTURA"), t.numero);
    // The same test as in testoTestata: for a kind without the professional's number the statement
    // has no such parameter.
    if (d.numeroProfessionista)
        u.Param(QStringLiteral("NFTPROF"), t.nftprof);
    u.Param(QStringLiteral("CODICECLIENTE"), TestoONull(t.cliente));
    u.Param(QStringLiteral("CODICEPROFESSIONISTA"), TestoONull(t.professionista));
    u.Param(QStringLiteral("CODICEPRESTAZIONE"), TestoONull(t.prestazione));
    u.Param(QStringLiteral("FLAG2"), spunta(t.medicinaLavoro));
    u.Param(QStringLiteral("PUNTEGGIO"), spunta(t.contabilizzato));
    u.Param(QStringLiteral("FLAG3"), spunta(t.segnalazione));
    u.Param(QStringLiteral("BOLLOVIRTUALE"), spunta(t.bolloVirtuale));
    u.Param(QStringLiteral("INIBIZIONEBOLLO"), spunta(t.inibizioneBollo));
    u.Param(QStringLiteral("PAGAMENTO"), oNull(t.pagamento));
    u.Param(QStringLiteral("RIFINCASSO"), oNull(t.rifIncasso));
    u.Param(QStringLiteral("CONSENSO730"), oNull(t.consenso730));
    for (const auto &[colonna, valore] : importi) {
        // The two branches call different overloads of Param, one for an Importo and one for a
        // QVariant, so a conditional expression would not do.
        if (valore)
            u.Param(colonna, *valore);
        else
            u.Param(colonna, QVariant());
    }
    u.Param(QStringLiteral("OP2"), t.operatore);
    // An active classification without a value is written as NULL, which clears it; an inactive
    // one has no parameter at all.
    for (size_t i = 0; i < 3; ++i)
        if (t.classificazioneAttiva[i])
            u.Param(QStringLiteral("CLASSFT%1").arg(i + 1), oNull(t.classificazione[i]));
    // Present only for documents that carry the base fields; without it none of these five columns
    // is named, and their stored values remain.
    if (t.base) {
        if (t.base->totalePrezzoBase)
            u.Param(QStringLiteral("TOTALEPREZZOBASE"), *t.base->totalePrezzoBase);
        else
            u.Param(QStringLiteral("TOTALEPREZZOBASE"), QVariant());
        u.Param(QStringLiteral("STATODOCUMENTO"), TestoONull(t.base->statoDocumento));
        u.Param(QStringLiteral("DURATAPIANO"), oNull(t.base->durataPiano));
        u.Param(QStringLiteral("PERIODCONTROLLI"), oNull(t.base->periodControlli));
        u.Param(QStringLiteral("NOTE"), TestoONull(t.base->note));
    }
    u.Param(QStringLiteral("ID"), id);
    u.Esegui();
}

// Carries a new date, number and FLAG3 to the internal documents after their document has changed.
// They are found by the old date and the old number, because they still hold those; the document
// itself does not match, its number lacking the INT suffix.
void PropagaAlleInterne(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &dataVecchia,
                        const QString &numeroVecchio, const QDate &dataNuova, const QString &numeroNuovo,
                        bool segnalazione)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento u(db, tr,
                          {"UPDATE " + d.Testata() + " SET", QStringLiteral("DATAFATTURA=:DATANUOVA,"),
                           QStringLiteral("NFATTURA=REPLACE(NFATTURA, CAST(:VECCHIO AS VARCHAR(12)), "
                                          "CAST(:NUOVO AS VARCHAR(12))),"),
                           QStringLiteral("FLAG3=:FLAG3"), QStringLiteral("WHERE (DATAFATTURA=:DATAVECCHIA)"),
                           QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)")});
    u.Param(QStringLiteral("DATANUOVA"), dataNuova);
    u.Param(QStringLiteral("VECCHIO"), numeroVecchio);
    u.Param(QStringLiteral("NUOVO"), numeroNuovo);
    u.Param(QStringLiteral("FLAG3"), segnalazione ? 1 : 0);
    u.Param(QStringLiteral("DATAVECCHIA"), dataVecchia);
    // The suffix is part of the prefix so that similar numbers stay out: for 12 the search is
    // 12INT, which takes 12INT1 but neither 123 nor 123INT1.
    u.Param(QStringLiteral("PREFISSO"), numeroVecchio + QStringLiteral("INT"));
    u.Esegui();
}

// Changes the type and the operator alone; the number, the amounts and any internal documents stay
// as they are.
void RendiDocumentoSingolo(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, int operatore)
{
    IBQuery q(nullptr, db, tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {"UPDATE " + d.Testata() + " SET", QStringLiteral("TIPOFATT='STD UNO',"), QStringLiteral("OP2=:OP2"),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("OP2"), operatore);
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

// The date condition covers both alternatives, so data must be the date stored now, even for the
// document found by its id. numero is the document's own number, used only to reach the internal
// ones, which receive the same professional's number.
void CambiaNumeroProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                                const QDate &data, const QString &numero, const QString &nftprof)
{
    // the document and its internal documents, not every number that begins the same way
    IBQuery q(nullptr, db, tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {"UPDATE " + d.Testata() + " SET NFTPROF=:NFTPROF", QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
             QStringLiteral("AND((ID=:ID) OR (NFATTURA STARTING WITH :INTERNE))")};
    q.SetParam(QStringLiteral("NFTPROF"), nftprof);
    q.SetParam(QStringLiteral("DATA"), data);
    q.SetParam(QStringLiteral("ID"), id);
    q.SetParam(QStringLiteral("INTERNE"), numero + QStringLiteral("INT"));
    q.ExecSQL();
}

// Corrects one field, chosen by c.campo, without rewriting the header. The switch gives the
// assignment and its values, and the statement is completed after it with the condition. Depending
// on the field, the correction also reaches the internal documents. False means no row was
// touched, and the statement is then left in the error file.
bool CorreggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const QDate &data,
                       const QString &numero, const CorrezioneDocumento &c)
{
    QString assegnazioni;
    std::vector<std::pair<QString, QVariant>> valori;
    // The one-column cases differ only in the column, a literal from this code and never from
    // input, so they can share one parameter name.
    const auto flag = [&](const char *colonna) {
        assegnazioni = QString::fromLatin1(colonna) + QStringLiteral("=:VALORE");
        valori = {{QStringLiteral("VALORE"), c.valore}};
    };
    switch (c.campo) {
    case CampoCorretto::Contabilizzato: flag("PUNTEGGIO"); break;
    case CampoCorretto::Segnalazione: flag("FLAG3"); break;
    case CampoCorretto::BolloVirtuale: flag("BOLLOVIRTUALE"); break;
    case CampoCorretto::MedicinaLavoro: flag("FLAG2"); break;
    // Payment and collection reference are written together, so a new payment never keeps the
    // reference of the previous one.
    case CampoCorretto::Pagamento:
        assegnazioni = QStringLiteral("PAGAMENTO=:PAGAMENTO, RIFINCASSO=:RIFINCASSO");
        valori = {{QStringLiteral("PAGAMENTO"), c.valore}, {QStringLiteral("RIFINCASSO"), TestoONull(c.testo)}};
        break;
    case CampoCorretto::Cliente:
        assegnazioni = QStringLiteral("CODICECLIENTE=:CODICECLIENTE");
        valori = {{QStringLiteral("CODICECLIENTE"), c.testo}};
        break;
    case CampoCorretto::Consenso730:
        assegnazioni = QStringLiteral("CONSENSO730=:CONSENSO730");
        valori = {{QStringLiteral("CONSENSO730"), c.valore}};
        break;
    }
    // These three belong to the document alone. The other fields, MedicinaLavoro included, must
    // stay equal on the internal documents too; a new field in the enumeration falls in this
    // second group unless it is added here.
    const bool conInterne = c.campo != CampoCorretto::Contabilizzato && c.campo != CampoCorretto::Segnalazione &&
                            c.campo != CampoCorretto::BolloVirtuale;
    // the internal documents by date and a bound prefix: never a pattern
    // made of the number, which would take in other documents
    IBQuery q(nullptr, db, tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {"UPDATE " + d.Testata() + " SET " + assegnazioni, QStringLiteral("WHERE (ID=:ID)")};
    // The id is an alternative to the date and prefix, so the document itself is corrected even if
    // the date passed differs from the stored one; the internal documents would then be missed.
    if (conInterne)
        q.SQL << QStringLiteral("OR((DATAFATTURA=:DATA) AND (NFATTURA STARTING WITH :PREFISSO))");
    for (const auto &[nome, valore] : valori)
        q.SetParam(nome, valore);
    q.SetParam(QStringLiteral("ID"), id);
    if (conInterne) {
        q.SetParam(QStringLiteral("DATA"), data);
        q.SetParam(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
    }
    q.ExecSQL();
    // More than one row is normal when internal documents are included, hence the test above zero
    // and not for exactly one.
    const bool scritto = q.RowsAffected() > 0;
    if (!scritto)
        q.ScriviErrore();
    return scritto;
}

// Fills in a header that already exists, found by its id. Consent and payment are named only when
// given, so otherwise the values already in the row stay; client and service are written in every
// case. False tells the caller that the id matched no row.
bool CompletaDocumentoNuovo(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const DatiDocumentoNuovo &v)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    QStringList sql = {QStringLiteral("UPDATE %1 SET").arg(d.Testata())};
    // A kind that has the professional's number keeps the professional already in its row: the
    // value in v is then ignored. The binding below repeats the test.
    if (!d.numeroProfessionista)
        sql << QStringLiteral("CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA,");
    sql << QStringLiteral("CODICECLIENTE=:CODICECLIENTE,");
    if (v.consenso730)
        sql << QStringLiteral("CONSENSO730=:CONSENSO730,");
    if (v.pagamento)
        sql << QStringLiteral("PAGAMENTO=:PAGAMENTO,");
    sql << QStringLiteral("CODICEPRESTAZIONE=:CODICEPRESTAZIONE") << QStringLiteral("WHERE ID=:ID");
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = sql;
    if (!d.numeroProfessionista)
        q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), codiceONull(v.professionista));
    q.SetParam(QStringLiteral("CODICECLIENTE"), v.cliente);
    if (v.consenso730)
        q.SetParam(QStringLiteral("CONSENSO730"), *v.consenso730);
    if (v.pagamento)
        q.SetParam(QStringLiteral("PAGAMENTO"), *v.pagamento);
    q.SetParam(QStringLiteral("CODICEPRESTAZIONE"), codiceONull(v.prestazione));
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

// Inserts the rows with the numbers they carry in nriga, where AggiungiRigaDocumento works out its
// own. One statement serves them all. An empty list inserts nothing, and an exception midway
// leaves the earlier rows to the caller's transaction, which has to be rolled back to undo them.
void InserisciRigheDocumento(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                             const std::vector<RigaDocumento> &righe, bool basic)
{
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    QStringList sql = {QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,").arg(d.Righe()),
                       QStringLiteral("QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"),
                       QStringLiteral("CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA")};
    // The six further columns are added to the column list here and to the values below, in the
    // same order; SQL pairs them by position, so the two lists must stay aligned.
    if (basic)
        sql << QStringLiteral(",DENTE,CODICEOPERATORE,PREZZOBASE,LIVELLOTARIFFA,CODICEGRUPPO,URGENTE");
    sql << QStringLiteral(")") << QStringLiteral("VALUES(:IDFATTURA,:NRIGA,:QUANTITA,:DESCRIZIONE,")
        << QStringLiteral(":PREZZOUNITARIO,:IMPORTO,:CODICEPRESTAZIONE,:PERCENTUALE,:ALIQUOTAIVA");
    if (basic)
        sql << QStringLiteral(",:DENTE,:CODICEOPERATORE,:PREZZOBASE,:LIVELLOTARIFFA,:CODICEGRUPPO,:URGENTE");
    sql << QStringLiteral(")");
    IstruzioneDocumento ins(tr->DefaultDatabase(), tr, sql);
    // Each pass binds every parameter again, so no value of the previous row can slip into the
    // next.
    for (const RigaDocumento &r : righe) {
        ins.Param(QStringLiteral("IDFATTURA"), id);
        ins.Param(QStringLiteral("NRIGA"), r.nriga);
        ins.Param(QStringLiteral("QUANTITA"), r.quantita);
        ins.Param(QStringLiteral("DESCRIZIONE"), r.descrizione);
        ins.Param(QStringLiteral("PREZZOUNITARIO"), r.prezzoUnitario);
        ins.Param(QStringLiteral("IMPORTO"), r.importo);
        ins.Param(QStringLiteral("CODICEPRESTAZIONE"), r.codicePrestazione);
        ins.Param(QStringLiteral("PERCENTUALE"), r.percentuale);
        ins.Param(QStringLiteral("ALIQUOTAIVA"), r.aliquotaIva);
        if (basic) {
            ins.Param(QStringLiteral("DENTE"), r.dente);
            ins.Param(QStringLiteral("CODICEOPERATORE"), r.codiceOperatore);
            ins.Param(QStringLiteral("PREZZOBASE"), r.prezzoBase);
            ins.Param(QStringLiteral("LIVELLOTARIFFA"), r.livelloTariffa);
            ins.Param(QStringLiteral("CODICEGRUPPO"), r.codiceGruppo);
            ins.Param(QStringLiteral("URGENTE"), r.urgente);
        }
        ins.Esegui();
    }
}

// The amount is written as it is, so a zero is stored as 0 and not as NULL. The totals are not
// recalculated here.
void ScriviBolloDocumento(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const Importo &bollo)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {QStringLiteral("UPDATE %1 SET").arg(d.Testata()), QStringLiteral("FLAG1=:FLAG1"),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("FLAG1"), bollo);
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

// Assigns the progressive only once: the condition accepts a row whose value is NULL or 0. If 7 is
// already there, a call with 8 changes nothing and returns false, as does an id that matches no
// document, so the caller must not use the number after a false.
bool ScriviProgressivoFTE(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, qint64 progressivo)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {QStringLiteral("UPDATE %1 SET PROGRESSIVOFTELETTRONICA=:PROGRESSIVO").arg(d.Testata()),
             QStringLiteral("WHERE ID=:ID AND COALESCE(PROGRESSIVOFTELETTRONICA,0)=0")};
    q.SetParam(QStringLiteral("PROGRESSIVO"), progressivo);
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
    return q.RowsAffected() == 1;
}

// Sets the mark without reading it first, so printing again is harmless to the row; nothing in
// this file clears it.
void SegnaStampato(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    q.SQL = {QStringLiteral("UPDATE %1 SET").arg(d.Testata()), QStringLiteral("STAMPATO=1"),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

} // namespace curavel
