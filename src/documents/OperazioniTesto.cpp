/*
 * Moves a document's text rows between the database and the window's grid, and reads the price
 * lists, phrases and registry data from which new text is made. LeggiRigheTesto turns table rows
 * into grid cells; ScriviRigheTesto does the reverse, replacing the whole set in the caller's
 * transaction. The look-ups take codes and return an empty optional or empty text when nothing
 * matches. The professional's stamp is put together from two blocks of lines, each line governed
 * by a flag in the registry.
 */
#include "documents/OperazioniTesto.h"

#include <QVariant>
#include <cstdint>
#include <utility>

#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;

// The order matters little to the result but both steps are needed: apostrophes are stored as
// acute accents, and an empty text is stored as NULL.
QVariant testoRigaONull(const QString &t) { return TestoONull(ApostrofoInAcuto(t)); }

// A null cell stays NULL in the table instead of becoming an amount of zero.
QVariant importoRigaONull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant::fromValue(v.value<Importo>());
}

// A stamp field the professionals registry marks for printing.
bool segnato(const IBQuery &q, const char *flag)
{
    // Only a number above 0 counts as marked. An empty or non-numeric text converts to 0 and so
    // leaves the field out.
    return q.FieldByName(QLatin1String(flag)).AsString().trimmed().toInt() > 0;
}

// The name (on two rows of 32 at most, after the title) and the registration
// lines of the stamp.
void righeNome(const IBQuery &q, QStringList &righe)
{
    auto valore = [&q](const char *colonna) { return q.FieldByName(QLatin1String(colonna)).AsString(); };
    // The title carries its own trailing space, and its length is used again below to indent the
    // second row.
    const QString prefisso = segnato(q, "TTITOLO") ? valore("TITOLO") + QLatin1Char(' ') : QString();
    if (segnato(q, "TRAGSOC")) {
        const QString ragSoc = valore("RAGSOC");
        QString primo, secondo;
        // The first call reports how far it got and the second goes on from there. What does not
        // fit in the two rows is left out. The title is not counted in the 32.
        const int consumati = EstraiRigaTesto(ragSoc, primo, 0, 32);
        EstraiRigaTesto(ragSoc, secondo, consumati, 32);
        if (!primo.isEmpty())
            righe << prefisso + primo;
        // With the title "Dott." the prefix is 6 characters long, so the second row starts with 6
        // spaces and lines up under the name.
        if (!secondo.isEmpty())
            righe << QString(prefisso.size(), QLatin1Char(' ')) + secondo;
    } else if (!prefisso.isEmpty()) {
        righe << prefisso;
    }
    if (segnato(q, "TSPECIALITA"))
        righe << valore("SPECIALITA").left(50);
    if (segnato(q, "TISCROM"))
        righe << QStringLiteral("Iscrizione all'Ordine dei Medici N°: ") + valore("ISCROM");
    if (const QString pi = valore("PI"); segnato(q, "TPI") && !pi.isEmpty()) {
        // a shorter number prints the characters there are
        QString riga = QStringLiteral("Partita IVA ");
        // The digits are spaced out: "123" gives "1 2 3 ", with a space after the last one too.
        for (const QChar c : pi.left(11))
            riga += c + QLatin1Char(' ');
        righe << riga;
    }
    if (const QString cf = valore("CF").left(16); segnato(q, "TCF") && !cf.isEmpty()) {
        QString riga = QStringLiteral("Cod. Fisc. ");
        for (int i = 0; i < cf.size(); ++i) {
            riga += cf[i];
            // The spaces fall after the 3rd, 6th and 11th characters: "ABCDEF12G34H567I" becomes
            // "ABC DEF 12G34 H567I". The second condition avoids a trailing space when a shorter
            // code ends at one of these points.
            if ((i == 2 || i == 5 || i == 10) && i + 1 < cf.size())
                riga += QLatin1Char(' ');
        }
        righe << riga;
    }
}

// The address and telephone lines of the stamp.
void righeRecapiti(const IBQuery &q, QStringList &righe)
{
    auto valore = [&q](const char *colonna) { return q.FieldByName(QLatin1String(colonna)).AsString(); };
    if (segnato(q, "TINDIRIZZO"))
        righe << valore("INDIRIZZO");
    // Postcode, town and province share one row, each with its own mark: all three give "00100
    // Roma (RM)". With none marked the text stays empty and no row is added.
    QString citta;
    if (segnato(q, "TCAP"))
        citta += valore("CAP") + QLatin1Char(' ');
    if (segnato(q, "TCITTA"))
        citta += valore("CITTA");
    if (segnato(q, "TPROVINCIA"))
        citta += QStringLiteral(" (") + valore("PROVINCIA") + QLatin1Char(')');
    if (!citta.isEmpty())
        righe << citta;
    // The order of this table is the order of the rows on the stamp. A new number needs its flag
    // column, its value column and its label here.
    const struct {
        const char *flag, *colonna, *etichetta;
    } telefoni[] = {{"TTELEFONO", "TELEFONO", "Telefono: "},
                    {"TTELAB", "TELAB", "Telefono abitazione: "},
                    {"TTELUFF", "TELUFF", "Telefono ufficio: "},
                    {"TTELCEL", "TELCEL", "Telefono cellulare: "},
                    {"TTELFAX", "TELFAX", "Fax: "}};
    // The mark alone decides: the label is printed even when the number is empty.
    for (const auto &tel : telefoni)
        if (segnato(q, tel.flag))
            righe << QString::fromUtf8(tel.etichetta) + valore(tel.colonna);
}

} // namespace

