/*
 * Stores and reads the stamp presets as rows of TIMBMUL, a wide table where each doctor and each
 * service has numbered columns of its own. The column names are put together from 1-based numbers
 * in colonneTimbro, SvuotaTimbro and LeggiTimbro separately, so a change to the columns has to
 * reach all three. ScriviTimbro and SvuotaTimbro are plain UPDATEs and change nothing unless the
 * preset's row already exists, from InserisciTimbro or from the edit protocol that
 * TabellaEditazioneTimbri describes. The remaining functions list, search and check presets, or
 * read the document a preset is compared with.
 */
#include "documents/OperazioniTimbri.h"

#include <QVariant>
#include <utility>
#include <vector>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/CriteriRicerca.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A code compared with a code column: a bound text takes the column's
// length, so a longer one would fail instead of matching nothing.
const QString CodiceTimbro = QStringLiteral("CAST(:%1 AS VARCHAR(255))");
// Built from CodiceTimbro, so it has to stay below it: constants of one source file are
// initialised in the order they are written.
const QString ChiaveTimbro = CodiceTimbro.arg(QStringLiteral("CHIAVE"));

// Column numbers start at 1 while the arrays start at 0, hence the i + 1 at the calls that walk
// the arrays.
QString numeroTimbro(int i) { return QString::number(i); }

// The preset's columns with their values, in the order they are written.
std::vector<std::pair<QString, QVariant>> colonneTimbro(const ValoriTimbro &v)
{
    // Each name serves twice in ScriviTimbro, as the column assigned and as the parameter bound to
    // it, so no name may occur twice.
    std::vector<std::pair<QString, QVariant>> valori;
    auto testo = [&](const QString &colonna, const QString &t) { valori.emplace_back(colonna, TestoONull(t)); };
    // A number not given becomes an empty QVariant, which keeps it apart from a typed zero.
    auto numero = [&](const QString &colonna, const std::optional<Importo> &n) {
        valori.emplace_back(colonna, n ? QVariant::fromValue(*n) : QVariant());
    };
    const auto n = numeroTimbro;
    testo(QStringLiteral("TITOLO"), v.titolo);
    for (int j = 0; j < MediciTimbro; ++j) {
        testo("MEDICO" + n(j + 1), v.medico[size_t(j)]);
        // The flag is written as '1' or '0' even when unset, unlike the texts and numbers, which
        // can become NULL.
        valori.emplace_back("TIMBRO" + n(j + 1), v.timbro[size_t(j)] ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (int i = 0; i < RigheTimbro; ++i) {
        const ValoriTimbro::Riga &riga = v.righe[size_t(i)];
        const QString r = n(i + 1);
        testo("PRESTAZIONE" + r, riga.prestazione);
        numero("QTP" + r, riga.quantita);
        // The doctor's share carries both numbers: the second doctor on the first service is
        // PERCP1M2.
        for (int j = 0; j < MediciTimbro; ++j)
            numero("PERCP" + r + "M" + n(j + 1), riga.percentuale[size_t(j)]);
        numero("PREZZOP" + r, riga.prezzo);
        numero("PERCIVAP" + r, riga.aliquotaIva);
    }
    return valori;
}

} // namespace

QStringList ElencoTimbri()
{
    // The condition on CODICE gives the statement a WHERE even without criteria, so that every
    // added line can begin with AND.
    return {QStringLiteral("SELECT * FROM TIMBMUL"), QStringLiteral("WHERE (CODICE IS NOT NULL)")};
}

bool TimbroPresente(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT CODICE FROM TIMBMUL WHERE CODICE=" + ChiaveTimbro};
    q.SetParam(QStringLiteral("CHIAVE"), codice);
    q.Open();
    return !q.Eof();
}

bool TimbroConfermato(IBDatabase *db, const QString &codice)
{
    // The query belongs to this isolated read and not to a caller's transaction, so a preset
    // inserted but not yet committed elsewhere is not found.
    LetturaIsolata lettura(db);
    const IBQuery &q = lettura.Apri({QStringLiteral("SELECT * FROM TIMBMUL"), "WHERE CODICE=" + ChiaveTimbro},
                                    {{QStringLiteral("CHIAVE"), codice}});
    return !q.Eof();
}

// Names the key and the title alone; the doctors, services and flags are left to the table's
// defaults until ScriviTimbro fills them.
void InserisciTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice, const QString &titolo)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("INSERT INTO TIMBMUL(CODICE,TITOLO) VALUES(:CODICE,:TITOLO)")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("TITOLO"), titolo);
    q.ExecSQL();
}

// A code that matches no preset deletes nothing and is not reported to the caller.
void EliminaTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("DELETE FROM TIMBMUL"), "WHERE CODICE=" + ChiaveTimbro};
    q.SetParam(QStringLiteral("CHIAVE"), codice);
    q.ExecSQL();
}

