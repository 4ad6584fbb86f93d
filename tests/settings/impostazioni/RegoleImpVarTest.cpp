// The settings window between loading and saving: page enabling, the control
// rules, the look-ups and decoders, the partial PDF folders, the agenda
// options and the renumbering.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "agenda/DialoghiAgenda.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "settings/ImpVarForm.h"
#include "settings/OrarioLForm.h"
#include "settings/SelDirForm.h"

// Drives one real settings window from loading to saving. A typical test stores the rows the
// window must load, opens it, works its controls, and then checks enabled states, request texts,
// messages or rows in the archive. Expected messages and dialogs are queued on the script before
// the click that raises them, and the script is verified straight after. The window pointer is
// shared through the fixture, so opening comes before the use of a control, and a value stored
// later needs a close and a new opening to be loaded.
extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// The helpers below go through the window pointer without checking it, so each test first asserts
// that apri() returned a window.
class RegoleImpVar : public ConContesto {
protected:
    // Borrowed: apri() sets it and chiudi() clears it, but the window is not deleted through it.
    TImpVarForm *f = nullptr;
    void TearDown() override
    {
        // The window goes first, while the context it was opened on still exists; the base class
        // takes that down next.
        chiudi();
        ConContesto::TearDown();
    }
    // Walks the top-level widgets instead of relying on the pointer, so it also works when no
    // window was opened or apri() found none.
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpVarForm *>(w) && w->isVisible())
                w->close();
        // A deletion posted by close() would otherwise wait for an event loop. Delivering it here
        // means that a following apri() starts without the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // The entry point returns a status and not the window, so the window is searched for among the
    // top-level widgets. The result stays null when none is visible; the caller's assertion then
    // ends the test.
    TImpVarForm *apri()
    {
        f = nullptr;
        EXPECT_EQ(ShowImpVarFormX(1, 7), 0);
        // The visibility test skips a window of the same type that is closed but still in the
        // list.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpVarForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    // Stores one settings row with a fresh CODICE and no UTENTE. Call it before apri() for the
    // window to load the value. Both arguments are pasted into the SQL text, so they must not
    // contain an apostrophe.
    void metti(const QString &nome, const QString &testo)
    {
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome +
                         "', '" + testo + "')");
    }
    // These three find a control by its object name inside the open window, so a renamed control
    // breaks the tests and not the build.
    QPushButton *pulsante(const QString &nome) { return f->Cerca<QPushButton>(nome); }
    QLineEdit *edit(const QString &nome) { return f->Cerca<QLineEdit>(nome); }
    QCheckBox *check(const QString &nome) { return f->Cerca<QCheckBox>(nome); }
};

// Opening part of a look-up request, with places for table, archive, form situation and grid
// situation. It is left unclosed on purpose: each expected text goes on with fields, focus, return
// field and an optional position, and adds the closing RVMForm tag itself.
const QString Intestazione = "<RVMForm><NomeTabella>%1</NomeTabella><ParametroArchivio>%2</ParametroArchivio>"
                             "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>%3</SituazioneForm>"
                             "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>%4</SituazioneRVMGrid>";

// Writes the searchable fields in the order given. The order matters because requests are compared
// as whole strings: CODICE before DESCRIZIONE is a different text from the reverse.
QString campi(std::initializer_list<std::pair<const char *, const char *>> c)
{
    QString t = "<CampiRic>";
    for (const auto &[n, e] : c)
        t += QString("<CampoRic><Nome>%1</Nome><Etichetta>%2</Etichetta></CampoRic>").arg(n, e);
    return t + "</CampiRic>";
}

// An empty value still gives the whole block with an empty ValoreCampo, which differs from leaving
// the block out; the look-ups use both forms. The value goes in as it is, so pass it with the
// acute accent already in place of the apostrophe.
QString posiziona(const QString &campo, const QString &valore)
{
    return "<PosizionaCampo><Campo><NomeCampo>" + campo + "</NomeCampo><ValoreCampo>" + valore +
           "</ValoreCampo></Campo></PosizionaCampo>";
}

} // namespace

