// Successive queries of the Paradox query window in history mode, driven
// through the advanced menu, F11 and F12: a chain created, passed forward and
// back, deleted from its end, the refusals, the check of a changed query
// against its successive query, and two workstations creating successive
// queries at once.
#include <QFile>
#include <QLabel>
#include <set>

#include "Postazione.h"
#include "Supporto.h"
#include "query/QuerySuccessive.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Elimino = "Elimino la query successiva?";

class Successive : public ConCartelle {};

std::vector<Riga> campi(int primo, int mostra = 1, const QString &cittaCond = {})
{
    std::vector<Riga> r;
    int n = primo;
    for (const char *c : {"CODICE", "NOME", "CITTA", "ETA"})
        r.push_back({n++, c, mostra, QString(c) == "CITTA" ? cittaCond : QString()});
    return r;
}

// A chain of two successive queries made, walked back and forward with the
// keys, its last level deleted, and a deletion refused on a level that has
// a successor; the answer tables each level reads.
TEST_F(Successive, CatenaCreataPercorsaEliminata)
{
    auto f = finestra();
    scrivi(*f, "CITTA", "ROMA");
    menu(*f, "ButtonPassaSuccessiva");
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);
    EXPECT_EQ(f->Stato().Codice2Successiva, 1);
    std::vector<Riga> base = campi(1, 1, "ROMA");
    base.push_back({5, "QUERY SUCCESSIVA", 4, "1"});
    EXPECT_EQ(storico(stoint(), 1000, 2), base);
    std::vector<Riga> prima = {{1, "QUERY PRECEDENTE", 4, "2"}};
    for (const Riga &r : campi(2))
        prima.push_back(r);
    EXPECT_EQ(griglia(*f), prima);
    EXPECT_EQ(storico(stoint(), 2000, 1), prima);
    EXPECT_EQ(colonna(rispsucc(0), "CODICE"), QStringList({"001", "003", "004"}));
    EXPECT_TRUE(Parte<QLabel>(f, "LabelF11")->isVisible());
    EXPECT_FALSE(Parte<QLabel>(f, "LabelF12")->isVisible());
    EXPECT_TRUE(f->Stato().QuerySuccessiva);

    // the second level reads the first's answer
    scrivi(*f, "NOME", "R");
    menu(*f, "ButtonPassaSuccessiva");
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 2);
    EXPECT_EQ(f->Stato().Codice2Successiva, 2);
    EXPECT_EQ(storico(stoint(), 2000, 1).back(), (Riga{6, "QUERY SUCCESSIVA", 4, "2"}));
    EXPECT_EQ(f->Griglia().Riga(0), (RigaGriglia{1, "QUERY PRECEDENTE", 4, "1"}));
    EXPECT_EQ(colonna(rispsucc(1), "CODICE"), QStringList({"001", "003", "004"}));
    scrivi(*f, "ETA", "3");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"003"}));
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

    // F11 goes back, storing the changed grid after asking
    copione->Messaggio(MsgAggiornareStorico, mrOk);
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);
    EXPECT_EQ(f->Stato().Codice2Successiva, 1);
    EXPECT_EQ(storico(stoint(), 2000, 2).back(), (Riga{5, "ETA", 1, "3"}));
    EXPECT_TRUE(Parte<QLabel>(f, "LabelF11")->isVisible());
    EXPECT_TRUE(Parte<QLabel>(f, "LabelF12")->isVisible());
    // F12 passes forward again: level 1 runs unchanged, asks nothing
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F12);
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 2);
    EXPECT_EQ(griglia(*f), storico(stoint(), 2000, 2));

    // deleting the last level removes its rows and the forward link before it
    menu(*f, "ButtonEliminaSuccessiva", {{Elimino, mrOk}});
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);
    EXPECT_TRUE(storico(stoint(), 2000, 2).empty());
    EXPECT_NE(storico(stoint(), 2000, 1).back().nome, "QUERY SUCCESSIVA");
    EXPECT_EQ(griglia(*f), storico(stoint(), 2000, 1));
    EXPECT_FALSE(Parte<QLabel>(f, "LabelF12")->isVisible());

    // the highest number deleted is taken again; a level with a successor cannot be deleted
    menu(*f, "ButtonPassaSuccessiva");
    EXPECT_EQ(f->Stato().Codice2Successiva, 2);
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
    const auto uno = storico(stoint(), 2000, 1), due = storico(stoint(), 2000, 2);
    menu(*f, "ButtonEliminaSuccessiva",
         {{Elimino, mrOk}, {"Attenzione: Si può eliminare soltanto l'ultima query successiva!", mrOk}});
    VerificaCopione();
    EXPECT_EQ(storico(stoint(), 2000, 1), uno);
    EXPECT_EQ(storico(stoint(), 2000, 2), due);
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);

    // back at the base query under the window's own key; closing keeps the chain
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 0);
    EXPECT_EQ(griglia(*f), base);
    EXPECT_FALSE(Parte<QLabel>(f, "LabelF11")->isVisible());
    EXPECT_TRUE(Parte<QLabel>(f, "LabelF12")->isVisible());
    clic(Parte<QPushButton>(f, "ButtonChiudi"));
    VerificaCopione();
    EXPECT_FALSE(f->isVisible());
    auto g = finestra();
    EXPECT_EQ(griglia(*g), base);
    EXPECT_TRUE(Parte<QLabel>(g, "LabelF12")->isVisible());
    // F12 at level 0 over an existing link passes forward; F11 there closes back
    tasto(Parte<QTableView>(g, "DBGrid1"), Qt::Key_F12);
    EXPECT_EQ(g->Stato().LivelloSuccessiva, 1);
    clic(Parte<QPushButton>(g, "ButtonChiudi"));
    EXPECT_EQ(g->Stato().LivelloSuccessiva, 0);
    EXPECT_TRUE(g->isVisible());
    tasto(Parte<QTableView>(g, "DBGrid1"), Qt::Key_F11);
    EXPECT_FALSE(g->isVisible());
    VerificaCopione();
}

