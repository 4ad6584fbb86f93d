// How a Paradox query's answer meets other answers: side-by-side parts
// stitched with and without holes or appended, checked row by row on grids
// written as the side-by-side tool writes them; the stored aspect recalled
// after a run (keys in both directions, the layout, refused when it does not
// fit); stored queries run to the end of their chains for a linked block;
// two table layouts compared.
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include "../querysuccessive/Supporto.h"
#include "PartiQuery.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Catena : public ConCartelle {
protected:
    void SetUp() override
    {
        ConCartelle::SetUp();
        parte("P1.DB", {{"A", "a1"}, {"B", "b1"}});
        parte("P2.DB", {{"B", "b2"}, {"C", "c2"}});
        parte("P3.DB", {{"A", "a3"}});
        TabellaParadox::Crea(dati() + "ALTRA.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 5}, {"ALTRO", TipoCampoParadox::Breve, 0}}, 1,
                             {{"A", 1}});
        p1 = std::make_unique<TabellaParadox>();
        p1->Apri(dati() + "P1.DB");
    }
    void TearDown() override
    {
        p1.reset();
        ConCartelle::TearDown();
    }
    void parte(const QString &nome, const std::vector<std::pair<QString, QString>> &righe)
    {
        std::vector<std::vector<QVariant>> v;
        for (const auto &[c, x] : righe)
            v.push_back({c, x});
        TabellaParadox::Crea(dati() + nome,
                             {{"CODICE", TipoCampoParadox::Alfa, 5}, {"VAL", TipoCampoParadox::Alfa, 10}}, 1,
                             std::move(v));
    }
    std::unique_ptr<TabellaParadox> p1;

    // The window on P1 with a locked query and one block per replacing table, the last block's mode given.
    std::unique_ptr<TQelQueryForm> affiancata(const QStringList &tabelle, const QString &modo)
    {
        auto f = std::make_unique<TQelQueryForm>(nullptr, p1.get(), lavoro(), lavoro(), "STUDIO");
        f->Impostazioni().CartellaDati = dati();
        f->show();
        std::vector<RigaGriglia> g = {{1, "CODICE", 6, ""}, {2, "VAL", 1, ""}, {3, "QUERY BLOCCATA", 7, ""}};
        for (int i = 0; i < tabelle.size(); ++i) {
            const int n = int(g.size());
            const bool memorizzata = tabelle[i].startsWith("00");
            g.push_back(
                {n + 1, memorizzata ? NomeQueryMemorizzata : tabelle[i], 9, memorizzata ? tabelle[i] : QString()});
            g.push_back({n + 2, "CODICE", 6, ""});
            g.push_back({n + 3, "VAL", 1, ""});
            g.push_back({n + 4, "QUERY BLOCCATA", 7, i + 1 == tabelle.size() ? modo : QString()});
        }
        f->Griglia().ModificaInterna = true;
        f->Griglia().Imposta(g);
        f->Griglia().ModificaInterna = false;
        return f;
    }
};

