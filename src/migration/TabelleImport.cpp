// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/TabelleImport.h"

#include <QVariant>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "foundation/Utilita.h"
#include "migration/ImportTabella.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// The first value of a one-row statement; null when it gives no row.
QVariant primoValore(IBQuery &q, const QStringList &sql)
{
    // The query object is shared between statements, so it is closed before its text changes, and
    // the value is taken into v before the closing Close() gives up the row. A NULL field and a
    // missing row both come back as a null QVariant, which callers then turn into 0, an empty text
    // or "none".
    q.Close();
    q.SQL = sql;
    q.Open();
    const QVariant v = q.Eof() ? QVariant() : q.Fields(0).Value();
    q.Close();
    return v;
}

void eseguiIstruzione(IBQuery &q, const QStringList &sql)
{
    q.Close();
    q.SQL = sql;
    q.ExecSQL();
}

// The recommended services' columns, in the statement's order, and their rules.
enum class RegolaPrCons { Testo, Data, Decimale };
// One entry drives three things: nome is looked up among the origin's fields, written as the
// insert's parameter name and used again to set that parameter, while regola picks the conversion.
struct ColonnaPrCons {
    const char *nome;
    RegolaPrCons regola;
};
// The order must stay that of the column list in istruzionePrCons, because VALUES pairs with it by
// position; a column added or moved here has to be added or moved there too. ID is absent because
// the insert takes it from the generator.
const ColonnaPrCons ColonnePrCons[] = {
    {"OPERATORE", RegolaPrCons::Testo},
    {"DITTA", RegolaPrCons::Testo},
    {"DATAINSERIMENTO", RegolaPrCons::Data},
    {"CODICEMEDICOINSERIMENTO", RegolaPrCons::Testo},
    {"NOMEMEDICOINSERIMENTO", RegolaPrCons::Testo},
    {"CODICEPAZIENTE", RegolaPrCons::Testo},
    {"NOMEPAZIENTE", RegolaPrCons::Testo},
    {"DITTADESTINAZIONE", RegolaPrCons::Testo},
    {"CODICEPRESTAZCONSIGLIATA", RegolaPrCons::Testo},
    {"CODICEMEDICOCONSIGLIATO", RegolaPrCons::Testo},
    {"NOMEMEDICOCONSIGLIATO", RegolaPrCons::Testo},
    {"DATAESECUZIONECONSIGLIATA", RegolaPrCons::Data},
    {"DATARIFINSERIMENTO", RegolaPrCons::Data},
    {"NUMERORIFINSERIMENTO", RegolaPrCons::Testo},
    {"TIPORIFINSERIMENTO", RegolaPrCons::Testo},
    {"DATARIFESECUZIONE", RegolaPrCons::Data},
    {"NUMERORIFESECUZIONE", RegolaPrCons::Testo},
    {"TIPORIFESECUZIONE", RegolaPrCons::Testo},
    {"CODICEPRESTAZESECUZIONE", RegolaPrCons::Testo},
    {"CODICEMEDICOESECUZIONE", RegolaPrCons::Testo},
    {"QUANTITA", RegolaPrCons::Testo},
    {"VALOREUNITARIO", RegolaPrCons::Decimale},
    {"VALORETOTALE", RegolaPrCons::Decimale},
    {"PERCENTUALE", RegolaPrCons::Decimale},
};

// The column list is written out, but the parameters are generated from ColonnePrCons. The row's
// ID comes from GEN_ID with step 1, so the origin's own ID is not carried over.
QStringList istruzionePrCons()
{
    QStringList sql{"INSERT INTO PRESTAZCONSIGLIATE(ID,OPERATORE,",
                    "DITTA,DATAINSERIMENTO,CODICEMEDICOINSERIMENTO,",
                    "NOMEMEDICOINSERIMENTO,CODICEPAZIENTE,",
                    "NOMEPAZIENTE,DITTADESTINAZIONE,",
                    "CODICEPRESTAZCONSIGLIATA,CODICEMEDICOCONSIGLIATO,",
                    "NOMEMEDICOCONSIGLIATO,DATAESECUZIONECONSIGLIATA,",
                    "DATARIFINSERIMENTO,NUMERORIFINSERIMENTO,",
                    "TIPORIFINSERIMENTO,DATARIFESECUZIONE,",
                    "NUMERORIFESECUZIONE,TIPORIFESECUZIONE,",
                    "CODICEPRESTAZESECUZIONE,CODICEMEDICOESECUZIONE,",
                    "QUANTITA,VALOREUNITARIO,VALORETOTALE,",
                    "PERCENTUALE) VALUES(",
                    "GEN_ID(IDPRESTAZCONSIGLIATECOUNTER,1),"};
    const int n = int(std::size(ColonnePrCons));
    // Each entry becomes ":NAME,", and the last one ":PERCENTUALE)", whose bracket closes the
    // VALUES list opened above.
    for (int i = 0; i < n; ++i)
        sql << QStringLiteral(":") + QLatin1String(ColonnePrCons[i].nome) + QLatin1String(i + 1 < n ? "," : ")");
    return sql;
}