// Only the shown page's speed buttons are enabled: the same accelerator digit
// reaches the button of the page shown only.
TEST_F(RegoleImpVar, AbilitazioneDellePagine)
{
    // Ticks the first PDF line, so that its button can come on with its page. The third line gets
    // no such row and serves as the opposite case below.
    metti("AbilitaGenPDFFatture", "1");
    ASSERT_NE(apri(), nullptr);
    // The page is a zero-based tab index, so index 3 is what the comments call page 4.
    struct Caso {
        int pagina;
        const char *acceso, *spento;
    };
    // From the second row on, the button expected off is the one the row before expected on. Each
    // step therefore checks that leaving a page switches its button off, as well as that arriving
    // switches the new one on.
    const Caso casi[] = {
        {2, "ButtonColoreFerieRig", "ButtonProfessionista1"},
        {3, "ButtonProfessionista1", "ButtonColoreFerieRig"},
        {8, "ButtonDirBasePDFFatture", "ButtonProfessionista1"},
        {1, "ButtonAppNum", "ButtonDirBasePDFFatture"},
        {6, "ButtonArchivioAlt", "ButtonAppNum"},
        {0, "ButtonNomeReport", "ButtonArchivioAlt"}, // not a page's button: never switched
    };
    for (const Caso &c : casi) {
        f->TabSetImpVar->setCurrentIndex(c.pagina);
        EXPECT_TRUE(pulsante(c.acceso)->isEnabled()) << c.pagina << " " << c.acceso;
        EXPECT_FALSE(pulsante(c.spento)->isEnabled()) << c.pagina << " " << c.spento;
    }
    // the PDF line without its box keeps its buttons off on every page
    for (int p : {8, 0, 3}) {
        // At index 8 the page rule alone would enable these buttons, so there the unticked box is
        // what keeps them off. Indexes 0 and 3 check that changing page does not bring them on
        // either.
        f->TabSetImpVar->setCurrentIndex(p);
        EXPECT_FALSE(pulsante("ButtonDirBasePDFFatture3")->isEnabled()) << p;
        EXPECT_FALSE(pulsante("ButtonDirParzPDFFatture3")->isEnabled()) << p;
    }

    // Alt+1 on page 4 runs "Professionista &1", never "&1. Ricerca"
    Sostituto torvik(inst, "libTorvik.so");
    // An empty answer stands for a look-up closed without a choice, so the click leaves nothing
    // behind but the recorded request.
    torvik.Risposta("");
    f->TabSetImpVar->setCurrentIndex(3);
    // Qt delivers a mnemonic in the active window, so the window is activated and a field of the
    // page focused before the key is sent.
    QApplication::setActiveWindow(f);
    f->activateWindow();
    QLineEdit *campo = edit("EditNomeRadioGrafico");
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_1, Qt::AltModifier); // the mnemonic clicks after a short delay
    EXPECT_TRUE(QTest::qWaitFor([&] { return !torvik.Chiamate().isEmpty(); }, 2000));
    // Exactly one call shows that the other button with the same digit stayed silent; the table
    // name in the request then tells which one answered.
    ASSERT_EQ(torvik.Chiamate().size(), 1);
    EXPECT_TRUE(torvik.Richiesta().contains("<NomeTabella>PROFAPP</NomeTabella>"));
}

