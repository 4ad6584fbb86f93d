// The local SQL's answer kept in its SQLite database for the next run over
// the table written from it: that run must give exactly what loading the
// table afresh gives (names, declared types, every value and its type, the
// order), and the first run exactly what it gave without keeping anything.
// Where the written table would load differently the answer is not reused.
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "platform/Paradox.h"
#include "query/CatenaRisposte.h"
#include "query/SQLParadox.h"

using namespace curavel;

namespace {

using Righe = std::vector<std::vector<QVariant>>;

// A value with its type, for messages and comparisons that tell 5 from 5.0 and '5'.
std::string descrivi(const QVariant &v)
{
    if (!v.isValid())
        return "NULL";
    return std::string(v.metaType().name()) + ":" + v.toString().toStdString();
}

// Two answers the same in every respect the window and the chain read.
void confronta(const TRispostaParadox &a, const TRispostaParadox &b, const std::string &caso)
{
    ASSERT_EQ(a.Attiva(), b.Attiva()) << caso;
    ASSERT_EQ(a.NomiCampi(), b.NomiCampi()) << caso;
    for (int c = 0; c < a.NomiCampi().size(); ++c)
        EXPECT_EQ(int(a.TipoColonna(c)), int(b.TipoColonna(c))) << caso << " colonna " << c;
    ASSERT_EQ(a.Righe().size(), b.Righe().size()) << caso;
    for (size_t r = 0; r < a.Righe().size(); ++r)
        for (size_t c = 0; c < a.Righe()[r].size(); ++c) {
            const QVariant &x = a.Righe()[r][c], &y = b.Righe()[r][c];
            EXPECT_TRUE(x.typeId() == y.typeId() && x == y && x.isValid() == y.isValid())
                << caso << " riga " << r << " colonna " << c << ": " << descrivi(x) << " invece di " << descrivi(y);
        }
}

class RispostaConservata : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString cartella;

    void SetUp() override
    {
        cartella = dir.path() + "/";
        const QVariant nullo;
        // text with trailing blanks, blank, absent, not ASCII, longer than its field;
        // short and long integers at their limits; whole numbers in a number field; dates
        Righe righe = {
            {"001", "ROSSI  ", 40, 2147483647, 70.0, 10.5, QDate(1980, 1, 2)},
            {"002", nullo, 32767, -2147483647, 65.25, nullo, nullo},
            {"003", "PERÙ", -32767, 0, nullo, 0.0, QDate(1999, 12, 31)},
            {"004", "NOME TROPPO LUNGO PER IL CAMPO", 25, nullo, -3.0, 1.0, QDate(2024, 2, 29)},
            {"005", "", nullo, 100, 1e10, -7.25, QDate(2001, 5, 6)},
            {"006", "BIANCHI", 31, -5, 30.5, 2.0, nullo},
            {"007", "ROSSI", 30, 7, 0.1, 3.0, QDate(1970, 1, 1)},
        };
        TabellaParadox::Crea(cartella + "SORGENTE.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 5},
                              {"NOME", TipoCampoParadox::Alfa, 12},
                              {"ETA", TipoCampoParadox::Breve, 0},
                              {"PUNTI", TipoCampoParadox::Lungo, 0},
                              {"PESO", TipoCampoParadox::Numero, 0},
                              {"IMPORTO", TipoCampoParadox::Valuta, 0},
                              {"NATO", TipoCampoParadox::Data, 0}},
                             righe);
    }

    // The answer written to `file` as the chain writes a level's answer, and
    // linked when the written table kept its rows; the table is returned open.
    std::unique_ptr<TabellaParadox> scrivi(TRispostaParadox &r, const QString &file)
    {
        std::vector<TipoCampoParadox> tipi;
        for (int c = 0; c < r.NomiCampi().size(); ++c)
            tipi.push_back(r.TipoColonna(c));
        const auto campi = CampiTabellaRisposta(r.NomiCampi(), tipi, r.Righe());
        auto t = std::make_unique<TabellaParadox>();
        if (t->CreaEApri(file, campi, r.Righe()))
            r.LegaTabella(file, campi, t->Impronta());
        return t;
    }

    static bool apri(TRispostaParadox &r, const QString &cartella, const QStringList &sql)
    {
        r.Cartella = cartella;
        r.SQL = sql;
        const Esito aperta = r.Apri();
        EXPECT_TRUE(aperta) << aperta.Testo().toStdString() << " in " << sql.join(' ').toStdString();
        return bool(aperta);
    }
};