// The value of an origin row's column by its rule; false when it is none the
// destination can take (a text that is no number where one is wanted).
bool valorePrCons(const IBQuery &origine, int campo, RegolaPrCons regola, QVariant &valore)
{
    // Starting from null means that the early exits below (a column the origin lacks, a NULL, an
    // empty text) count as success and store NULL instead of refusing the row.
    valore = QVariant();
    if (campo < 0)
        return true;
    const IBField f = origine.Fields(campo);
    if (f.IsNull())
        return true;
    const QVariant v = f.Value();
    const bool testo = v.typeId() == QMetaType::QString;
    if (testo && v.toString().isEmpty())
        return true;
    switch (regola) {
    case RegolaPrCons::Testo:
        // a NUMERIC column keeps its value exactly
        valore = v.typeId() == QMetaType::Double ? QVariant::fromValue(f.AsImporto()) : v;
        return true;
    case RegolaPrCons::Data: {
        // A timestamp loses its time of day: 5 March 14:30 is stored as 5 March. Any other kind of
        // value goes through the import's date rule, and an error text from it refuses the row.
        if (v.typeId() == QMetaType::QDateTime) {
            valore = v.toDateTime().date();
            return true;
        }
        const ValoreImport d = ValoreDaRegola(Regola::Data, v, testo ? v.toString() : f.AsString());
        valore = d.valore;
        return d.errore.isEmpty();
    }
    case RegolaPrCons::Decimale: {
        // A value that is not text is taken as an amount directly; only text needs the comma
        // handling and the decimal rule below.
        if (!testo) {
            valore = QVariant::fromValue(f.AsImporto());
            return true;
        }
        // the first decimal comma only, as the older archive wrote it
        QString t = v.toString();
        // "12,50" becomes "12.50" and goes on to the decimal rule; "1,234,5" becomes "1.234,5",
        // still holds a comma and is refused here.
        const int virgola = t.indexOf(QLatin1Char(','));
        if (virgola >= 0)
            t[virgola] = QLatin1Char('.');
        if (t.contains(QLatin1Char(',')))
            return false;
        const ValoreImport d = ValoreDaRegola(Regola::Decimale, v, t);
        valore = d.valore;
        return d.errore.isEmpty();
    }
    }
    return true;
}

// Table and column names cannot be statement parameters, so they are joined into the text. With a
// non-empty testata, a row whose link is NULL is not selected, because NULL NOT IN (...) is
// unknown rather than true.
QStringList righeOrfane(const QString &tabella, const QString &colonna, const QString &testata)
{
    return {"FROM " + tabella, "WHERE (" + colonna + " NOT IN(SELECT ID FROM " + testata + "))"};
}

} // namespace

std::vector<qint64> RigheTabelle(IBDatabase *db, const QStringList &tabelle)
{
    std::vector<qint64> righe;
    // A single reading object serves the whole loop, so the counts belong to the same moment and
    // can be compared with each other.
    LetturaIsolata l(db);
    for (const QString &tabella : tabelle) {
        IBQuery &q = l.Apri({"SELECT COUNT(*) FROM " + tabella});
        // A value is pushed for every table, even when no row comes back, so that righe[i] stays
        // the count of tabelle[i].
        righe.push_back(q.Eof() ? 0 : q.Fields(0).Value().toLongLong());
        q.Close();
    }
    return righe;
}