// The chain commands and F11/F12 where there is no chain: the menu's refusals,
// outside history mode every command refused with the same message, F12
// running the query and F11 closing; the history unchanged.
TEST_F(Successive, RifiutiFuoriDallaCatena)
{
    {
        auto f = finestra();
        const auto prima = storico(stoint(), 1000, 2);
        struct Caso {
            const char *pulsante, *messaggio;
        } casi[] = {
            {"ButtonPassaPrecedente", "Attenzione: operazione non possibile, la Query non è successiva!"},
            {"ButtonEliminaSuccessiva", "Attenzione: operazione non possibile, nessuna query successiva presente!"},
        };
        for (const Caso &c : casi) {
            copione->Modale("ElabAvanForm", [&](QDialog *d) {
                d->findChild<QPushButton *>(c.pulsante)->click();
                d->findChild<QPushButton *>("ButtonChiudi")->click();
                return mrOk;
            });
            copione->Messaggio(c.messaggio);
            clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
            VerificaCopione();
        }
        EXPECT_EQ(storico(stoint(), 1000, 2), prima);
        EXPECT_EQ(f->Stato().LivelloSuccessiva, 0);
        copione->Messaggio(MsgAggiornareStorico, mrCancel);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
        VerificaCopione();
    }
    auto f = finestra(false);
    const QString solo = "Operazione possibile solo in modalità Archivio Storico";
    menu(*f, "ButtonPassaSuccessiva", {{solo, mrOk}});
    VerificaCopione();
    EXPECT_TRUE(storico(stoint(), 1000, 2).empty());
    EXPECT_TRUE(storico(stoint(), 2000, 1).empty());
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 0);
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F12);
    EXPECT_TRUE(f->RispostaAperta());
    EXPECT_EQ(f->ContaRisposta(), 5);
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
    EXPECT_FALSE(f->isVisible());
    VerificaCopione();
}

// A successive level whose answer table is missing: the run tells the table, nothing changes.
TEST_F(Successive, TabellaDiRispostaMancante)
{
    auto f = finestra();
    menu(*f, "ButtonPassaSuccessiva");
    ASSERT_EQ(f->Stato().LivelloSuccessiva, 1);
    TabellaParadox::Elimina(rispsucc(0));
    copione->MessaggioCon("RSUCC00.DB");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    VerificaCopione();
    EXPECT_TRUE(Parte<QTableView>(f, "DBGrid1")->isVisible());
    EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());

    // passing on from there runs nothing, so stores no link and takes no number
    const auto primo = storico(stoint(), 2000, 1);
    copione->Modale("ElabAvanForm", [](QDialog *d) {
        d->findChild<QPushButton *>("ButtonPassaSuccessiva")->click();
        return mrOk;
    });
    copione->MessaggioCon("RSUCC00.DB");
    clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);
    EXPECT_EQ(storico(stoint(), 2000, 1), primo);
    EXPECT_TRUE(storico(stoint(), 2000, 2).empty());
    EXPECT_EQ(griglia(*f), primo);
}