// Sets to NULL the 55 columns that colonneTimbro writes besides TITOLO: 6 for the doctors and 7
// for each of the 7 services. The stamp flags become NULL too, not '0'.
void SvuotaTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    const auto n = numeroTimbro;
    QStringList colonne;
    for (int j = 1; j <= MediciTimbro; ++j)
        colonne << "MEDICO" + n(j) << "TIMBRO" + n(j);
    for (int i = 1; i <= RigheTimbro; ++i) {
        colonne << "PRESTAZIONE" + n(i) << "QTP" + n(i);
        for (int j = 1; j <= MediciTimbro; ++j)
            colonne << "PERCP" + n(i) + "M" + n(j);
    }
    for (int i = 1; i <= RigheTimbro; ++i)
        colonne << "PERCIVAP" + n(i);
    for (int i = 1; i <= RigheTimbro; ++i)
        colonne << "PREZZOP" + n(i);
    QStringList assegnazioni;
    for (const QString &c : colonne)
        assegnazioni << c + "=NULL";

    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("UPDATE TIMBMUL SET"), assegnazioni.join(QStringLiteral(",")),
             "WHERE CODICE=" + ChiaveTimbro};
    q.SetParam(QStringLiteral("CHIAVE"), codice);
    q.ExecSQL();
}

void ScriviTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice, const ValoriTimbro &v)
{
    // one statement, every value bound
    const std::vector<std::pair<QString, QVariant>> valori = colonneTimbro(v);
    QStringList sql{QStringLiteral("UPDATE TIMBMUL SET")};
    // The comma follows every assignment but the last, since the WHERE line comes straight after
    // it.
    for (size_t k = 0; k < valori.size(); ++k)
        sql << valori[k].first + "=:" + valori[k].first + (k + 1 < valori.size() ? "," : "");
    // The key can be bound under the name CODICE because colonneTimbro yields no column of that
    // name.
    sql << "WHERE CODICE=" + CodiceTimbro.arg(QStringLiteral("CODICE"));

    IstruzioneDocumento aggiorna(db, tr, sql);
    for (const auto &[colonna, valore] : valori) {
        // An amount is taken out of its QVariant and bound as an Importo; texts, flags and empty
        // values go through the general binding.
        if (valore.typeId() == qMetaTypeId<Importo>())
            aggiorna.Param(colonna, valore.value<Importo>());
        else
            aggiorna.Param(colonna, valore);
    }
    aggiorna.Param(QStringLiteral("CODICE"), codice);
    aggiorna.Esegui();
}

std::optional<ValoriTimbro> LeggiTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM TIMBMUL"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // Keeps NULL distinct from zero, so that a number never filled in does not reach the
    // document's rows as 0.
    auto importo = [&q](const QString &colonna) -> std::optional<Importo> {
        const IBField f = q.FieldByName(colonna);
        if (f.IsNull())
            return std::nullopt;
        return f.AsImporto();
    };
    ValoriTimbro v;
    v.titolo = q.FieldByName(QStringLiteral("TITOLO")).AsString();
    for (int m = 0; m < MediciTimbro; ++m) {
        v.medico[size_t(m)] = q.FieldByName("MEDICO" + numeroTimbro(m + 1)).AsString();
        v.timbro[size_t(m)] = q.FieldByName("TIMBRO" + numeroTimbro(m + 1)).AsInteger() > 0;
    }
    for (int n = 0; n < RigheTimbro; ++n) {
        ValoriTimbro::Riga &r = v.righe[size_t(n)];
        const QString i = numeroTimbro(n + 1);
        r.prestazione = q.FieldByName("PRESTAZIONE" + i).AsString();
        r.quantita = importo("QTP" + i);
        r.prezzo = importo("PREZZOP" + i);
        r.aliquotaIva = importo("PERCIVAP" + i);
        for (int m = 0; m < MediciTimbro; ++m)
            r.percentuale[size_t(m)] = importo("PERCP" + i + "M" + numeroTimbro(m + 1));
    }
    return v;
}

std::optional<DocumentoDelTimbro> LeggiDocumentoDelTimbro(IBDatabase *db, IBTransaction *tr,
                                                          const DescrittoreDocumento &d, qint64 id)
{
    // The table name comes from the document kind's descriptor and is joined into the text, since
    // a table cannot be a parameter; the id is bound.
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT TIPOFATT,CODICEPROFESSIONISTA,TIPOIVA"), "FROM " + d.Testata(),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // The fields are taken by position, so their order must follow the SELECT list above.
    return DocumentoDelTimbro{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()};
}

void CriteriRicercaTimbri(const QString &codice, const QString &titolo, QStringList &sql, QString &sommario)
{
    // A code that is not a whole number adds no criterion, and the title is still applied.
    if (!codice.isEmpty() && FormatiLibreria().StrToInt(codice))
        CriterioUguale(sql, sommario, QStringLiteral("CODICE"), LetteraleSQL(codice), codice);
    CriterioContiene(sql, sommario, QStringLiteral("TITOLO"), titolo);
}

TabellaEditazione TabellaEditazioneTimbri(IBDatabase *db, IBTransaction *tr)
{
    TabellaEditazione t;
    t.Database = db;
    t.Transazione = tr;
    t.Tabella = QStringLiteral("TIMBMUL");
    // a bound text takes the column's length: a longer code would fail instead of matching nothing
    t.Chiave = QStringLiteral("CAST(:CHIAVE AS VARCHAR(255))");
    // These values are SQL text, hence the inner quotes. There is one entry per stamp, written out
    // by hand, so a different MediciTimbro needs this list changed as well.
    t.ValoriRigaChiave = {{QStringLiteral("TIMBRO1"), QStringLiteral("'0'")},
                          {QStringLiteral("TIMBRO2"), QStringLiteral("'0'")},
                          {QStringLiteral("TIMBRO3"), QStringLiteral("'0'")}};
    return t;
}

} // namespace curavel