// The type is not held with the table's column but with the field definition it points to, hence
// the join. Catalogue names are padded with blanks, hence TRIM, and unquoted names are stored in
// upper case, hence toUpper on the table. An unknown table gives an empty map.
std::map<QString, ColonnaArchivio> ColonneArchivio(IBQuery &q, const QString &tabella)
{
    q.Close();
    q.SQL = QStringList{QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE,"),
                        QStringLiteral("F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF"),
                        QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                        QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA")};
    q.SetParam(QStringLiteral("TABELLA"), tabella.toUpper());
    q.Open();
    std::map<QString, ColonnaArchivio> colonne;
    for (; !q.Eof(); q.Next())
        colonne[q.Fields(0).AsString().toUpper()] = {q.Fields(1).AsInteger(), q.Fields(2).AsInteger(),
                                                     q.Fields(3).AsInteger()};
    q.Close();
    return colonne;
}

namespace {
// the catalogue's type codes
constexpr int TipoSmallint = 7, TipoInteger = 8, TipoBigint = 16;

// The engine keeps a NUMERIC or DECIMAL of these types as a whole number plus a scale, so the same
// test covers plain integers and fixed-decimal columns.
bool interoScalato(int tipo) { return tipo == TipoSmallint || tipo == TipoInteger || tipo == TipoBigint; }
} // namespace

// The catalogue's scale is negative, so the sign is turned: scale -2 gives 2 decimals, a plain
// INTEGER gives 0, and a text column gives -1.
int DecimaliColonna(const ColonnaArchivio &colonna) { return interoScalato(colonna.tipo) ? -colonna.scala : -1; }

QString RifiutoColonna(const ColonnaArchivio &colonna, const QVariant &valore)
{
    if (valore.isNull() || !valore.isValid())
        return {};
    // Only an Importo bound for a whole-number type is measured; every other pairing falls through
    // to the empty answer at the end.
    if (interoScalato(colonna.tipo) && valore.metaType() == QMetaType::fromType<Importo>()) {
        const Importo imp = valore.value<Importo>();
        // These are the limits of the stored whole number, not of the amount as written. The lower
        // limit is -massimo - 1, for example -32768 for SMALLINT, and for BIGINT it still fits in
        // a qint64.
        const qint64 massimo = colonna.tipo == TipoSmallint  ? 32767
                               : colonna.tipo == TipoInteger ? 2147483647
                                                             : std::numeric_limits<qint64>::max();
        qint64 scalato = 0;
        bool fuori = false;
        try {
            // The amount is brought to the column's stored form before the comparison: 400.00 in a
            // SMALLINT of scale -2 is held as 40000, above 32767, and is refused although 400
            // itself looks small. An overflow while scaling is treated as out of range too, so the
            // caller gets a message and not an exception.
            scalato = imp.Scalato(colonna.scala);
        } catch (const std::overflow_error &) {
            fuori = true;
        }
        if (fuori || scalato > massimo || scalato < -massimo - 1) {
            // With decimals the raw limits would mislead, since 32767 at scale -2 means 327.67, so
            // the message names the number of decimals; only columns without scale show the
            // interval.
            if (colonna.scala != 0)
                return QStringLiteral("valore %1 fuori dall'intervallo della colonna (NUMERIC con %2 decimali)")
                    .arg(imp.NumeroSQL())
                    .arg(-colonna.scala);
            const QString tipo = colonna.tipo == TipoSmallint  ? QStringLiteral("SMALLINT")
                                 : colonna.tipo == TipoInteger ? QStringLiteral("INTEGER")
                                                               : QStringLiteral("BIGINT");
            return QStringLiteral("valore %1 fuori dall'intervallo della colonna (%2: da %3 a %4)")
                .arg(imp.NumeroSQL(), tipo)
                .arg(-massimo - 1)
                .arg(massimo);
        }
        return {};
    }
    return {};
}

// "First" means lowest CODICE: the statement selects every row, but primoValore reads just one.
// With no row the null value becomes an empty string.
QString ClassificazioneDatiIncompleti(IBQuery &q)
{
    return primoValore(q, {QStringLiteral("SELECT DESCRIZIONE"), QStringLiteral("FROM CLCLI1"),
                           QStringLiteral("ORDER BY CODICE")})
        .toString();
}

// MAX over an empty table still returns one row, holding NULL, so it is the null test that tells
// an empty table from one whose highest code is 0.
std::optional<qint64> CodicePiuAlto(IBQuery &q, const QString &tabella, const QString &colonna)
{
    const QVariant v = primoValore(q, {"SELECT MAX(" + colonna + ") FROM " + tabella});
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// A step of 0 reads the generator without advancing it, and RDB$DATABASE serves as the source
// because it holds exactly one row.
qint64 ValoreGeneratore(IBQuery &q, const QString &generatore)
{
    return primoValore(q, {"SELECT GEN_ID(" + generatore + ",0) FROM RDB$DATABASE"}).toLongLong();
}

// curavel-aree: nome (the migration loads whole tables of every area)
void SvuotaTabella(IBQuery &q, const QString &tabella) { eseguiIstruzione(q, {"DELETE FROM " + tabella}); }

// The value goes into the text as a literal, next to the generator's name. After setting 500, the
// next GEN_ID with step 1 gives 501.
void ImpostaGeneratore(IBQuery &q, const QString &generatore, qint64 valore)
{
    eseguiIstruzione(q, {"SET GENERATOR " + generatore + " TO " + LetteraleSQL(valore)});
}

// If code 7 has 3 rows and code 9 has 2, and neither is in testata, the sum is 5. SUM over no
// group is NULL, which COALESCE turns into 0. The condition must stay the one in righeOrfane, or
// the count and the codes listed by CodiciRigheOrfane would disagree.
qint64 ContaRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata)
{
    // the rows counted per code first: one look-up in the headers per
    // document, not per row (a million rows name a quarter as many documents)
    return primoValore(q, {"SELECT COALESCE(SUM(N), 0) FROM (SELECT " + colonna + ", COUNT(*) AS N",
                           "FROM " + tabella + " GROUP BY " + colonna + ")",
                           "WHERE (" + colonna + " NOT IN(SELECT ID FROM " + testata + "))"})
        .toLongLong();
}

// DISTINCT lists a code once however many rows carry it, so the list can be shorter than the count
// from ContaRigheOrfane even below massimo. Reading stops at massimo codes, and a massimo of 0
// gives an empty list.
QStringList CodiciRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata,
                              int massimo)
{
    q.Close();
    q.SQL = QStringList{"SELECT DISTINCT " + colonna} + righeOrfane(tabella, colonna, testata) +
            QStringList{"ORDER BY " + colonna};
    q.Open();
    QStringList codici;
    for (; !q.Eof() && codici.size() < massimo; q.Next())
        codici << q.Fields(0).AsString();
    q.Close();
    return codici;
}

