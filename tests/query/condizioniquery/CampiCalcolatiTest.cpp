// Computed answer columns in both windows, checked row by row: CALC,
// EXTRACT, group functions, SUMNOGROUP, progressive sums and integer parts;
// the refusals (an ordering that is not a field of the answer, a field to
// sum that the answer lacks); the Paradox work tables; the grouping codes.
#include <QFile>

#include "FinestreQuery.h"
#include "platform/Importo.h"
#include "query/CampiCalcolati.h"
#include "query/CostruzioneSQL.h"
#include "query/SQLParadox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

struct Caso {
    const char *nome;
    QStringList campi; // shown
    std::vector<std::pair<QString, QString>> condizioni;
    QStringList titoli, righe; // empty righe: the run fails
    QStringList messaggi = {}; // told during the run
    bool ordina = false;       // rows compared sorted
};

const QString PROG = "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS PROGRESSIVO)";

const std::vector<Caso> &casi()
{
    static const std::vector<Caso> c = {
        {"CALC",
         {"CODICE"},
         {{"PREZZO", "(CALC (PREZZO*2) AS DOPPIO)"}},
         {"CODICE", "DOPPIO"},
         {"F1|15,8", "F2|-15,8", "F3|", "F4|5"}},
        {"EXTRACT",
         {"CODICE"},
         {{"DATAFATTURA", "EXTRACT(YEAR FROM DATAFATTURA)"}},
         {"CODICE", "*"},
         {"F1|2020", "F2|2020", "F3|2021", "F4|2020"}},
        // the computed column stands at its row's place
        {"raggruppamento",
         {"CLIENTE"},
         {{"CODICE", "CALC(COUNT(*)) AS N"}},
         {"N", "CLIENTE"},
         {"1|BIANCHI", "1|VERDI", "2|ROSSI"},
         {},
         true},
        {"SUMNOGROUP",
         {"CODICE"},
         {{"IMPORTO", "(CALC (SUMNOGROUP(IMPORTO)) AS TOTALE)"}},
         {"CODICE", "TOTALE"},
         {"F1|125,85", "F2|125,85", "F3|125,85", "F4|125,85"}},
        {"SUMNOGROUP filtrato",
         {"CODICE"},
         {{"IMPORTO", "(CALC (SUMNOGROUP(IMPORTO)) AS TOTALE)"}, {"CLIENTE", "rossi"}},
         {"CODICE", "TOTALE"},
         {"F1|105,5", "F3|105,5"}},
        {"SOMMAPROG per data",
         {"CODICE", "DATAFATTURA", "IMPORTO"},
         {{"IMPORTO", PROG}},
         {"CODICE", "DATAFATTURA", "IMPORTO", "PROGRESSIVO"},
         {"F2|05/01/2020|20,25|20,25", "F1|10/03/2020|100,5|120,75", "F4|31/12/2020|0,1|120,85",
          "F3|01/02/2021|5|125,85"}},
        {"SOMMAPROG senza ordinamento e senza nome",
         {"CODICE", "IMPORTO"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO)))"}},
         {"CODICE", "IMPORTO", "XXXXXX"},
         {"F1|100,5|100,5", "F2|20,25|120,75", "F3|5|125,75", "F4|0,1|125,85"}},
        // an ordering is only ever names of the answer's fields
        {"SOMMAPROG ordinamento non valido",
         {"CODICE", "IMPORTO"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO, IMPORTO * -1)) AS P)"}},
         {"CODICE", "IMPORTO", "P"},
         {"F1|100,5|100,5", "F2|20,25|120,75", "F3|5|125,75", "F4|0,1|125,85"},
         {MsgOrdinamentoSommaProg}},
        {"SOMMAPROG nome di un'altra tabella",
         {"CODICE", "IMPORTO"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO, CODICE, RDB$RELATION_NAME)) AS P)"}},
         {"CODICE", "IMPORTO", "P"},
         {"F1|100,5|100,5", "F2|20,25|120,75", "F3|5|125,75", "F4|0,1|125,85"},
         {MsgOrdinamentoSommaProg}},
        // a field of the table that the answer does not show is no ordering of the answer
        {"SOMMAPROG su un campo non mostrato",
         {"CODICE", "IMPORTO"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS P)"}},
         {"CODICE", "IMPORTO", "P"},
         {"F1|100,5|100,5", "F2|20,25|120,75", "F3|5|125,75", "F4|0,1|125,85"},
         {MsgOrdinamentoSommaProg}},
        {"due SOMMAPROG: conta l'ultimo ordinamento",
         {"CODICE", "DATAFATTURA", "NUMERO", "IMPORTO"},
         {{"NUMERO", "(CALC (SOMMAPROG(NUMERO, CODICE)) AS P1)"},
          {"IMPORTO", "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS P2)"}},
         {"CODICE", "DATAFATTURA", "NUMERO", "IMPORTO", "P1", "P2"},
         {"F2|05/01/2020|1|20,25|1|20,25", "F1|10/03/2020|3|100,5|4|120,75", "F4|31/12/2020|10|0,1|14|120,85",
          "F3|01/02/2021|2|5|16|125,85"}},
        {"INTERORVM",
         {"CODICE", "PREZZO"},
         {{"PREZZO", "(CALC (INTERORVM(PREZZO)) AS INTERO)"}},
         {"CODICE", "PREZZO", "INTERO"},
         {"F1|7,9|7", "F2|-7,9|-7", "F3||0", "F4|2,5|2"}},
        {"SOMMAPROG e INTERORVM",
         {"CODICE", "DATAFATTURA", "PREZZO", "IMPORTO"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO, DATAFATTURA)) AS PROG)"},
          {"PREZZO", "(CALC (INTERORVM(PROG)) AS INTP)"}},
         {"CODICE", "DATAFATTURA", "PREZZO", "IMPORTO", "PROG", "INTP"},
         {"F2|05/01/2020|-7,9|20,25|20,25|20", "F1|10/03/2020|7,9|100,5|120,75|120", "F4|31/12/2020|2,5|0,1|120,85|120",
          "F3|01/02/2021||5|125,85|125"}},
        {"campo da sommare non nella risposta",
         {"CODICE"},
         {{"IMPORTO", "(CALC (SOMMAPROG(IMPORTO)) AS P)"}},
         {},
         {},
         {"Il campo IMPORTO non è un campo della risposta."}},
    };
    return c;
}