// The two therapy prints of page 4 in groups of their own, since their
// captions are the same; captions with nothing to do are plain text, while
// the speed buttons meant to do nothing stay buttons.
TEST_F(RegoleImpVar, GruppiEDidascalie)
{
    ASSERT_NE(apri(), nullptr);
    // Titles are compared exactly, including the space at each end.
    const struct {
        const char *titolo;
        std::vector<const char *> controlli;
    } gruppi[] = {
        {" Stampa 2 nelle Terapie ",
         {"ButtonTitoloPulsante", "EditTitoloPulsante", "ButtonNomeReport", "EditNomeReport", "RadioTipoReport"}},
        {" Stampa 3 nelle Terapie ",
         {"ButtonTitoloPulsanteSt3", "EditTitoloPulsanteSt3", "ButtonNomeReportSt3", "EditNomeReportSt3"}},
    };
    // The search starts from this page's panel, so a group with the same title on another page
    // cannot satisfy the test.
    QWidget *pagina4 = f->Cerca<QWidget>("PanelPagina4");
    for (const auto &g : gruppi) {
        QGroupBox *box = nullptr;
        for (QGroupBox *b : pagina4->findChildren<QGroupBox *>())
            if (b->title() == QLatin1String(g.titolo))
                box = b;
        ASSERT_NE(box, nullptr) << g.titolo;
        // Any depth of nesting is accepted, so controls may move into inner panels as long as they
        // stay within their group.
        for (const char *c : g.controlli)
            EXPECT_TRUE(box->isAncestorOf(f->Cerca<QWidget>(c))) << g.titolo << " " << c;
    }

    // Each name is tried with two prefixes: the Label form must exist with this text, and the
    // Button form must not exist.
    const std::pair<const char *, const char *> etichette[] = {
        {"TitoloCliCorr", "Titolo griglia clienti correnti:"},
        {"TitoloCliAlt", "Titolo griglia clienti alternativi:"},
        {"CodIVAQuarloEs", "Esenzione default"},
        {"AliquotaIVA", "Aliquota IVA"},
        {"CodIVAQuarlo", "Cod. IVA Quarlo"},
        {"AliquotaIVA1", "1"},
        {"AliquotaIVA2", "2"},
        {"AliquotaIVA3", "3"},
    };
    for (const auto &[nome, testo] : etichette) {
        auto *l = f->findChild<QLabel *>(QString("Label") + nome);
        ASSERT_NE(l, nullptr) << nome;
        EXPECT_EQ(l->text(), QString::fromUtf8(testo));
        EXPECT_EQ(f->findChild<QPushButton *>(QString("Button") + nome), nullptr) << nome;
    }
    // For these three the test asks just that no button exists; it says nothing about a label.
    for (const char *nome : {"CodIVAQuarlo1", "CodIVAQuarlo2", "CodIVAQuarlo3"})
        EXPECT_EQ(f->findChild<QPushButton *>(QString("Button") + nome), nullptr) << nome;
    for (const char *nome : {"ButtonEstFattur2", "ButtonEstFattur3", "ButtonRifIncassoDefNoBollo",
                             "ButtonRifIncassoDefBollo", "ButtonNomeDittaAlt", "ButtonUnitaDiscoAlt"})
        EXPECT_NE(f->findChild<QPushButton *>(nome), nullptr) << nome;
}

