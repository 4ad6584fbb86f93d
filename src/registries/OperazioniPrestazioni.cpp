/*
 * Reads and writes the catalogue of standard services (PRESTSTD) and the professionals' price
 * lists (PRESTAZ), and supplies SQL pieces for the catalogue's search and update date. The
 * functions work on a query or transaction received and do not commit, so the caller can join
 * several steps into one unit and must end it. LeggiListino and ScriviListino both follow the
 * fields of TTablePrestaz, by name, and have to stay in step with it. Amounts pass as Importo
 * values, bound as parameters and not written into the text.
 */
#include "registries/OperazioniPrestazioni.h"

#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// An amount column as the catalogue gives it: nothing when NULL.
std::optional<Importo> importoCatalogo(const IBQuery &q, const char *colonna)
{
    const IBField f = q.FieldByName(QString::fromLatin1(colonna));
    return f.IsNull() ? std::nullopt : std::optional<Importo>(f.AsImporto());
}

} // namespace

void PreparaCatalogoPrestazioni(IBQuery &q)
{
    q.SQL = {QStringLiteral("SELECT * FROM PRESTSTD"), QStringLiteral("ORDER BY CODICEPRESTAZIONE")};
}

// The cast gives the parameter a length of its own. Without it the server would size it on the
// column, and a code longer than that would raise an error instead of simply not being found.
bool PrestazioneStandardEsistente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE FROM PRESTSTD"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return !q.Eof();
}