// The three modes row by row: the first part has A and B, the second B and C
// (a third, with A, nests a second join).
TEST_F(Catena, TreModiRigaPerRiga)
{
    struct Caso {
        QStringList tabelle;
        QString modo;
        QStringList colonne;
        std::vector<QStringList> righe; // one list per column
    } casi[] = {
        {{"P2.DB"}, ModoSenzaBuchi, {"CODICE", "VAL", "VAL_1"}, {{"A", "B"}, {"a1", "b1"}, {"", "b2"}}},
        {{"P2.DB"}, ModoConBuchi, {"CODICE", "VAL", "VAL_1"}, {{"A", "B", "C"}, {"a1", "b1", ""}, {"", "b2", "c2"}}},
        {{"P2.DB"}, ModoAppendi, {"CODICE", "VAL"}, {{"A", "B", "B", "C"}, {"a1", "b1", "b2", "c2"}}},
        {{"P2.DB", "P3.DB"},
         ModoSenzaBuchi,
         {"CODICE", "VAL", "VAL_1", "VAL_2"},
         {{"A", "B"}, {"a1", "b1"}, {"", "b2"}, {"a3", ""}}},
        {{"P2.DB", "P3.DB"},
         ModoConBuchi,
         {"CODICE", "VAL", "VAL_1", "VAL_2"},
         {{"A", "B", "C"}, {"a1", "b1", ""}, {"", "b2", "c2"}, {"a3", "", ""}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE((c.modo + " " + c.tabelle.join(',')).toStdString());
        auto f = affiancata(c.tabelle, c.modo);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        VerificaCopione();
        ASSERT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        QStringList nomi;
        for (const CampoRisposta &x : f->CampiRisposta())
            nomi << x.Nome;
        EXPECT_EQ(nomi, c.colonne);
        for (int k = 0; k < c.colonne.size(); ++k)
            EXPECT_EQ(risposta(*f, c.colonne[k]), c.righe[size_t(k)]) << c.colonne[k].toStdString();
        // the partial answers stay in the parts folder
        EXPECT_TRUE(QFile::exists(lavoro() + "QUERY/RISPTMP/RISPTAB/R01.DB"));
        EXPECT_TRUE(QFile::exists(lavoro() + "QUERY/RISPTMP/RISPTAB/R02.DB"));
        EXPECT_EQ(QFile::exists(lavoro() + "QUERY/RISPTMP/RISPTAB/R03.DB"), c.tabelle.size() > 1);
    }
}

// Appending parts of other layouts is refused with the message; a block with
// no known mode runs nothing and says nothing; the window stays on the grid.
TEST_F(Catena, ModiRifiutati)
{
    auto f = affiancata({"ALTRA.DB"}, ModoAppendi);
    // the copied rows name the replacing table's own field
    f->Griglia().ModificaInterna = true;
    f->Griglia().SostituisciRiga(5, {6, "ALTRO", 1, ""});
    f->Griglia().ModificaInterna = false;
    copione->Messaggio(MsgNonAppendibili);
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
    auto g = affiancata({"P2.DB"}, "AFFIANCA");
    clic(Parte<QPushButton>(g, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_FALSE(Parte<QTableView>(g, "DBGrid2")->isVisible());
}

// The stored aspect recalled after a run: every key sorted in its own
// direction, widths, hidden columns and positions; not applied when a field
// lacks its row, nor under the look-ups' family 1000.
TEST_F(Catena, AspettoRichiamato)
{
    struct Caso {
        const char *nome;
        int c1;
        int codiceCitta, codiceNome;
        bool tutte; // a row for every field
        QStringList codici;
        bool applicato;
    } casi[] = {
        {"citta discendente, nome ascendente", 0, 10100, 200, true, {"005", "004", "001", "003", "002"}, true},
        {"citta ascendente, nome discendente", 0, 100, 10200, true, {"002", "003", "001", "004", "005"}, true},
        {"una riga in meno", 0, 10100, 200, false, {"001", "002", "003", "004", "005"}, false},
        {"famiglia 1000", 1000, 10100, 200, true, {"001", "002", "003", "004", "005"}, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(stoasp());
        CreaTabStoAsp(stoasp());
        {
            TabellaParadox t;
            t.Apri(stoasp());
            TabellaParadox::SessioneScrittura s(t);
            struct R {
                const char *nome;
                int dim, vis, pos, codice;
            } righe[] = {{"CODICE", 6, 1, 1, 0},
                         {"NOME", 22, 1, 0, c.codiceNome},
                         {"CITTA", 12, 1, 2, c.codiceCitta},
                         {"ETA", 4, 0, 3, 0}};
            for (int i = 0; i < (c.tutte ? 4 : 3); ++i) {
                t.Append();
                t.SetValore("Codice1", c.c1);
                t.SetValore("Codice2", 7);
                t.SetValore("NCampo", i);
                t.SetValore("NomeCampo", righe[i].nome);
                t.SetValore("Dim", righe[i].dim);
                t.SetValore("Vis", righe[i].vis);
                t.SetValore("Pos", righe[i].pos);
                t.SetValore("Raggruppa", righe[i].codice);
                t.Post();
            }
            s.Conferma();
        }
        auto f = finestra(true, c.c1, 7);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        EXPECT_EQ(risposta(*f, "CODICE"), c.codici);
        const int eta = f->IndiceCampoRisposta("ETA"), nome = f->IndiceCampoRisposta("NOME");
        EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->isColumnHidden(eta), c.applicato);
        EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->visualIndex(nome), c.applicato ? 0 : 1);
        EXPECT_EQ(f->Motore()->OrdinamentoApplicato, c.applicato);
        if (c.applicato) {
            EXPECT_EQ(Parte<QTableView>(f, "DBGrid2")->columnWidth(nome),
                      22 * Parte<QTableView>(f, "DBGrid2")->fontMetrics().averageCharWidth() + 10);
        }
        // the window goes without its closing questions
        f->close();
    }
}

// A block naming a stored query: the stored query and its two successive
// queries run, each step's answer kept, the last one becoming the linked
// answer that the run appends; a code the catalogue lacks is told and runs nothing.
TEST_F(Catena, QueryMemorizzateCollegate)
{
    const QString stoquer = FileStoQuer(dati());
    QDir().mkpath(QFileInfo(stoquer).path());
    TabellaParadox::Crea(stoquer,
                         {{"Codice", TipoCampoParadox::Numero, 0},
                          {"Titolo", TipoCampoParadox::Alfa, 40},
                          {"Tabella", TipoCampoParadox::Alfa, 12},
                          {"Percorso", TipoCampoParadox::Alfa, 255}},
                         1, {{12.0, "Romani", "CLIENTI", ""}, {13.0, "Vuota", "CLIENTI.DB", ""}});
    scriviStorico(stoint(), 0, 12,
                  {{1, "CODICE", 1, ""},
                   {2, "NOME", 1, ""},
                   {3, "CITTA", 1, "ROMA"},
                   {4, "ETA", 1, ""},
                   {5, "QUERY SUCCESSIVA", 4, "5"}});
    scriviStorico(stoint(), 2000, 5,
                  {{1, "QUERY PRECEDENTE", 4, "12"},
                   {2, "CODICE", 1, ""},
                   {3, "NOME", 1, "E"},
                   {4, "CITTA", 1, ""},
                   {5, "ETA", 1, ""},
                   {6, "QUERY SUCCESSIVA", 4, "6"}});
    scriviStorico(stoint(), 2000, 6,
                  {{1, "QUERY PRECEDENTE", 4, "5"},
                   {2, "CODICE", 1, ""},
                   {3, "NOME", 1, ""},
                   {4, "CITTA", 1, ""},
                   {5, "ETA", 1, "5"}});
    auto f = std::make_unique<TQelQueryForm>(nullptr, clienti.get(), lavoro(), lavoro(), "STUDIO");
    f->Impostazioni().CartellaDati = dati();
    f->show();
    auto blocco = [&](const QString &condizione) {
        std::vector<RigaGriglia> g = {{1, "CODICE", 6, ""},
                                      {2, "NOME", 1, ""},
                                      {3, "CITTA", 1, ""},
                                      {4, "ETA", 1, ""},
                                      {5, "QUERY BLOCCATA", 7, ""},
                                      {6, NomeQueryMemorizzata, 9, condizione},
                                      {7, "CODICE", 6, ""},
                                      {8, "NOME", 1, ""},
                                      {9, "CITTA", 1, ""},
                                      {10, "ETA", 1, ""},
                                      {11, "QUERY BLOCCATA", 7, ModoAppendi}};
        f->Griglia().ModificaInterna = true;
        f->Griglia().Imposta(g);
        f->Griglia().ModificaInterna = false;
    };
    const QString catena = lavoro() + "QUERY/RISPTMP/QCATEN/", collegata = lavoro() + "QUERY/RISPTMP/QCOLLEG/0099.DB";
    blocco("0099 Nessuna");
    copione->Messaggio(MsgQueryMemorizzataAssente(99));
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
    EXPECT_FALSE(QFile::exists(collegata));
    EXPECT_FALSE(QFile::exists(catena + "RSUCC00.DB"));
    // a stored query that cannot run stops its chain and the window's run
    blocco("0013 Vuota");
    copione->Messaggio(MsgSintassiQuery);
    copione->Messaggio(MsgErroreQueryCollegata);
    copione->Messaggio(MsgErroreQueryCollegate);
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
    EXPECT_FALSE(QFile::exists(lavoro() + "QUERY/RISPTMP/QCOLLEG/0013.DB"));

    blocco("0012 Romani");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_EQ(colonna(catena + "RSUCC00.DB", "CODICE"), QStringList({"001", "003", "004"}));
    EXPECT_EQ(colonna(catena + "RSUCC01.DB", "CODICE"), QStringList({"003", "004"}));
    EXPECT_EQ(colonna(catena + "RSUCC02.DB", "CODICE"), QStringList({"004"}));
    EXPECT_EQ(colonna(lavoro() + "QUERY/RISPTMP/QCOLLEG/0012.DB", "CODICE"), QStringList({"004"}));
    ASSERT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"001", "002", "003", "004", "005", "004"}));
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    // made once: a changed stored query does not touch the answer already there
    scriviStorico(stoint(), 2000, 6, {{1, "QUERY PRECEDENTE", 4, "5"}, {2, "CODICE", 1, ""}});
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"001", "002", "003", "004", "005", "004"}));
}

