// The history of the Paradox query window, driven through the look-ups'
// record button and through windows opened in history mode: the tables made
// on first use, a grid stored, loaded, compared and stored again, the state
// flags of a loaded grid, the aspect, the catalogue read, and two
// workstations storing one key at once.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "../../patients/contabilita/Contabilita.h"
#include "Installazione.h"
#include "PartiQuery.h"
#include "Postazione.h"
#include "foundation/FinestraQuery.h"
#include "foundation/TabXForm.h"
#include "patients/RPagamenForm.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/StoricoQuery.h"

using namespace curavel;
using namespace curavel::test;

namespace {

struct RigaStorico {
    int numero;
    QString nome;
    int mostra;
    QString condizione;
    friend bool operator==(const RigaStorico &, const RigaStorico &) = default;
};

void PrintTo(const RigaStorico &r, std::ostream *os)
{
    *os << r.numero << '/' << r.nome.toStdString() << '/' << r.mostra << '/' << r.condizione.toStdString();
}

// The rows of STOINT under a key, in key order.
std::vector<RigaStorico> storico(const QString &file, int c1, double c2)
{
    TabellaParadox t;
    t.Apri(file);
    t.SetRange({c1, c2}, {c1, c2});
    std::vector<RigaStorico> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back({t.Valore("Numero").toInt(), t.Testo("Nome"), t.Valore("Mostra").toInt(), t.Testo("Condizione")});
    return out;
}

std::vector<RigaStorico> griglia(const TQueryForm &f)
{
    std::vector<RigaStorico> out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        out.push_back({r.Numero, r.Nome, r.Mostra, r.Condizione});
    return out;
}

// A stored interrogation written as another program would.
void scriviStorico(const QString &file, int c1, double c2, const std::vector<RigaStorico> &righe)
{
    if (!TabellaParadox::Esiste(file))
        CreaTabStoInt(file);
    TabellaParadox t;
    t.Apri(file);
    TabellaParadox::SessioneScrittura s(t);
    for (const RigaStorico &r : righe) {
        t.Append();
        t.SetValore("Codice1", c1);
        t.SetValore("Codice2", c2);
        t.SetValore("Numero", r.numero);
        t.SetValore("Nome", r.nome);
        t.SetValore("Mostra", r.mostra);
        t.SetValore("Condizione", r.condizione);
        t.Post();
    }
    s.Conferma();
}

void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

class Storico : public ConContabilita {
protected:
    void SetUp() override
    {
        ConContabilita::SetUp();
        InstallaApritoriQuery();
    }
    QString dati() const { return inst.host + "CONTAB/"; }
    QString stoint() const { return dati() + "QELQSTO/STOINT/STOINT.DB"; }
    QString stoasp() const { return dati() + "QELQSTO/STOASP/STOASP.DB"; }