// Each rule after loading and on a click.
TEST_F(RegoleImpVar, RegoleDeiControlli)
{
    // Two settings are stored as on and two as off, while the other rules below have no row. Both
    // starting states are covered this way, and a missing setting is expected to behave as off.
    metti("CollInfortunistica", "1");
    metti("AttivaBrimo", "0");
    metti("AbilitaConsenso730", "1");
    metti("AbilitaGestVociPopup", "0");
    ASSERT_NE(apri(), nullptr);
    // One check box leads and the listed controls follow it. The flag gives their state after
    // loading, and a single click must invert it: the Brimo box is stored as 0, so its directory
    // field starts disabled and is enabled after the click.
    struct Caso {
        const char *guida;
        std::vector<const char *> seguaci;
        bool dopoCaricamento;
    };
    const Caso casi[] = {
        {"CheckCollInfortunistica", {"CheckAbilitaCodiceInf"}, true},
        {"CheckAttivaBrimo", {"EditDirectoryBrimo"}, false},
        {"CheckNascondiNomePazienteAuto", {"SpinSecondiNascondiNomePazienteAuto"}, false},
        {"CheckAbilitaConsenso730",
         {"ButtonFraseConsenso730_0", "MemoFraseConsenso730_0", "ButtonProponiFraseConsenso730_0"},
         true},
        {"CheckAbilitaPrestazConsigliate", {"ButtonArchivioPrestazConsigliate"}, false},
        {"CheckAbilitaGenPDFFatturePro",
         {"ButtonDirBasePDFFatturePro", "EditDirBasePDFFatturePro", "EditDirParzPDFFatturePro"},
         false},
    };
    for (const Caso &c : casi) {
        for (const char *s : c.seguaci)
            EXPECT_EQ(f->Cerca<QWidget>(s)->isEnabled(), c.dopoCaricamento) << c.guida << " " << s;
        // A click emits both clicked and toggled, so the rule is reached whichever of the two
        // signals it hangs on; setChecked() would leave out the first.
        check(c.guida)->click();
        for (const char *s : c.seguaci)
            EXPECT_EQ(f->Cerca<QWidget>(s)->isEnabled(), !c.dopoCaricamento) << c.guida << " " << s;
    }
    // The stored 0 leaves the dependent check box disabled; choosing entry 1 of the group must
    // enable it at once, without saving.
    auto *popup = f->Cerca<TGruppoRadio>("RadioAbilitaGestVociPopup");
    EXPECT_FALSE(check("CheckVocePopupRichiami1")->isEnabled());
    popup->Voce(1)->click();
    EXPECT_TRUE(check("CheckVocePopupRichiami1")->isEnabled());

    // "Proponi frase" replaces what was typed
    auto *frase = f->Cerca<QPlainTextEdit>("MemoFraseConsenso730_0");
    // The loop above clicked this box once and left it unticked. It is ticked again here because
    // Qt ignores click() on a disabled button, and the memo would keep its text.
    check("CheckAbilitaConsenso730")->click();
    frase->setPlainText("altro");
    pulsante("ButtonProponiFraseConsenso730_0")->click();
    // The phrase carries the acute accent where an apostrophe would stand, the same form in which
    // the settings store writes one.
    EXPECT_EQ(frase->toPlainText(),
              "I dati della presente fattura, su richiesta dell´interessato, non saranno inviati al Sistema Tessera "
              "Sanitaria, così come previsto dal D.Lgs.Vo 175/2014 e successivi provvedimenti");
}