// Two layouts compared position by position; a size difference asks.
TEST_F(Catena, ConfrontaTracciati)
{
    auto crea = [&](const QString &nome, std::vector<CampoParadox> campi) {
        TabellaParadox::Crea(dati() + nome, campi, 0);
        return dati() + nome;
    };
    const QString base = crea("T0.DB", {{"CODICE", TipoCampoParadox::Alfa, 5}, {"VAL", TipoCampoParadox::Breve, 0}});
    struct Caso {
        std::vector<CampoParadox> campi;
        int risposta; // to the size question; 0: none asked
        bool uguali;
    } casi[] = {
        {{{"CODICE", TipoCampoParadox::Alfa, 5}, {"VAL", TipoCampoParadox::Breve, 0}}, 0, true},
        {{{"CODICE", TipoCampoParadox::Alfa, 8}, {"VAL", TipoCampoParadox::Breve, 0}}, mrOk, true},
        {{{"CODICE", TipoCampoParadox::Alfa, 8}, {"VAL", TipoCampoParadox::Breve, 0}}, mrCancel, false},
        {{{"CODICE", TipoCampoParadox::Alfa, 5}, {"VAL", TipoCampoParadox::Lungo, 0}}, 0, false},
        {{{"Codice", TipoCampoParadox::Alfa, 5}, {"VAL", TipoCampoParadox::Breve, 0}}, 0, false},
        {{{"CODICE", TipoCampoParadox::Alfa, 5}}, 0, false},
    };
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(n);
        const QString altra = crea(QString("T%1.DB").arg(++n), c.campi);
        if (c.risposta)
            copione->Messaggio("Attenzione: il campo: CODICE compare con lunghezze differenti; proseguo?", c.risposta);
        EXPECT_EQ(ConfrontaTracciati(base, altra, InterlocutoreFinestra(nullptr).Chiedi), c.uguali);
        VerificaCopione();
    }
}

} // namespace

namespace {

// Folders as the grid and the catalogue write them, Windows notation
// included, read on this machine; a side-by-side part read from the work folder.
TEST_F(Catena, CartelleScritte)
{
    QDir().mkpath(lavoro() + "Altri/Sotto");
    QDir().mkpath(dati() + "Sub");
    struct Caso {
        QString testo, atteso;
    } casi[] = {
        {"##ALTRI\\SOTTO\\", lavoro() + "Altri/Sotto/"},
        {"SUB\\", dati() + "Sub/"},
        {"", dati()},
        {radice + "DATI\\SUB\\", dati() + "Sub/"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(CartellaScritta(c.testo, dati(), lavoro()), c.atteso) << c.testo.toStdString();

    QFile::copy(dati() + "P2.DB", lavoro() + "Altri/Sotto/P4.DB");
    auto f = affiancata({"P4.DB"}, ModoSenzaBuchi);
    f->Griglia().ModificaInterna = true;
    f->Griglia().SostituisciRiga(3, {4, "P4.DB", 9, "##ALTRI\\SOTTO\\"});
    f->Griglia().ModificaInterna = false;
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_EQ(risposta(*f, "VAL_1"), QStringList({"", "b2"}));
}

} // namespace