// Copies a catalogue row under a new code inside the server. One column list serves both the
// INSERT and the SELECT, so values and columns cannot slip out of line; the code is left out of it
// because it is the one value that changes. The update date is copied like the rest. A source that
// does not exist inserts nothing and raises no error.
void DuplicaPrestazioneStandard(IBTransaction *tr, const QString &sorgente, const QString &nuovo)
{
    const QString colonne = QStringLiteral(
        "DATAULTIMOAGGIORNAMENTO,DESCRIZIONEPRESTAZIONE,TEMPOTOTALEPRESTAZIONE,COSTOINTERNO,PERCENTUALESTANDARD,"
        "PREZZOBASE,PREZZO1,PREZZO2,PREZZO3,NUMEROSEDUTE,GRUPPOPRESTAZIONE,TEMPOPERSONALEMEDICO,"
        "TEMPOPERSONALENONMEDICO,PERCTEMPOSTRUTTTEO,PERCTEMPOSTRUTTREALE,PUNTEGGIO");
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // A parameter in a select list has no column to take its type from, hence the cast; a new code
    // of more than 10 characters does not fit it.
    q.SQL = {"INSERT INTO PRESTSTD(CODICEPRESTAZIONE," + colonne + ")", "SELECT CAST(:NUOVO AS VARCHAR(10))," + colonne,
             QStringLiteral("FROM PRESTSTD"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=CAST(:SORGENTE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("NUOVO"), nuovo);
    q.SetParam(QStringLiteral("SORGENTE"), sorgente);
    q.ExecSQL();
}

std::optional<VoceCatalogo> LeggiVoceCatalogo(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONEPRESTAZIONE,PREZZOBASE,"),
             QStringLiteral("PREZZO2,PREZZO3,PERCENTUALESTANDARD,PUNTEGGIO"), QStringLiteral(",PREZZO1"),
             QStringLiteral("FROM PRESTSTD"), QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    // No row means the code is not in the catalogue, which the caller can tell from a service
    // found with empty amounts.
    if (q.Eof())
        return std::nullopt;
    VoceCatalogo v;
    v.descrizione = q.FieldByName(QStringLiteral("DESCRIZIONEPRESTAZIONE")).AsString();
    v.prezzoBase = importoCatalogo(q, "PREZZOBASE");
    v.prezzo1 = importoCatalogo(q, "PREZZO1");
    v.percentualeStandard = importoCatalogo(q, "PERCENTUALESTANDARD");
    v.punteggio = importoCatalogo(q, "PUNTEGGIO");
    // These two are read without the null test used for the four amounts above.
    v.prezzo2 = q.FieldByName(QStringLiteral("PREZZO2")).AsImporto();
    v.prezzo3 = q.FieldByName(QStringLiteral("PREZZO3")).AsImporto();
    return v;
}

// The threshold is inclusive: 0.01 makes the price fixed, 0.00 does not.
bool PrezzoFisso(const Importo &prezzo2) { return prezzo2 >= UnCentesimo; }

// Gives nothing both for a code not in the catalogue and for a service without a fixed price, and
// the caller cannot tell which. Eof is tested first, so PREZZO2 is read only from a row that
// exists.
std::optional<Importo> NettoPrezzoFisso(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT PREZZO2,PREZZO3"), QStringLiteral("FROM PRESTSTD"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof() || !PrezzoFisso(q.FieldByName(QStringLiteral("PREZZO2")).AsImporto()))
        return std::nullopt;
    return q.FieldByName(QStringLiteral("PREZZO3")).AsImporto();
}

// Brings the percentages of one service up to date in the lists of all professionals after its net
// is given. It reads the different prices in use, updates the rows of each price, then sets to 0
// the rows without a price. Lists at 100, 100 and 80 need two updates, not three.
void AggiornaPercentualiListini(IBQuery *q, const QString &codice, const Importo &netto)
{
    // each price in the lists gets its percentage computed here, exactly, as
    // the professionals' own page computes it
    std::vector<Importo> prezzi;
    q->Close();
    q->SQL = {QStringLiteral("SELECT DISTINCT PREZZOUNITARIO FROM PRESTAZ"),
              QStringLiteral("WHERE (CODICEPRESTAZIONE=CAST(:CODICE AS VARCHAR(255)))"),
              QStringLiteral("AND(COALESCE(PREZZOUNITARIO,0)>0)")};
    q->SetParam(QStringLiteral("CODICE"), codice);
    // The prices are all collected before the updates start, because the same query then changes
    // its text and the rows being read are lost.
    for (q->Open(); !q->Eof(); q->Next())
        prezzi.push_back(q->FieldByName(QStringLiteral("PREZZOUNITARIO")).AsImporto());
    q->Close();
    q->SQL = {QStringLiteral("UPDATE PRESTAZ SET"), QStringLiteral("PERCENTUALE=:PERCENTUALE"),
              QStringLiteral("WHERE (CODICEPRESTAZIONE=CAST(:CODICE AS VARCHAR(255)))"),
              QStringLiteral("AND(PREZZOUNITARIO=:PREZZO)")};
    // The text is set once and run for each price with its three values bound again. The price
    // compared is the very value read from that column, so the equality finds its rows.
    for (const Importo &prezzo : prezzi) {
        q->SetParam(QStringLiteral("PERCENTUALE"), PercentualeSconto(prezzo, netto, 2));
        q->SetParam(QStringLiteral("CODICE"), codice);
        q->SetParam(QStringLiteral("PREZZO"), prezzo);
        q->ExecSQL();
    }
    // A null or zero price was left out of the reading above, as there is nothing to take a
    // percentage of; COALESCE brings both cases here.
    q->Close();
    q->SQL = {QStringLiteral("UPDATE PRESTAZ SET"), QStringLiteral("PERCENTUALE=0"),
              QStringLiteral("WHERE (CODICEPRESTAZIONE=CAST(:CODICE AS VARCHAR(255)))"),
              QStringLiteral("AND(COALESCE(PREZZOUNITARIO,0)=0)")};
    q->SetParam(QStringLiteral("CODICE"), codice);
    q->ExecSQL();
}

std::vector<std::pair<QString, QString>> LeggiTipiSpesa(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,DESCRIZIONE"), QStringLiteral("FROM TIPISPESA"),
             QStringLiteral("ORDER BY CODICE")};
    std::vector<std::pair<QString, QString>> tipi;
    for (q.Open(); !q.Eof(); q.Next())
        tipi.emplace_back(q.FieldByName(QStringLiteral("CODICE")).AsString(),
                          q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
    return tipi;
}

// Loads one professional's list in code order. The fields are asked for by the names TTablePrestaz
// gives, so a field added there must also be added to this SELECT.
std::vector<TTablePrestaz::Riga> LeggiListino(IBTransaction *tr, const QString &professionista)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,"),
             QStringLiteral("PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO,DESCRIZIONEBREVE"),
             QStringLiteral(",TIPOSPESA"),
             QStringLiteral("FROM PRESTAZ"),
             QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICE"),
             QStringLiteral("ORDER BY CODICEPRESTAZIONE")};
    q.SetParam(QStringLiteral("CODICE"), professionista);
    std::vector<TTablePrestaz::Riga> righe;
    for (q.Open(); !q.Eof(); q.Next()) {
        TTablePrestaz::Riga riga;
        for (int campo = 0; campo < TTablePrestaz::NumeroCampi; ++campo) {
            const IBField f = q.FieldByName(TTablePrestaz::NomeCampo(campo));
            // A null amount becomes an invalid QVariant, distinct from 0.00, and ScriviListino
            // hands it back as it is.
            if (TTablePrestaz::Decimale(campo))
                riga[campo] = f.IsNull() ? QVariant() : QVariant::fromValue(f.AsImporto());
            else
                riga[campo] = f.AsString();
        }
        righe.push_back(riga);
    }
    return righe;
}