// The requests of the look-ups, byte for byte, and what their answers do.
TEST_F(RegoleImpVar, RicercheTestoDellaRichiesta)
{
    Sostituto torvik(inst, "libTorvik.so");
    // the window reads in its own snapshot: the professional is there before it opens
    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('VERDI', 'Dott.ssa Verdi')");
    ASSERT_NE(apri(), nullptr);
    // The page must be shown before the click, since a button of a hidden page is disabled. The
    // typed text is both the input of the request and what the field must still hold after an
    // empty answer.
    struct Caso {
        int pagina;
        const char *pulsante, *campo, *digitato;
        QString atteso;
    };
    const QString ritornoCodice = "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>";
    const QString profApp = Intestazione.arg("PROFAPP", "Archivio Curavel", "25", "26") +
                            campi({{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}}) +
                            "<FocusIniziale>CODICE</FocusIniziale>" + ritornoCodice;
    // The position is given on CODICE while the initial focus is on RAGSOC, so the two must not be
    // derived from each other.
    const QString profess = Intestazione.arg("PROFESS", "Archivio Curavel", "61", "62") +
                            campi({{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}}) +
                            "<FocusIniziale>RAGSOC</FocusIniziale>" + ritornoCodice;
    const QString codIva = Intestazione.arg("CODIVA", "Archivio Quarlo FB", "145", "146") +
                           campi({{"CODICE", "Codice"},
                                  {"ALIQUOTA", "Aliquota"},
                                  {"DESCRIZIONERIDOTTA", "Descr. Ridotta"},
                                  {"DESCRIZIONEESTESA", "Descr. Estesa"}}) +
                           "<FocusIniziale>CODICE</FocusIniziale>" + ritornoCodice;
    // The field keeps the ID and not the path, so ID is the field to return, although the focus
    // starts on PERCORSO.
    const QString percorsi = Intestazione.arg("PERCORSIBASE", "Archivio Curavel", "52", "53") +
                             campi({{"ID", "ID"}, {"DESCRIZIONE", "Descrizione"}, {"PERCORSO", "Percorso"}}) +
                             "<FocusIniziale>PERCORSO</FocusIniziale>" +
                             "<CampiRitorno><CampoRitorno>ID</CampoRitorno></CampiRitorno>";
    // An empty field has two outcomes: the PROFAPP look-ups and ButtonProfessRigaPersAge send a
    // position with an empty value, while ButtonDottoreDefault and ButtonCodIvaDefaultFatt leave
    // the block out. Typed text is sent with its apostrophe changed, D'ANNA as D´ANNA, and without
    // trimming: " 12" keeps its leading space.
    const std::vector<Caso> casi = {
        {3, "ButtonProfessionista2", "EditProfessionista2", "D'ANNA",
         profApp + posiziona("CODICE", "D´ANNA") + "</RVMForm>"},
        {3, "ButtonProfessionistaNote", "EditProfessionistaNote", "", profApp + posiziona("CODICE", "") + "</RVMForm>"},
        {1, "ButtonProfessRigaPersAge", "EditProfessRigaPersAge", "", profess + posiziona("CODICE", "") + "</RVMForm>"},
        {0, "ButtonDottoreDefault", "EditDottoreDefault", "", profess + "</RVMForm>"},
        {0, "ButtonDottoreDefault", "EditDottoreDefault", "L'ARTE",
         profess + posiziona("CODICE", "L´ARTE") + "</RVMForm>"},
        {1, "ButtonCodIvaDefaultFatt", "EditCodIvaDefaultFatt", "", codIva + "</RVMForm>"},
        {1, "ButtonCodIvaDefaultFatt", "EditCodIvaDefaultFatt", "E1",
         codIva + posiziona("CODICE", "E1") + "</RVMForm>"},
        {8, "ButtonDirBasePDFFatture2", "EditDirBasePDFFatture2", " 12",
         percorsi + posiziona("ID", " 12") + "</RVMForm>"},
    };
    // Each row makes one call, so the request with this index belongs to the current row; a row
    // that made none would shift all later comparisons.
    int n = 0;
    for (const Caso &c : casi) {
        // No setting turns on the second PDF line, so its box is ticked first. The table has a
        // single row of this kind: a second one would click the box off again.
        if (QString(c.pulsante).startsWith("ButtonDirBase"))
            check("CheckAbilitaGenPDFFatture2")->click();
        f->TabSetImpVar->setCurrentIndex(c.pagina);
        edit(c.campo)->setText(c.digitato);
        torvik.Risposta("");
        pulsante(c.pulsante)->click();
        EXPECT_EQ(torvik.Richiesta(n++), c.atteso) << c.pulsante << " " << c.digitato;
        // The field must keep the plain apostrophe as typed; the accent belongs to the request
        // alone.
        EXPECT_EQ(edit(c.campo)->text(), c.digitato) << c.pulsante;
    }
    // a chosen code replaces the text; its name follows once the typing pause is over
    f->TabSetImpVar->setCurrentIndex(3);
    torvik.Risposta("VERDI");
    pulsante("ButtonProfessionista2")->click();
    EXPECT_EQ(edit("EditProfessionista2")->text(), "VERDI");
    // The code is already in the field but its name is not, because the description waits for the
    // timer.
    EXPECT_EQ(edit("StaticDescrProf2")->text(), "");
    auto *timer = f->findChild<QTimer *>("TimerProfessionista2");
    EXPECT_EQ(timer->interval(), 400);
    EXPECT_TRUE(FaiScattare(timer));
    EXPECT_EQ(edit("StaticDescrProf2")->text(), "Dott.ssa Verdi");
    // The timer must stop after firing, otherwise the same code would be looked up again and
    // again.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(f->findChild<QTimer *>("TimerDottoreDefault")->interval(), 200);
}