// Unlike CodicePiuAlto, an empty table does not give "none" here: MAX still returns a row, and its
// NULL becomes 0 in the pair. The pair holds the highest code first and the generator second.
std::optional<std::pair<qint64, qint64>> CodicePiuAltoEGeneratore(IBDatabase *db, const QString &tabella,
                                                                  const QString &colonna, const QString &generatore)
{
    LetturaIsolata l(db);
    IBQuery &q = l.Apri({"SELECT MAX(" + colonna + "), GEN_ID(" + generatore + ",0)", "FROM " + tabella});
    if (q.Eof())
        return std::nullopt;
    return std::pair{q.Fields(0).Value().toLongLong(), q.Fields(1).Value().toLongLong()};
}

// The query is left open on its first row for the caller to read and close. SELECT * takes
// whatever columns the archive has, so fields are best found by name.
void ApriImpostazioniVecchie(IBQuery &q, ImpostazioniVecchie tabella)
{
    q.Close();
    q.SQL = tabella == ImpostazioniVecchie::SMS ? QStringList{QStringLiteral("SELECT * FROM CONFSMS")}
                                                : QStringList{QStringLiteral("SELECT * FROM FTPPARAM")};
    q.Open();
}

// The text is set without a Close() before it, so lettura has to arrive closed; it is closed again
// at the end, which lets ApriPrestazConsigliate follow on the same query.
qint64 ContaPrestazConsigliate(IBQuery &lettura)
{
    lettura.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), QStringLiteral("FROM PRESTAZCONSIGLIATE")};
    lettura.Open();
    const qint64 totale = lettura.Fields(0).AsInt64();
    lettura.Close();
    return totale;
}

// Entry i of the result belongs to ColonnePrCons[i], a pairing CopiaPrestazConsigliata relies on.
// Reading by ID makes the destination's new IDs follow the origin's order: origin rows 3, 8 and 12
// get increasing numbers from the generator.
std::vector<int> ApriPrestazConsigliate(IBQuery &lettura, IBQuery &scrittura)
{
    lettura.SQL = {QStringLiteral("SELECT * FROM PRESTAZCONSIGLIATE"), QStringLiteral("ORDER BY ID")};
    lettura.Open();
    std::vector<int> campi;
    for (const ColonnaPrCons &c : ColonnePrCons)
        campi.push_back(lettura.IndiceCampo(QLatin1String(c.nome)));
    scrittura.SQL = istruzionePrCons();
    return campi;
}

// Copies one row and does not move lettura, so the caller advances it between calls. campi must be
// the vector returned by ApriPrestazConsigliate for this same reading.
bool CopiaPrestazConsigliata(const IBQuery &lettura, const std::vector<int> &campi, IBQuery &scrittura)
{
    for (size_t i = 0; i < campi.size(); ++i) {
        QVariant valore;
        const QString nome = QLatin1String(ColonnePrCons[i].nome);
        // A refusal can only come from a field the origin has, since index -1 returns true with a
        // null, so campi[i] is a valid index in the branch below.
        if (!valorePrCons(lettura, campi[i], ColonnePrCons[i].regola, valore)) {
            // told as the statement that could not be sent
            scrittura.SetParam(nome, lettura.Fields(campi[i]).AsString());
            scrittura.ScriviErrore();
            return false;
        }
        // Nulls are set as well, because the prepared statement is reused and a skipped parameter
        // would keep the previous row's value.
        scrittura.SetParam(nome, valore);
    }
    scrittura.ExecSQL();
    return true;
}

} // namespace curavel