// Replaces the whole list: the old rows go first, then the rows in memory are inserted one by one.
// An exception midway leaves the deletion and some inserts pending in the transaction, so the
// caller must roll back to keep the old list. An empty list ends with the deletion alone.
void ScriviListino(IBTransaction *tr, const QString &professionista, const TTablePrestaz &listino)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("DELETE FROM PRESTAZ"), QStringLiteral("WHERE CODICEPROFESSIONISTA=:PROFESSIONISTA")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.ExecSQL();
    q.SQL = {QStringLiteral("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA,"),
             QStringLiteral("CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,"),
             QStringLiteral("PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO,"),
             QStringLiteral("DESCRIZIONEBREVE,TIPOSPESA) VALUES("),
             QStringLiteral(":PROFESSIONISTA,:CODICEPRESTAZIONE,:DESCRIZIONE1,:DESCRIZIONE2,"),
             QStringLiteral(":PREZZOUNITARIO,:PERCENTUALE,:PUNTEGGIO,:DESCRIZIONEBREVE,:TIPOSPESA)")};
    for (int r = 0; r < listino.Righe(); ++r) {
        q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
        for (int campo = 0; campo < TTablePrestaz::NumeroCampi; ++campo) {
            const QVariant v = listino.Valore(r, campo);
            // Made anew for each field and left invalid for an empty text, so the column becomes
            // NULL and does not keep the value bound for the previous row. A text such as
            // "L'esame" is stored as "L´esame".
            QVariant valore;
            if (TTablePrestaz::Decimale(campo))
                valore = v; // an Importo, bound exactly, or NULL
            else if (!v.toString().isEmpty())
                valore = ApostrofoInAcuto(v.toString());
            q.SetParam(TTablePrestaz::NomeCampo(campo), valore);
        }
        q.ExecSQL();
    }
}

// Adds up to four criteria in a fixed order. The date is passed in two forms, the SQL literal for
// the condition and the text as typed for the summary, and is read only when one was given.
void CriteriRicercaPrestazioniStandard(const FiltroPrestazioniStandard &r, QStringList &sql, QString &sommario)
{
    CriterioContiene(sql, sommario, QStringLiteral("CODICEPRESTAZIONE"), r.codice);
    if (r.aggiornamento)
        CriterioUguale(sql, sommario, QStringLiteral("DATAULTIMOAGGIORNAMENTO"), LetteraleSQLData(*r.aggiornamento),
                       r.aggiornamentoDigitato);
    CriterioContiene(sql, sommario, QStringLiteral("DESCRIZIONEPRESTAZIONE"), r.descrizione);
    CriterioContiene(sql, sommario, QStringLiteral("GRUPPOPRESTAZIONE"), r.gruppo);
}

// The value is SQL text with its own quotes, to be placed in a statement and not bound. The server
// turns 'NOW' into the moment of execution, so its clock counts and not the workstation's.
std::pair<QString, QString> ValoreUltimoAggiornamento()
{
    return {QStringLiteral("DATAULTIMOAGGIORNAMENTO"), QStringLiteral("'NOW'")};
}

// The same column and value joined as one term for the SET of an UPDATE.
QString AssegnazioneUltimoAggiornamento() { return QStringLiteral("DATAULTIMOAGGIORNAMENTO='NOW'"); }

} // namespace curavel