// The answer table of the level before, rewritten by someone else after the
// window passed on (and again between two runs): each run reads it as it stands.
TEST_F(Successive, TabellaDiRispostaRiscrittaLettaComeSta)
{
    auto f = finestra();
    scrivi(*f, "CITTA", "ROMA");
    menu(*f, "ButtonPassaSuccessiva");
    ASSERT_EQ(f->Stato().LivelloSuccessiva, 1);
    CreaClienti(rispsucc(0), {{"009", "ESPOSITO ADA", "NAPOLI", 70}});
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"009"}));
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    CreaClienti(rispsucc(0), {{"007", "ROSSI MARIO", "ROMA", 40}, {"008", "VERDI LUCA", "ROMA", 33}});
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"007", "008"}));
}

// A changed base query closed and checked against its successive query: the
// Part's cases, each on a fresh chain whose successive query shows NOME and
// CITTA, hides ETA, and does not know CODICE (hidden when the chain was made).
TEST_F(Successive, ValidazioneDellaQueryCambiata)
{
    struct Caso {
        const char *nome;
        std::function<void(TQueryForm &)> cambia;
        std::vector<std::pair<QString, int>> risposte; // questions in order
        bool chiude;
        // the successive query stored afterwards, its rows' names and codes after the back link
        std::vector<std::pair<QString, int>> successiva;
    };
    const std::vector<std::pair<QString, int>> iniziale = {{"NOME", 1}, {"CITTA", 1}, {"ETA", 0}};
    const std::vector<Caso> casi = {
        {"solo una condizione",
         [](TQueryForm &f) { scrivi(f, "NOME", "A"); },
         {{MsgValidazioneSuccessive, mrOk}, {MsgAggiornareStorico, mrOk}},
         true,
         iniziale},
        {"campo mostrato tolto, ripristino",
         [](TQueryForm &f) { alterna(f, "CITTA"); },
         {{MsgValidazioneSuccessive, mrOk}, {MsgRipristinoQuery, mrOk}},
         false,
         iniziale},
        {"campo mostrato tolto, annulla",
         [](TQueryForm &f) { alterna(f, "CITTA"); },
         {{MsgValidazioneSuccessive, mrOk}, {MsgRipristinoQuery, mrCancel}},
         false,
         iniziale},
        {"campo nascosto tolto",
         [](TQueryForm &f) { alterna(f, "ETA"); },
         {{MsgValidazioneSuccessive, mrOk}},
         true,
         {{"NOME", 1}, {"CITTA", 1}}},
        {"campo nuovo",
         [](TQueryForm &f) { alterna(f, "CODICE"); },
         {{MsgValidazioneSuccessive, mrOk}},
         true,
         {{"CODICE", 0}, {"NOME", 1}, {"CITTA", 1}, {"ETA", 0}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(stoint());
        QFile::remove(stoasp());
        {
            auto f = finestra();
            alterna(*f, "CODICE");
            menu(*f, "ButtonPassaSuccessiva");
            alterna(*f, "ETA");
            copione->Messaggio(MsgAggiornareStorico, mrOk);
            tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
            VerificaCopione();
            ASSERT_EQ(f->Stato().LivelloSuccessiva, 0);
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        }
        const auto base = storico(stoint(), 1000, 2);
        auto f = finestra();
        const auto caricata = griglia(*f);
        c.cambia(*f);
        const auto cambiata = griglia(*f);
        for (const auto &[testo, risposta] : c.risposte)
            copione->Messaggio(testo, risposta);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
        VerificaCopione();
        EXPECT_EQ(!f->isVisible(), c.chiude);
        std::vector<std::pair<QString, int>> succ;
        const auto righe = storico(stoint(), 2000, 1);
        ASSERT_FALSE(righe.empty());
        EXPECT_EQ(righe[0], (Riga{1, "QUERY PRECEDENTE", 4, "2"}));
        for (size_t i = 1; i < righe.size(); ++i) {
            succ.emplace_back(righe[i].nome, righe[i].mostra);
            EXPECT_EQ(righe[i].numero, int(i) + 1);
        }
        EXPECT_EQ(succ, c.successiva);
        if (c.chiude) {
            EXPECT_EQ(storico(stoint(), 1000, 2), cambiata);
        } else {
            // refused: nothing stored; OK gives the stored grid back, Cancel keeps the user's
            EXPECT_EQ(storico(stoint(), 1000, 2), base);
            const bool ripristinata = c.risposte.back().second == mrOk;
            EXPECT_EQ(griglia(*f), ripristinata ? caricata : cambiata);
            // the grid given back closes without a question
            if (!ripristinata) {
                copione->Messaggio(MsgValidazioneSuccessive, mrCancel);
                copione->Messaggio(MsgSalvataggioSenzaValidazione, mrCancel);
            }
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
            EXPECT_FALSE(f->isVisible());
            VerificaCopione();
        }
    }
}

// Passing forward from a changed base query runs the check first; refused,
// the window stays on the base query and the history is unchanged.
TEST_F(Successive, PassaggioAvantiRifiutato)
{
    {
        auto f = finestra();
        menu(*f, "ButtonPassaSuccessiva");
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    }
    const auto base = storico(stoint(), 1000, 2), succ = storico(stoint(), 2000, 1);
    auto f = finestra();
    alterna(*f, "NOME");
    copione->Messaggio(MsgRipristinoQuery, mrCancel);
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F12);
    VerificaCopione();
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 0);
    EXPECT_EQ(storico(stoint(), 1000, 2), base);
    EXPECT_EQ(storico(stoint(), 2000, 1), succ);
}