// Typing restarts the pause: one look-up for a code typed quickly; a base
// path ID that is not a number decodes to nothing.
TEST_F(RegoleImpVar, DecodificaDopoLaPausa)
{
    // These rows go in before the window opens, because its snapshot would not show later ones.
    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')");
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (3, 'PDF', '/tmp')");
    metti("Prof1StApp", "ROSSI");
    ASSERT_NE(apri(), nullptr);
    auto *timer = f->findChild<QTimer *>("TimerProfessionista1");
    // loading counts as typing
    EXPECT_TRUE(FaiScattare(timer));
    EXPECT_EQ(edit("StaticDescrProf1")->text(), "Dott. Rossi");
    f->TabSetImpVar->setCurrentIndex(3);
    QLineEdit *e = edit("EditProfessionista1");
    e->clear();
    // Keys arrive one by one, so each letter changes the text. With ROS typed, the pause must be
    // running and the old name already gone, so that no description stands beside a code it does
    // not belong to.
    QTest::keyClicks(e, "ROS");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(edit("StaticDescrProf1")->text(), "");
    QTest::keyClicks(e, "SI");
    EXPECT_TRUE(FaiScattare(timer));
    // A second firing must find nothing pending: the five letters of ROSSI end in one look-up and
    // not five.
    EXPECT_FALSE(FaiScattare(timer));
    EXPECT_EQ(edit("StaticDescrProf1")->text(), "Dott. Rossi");

    // The first PDF line has no stored setting here, so its box is ticked before its fields are
    // used.
    check("CheckAbilitaGenPDFFatture")->click();
    auto *base = f->findChild<QTimer *>("TimerDirBasePDFFatture");
    edit("EditDirBasePDFFatture")->setText("3");
    EXPECT_TRUE(FaiScattare(base));
    EXPECT_EQ(edit("StaticDirBasePDFFatture")->text(), "/tmp");
    // The text begins with the valid ID 3, yet the whole of it is not a number. The expected
    // result is empty, not the /tmp of the step before, which also shows that the old path is
    // cleared.
    edit("EditDirBasePDFFatture")->setText("3 OR 1=1");
    EXPECT_TRUE(FaiScattare(base));
    EXPECT_EQ(edit("StaticDirBasePDFFatture")->text(), "");
}

// Leaving the default doctor or the agenda-invoice professional with an
// unknown code warns and goes back; an empty code goes on.
TEST_F(RegoleImpVar, UscitaDaCodiceProfessionista)
{
    // The code is stored with the acute accent and typed below with a plain apostrophe; accepting
    // it shows that the exit check converts the text before comparing.
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE) VALUES ('D´ANNA')");
    ASSERT_NE(apri(), nullptr);
    QLineEdit *dottore = edit("EditDottoreDefault");
    for (const char *codice : {"", "D'ANNA"}) {
        dottore->setText(codice);
        // True lets the user leave the field. No message is queued for these two codes, since
        // neither should raise one.
        EXPECT_TRUE(f->UscitaProfessionista(dottore)) << codice;
    }
    dottore->setText("NESSUNO");
    copione->Messaggio("Attenzione: impostato un codice professionista inesistente");
    // The exit check is called directly, so the result does not depend on how focus moves during a
    // test run.
    EXPECT_FALSE(f->UscitaProfessionista(dottore));
    VerificaCopione();
}