IntestazioneTesto LeggiIntestazioneTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    // True for the kinds that do not number by professional, the reverse of the descriptor's flag.
    // For the others the column is not selected and the professional comes back empty, so the
    // field must be read under the same condition.
    const bool professionista = !d.numeroProfessionista;
    QStringList sql = {QStringLiteral("SELECT A.DATAFATTURA,A.NFATTURA,A.CODICECLIENTE,B.RAGSOC,"),
                       QStringLiteral("A.TIPOIVA")};
    if (professionista)
        sql << QStringLiteral(",CODICEPROFESSIONISTA");
    sql << QStringLiteral("FROM ") + d.Testata() + QStringLiteral(" A LEFT JOIN CLIENTI B ON")
        << QStringLiteral("(A.CODICECLIENTE=B.CODICE)") << QStringLiteral("WHERE (A.ID=:ID)");
    IBQuery q(nullptr, db, tr);
    q.SQL = sql;
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    auto campo = [&q](const char *nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
    IntestazioneTesto v;
    v.cliente = campo("CODICECLIENTE");
    v.ragioneSociale = campo("RAGSOC");
    v.data = campo("DATAFATTURA");
    v.numero = campo("NFATTURA");
    v.tipoIva = campo("TIPOIVA");
    if (professionista)
        v.professionista = campo("CODICEPROFESSIONISTA");
    return v;
}

// Reads only the first "campi" columns of the grid, which lets the caller leave out those that a
// kind's table lacks. Cells beyond them, like NULL fields, remain null variants.
std::vector<TTableTesto::Riga> LeggiRigheTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                               qint64 id, int campi)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM ") + d.Righe(), QStringLiteral("WHERE IDFATTURA=:ID"),
             QStringLiteral("ORDER BY NRIGA")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    std::vector<T::Riga> righe;
    for (; !q.Eof(); q.Next()) {
        T::Riga r;
        for (int c = 0; c < campi; ++c) {
            const IBField f = q.FieldByName(T::NomeCampo(c));
            if (f.IsNull())
                continue;
            // Whole numbers and decimals are both held as Importo; every other column is held as
            // text.
            if (T::Decimale(c) || T::Intero(c))
                r[size_t(c)] = QVariant::fromValue(f.AsImporto());
            else
                r[size_t(c)] = f.AsString();
        }
        righe.push_back(r);
    }
    return righe;
}

// The rows are all built from the grid before the table is touched. Nothing is committed here, so
// until the caller commits, a rollback brings the old rows back.
void ScriviRigheTesto(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const TTableTesto &tab, bool basic)
{
    std::vector<RigaDocumento> righe;
    for (int r = 0; r < tab.Righe(); ++r) {
        auto v = [&](int c) { return tab.ValoreRiga(r, c); };
        RigaDocumento riga;
        riga.nriga = v(T::NRiga);
        // The quantity is saved as a whole number, and an empty one stays NULL rather than 0.
        riga.quantita =
            v(T::Quantita).isNull() ? QVariant() : QVariant::fromValue(Importo::DaInteri(v(T::Quantita).toLongLong()));
        riga.descrizione = testoRigaONull(v(T::Descrizione).toString());
        riga.prezzoUnitario = importoRigaONull(v(T::PrezzoUnitario));
        riga.importo = importoRigaONull(v(T::Importo));
        riga.codicePrestazione = testoRigaONull(v(T::CodicePrestazione).toString());
        riga.percentuale = importoRigaONull(v(T::Percentuale));
        riga.aliquotaIva = importoRigaONull(v(T::AliquotaIva));
        // These columns are filled only in basic mode, and the same flag goes to the insertion
        // below, so the two stay in step.
        if (basic) {
            riga.dente = testoRigaONull(v(T::Dente).toString());
            riga.codiceOperatore = testoRigaONull(v(T::CodiceOperatore).toString());
            riga.prezzoBase = importoRigaONull(v(T::PrezzoBase));
            riga.livelloTariffa = testoRigaONull(v(T::LivelloTariffa).toString());
            riga.codiceGruppo = testoRigaONull(v(T::CodiceGruppo).toString());
            // Any value but 1, an empty cell included, is saved as 0: in basic mode this column is
            // not left NULL.
            riga.urgente = v(T::Urgente).toInt() == 1 ? 1 : 0;
        }
        righe.push_back(std::move(riga));
    }
    // The deletion must come first, since it goes by document and would otherwise take the new
    // rows away as well.
    EliminaRigheDocumento(tr, d.tipo, id);
    InserisciRigheDocumento(tr, d, id, righe, basic);
}