    // The banks' record button on a code; `azione` drives the window.
    void record(TRBancaForm &b, const QString &codice, const std::function<void(TQelQueryForm &)> &azione)
    {
        b.TabBanche->SetIndice();
        ASSERT_TRUE(b.TabBanche->FindKey({codice}));
        copione->Modale("QelQueryForm", [&](QDialog *d) {
            auto *f = static_cast<TQelQueryForm *>(d);
            f->show();
            azione(*f);
            return mrOk;
        });
        QTest::mouseClick(b.ButtonCappotta, Qt::LeftButton);
    }
};

// First use in a company: the tables are made below the accounting folder,
// nothing is loaded, the first close asks and stores; the same grid asks no
// more; another code changes field 1 and asks again; Cancel stores nothing.
TEST_F(Storico, PrimoUsoMemorizzaEConfronta)
{
    ApriContesto();
    TRBancaForm b(nullptr, cella());
    EXPECT_FALSE(QFile::exists(stoint()));
    std::vector<RigaStorico> primo;
    record(b, "00003", [&](TQelQueryForm &f) {
        EXPECT_TRUE(QFile::exists(stoint()));
        EXPECT_TRUE(QFile::exists(stoasp()));
        EXPECT_FALSE(Parte<QLabel>(f, "LabelF11")->isVisible());
        primo = griglia(f);
        copione->Messaggio(MsgAggiornareStorico, mrOk);
        clic(Parte<QPushButton>(f, "ButtonChiudi1"));
        EXPECT_TRUE(f.isHidden());
    });
    VerificaCopione();
    ASSERT_FALSE(primo.empty());
    EXPECT_EQ(primo[0].condizione, "(Codice = '00003')");
    EXPECT_EQ(storico(stoint(), 1000, 2), primo);
    {
        // nothing stored under another key, nothing in the aspects
        TabellaParadox asp;
        asp.Apri(stoasp());
        EXPECT_EQ(asp.RecordCount(), 0);
    }

    // the same code: the grid loaded equals the stored one, no question
    record(b, "00003", [&](TQelQueryForm &f) {
        EXPECT_EQ(griglia(f), primo);
        clic(Parte<QPushButton>(f, "ButtonChiudi1"));
    });
    VerificaCopione();

    // another code: field 1's condition differs; Cancel keeps the history
    record(b, "00002", [&](TQelQueryForm &f) {
        EXPECT_EQ(f.Griglia().Riga(0).Condizione, "(Codice = '00002')");
        copione->Messaggio(MsgAggiornareStorico, mrCancel);
        clic(Parte<QPushButton>(f, "ButtonChiudi1"));
    });
    VerificaCopione();
    EXPECT_EQ(storico(stoint(), 1000, 2), primo);

    // a field hidden (F3 on the grid) and stored: the next window loads it
    record(b, "00003", [&](TQelQueryForm &f) {
        clic(Parte<QPushButton>(f, "ButtonCappotta")); // back to the field grid
        const int i = f.Griglia().IndiceDiNome("Descrizione");
        ASSERT_GE(i, 0);
        f.VaiARiga(i);
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        EXPECT_EQ(f.Griglia().Riga(i).Mostra, 0);
        copione->Messaggio(MsgAggiornareStorico, mrOk);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
    VerificaCopione();
    const auto dopo = storico(stoint(), 1000, 2);
    ASSERT_EQ(dopo.size(), primo.size());
    record(b, "00003", [&](TQelQueryForm &f) {
        EXPECT_EQ(griglia(f), dopo);
        clic(Parte<QPushButton>(f, "ButtonChiudi1"));
    });
    VerificaCopione();
}

// Storing replaces all the key's rows: a grid that lost a row leaves none
// behind; rows of other keys stay.
TEST_F(Storico, MemorizzareSostituisceLeRigheDellaChiave)
{
    scriviStorico(stoint(), 1000, 2,
                  {{1, "Codice", 1, ""},
                   {2, "Conto", 1, ""},
                   {3, "Descrizione", 1, "(Descrizione LIKE '%Intesa%')"},
                   {4, "Conto", 0, ""}});
    scriviStorico(stoint(), 2000, 5, {{1, "Codice", 1, "altra"}});
    ApriContesto();
    TRBancaForm b(nullptr, cella());
    record(b, "00003", [&](TQelQueryForm &f) {
        ASSERT_EQ(f.Griglia().Conta(), 4);
        EXPECT_EQ(f.Griglia().Riga(3).Mostra, 0);
        clic(Parte<QPushButton>(f, "ButtonCappotta"));
        f.VaiARiga(3);
        copione->Messaggio("Eliminare il record?", mrOk);
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
        copione->Messaggio(MsgAggiornareStorico, mrOk);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
    VerificaCopione();
    const auto righe = storico(stoint(), 1000, 2);
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0].condizione, "(Codice = '00003')");
    EXPECT_EQ(righe[2].nome, "Descrizione");
    EXPECT_EQ(storico(stoint(), 2000, 5), (std::vector<RigaStorico>{{1, "Codice", 1, "altra"}}));
}

// The state flags a loaded grid sets, and the labels of F11 and F12.
TEST_F(Storico, StatoDaUnaGrigliaCaricata)
{
    struct Caso {
        const char *nome;
        std::vector<RigaStorico> righe;
        bool bloccata, affiancata, successiva, f11, f12;
    };
    const std::vector<Caso> casi = {
        {"semplice", {{1, "Codice", 1, ""}, {2, "Descrizione", 1, ""}}, false, false, false, false, false},
        {"catena",
         {{1, "QUERY PRECEDENTE", 4, ""}, {2, "Codice", 1, ""}, {3, "QUERY SUCCESSIVA", 4, ""}},
         false,
         false,
         true,
         true,
         true},
        {"bloccata, poi solo collegamenti",
         {{1, "Codice", 1, ""}, {2, "BLOCCO", 7, ""}, {3, "QUERY SUCCESSIVA", 4, ""}},
         true,
         false,
         true,
         false,
         true},
        {"affiancata",
         {{1, "Codice", 1, ""}, {2, "BLOCCO", 7, ""}, {3, "Codice", 6, ""}},
         true,
         true,
         false,
         false,
         false},
    };
    TabellaParadox t;
    t.Apri(contab->Percorso("INITAB\\BANCHE", "BANCHE.DB"));
    double chiave = 10;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        chiave += 1;
        scriviStorico(stoint(), 0, chiave, c.righe);
        TQelQueryForm f(nullptr, &t, inst.temp, inst.bin, inst.ditta);
        f.Stato().ModalitaStorico = true;
        f.Stato().Codice1Storico = 0;
        f.Stato().Codice2Storico = chiave;
        f.Impostazioni().CartellaDati = dati();
        f.show();
        EXPECT_EQ(griglia(f), c.righe);
        EXPECT_EQ(f.Stato().QueryBloccata, c.bloccata);
        EXPECT_EQ(f.Stato().QueryAffiancata, c.affiancata);
        EXPECT_EQ(f.Stato().QuerySuccessiva, c.successiva);
        EXPECT_EQ(Parte<QLabel>(f, "LabelF11")->isVisible(), c.f11);
        EXPECT_EQ(Parte<QLabel>(f, "LabelF12")->isVisible(), c.f12);
        // a later activation does not load the base query again
        f.Griglia().ModificaInterna = true;
        f.Griglia().ImpostaCondizione(0, "cambiata");
        f.Griglia().ModificaInterna = false;
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(f.isActiveWindow());
        QEvent attivazione(QEvent::ActivationChange);
        QApplication::sendEvent(&f, &attivazione);
        EXPECT_EQ(f.Griglia().Riga(0).Condizione, "cambiata");
        if (c.f12) {
            // a later query depends on this one: validation declined, stored without it
            copione->Messaggio(MsgValidazioneSuccessive, mrCancel);
            copione->Messaggio(MsgSalvataggioSenzaValidazione, mrOk);
        } else {
            copione->Messaggio(MsgAggiornareStorico, mrOk);
        }
        f.Chiudi();
        VerificaCopione();
        EXPECT_EQ(storico(stoint(), 0, chiave)[0].condizione, "cambiata");
    }
}

// The aspect: captured going back to the grid, compared and stored under the
// window's key; the grouping codes stored come back into the engine.
TEST_F(Storico, AspettoCatturatoConfrontatoEMemorizzato)
{
    TabellaParadox t;
    t.Apri(contab->Percorso("INITAB\\BANCHE", "BANCHE.DB"));
    QString fileAspetto;
    int righeAspetto = 0;
    {
        TQelQueryForm f(nullptr, &t, inst.temp, inst.bin, inst.ditta);
        f.Stato().ModalitaStorico = true;
        f.Stato().Codice1Storico = 0;
        f.Stato().Codice2Storico = 7;
        f.Impostazioni().CartellaDati = dati();
        f.show();
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        // the second column hidden, the third moved first
        Parte<QTableView>(f, "DBGrid2")->setColumnHidden(1, true);
        Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->moveSection(2, 0);
        copione->Messaggio(MsgAggiornareAspetto, mrOk);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        VerificaCopione();
        const auto &asp = f.TabAspRTmp();
        ASSERT_EQ(asp.size(), f.CampiRisposta().size());
        EXPECT_EQ(asp[1].Vis, 0);
        EXPECT_EQ(asp[2].Pos, 0);
        EXPECT_EQ(asp[0].NomeCampo, "Codice");
        fileAspetto = f.FileAspRTmp();
        righeAspetto = int(asp.size());
        TabellaParadox s;
        s.Apri(stoasp());
        s.SetRange({0, 7.0}, {0, 7.0});
        ASSERT_EQ(s.RecordCount(), int(asp.size()));
        s.MoveTo(1);
        EXPECT_EQ(s.Valore("Vis").toInt(), 0);
        // the same layout again: no question
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        Parte<QTableView>(f, "DBGrid2")->setColumnHidden(1, true);
        Parte<QTableView>(f, "DBGrid2")
            ->horizontalHeader()
            ->moveSection(Parte<QTableView>(f, "DBGrid2")->horizontalHeader()->visualIndex(2), 0);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        VerificaCopione();
        copione->Messaggio(MsgAggiornareStorico, mrCancel);
        f.Chiudi();
        VerificaCopione();
    }
    {
        // ASPRTMP is the window's file too
        TabellaParadox file;
        file.Apri(fileAspetto);
        EXPECT_EQ(file.RecordCount(), righeAspetto);
    }
    // a stored grouping code is the engine's at the next opening
    {
        TabellaParadox s;
        s.Apri(stoasp());
        s.SetRange({0, 7.0}, {0, 7.0});
        s.First();
        s.Edit();
        s.SetValore("Raggruppa", 1);
        s.Post();
    }
    TQelQueryForm f(nullptr, &t, inst.temp, inst.bin, inst.ditta);
    f.Stato().ModalitaStorico = true;
    f.Stato().Codice1Storico = 0;
    f.Stato().Codice2Storico = 7;
    f.Impostazioni().CartellaDati = dati();
    f.show();
    EXPECT_EQ(f.Motore()->Codice(0), 1);
    EXPECT_EQ(f.Motore()->Codice(1), 0);
}

// The catalogue of stored queries is read as another program wrote it.
TEST_F(Storico, CatalogoInSolaLettura)
{
    EXPECT_TRUE(LeggiStoQuer(dati()).empty());
    const QString file = dati() + "QELQSTO/STOQUER/STOQUER.DB";
    QDir().mkpath(QFileInfo(file).path());
    TabellaParadox::Crea(
        file,
        {{"Codice", TipoCampoParadox::Numero, 0},
         {"Titolo", TipoCampoParadox::Alfa, 60},
         {"Tabella", TipoCampoParadox::Alfa, 30},
         {"Percorso", TipoCampoParadox::Alfa, 120}},
        1, {{3.0, "Banche attive", "BANCHE.DB", "INITAB\\BANCHE"}, {9.0, "Clienti", "CLIENTI.DB", "C:\\X"}});
    const auto voci = LeggiStoQuer(dati());
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(voci[0].Codice, 3.0);
    EXPECT_EQ(voci[0].Titolo, "Banche attive");
    EXPECT_EQ(voci[1].Percorso, "C:\\X");
}

// A store failing on a table another workstation holds is told, and the
// window stays open with its grid.
const bool g_tieniStorico = RegistraModo("tienistorico", [](CanalePostazione &c) {
    TabellaParadox t;
    t.Apri(c.argomenti.value(0), TabellaParadox::Apertura::Esclusiva);
    c.Rispondi("PRESA");
    c.Leggi();
});

TEST_F(Storico, TabellaOccupataDaUnAltraPostazione)
{
    TabellaParadox t;
    t.Apri(contab->Percorso("INITAB\\BANCHE", "BANCHE.DB"));
    TQelQueryForm f(nullptr, &t, inst.temp, inst.bin, inst.ditta);
    f.Stato().ModalitaStorico = true;
    f.Stato().Codice1Storico = 0;
    f.Stato().Codice2Storico = 3;
    f.Impostazioni().CartellaDati = dati();
    f.show();
    Postazione altra("tienistorico", {stoint()});
    ASSERT_EQ(altra.Attendi("PRESA", 60000), "");
    // the history cannot even be read: the layer's message, and the window stays
    copione->MessaggioCon("STOINT");
    f.Chiudi();
    VerificaCopione();
    EXPECT_TRUE(f.isVisible());
    altra.Scrivi("FINE");
    EXPECT_TRUE(altra.Termina());
    copione->Messaggio(MsgAggiornareStorico, mrOk);
    f.Chiudi();
    VerificaCopione();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(storico(stoint(), 0, 3), griglia(f));
}

// Two workstations storing one key at once: the key holds one of the two
// grids whole after every store, never a mix or a double.
const bool g_memorizza = RegistraModo("memorizza", [](CanalePostazione &c) {
    TabellaParadox::SetAttesaBlocco(20000);
    TabellaParadox t;
    t.Apri(c.argomenti.value(0));
    TQelQueryForm f(nullptr, &t, c.argomenti.value(1), c.argomenti.value(1), "STUDIO");
    f.Impostazioni().CartellaDati = c.argomenti.value(2);
    f.Griglia().ModificaInterna = true;
    for (int i = 0; i < f.Griglia().Conta(); ++i)
        f.Griglia().ImpostaCondizione(i, "B");
    f.Griglia().Aggiungi("Extra", 0, "B");
    f.Griglia().ModificaInterna = false;
    c.Rispondi("PRONTA");
    if (c.Leggi() != "VIA")
        return;
    for (int n = 0; n < 40; ++n)
        SalvaInterrogazioneSuStorico(f, {0, 42});
    c.Rispondi("FATTO");
});

TEST_F(Storico, DuePostazioniMemorizzanoInsieme)
{
    TabellaParadox::SetAttesaBlocco(20000);
    const QString banche = contab->Percorso("INITAB\\BANCHE", "BANCHE.DB");
    CreaTabStoInt(stoint());
    CreaTabStoAsp(stoasp());
    TabellaParadox t;
    t.Apri(banche);
    TQelQueryForm f(nullptr, &t, inst.temp, inst.bin, inst.ditta);
    f.Impostazioni().CartellaDati = dati();
    f.Griglia().ModificaInterna = true;
    for (int i = 0; i < f.Griglia().Conta(); ++i)
        f.Griglia().ImpostaCondizione(i, "A");
    f.Griglia().ModificaInterna = false;
    const size_t righeA = size_t(f.Griglia().Conta()), righeB = righeA + 1;
    const QString lavoroAltra = inst.host + "ALTRA/";
    QDir().mkpath(lavoroAltra);
    Postazione altra("memorizza", {banche, lavoroAltra, dati()});
    ASSERT_EQ(altra.Attendi("PRONTA", 60000), "");
    altra.Scrivi("VIA");
    for (int n = 0; n < 40; ++n) {
        SalvaInterrogazioneSuStorico(f, {0, 42});
        const auto righe = storico(stoint(), 0, 42);
        const bool tuttaA = righe.size() == righeA &&
                            std::all_of(righe.begin(), righe.end(), [](const auto &r) { return r.condizione == "A"; });
        const bool tuttaB = righe.size() == righeB &&
                            std::all_of(righe.begin(), righe.end(), [](const auto &r) { return r.condizione == "B"; });
        ASSERT_TRUE(tuttaA || tuttaB) << "giro " << n << ": " << righe.size() << " righe";
    }
    ASSERT_EQ(altra.Attendi("FATTO", 120000), "");
    EXPECT_TRUE(altra.Termina());
    const auto righe = storico(stoint(), 0, 42);
    EXPECT_TRUE(righe.size() == righeA || righe.size() == righeB) << righe.size();
}

} // namespace