// Numbers of 1000 and more are written and read back in plain digits.
TEST_F(Successive, NumeriGrandiSenzaSeparatori)
{
    CreaTabStoInt(stoint());
    scriviStorico(stoint(), 2000, 1234, {{1, "QUERY PRECEDENTE", 4, "2"}});
    auto f = finestra();
    EXPECT_EQ(NumeroQuerySuccessiva(*f), 1235);
    menu(*f, "ButtonPassaSuccessiva");
    EXPECT_EQ(f->Stato().Codice2Successiva, 1235);
    EXPECT_EQ(storico(stoint(), 1000, 2).back().condizione, "1235");
    menu(*f, "ButtonPassaSuccessiva");
    EXPECT_EQ(f->Griglia().Riga(0).Condizione, "1235");
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
    EXPECT_EQ(f->Stato().Codice2Successiva, 1235);
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 1);
}

// Two workstations making successive queries at once: every new query takes
// a number of its own and every chain stays whole.
const bool g_catena = RegistraModo("catena", [](CanalePostazione &c) {
    TabellaParadox::SetAttesaBlocco(20000);
    InstallaApritoriQuery();
    TabellaParadox t;
    t.Apri(c.argomenti.value(0));
    TQelQueryForm f(nullptr, &t, c.argomenti.value(1), c.argomenti.value(1), "STUDIO");
    f.Stato().ModalitaStorico = true;
    f.Stato().Codice1Storico = 1000;
    f.Stato().Codice2Storico = 3;
    f.Impostazioni().CartellaDati = c.argomenti.value(2);
    f.show();
    c.Rispondi("PRONTA");
    if (c.Leggi() != "VIA")
        return;
    for (int n = 0; n < 15; ++n)
        PassaAQuerySuccessiva(f);
    c.Rispondi("FATTO", QString::number(f.Stato().LivelloSuccessiva));
});

TEST_F(Successive, DuePostazioniCreanoInsieme)
{
    TabellaParadox::SetAttesaBlocco(20000);
    CreaTabStoInt(stoint());
    CreaTabStoAsp(stoasp());
    const QString lavoroAltra = radice + "ALTRA/";
    QDir().mkpath(lavoroAltra);
    Postazione altra("catena", {dati() + "CLIENTI.DB", lavoroAltra, dati()});
    auto f = finestra();
    ASSERT_EQ(altra.Attendi("PRONTA", 60000), "");
    altra.Scrivi("VIA");
    for (int n = 0; n < 15; ++n)
        PassaAQuerySuccessiva(*f);
    ASSERT_EQ(altra.Attendi("FATTO", 120000), "15");
    EXPECT_TRUE(altra.Termina());
    EXPECT_EQ(f->Stato().LivelloSuccessiva, 15);
    // each chain walked from its base by the forward links: 15 numbers each, all different
    std::set<double> visti;
    for (double base : {2.0, 3.0}) {
        auto righe = storico(stoint(), 1000, base);
        double precedente = base;
        for (int livello = 1; livello <= 15; ++livello) {
            ASSERT_FALSE(righe.empty());
            ASSERT_EQ(righe.back().nome, "QUERY SUCCESSIVA") << "catena " << base << " livello " << livello;
            const double numero = righe.back().condizione.toDouble();
            EXPECT_TRUE(visti.insert(numero).second) << numero;
            righe = storico(stoint(), 2000, numero);
            ASSERT_FALSE(righe.empty());
            EXPECT_EQ(righe.front().condizione.toDouble(), precedente) << numero;
            precedente = numero;
        }
    }
    EXPECT_EQ(visti.size(), 30u);
}

} // namespace