// The next level's run over the kept answer against a fresh load of the
// written table, and the kept run against a plain one, for sources and
// statements that exercise each column type, the limits of the values a
// table gives back unchanged, and affinity-dependent comparisons.
TEST_F(RispostaConservata, IlLivelloSuccessivoComeDaTabellaRiletta)
{
    const QVariant nullo;
    // a table held in memory, for values a Paradox source cannot give
    struct Memoria {
        QStringList campi;
        std::vector<TipoCampoParadox> tipi;
        Righe righe;
    };
    const Memoria testi{{"NOME", "ETA"},
                        {TipoCampoParadox::Alfa, TipoCampoParadox::Breve},
                        {{"ANNA", 31}, {"", 40}, {nullo, 12}, {"", nullo}}};
    const Memoria breveFuori{
        {"NOME", "ETA"}, {TipoCampoParadox::Alfa, TipoCampoParadox::Breve}, {{"ANNA", 40000}, {"UGO", 31}}};
    const Memoria breveMinimo{
        {"NOME", "ETA"}, {TipoCampoParadox::Alfa, TipoCampoParadox::Breve}, {{"ANNA", -32768}, {"UGO", 31}}};
    const Memoria lungoFuori{
        {"NOME", "ETA"}, {TipoCampoParadox::Alfa, TipoCampoParadox::Lungo}, {{"ANNA", 2147483649LL}, {"UGO", 31}}};
    const Memoria numeri{
        {"NOME", "ETA"}, {TipoCampoParadox::Alfa, TipoCampoParadox::Numero}, {{"ANNA", 31}, {"UGO", 40.5}}};
    const QString seguente = "SELECT * FROM \"LIVELLO.DB\" WHERE ETA > '30' ORDER BY NOME DESC";
    const struct {
        const char *nome;
        const Memoria *memoria; // else the Paradox table
        QStringList primo, secondo;
        bool riusata;
    } casi[] = {
        {"testi e numeri",
         nullptr,
         {"SELECT CODICE, NOME, ETA, PUNTI, PESO, IMPORTO", "FROM \"SORGENTE.DB\"", "WHERE CODICE <> '003'"},
         {seguente},
         true},
        {"confronti sul testo e sui numeri interi nel campo reale",
         nullptr,
         {"SELECT NOME, PESO, ETA, PUNTI FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {"SELECT NOME, PESO FROM \"LIVELLO.DB\" WHERE NOME > 'C' OR PESO = 70 OR PESO > '60' OR PUNTI < '0' ORDER BY "
          "PESO"},
         true},
        {"ordine del primo, nessun ordine nel secondo",
         nullptr,
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003' ORDER BY ETA DESC"},
         {"SELECT * FROM \"LIVELLO.DB\""},
         true},
        {"raggruppato",
         nullptr,
         {"SELECT NOME, COUNT(*) AS N, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003' GROUP BY ETA, NOME"},
         {"SELECT NOME, ETA FROM \"LIVELLO.DB\" WHERE ETA > '30'"},
         false},
        {"colonne dello stesso nome",
         nullptr,
         {"SELECT NOME, ETA, NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {seguente},
         true},
        {"un campo usato due volte nel secondo",
         nullptr,
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {"SELECT A.NOME, B.ETA FROM \"LIVELLO.DB\" A JOIN \"LIVELLO.DB\" B ON A.ETA = B.ETA WHERE A.ETA > '30'"},
         true},
        {"testo non ASCII", nullptr, {"SELECT NOME, ETA FROM \"SORGENTE.DB\""}, {seguente}, false},
        {"date", nullptr, {"SELECT NOME, ETA, NATO FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"}, {seguente}, false},
        {"colonna calcolata",
         nullptr,
         {"SELECT NOME, ETA + 1 AS ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {seguente},
         false},
        {"unione",
         nullptr,
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE = '001'",
          "UNION ALL SELECT NOME, CODICE FROM \"SORGENTE.DB\" WHERE CODICE = '006'"},
         {seguente},
         false},
        {"la tabella nominata senza estensione e in minuscolo",
         nullptr,
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {"SELECT \"livello\".NOME FROM \"livello\" WHERE \"livello\".ETA > '30'"},
         true},
        {"unione completa sul campo di due tipi",
         nullptr,
         {"SELECT ETA FROM \"SORGENTE.DB\" FULL JOIN (SELECT CODICE AS ETA FROM \"SORGENTE.DB\") USING (ETA)"},
         {"SELECT * FROM \"LIVELLO.DB\""},
         false},
        {"il secondo su un'altra tabella",
         nullptr,
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"},
         {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE ETA > '30' ORDER BY NOME"},
         false},
        {"testi vuoti",
         &testi,
         {"SELECT * FROM \"MEMORIA\""},
         {"SELECT * FROM \"LIVELLO.DB\" WHERE NOME IS NULL"},
         true},
        {"breve fuori dai limiti", &breveFuori, {"SELECT * FROM \"MEMORIA\""}, {seguente}, false},
        {"breve al valore vuoto", &breveMinimo, {"SELECT * FROM \"MEMORIA\""}, {seguente}, false},
        {"lungo fuori dai limiti", &lungoFuori, {"SELECT * FROM \"MEMORIA\""}, {seguente}, false},
        {"numeri interi e reali", &numeri, {"SELECT * FROM \"MEMORIA\""}, {seguente}, true},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const QString livello = cartella + "LIVELLO.DB";
        if (TabellaParadox::Esiste(livello))
            TabellaParadox::Elimina(livello);
        TRispostaParadox catena, semplice;
        if (caso.memoria) {
            catena.ImpostaTabella("MEMORIA", caso.memoria->campi, caso.memoria->tipi, caso.memoria->righe);
            semplice.ImpostaTabella("MEMORIA", caso.memoria->campi, caso.memoria->tipi, caso.memoria->righe);
        }
        catena.ConservaInSql = true;
        ASSERT_TRUE(apri(catena, cartella, caso.primo));
        ASSERT_TRUE(apri(semplice, cartella, caso.primo));
        confronta(catena, semplice, std::string(caso.nome) + ", primo livello");

        auto scritta = scrivi(catena, livello);
        catena.ConservaInSql = false;
        ASSERT_TRUE(apri(catena, cartella, caso.secondo));
        EXPECT_EQ(catena.TabellaRiusata(), caso.riusata);
        // the written table loaded from its file
        scritta.reset();
        TRispostaParadox fresca;
        ASSERT_TRUE(apri(fresca, cartella, caso.secondo));
        EXPECT_FALSE(fresca.TabellaRiusata());
        EXPECT_GT(fresca.rowCount(), 0);
        confronta(catena, fresca, std::string(caso.nome) + ", livello successivo");
        EXPECT_EQ(catena.TabelleLette(), fresca.TabelleLette());
    }
}

// The written table changed after the link: the next run loads it as it
// stands, and a further run finds nothing kept.
TEST_F(RispostaConservata, TabellaRiscrittaLettaDalFile)
{
    TRispostaParadox r;
    r.ConservaInSql = true;
    ASSERT_TRUE(apri(r, cartella, {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"}));
    const QString livello = cartella + "LIVELLO.DB";
    auto scritta = scrivi(r, livello);
    // the same fields and rows but one value: a file of the same size
    Righe righe = r.Righe();
    righe[0][1] = qint64(99);
    const auto campi = scritta->Campi();
    scritta.reset();
    TabellaParadox::Crea(livello, campi, righe);
    r.ConservaInSql = false;
    ASSERT_TRUE(apri(r, cartella, {"SELECT * FROM \"LIVELLO.DB\""}));
    EXPECT_FALSE(r.TabellaRiusata());
    ASSERT_EQ(r.Righe().size(), righe.size());
    EXPECT_EQ(r.Valore(0, 1), QVariant(qint64(99)));
}

// Linked only to the answer the kept database holds: after another answer
// took its place, the table written from that one is loaded from its file,
// and the kept table's name means nothing to a later statement.
TEST_F(RispostaConservata, LegameSoloConLaRispostaConservata)
{
    const QString livello = cartella + "LIVELLO.DB";
    const struct {
        const char *nome;
        std::function<void(TRispostaParadox &)> poi;
    } casi[] = {
        {"tabella in memoria",
         [](TRispostaParadox &r) {
             r.ImpostaTabella("ALTRA", {"NOME", "ETA"}, {TipoCampoParadox::Alfa, TipoCampoParadox::Breve},
                              Righe{{"VERDI", 50}});
         }},
        {"altra query",
         [this](TRispostaParadox &r) {
             r.ConservaInSql = false;
             apri(r, cartella, {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE = '006'"});
         }},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        TRispostaParadox r;
        r.ConservaInSql = true;
        ASSERT_TRUE(apri(r, cartella, {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"}));
        caso.poi(r);
        scrivi(r, livello).reset();
        r.ConservaInSql = false;
        ASSERT_TRUE(apri(r, cartella, {"SELECT * FROM \"LIVELLO.DB\""}));
        EXPECT_FALSE(r.TabellaRiusata());
        TRispostaParadox fresca;
        ASSERT_TRUE(apri(fresca, cartella, {"SELECT * FROM \"LIVELLO.DB\""}));
        confronta(r, fresca, caso.nome);
    }
    // a link not taken: its table is gone
    TRispostaParadox r;
    r.ConservaInSql = true;
    ASSERT_TRUE(apri(r, cartella, {"SELECT NOME, ETA FROM \"SORGENTE.DB\" WHERE CODICE <> '003'"}));
    scrivi(r, livello).reset();
    r.SQL = {"SELECT * FROM risposta_conservata"};
    EXPECT_FALSE(r.Apri());
    EXPECT_FALSE(r.TabellaRiusata());
}

} // namespace