// The partial PDF folders: refused before the chooser, inside it (a folder
// outside the base, one whose path repeats the base's name, an apostrophe),
// and the part below the base stored.
TEST_F(RegoleImpVar, CartelleParzialiPDF)
{
    const QString base = inst.host + "pdf";
    // One valid folder and three traps: altro/pdf/x contains the name pdf but lies elsewhere,
    // l'anno is inside the base but has an apostrophe, and pdfvecchi is a sibling whose path
    // begins with the same characters as the base, so a bare prefix comparison would let it in.
    QDir().mkpath(base + "/2024/fatture");
    QDir().mkpath(inst.host + "altro/pdf/x");
    QDir().mkpath(base + "/l'anno");
    QDir().mkpath(inst.host + "pdfvecchi");
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'PDF', '" + base + "')");
    // The row exists but its folder is never created, which separates an unknown ID from a known
    // path missing on disk.
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (2, 'Perso', '" + inst.host +
                     "manca')");
    metti("AbilitaGenPDFFatture3", "1");
    ASSERT_NE(apri(), nullptr);
    f->TabSetImpVar->setCurrentIndex(8);
    QLineEdit *id = edit("EditDirBasePDFFatture3"), *parziale = edit("EditDirParzPDFFatture3");
    QPushButton *scegli = pulsante("ButtonDirParzPDFFatture3");

    // The refusals in order: no ID, an ID without a row, a text that is no number, and a row whose
    // folder is missing. The second and third share one message, as neither leads to a base path.
    const std::pair<const char *, const char *> prima[] = {
        {"", "E' necessario specificare prima una directory base"},
        {"9",
         "Attenzione: E' necessario impostare una directory base che sia esistente nell'archivio dei percorsi base"},
        {"uno",
         "Attenzione: E' necessario impostare una directory base che sia esistente nell'archivio dei percorsi base"},
        {"2", "Attenzione: E' necessario impostare una directory base che sia esistente"},
    };
    for (const auto &[valore, avviso] : prima) {
        id->setText(valore);
        copione->Messaggio(avviso);
        scegli->click();
        VerificaCopione();
    }

    id->setText("1");
    const QString fuori = "Attenzione: è necessario specificare una directory all'interno di \"" + base + "\"";
    // This step runs during the click further down, while the local variables it captures by
    // reference are still alive.
    copione->Modale("SelDirForm", [&](QDialog *d) {
        auto *s = static_cast<TSelDirForm *>(d);
        EXPECT_EQ(s->PercorsoIniziale, QDir::cleanPath(base));
        // The order of these folders must match the three queued messages: two for a folder
        // outside the base, then the one for the apostrophe.
        for (const QString &no : {inst.host + "altro/pdf/x", inst.host + "pdfvecchi", base + "/l'anno"}) {
            s->ImpostaCartella(no);
            s->ButtonOkClick();
            // A result of 0 means that OK did not close the chooser, and the current folder must
            // be back at the base. The same dialog can therefore go on to the next attempt.
            EXPECT_EQ(s->result(), 0) << no.toStdString();
            EXPECT_EQ(s->CartellaCorrente(), QDir::cleanPath(base)) << no.toStdString();
        }
        s->ImpostaCartella(base + "/2024/fatture");
        s->ButtonOkClick();
        return s->result();
    });
    copione->Messaggio(fuori);
    copione->Messaggio(fuori);
    copione->Messaggio("Attenzione: non sono ammesse directory contenenti il carattere '");
    scegli->click();
    VerificaCopione();
    // The stored part is the chosen path without the base and without the separator after it:
    // pdf/2024/fatture under the base pdf leaves 2024/fatture.
    EXPECT_EQ(parziale->text(), "2024/fatture");

    // the base itself: an empty partial folder
    copione->Modale("SelDirForm", [&](QDialog *d) {
        // OK without choosing accepts the starting folder, which is the base. Nothing remains
        // below it, so the earlier 2024/fatture must be replaced by an empty text.
        static_cast<TSelDirForm *>(d)->ButtonOkClick();
        return d->result();
    });
    scegli->click();
    VerificaCopione();
    EXPECT_EQ(parziale->text(), "");
}

// The agenda options need the practice's service password: refused while it
// is not set and for a wrong one; the right one opens the dialog.
TEST_F(RegoleImpVar, OpzioniAgendaConPassword)
{
    ASSERT_NE(apri(), nullptr);
    f->TabSetImpVar->setCurrentIndex(2);
    copione->Messaggio("Le opzioni agenda non sono disponibili: la password di servizio non è impostata");
    pulsante("ButtonAltreOpzAgenda")->click();
    VerificaCopione();
    // The password is stored after this window has loaded its settings, so the window is closed
    // and opened again to read it.
    chiudi();

    metti("PasswordOpzioniAgenda", "orsetto7");
    ASSERT_NE(apri(), nullptr);
    f->TabSetImpVar->setCurrentIndex(2);
    // Builds a scripted step that checks the masked prompt, fills it in and confirms. The inner
    // function copies the text because it runs later, after this one has returned.
    const auto digita = [](const QString &testo) {
        return [testo](QDialog *d) {
            auto *i = static_cast<QInputDialog *>(d);
            EXPECT_EQ(i->textEchoMode(), QLineEdit::Password);
            EXPECT_EQ(i->labelText(), "Inserire la password");
            i->setTextValue(testo);
            return int(mrOk);
        };
    };
    // This entry differs from the stored password in the case of one letter, so the comparison
    // must be case-sensitive.
    copione->Modale("InputPassword", digita("Orsetto7"));
    copione->Messaggio("Password errata");
    pulsante("ButtonAltreOpzAgenda")->click();
    VerificaCopione();
    // Cancelling must end quietly: no message is queued, so it is not treated as a wrong password.
    copione->Modale("InputPassword", [](QDialog *) { return int(mrCancel); });
    pulsante("ButtonAltreOpzAgenda")->click();
    VerificaCopione();
    copione->Modale("InputPassword", digita("orsetto7"));
    copione->Modale("OpzAgeForm", [](QDialog *d) {
        auto *o = static_cast<TOpzAgeForm *>(d);
        o->CheckAbStoricoAge->setChecked(true);
        o->ButtonOkClick();
        return o->result();
    });
    pulsante("ButtonAltreOpzAgenda")->click();
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='AbStoricoAge'").toString(), "1");
    // An option left unticked is saved as an explicit 0 and not left without a row.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='AbBloccoAge'").toString(), "0");
}