// Sets the grid for the case, runs it and checks the answer; back to the grid.
void esegui(CopioneDialoghi &copione, TQueryForm &f, const Caso &c)
{
    for (int i = 0; i < f.Griglia().Conta(); ++i)
        f.Griglia().ImpostaCondizione(i, {});
    mostra(f, c.campi);
    for (const auto &[campo, testo] : c.condizioni)
        scrivi(f, campo, testo);
    for (const QString &m : c.messaggi)
        copione.Messaggio(m);
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    if (c.righe.isEmpty()) {
        EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
        return;
    }
    ASSERT_TRUE(Parte<QWidget>(f, "Panel2")->isVisible());
    QStringList t = titoli(f);
    for (int i = 0; i < c.titoli.size() && i < t.size(); ++i)
        if (c.titoli[i] == "*")
            t[i] = "*";
    // the Paradox answer keeps the names as written
    for (QString &x : t)
        x = x.toUpper();
    EXPECT_EQ(t, c.titoli);
    QStringList r = risposta(f);
    if (c.ordina)
        r.sort();
    EXPECT_EQ(r, c.righe);
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
}

} // namespace

TEST_F(FinestraFirebird, CampiCalcolatiRigaPerRiga)
{
    apri([&](TQueryForm &f) {
        for (const Caso &c : casi()) {
            SCOPED_TRACE(c.nome);
            esegui(*copione, f, c);
            VerificaCopione();
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(FinestraParadox, CampiCalcolatiRigaPerRiga)
{
    apri([&](TQueryForm &f) {
        for (const Caso &c : casi()) {
            if (QString(c.nome).contains("altra tabella"))
                continue;
            SCOPED_TRACE(c.nome);
            esegui(*copione, f, c);
            VerificaCopione();
        }
    });
}

// SUMNOGROUP becomes its total in the statement, read before the run.
TEST_F(FinestraFirebird, SumNoGroupDiventaIlTotale)
{
    apri([&](TQueryForm &f) {
        esegui(*copione, f, casi()[4]);
        const QString sql = f.Motore()->SQLRisposta().join('\n');
        EXPECT_TRUE(sql.contains(" (105.5) AS TOTALE")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("SUMNOGROUP", Qt::CaseInsensitive));
        // a total that cannot be read: the column is left out, the run goes on
        for (int i = 0; i < f.Griglia().Conta(); ++i)
            f.Griglia().ImpostaCondizione(i, {});
        mostra(f, {"CODICE"});
        scrivi(f, "IMPORTO", "(CALC (SUMNOGROUP(SPARITO)) AS TOTALE)");
        copione->Messaggio(MsgErroreSumNoGroup);
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        EXPECT_EQ(titoli(f), QStringList({"CODICE"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The progressive sums' table is a Paradox file of the work folder; while
// another window holds it the next numbered name is taken.
TEST_F(FinestraParadox, TabelleDiLavoroDeiCampiCalcolati)
{
    const QString sumprog = lavoro() + "QUERY/RISPTMP/SUMPROG/SUMPROG.DB";
    apri([&](TQueryForm &f) {
        esegui(*copione, f, casi()[5]);
        auto *m = static_cast<TFunzQuerForm *>(f.Motore());
        EXPECT_EQ(m->SQLRisposta(), QStringList({"SELECT *", "FROM \"SUMPROG.DB\""}));
        {
            TabellaParadox t;
            t.Apri(sumprog);
            EXPECT_EQ(t.RecordCount(), 4);
            ASSERT_EQ(t.Campi().size(), 4u);
            EXPECT_EQ(t.Campi()[3].nome, "PROGRESSIVO");
            EXPECT_EQ(t.Campi()[3].tipo, TipoCampoParadox::Numero);
            t.MoveTo(3);
            EXPECT_DOUBLE_EQ(t.Valore(3).toDouble(), 125.85);
        }
        // held by another window
        TabellaParadox altra;
        altra.Apri(sumprog, TabellaParadox::Apertura::Esclusiva);
        esegui(*copione, f, casi()[5]);
        EXPECT_EQ(m->FileTabellaCalcolata(), lavoro() + "QUERY/RISPTMP/SUMPROG/SUMPR01.DB");
        EXPECT_TRUE(QFile::exists(lavoro() + "QUERY/RISPTMP/SUMPROG/SUMPR01.DB"));
        // both kinds: the integer parts' table holds the sums too
        esegui(*copione, f, casi()[12]);
        EXPECT_EQ(QFileInfo(m->FileTabellaCalcolata()).fileName(), "INTERO.DB");
        TabellaParadox t;
        t.Apri(m->FileTabellaCalcolata());
        EXPECT_EQ(t.Campi().size(), 6u);
    });
}

// The grouping codes: five digits, read and written by their places.
TEST_F(FinestraParadox, CodiciDiRaggruppamento)
{
    apri([&](TQueryForm &f) {
        TMotoreQuery *m = f.Motore();
        m->ImpostaCodice(2, 10302);
        EXPECT_EQ(CifreCodice(10302), "10302");
        EXPECT_EQ(CifreCodice(0), "00000");
        EXPECT_EQ(CifreCodice(1234567), "34567");
        EXPECT_EQ(EstraiPosizioneOrdinamento(10302), 3);
        EXPECT_EQ(m->TipoRaggruppamento(2), 2);
        EXPECT_FALSE(m->ControlloSuTotali(2));
        EXPECT_EQ(EstraiStampaTotale(1210), 1);
        m->ImpostaCodice(0, 0);
        m->AggTipoRaggruppamento(0, "1");
        EXPECT_EQ(m->Codice(0), 1);
        m->ImpostaCodice(0, 1200);
        m->AggTipoRaggruppamento(0, "1");
        EXPECT_EQ(m->Codice(0), 1201);
        EXPECT_FALSE(m->ControlloSuTotali(0));
        m->ImpostaCodice(0, 10112);
        EXPECT_TRUE(m->ControlloSuTotali(0));
        // a column beyond the codes has none, and takes one when written
        EXPECT_EQ(m->Codice(300), 0);
        m->AggTipoRaggruppamento(300, "2");
        EXPECT_EQ(m->Codice(300), 2);
    });
}

// The codes stored with an aspect come back for the key asked.
TEST_F(FinestraParadox, CodiciDaUnAspettoSalvato)
{
    apri([&](TQueryForm &f) {
        const QString stoasp = cartella + "STOASP.DB";
        TabellaParadox::Crea(stoasp,
                             {{"Codice1", TipoCampoParadox::Breve, 0},
                              {"Codice2", TipoCampoParadox::Numero, 0},
                              {"NCampo", TipoCampoParadox::Breve, 0},
                              {"NomeCampo", TipoCampoParadox::Alfa, 27},
                              {"Dim", TipoCampoParadox::Breve, 0},
                              {"Vis", TipoCampoParadox::Breve, 0},
                              {"Pos", TipoCampoParadox::Breve, 0},
                              {"Raggruppa", TipoCampoParadox::Breve, 0}},
                             3,
                             {{0, 5.0, 0, "CODICE", 10, 1, 0, 10100},
                              {0, 5.0, 2, "IMPORTO", 10, 1, 2, 12},
                              {0, 6.0, 1, "CLIENTE", 10, 1, 1, 201},
                              {2000, 5.0, 0, "CODICE", 10, 1, 0, 1}});
        TabellaParadox t;
        t.Apri(stoasp);
        TMotoreQuery *m = f.Motore();
        m->ImpostaCodice(1, 11111);
        m->InizializzaRaggruppa(t, 0, 5);
        EXPECT_EQ(m->Codice(0), 10100);
        EXPECT_EQ(m->Codice(1), 0);
        EXPECT_EQ(m->Codice(2), 12);
        EXPECT_EQ(t.RecordCount(), 4); // the table whole again
    });
}

// The helpers of the computed columns on a table of their own.
TEST(CampiCalcolati, NomiOrdinamentoEParti)
{
    QString ordinamento, campo;
    EstraiNomeCampoDaSommare(" (SOMMAPROG(IMPORTO, DATAFATTURA, NUMERO)) AS P", ordinamento, campo);
    EXPECT_EQ(campo, "IMPORTO");
    EXPECT_EQ(ordinamento, "DATAFATTURA,NUMERO");
    EXPECT_EQ(EstraiNomeCampoSommaProg(" (SOMMAPROG(IMPORTO)) as Pro gressivo"), "Progressivo");
    EXPECT_EQ(EstraiNomeCampoSommaProg(" (SOMMAPROG(IMPORTO))"), "XXXXXX");
    EXPECT_EQ(EstraiNomeCampoDaCalcolareIntero(" (interorvm( PREZZO )) AS I"), "PREZZO");

    TabellaCalcolata t;
    t.Nomi = {"DATA", "VALORE"};
    t.Tipi = {TipoCampo::Data, TipoCampo::Virgola};
    t.Righe = {{QDate(2020, 2, 1), 1.5}, {QVariant(), 2.0}, {QDate(2020, 1, 1), QVariant()}, {QDate(2020, 2, 1), -0.5}};
    EXPECT_EQ(t.Colonna("A.DATA"), 0); // a linked table's field by its answer name
    EXPECT_FALSE(OrdinaTabellaCalcolata(t, "DATA,ALTRO"));
    EXPECT_EQ(t.Righe[0][1].toDouble(), 1.5); // nothing moved
    ASSERT_TRUE(OrdinaTabellaCalcolata(t, "data"));
    ASSERT_TRUE(AggiungiSommaProgressiva(t, "VALORE", "S"));
    ASSERT_TRUE(AggiungiParteIntera(t, "VALORE", "I"));
    EXPECT_FALSE(AggiungiParteIntera(t, "MANCA", "X"));
    QStringList r;
    for (const auto &x : t.Righe)
        r << QString("%1|%2|%3").arg(x[1].toString(), x[2].toString(), x[3].toString());
    // empty first (adding nothing); equal keys keep their order; -0.5 truncates to 0, not -0;
    // the computed columns hold exact amounts
    EXPECT_EQ(r, QStringList({"2|2,00|2,00", "|2,00|0,00", "1.5|3,50|1,00", "-0.5|3,00|0,00"}));
    EXPECT_EQ(t.Righe[3][2].metaType(), QMetaType::fromType<Importo>());
}

// SUMNOGROUP: the total's statement has the query's tables and filters and
// SUM in place of the keyword; the total takes the place of the call, whose
// argument ends at its first closing parenthesis.
TEST(CampiCalcolati, SumNoGroupNelloStatement)
{
    const std::vector<RigaGriglia> righe = {{1, "CODICE", 1, ""},
                                            {2, "CLIENTE", 0, "rossi"},
                                            {3, "IMPORTO", 0, "(CALC (SumNoGroup(IMPORTO)) AS TOTALE)"},
                                            {4, "PREZZO", 0, "(CALC (SUMNOGROUP(ABS(PREZZO))) AS T2)"}};
    std::vector<QStringList> chieste;
    const auto tipi = [](const QString &) { return TipoCampo::Testo; };
    const SQLInterrogazione s =
        CostruisciSQL(Dialetto::Firebird, righe, 1, 4, "QFATT", {}, tipi, [&](const QStringList &sql) {
            chieste.push_back(sql);
            return std::optional<QString>(QString("1520.5"));
        });
    ASSERT_EQ(chieste.size(), 2u);
    EXPECT_EQ(chieste[0], QStringList({"SELECT ", " (SUM(IMPORTO)) AS TOTALE", "FROM ", "\"QFATT\" XX ", "WHERE ",
                                       "((UPPER (CAST(XX.CLIENTE AS CHARACTER(256)) ) LIKE UPPER('%ROSSI%')))"}));
    EXPECT_EQ(s.Righe.mid(0, 4), QStringList({"SELECT", "XX.CODICE,", " (1520.5) AS TOTALE,", " (1520.5)) AS T2"}));
    EXPECT_FALSE(s.Raggruppa);
    // without a total the column is left out
    const SQLInterrogazione senza = CostruisciSQL(Dialetto::Firebird, righe, 1, 3, "QFATT", {}, tipi,
                                                  [](const QStringList &) { return std::optional<QString>(); });
    EXPECT_EQ(senza.Righe.mid(0, 3), QStringList({"SELECT", "XX.CODICE", "FROM "}));
}