NumeroEProfessionista LeggiNumeroEProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT NFATTURA,CODICEPROFESSIONISTA"), QStringLiteral("FROM ") + d.Testata(),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return {q.FieldByName(QStringLiteral("NFATTURA")).AsString(),
            q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString()};
}

// A service is identified by professional and code together, as each professional has a price
// list.
std::optional<PrestazioneListino> LeggiPrestazioneListino(IBDatabase *db, IBTransaction *tr,
                                                          const QString &professionista, const QString &prestazione)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT PERCENTUALE,DESCRIZIONE1,DESCRIZIONE2,"), QStringLiteral("PREZZOUNITARIO"),
             QStringLiteral("FROM PRESTAZ"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255)))"),
             QStringLiteral("AND(CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // A missing price or percentage stays distinct from 0, so the caller can tell "not set" from
    // "free".
    auto importo = [&q](const char *nome) -> std::optional<Importo> {
        const IBField f = q.FieldByName(QLatin1String(nome));
        if (f.IsNull())
            return std::nullopt;
        return f.AsImporto();
    };
    return PrestazioneListino{q.FieldByName(QStringLiteral("DESCRIZIONE1")).Value().toString(),
                              q.FieldByName(QStringLiteral("DESCRIZIONE2")).Value().toString(),
                              importo("PREZZOUNITARIO"), importo("PERCENTUALE")};
}

// The standard list is keyed by the service code alone, without a professional.
std::optional<DatiPrestazioneStandard> LeggiPrestazioneStandard(IBDatabase *db, IBTransaction *tr,
                                                                const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE,PREZZOBASE"), QStringLiteral("FROM PRESTSTD"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return DatiPrestazioneStandard{q.FieldByName(QStringLiteral("DESCRIZIONEPRESTAZIONE")).AsString(),
                                   q.FieldByName(QStringLiteral("PREZZOBASE")).AsImporto()};
}

// Looks from the main service to the one linked to it. Only the first row found is returned, and
// the query sets no order among several.
std::optional<PrestazioneCollegata> LeggiPrestazioneCollegata(IBDatabase *db, IBTransaction *tr,
                                                              const QString &professionista, const QString &prestazione)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CODICEPRESTCOLLEGATA,PERCENTUALE,"), QStringLiteral("TESTOALTERNATIVO FROM PRCOLL"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
             QStringLiteral("AND(CODICEPRESTPRINCIPALE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return PrestazioneCollegata{q.FieldByName(QStringLiteral("CODICEPRESTCOLLEGATA")).AsString(),
                                q.FieldByName(QStringLiteral("TESTOALTERNATIVO")).AsString(),
                                q.FieldByName(QStringLiteral("PERCENTUALE")).AsImporto()};
}

// An unknown code and a phrase with an empty text give the same result.
QString TestoFrase(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT MEMOFRASI FROM FRASI"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("MEMOFRASI")).AsString();
}

// An unknown professional gives no lines at all. A known one gives at least the blank line between
// the two blocks, even with nothing marked, so an empty list means "not found".
QStringList RigheTimbroProfessionista(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    QStringList righe;
    if (q.Eof())
        return righe;
    righeNome(q, righe);
    righe << QString();
    righeRecapiti(q, righe);
    return righe;
}

// The result is false only for a code that is not a valid number; the title and phrase criteria
// are added all the same, so the caller must check it before running the search.
bool CriteriRicercaFrasi(const QString &codice, const QString &titolo, const QString &frase, QStringList &sql,
                         QString &sommario)
{
    bool valido = true;
    if (!codice.isEmpty()) {
        const auto n = FormatiLibreria().StrToInt(codice);
        // The code must fit a 32-bit integer: "12" gives a criterion on 12, while "abc" or
        // "3000000000" gives false and no criterion.
        valido = n && *n >= INT32_MIN && *n <= INT32_MAX;
        if (valido)
            CriterioUguale(sql, sommario, QStringLiteral("CODICE"), LetteraleSQL(QString::number(*n)),
                           QString::number(*n));
    }
    CriterioContiene(sql, sommario, QStringLiteral("TITOLO"), titolo);
    if (const QString f = frase.toUpper(); !f.isEmpty()) {
        // CONTAINING ignores case. The apostrophes are converted as in the saved row texts, while
        // the summary keeps them as typed.
        sql << "AND(MEMOFRASI CONTAINING " + LetteraleSQL(ApostrofoInAcuto(f)) + ")";
        sommario += "FRASE CONTAINING " + f + ";";
    }
    return valido;
}

} // namespace curavel