// Renumbering at once: the dates checked, no sheet, and a row held by a
// second workstation listed in the warning.
TEST_F(RegoleImpVar, Rinumerazione)
{
    const QDate oggi = QDate::currentDate();
    ASSERT_NE(apri(), nullptr);
    f->TabSetImpVar->setCurrentIndex(1);
    // Plays the date dialog: checks that the start is proposed as today, then sets the two dates,
    // held by copy because the step runs at the click.
    const auto date = [](QDate inizio, QDate fine) {
        return [=](QDialog *d) {
            auto *s = static_cast<TSelData2Form *>(d);
            EXPECT_EQ(s->EditGiornoInizio->date(), QDate::currentDate());
            s->EditGiornoInizio->setDate(inizio);
            s->EditGiornoFine->setDate(fine);
            return int(mrOk);
        };
    };
    // The end lies one day before the start, the smallest reversed range; the same day for both,
    // used next, is valid and gets as far as the search for sheets.
    copione->Modale("SelData2Form", date(oggi, oggi.addDays(-1)));
    copione->Messaggio("Attenzione: la data fine non può essere antecedente alla data inizio");
    pulsante("ButtonAppNum")->click();
    VerificaCopione();
    copione->Modale("SelData2Form", date(oggi, oggi));
    copione->Messaggio("Nessuna scheda trovata");
    pulsante("ButtonAppNum")->click();
    VerificaCopione();

    // The window stays open while these rows are added, so renumbering must read the agenda at the
    // click and not rely on what was loaded at opening.
    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')");
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, CURRENT_DATE, 'ROSSI')");
    for (const char *ora : {"09:00", "09:30", "10:00"})
        inst.SQLArchivio(QString("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '") + ora +
                         "', 1, CURRENT_DATE)");
    copione->Modale("SelData2Form", date(oggi, oggi));
    copione->Messaggio("Numerazione appuntamenti effettuata");
    pulsante("ButtonAppNum")->click();
    VerificaCopione();
    // The three rows are numbered by time, 09:00 as 1, 09:30 as 2 and 10:00 as 3, so the last one
    // shows that the count ran through the whole sheet.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT PROGRESSIVO FROM AGERIG WHERE ORA='10:00'").toInt(), 3);
    {
        // The update changes no value; it just holds the 09:30 row from a second connection. The
        // lock lasts until the end of this block, so the click and its checks must stay inside.
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET ORA=ORA WHERE ORA='09:30'");
        copione->Modale("SelData2Form", date(oggi, oggi));
        // Matched by a part of the text, since the date that follows changes with the day of the
        // run.
        copione->MessaggioCon("Non è stato possibile rinumerare i seguenti appuntamenti:\r- Data: ");
        pulsante("ButtonAppNum")->click();
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(copione->Mostrati().isEmpty());
        EXPECT_TRUE(copione->Mostrati().last().contains("ora: 09:30"));
        EXPECT_TRUE(copione->Mostrati().last().endsWith("\rProbabilmente sono in uso da parte di altri utenti"));
        VerificaCopione();
    }
}
