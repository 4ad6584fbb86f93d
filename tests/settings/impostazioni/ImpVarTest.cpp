// The general settings window: opened by its entry, driven through its pages,
// checked before anything is written, saved key by key.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "settings/ImpVarForm.h"

// Exercises a settings dialog from opening to stored rows. The fixture opens it through its C
// entry point, finds the visible window among the application's top-level widgets, sets controls
// by object name, clicks a button and then queries the TABX table directly. Rows seeded with metti
// must be in place before apri, so that the window can load them on opening. Expected message
// boxes are queued on the script object before the click that raises them and confirmed afterwards
// with VerificaCopione. The helpers share the pointer f, so control lookups need an open window
// first.
extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// Adds window handling and TABX helpers to the context fixture; inst, copione and conta are
// inherited.
class ImpVar : public ConContesto {
protected:
    // Borrowed pointer: the entry function creates the window and the fixture does not delete it
    // directly, so f is reset wherever the window may be gone.
    TImpVarForm *f = nullptr;
    // The window is closed before the base class tears down, so that no form outlives the context
    // it was opened in.
    void TearDown() override
    {
        chiudi();
        ConContesto::TearDown();
    }
    // Closes the windows still visible and flushes pending deletions, so the next apri cannot pick
    // up an old window. It is harmless when the window has already closed itself.
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpVarForm *>(w) && w->isVisible())
                w->close();
        // Qt delivers deferred deletions from a running event loop, which a test body does not
        // have, so they are forced here. This stays after the loop because the list being walked
        // holds raw widget pointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // The entry function returns a status and not the window, so the form is looked up by type and
    // visibility. Clearing f first makes a failed opening return null, which callers catch with
    // ASSERT_NE before they dereference it.
    TImpVarForm *apri(int utente = 1)
    {
        f = nullptr;
        EXPECT_EQ(ShowImpVarFormX(utente, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpVarForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    // Inserts a row without removing an existing one, so seeding the same name twice leaves two
    // rows. User 0 means a global row, with UTENTE NULL. The text is pasted into the SQL, so it
    // must not contain a single quote.
    void metti(const QString &nome, const QString &testo, int utente = 0)
    {
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" +
                         nome + "', '" + testo + "', " + (utente ? QString::number(utente) : QStringLiteral("NULL")) +
                         ")");
    }
    // Reads one stored value from the column that suits the key: MEMO for memo settings, TESTO for
    // the others. The name must exist in the catalogue, because the lookup result is dereferenced
    // unchecked. User 0 selects the global row through IS NULL, since "= NULL" would match nothing
    // in SQL.
    QVariant tabx(const QString &nome, int utente = 0)
    {
        return LeggiValore(
            inst.archivio,
            "SELECT " + QString(Impostazione::Cerca(nome)->genere == GenereImpostazione::Memo ? "MEMO" : "TESTO") +
                " FROM TABX WHERE NOME='" + nome + "' AND UTENTE " +
                (utente ? "=" + QString::number(utente) : QStringLiteral("IS NULL")));
    }
    // Counts the rows of every user together with the global ones.
    int righe() { return conta("SELECT * FROM TABX"); }
    QLineEdit *edit(const QString &nome) { return f->Cerca<QLineEdit>(nome); }
    QCheckBox *check(const QString &nome) { return f->Cerca<QCheckBox>(nome); }
    TGruppoRadio *radio(const QString &nome) { return f->Cerca<TGruppoRadio>(nome); }
    void pagina(int i) { f->TabSetImpVar->setCurrentIndex(i); }
    // QPushButton::click runs the connected handlers before returning, so when this returns the
    // save has either finished or been stopped.
    void ok() { f->ButtonOk->click(); }
};

// Tab captions in tab order. The position is also the index pagina() takes, so pagina(2) shows
// "Pagina 3" and pagina(9) shows "Mail rich.".
const std::vector<QString> &NomiPagine()
{
    static const std::vector<QString> n = {"Pagina 1", "Pagina 2",   "Pagina 3",      "Pagina 4",
                                           "Pagina 5", "Pers. Menu", "Ditta Altern.", "Contatti",
                                           "PDF",      "Mail rich.", "Class. Ft.",    "FT. Elettr."};
    return n;
}

} // namespace

// Nothing stored: every control on its default; the first "Ok" stores all 166
// keys, the three per-user ones for the user, the rest global, the two
// passwords in the users database (with the archive's identity in TABX).
TEST_F(ImpVar, PrimaAperturaEPrimoSalvataggio)
{
    ASSERT_NE(apri(), nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Impostazioni varie - Utente: "));
    EXPECT_TRUE(f->windowTitle().endsWith(" - Ditta: STUDIO ROSSI"));
    // Asserted rather than expected, because the loop below indexes the twelve captions by tab
    // number.
    ASSERT_EQ(f->TabSetImpVar->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f->TabSetImpVar->tabText(i), NomiPagine()[std::size_t(i)]);
    EXPECT_EQ(f->NotebookImpVar->currentIndex(), 0);
    EXPECT_TRUE(f->ButtonOk->isDefault());
    EXPECT_EQ(f->Controlli.size(), 166u);
    EXPECT_FALSE(check("CheckAttivaLineaPreFatture")->isChecked());
    EXPECT_EQ(radio("RadioPersonalizzazioneF7")->ItemIndex(), 0);
    EXPECT_EQ(f->Cerca<QSpinBox>("SpinSecondiNascondiNomePazienteAuto")->value(), 0);

    ok();
    EXPECT_FALSE(f->isVisible());
    // 166 keys, less the two passwords kept in the other database, plus the one identity row: 165
    // rows.
    EXPECT_EQ(righe(), 166 - 2 + 1);
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME IN ('Password', 'PasswordAuth')"), 0);
    EXPECT_EQ(ContaRighe(inst.path("user/user.fdb"), "SELECT * FROM IMPOSTAZIONIRISERVATE"), 2);
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE UTENTE=1"), 3);
    EXPECT_EQ(tabx("NascondiNomePazienteAuto", 1).toString(), "0");
    EXPECT_EQ(tabx("SecondiNascondiNomePazienteAuto", 1).toString(), "0");
    EXPECT_EQ(tabx("FTE_GenFTElettronica", 1).toString(), "0");
    EXPECT_EQ(tabx("ColoreFerie").toString(), "0");
    // Item 0 of this radio group is stored as "1", so the stored number is one above the item
    // index. The next key stores its first choice as the letter "A", while the others here store
    // "0".
    EXPECT_EQ(tabx("PersonalizzazioneF7").toString(), "1");
    EXPECT_EQ(tabx("TipoReportStampa2Terapie").toString(), "A");
    EXPECT_EQ(tabx("VocePopupSegnapagato1").toString(), "0");
    EXPECT_EQ(tabx("AbilitaGestVociPopup").toString(), "0");
    EXPECT_EQ(tabx("RiportaClass1InAge").toString(), "0");
    // a new key stored empty is NULL
    EXPECT_TRUE(tabx("DottoreDefaultBasic").isNull());
    EXPECT_TRUE(tabx("FraseConsenso730_0").isNull());
}

// "Cancel" and the close box after changes on several pages write nothing.
TEST_F(ImpVar, AnnullaNonScriveNulla)
{
    // One seeded row gives the test both a value that must survive and a row count that must stay
    // at 1.
    metti("EstFatt2", "/B");
    // The second pass reopens the window on the same database, so it also starts from whatever the
    // first pass left there.
    for (const char *pulsante : {"ButtonCancel", "chiusura"}) {
        ASSERT_NE(apri(), nullptr);
        check("CheckAttivaLineaPreFatture")->setChecked(true);
        edit("EditEstFattur2")->setText("/Z");
        pagina(9);
        edit("EditSmtp")->setText("smtp.studio.it");
        if (QString(pulsante) == "ButtonCancel")
            f->ButtonCancel->click();
        else
            f->close();
        EXPECT_FALSE(f->isVisible()) << pulsante;
        // The window is already hidden here; the call serves to flush its deletion and reset f
        // before the next pass.
        chiudi();
        EXPECT_EQ(righe(), 1) << pulsante;
        EXPECT_EQ(tabx("EstFatt2").toString(), "/B");
    }
}

// Each check stops the save with its warning, in order, before any key is
// written; the window stays open on the page shown.
TEST_F(ImpVar, ControlliPrimaDiOgniScrittura)
{
    // The fixtures give each lookup one entry that exists: colour A, professional ROSSI, a report
    // file and a FUJI archive. The cases below fail by naming something else.
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('A', 255, 'Rosso')");
    inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')");
    QDir().mkpath(inst.bin + "Report");
    // Opening for writing creates an empty file, which is enough for these existence checks.
    QFile(inst.bin + "Report/terapie.lst").open(QIODevice::WriteOnly);
    QFile(inst.host + "fuji.fdb").open(QIODevice::WriteOnly);
    QDir().mkpath(inst.host + "pdf/fatture");
    // Base path 1 points to a real folder with a "fatture" subfolder. Base path 2 is registered,
    // but its folder is not created, which separates an unknown id from a missing directory.
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'PDF', '" + inst.host + "pdf')");
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (2, 'Perso', '" + inst.host +
                     "manca')");

    // One way to make the save fail: a label for the failure output, the edits to make in the open
    // window, and the exact warning expected.
    struct Caso {
        const char *descrizione;
        std::function<void()> prepara;
        QString avviso;
    };
    const QString base = "Attenzione: E' necessario impostare una directory base per la generazione PDF ";
    const QString parz =
        "Attenzione: è necessario specificare una directory parziale dove verranno generati i file PDF delle ";
    // Builds the edits for one PDF line from the suffix its three controls share: "Fatture2"
    // reaches CheckAbilitaGenPDFFatture2, EditDirBasePDFFatture2 and EditDirParzPDFFatture2.
    const auto pdf = [this](const char *linea, const char *id, const char *parziale) {
        // The returned closure outlives this call, so the arguments are captured by copy; they
        // point to string literals and stay valid. The pointer f is read through this when the
        // closure runs, so it finds the window opened by then.
        return [=, this] {
            check(QString("CheckAbilitaGenPDF") + linea)->setChecked(true);
            edit(QString("EditDirBasePDF") + linea)->setText(id);
            edit(QString("EditDirParzPDF") + linea)->setText(parziale);
        };
    };
    // The table is built while no window is open, so its entries must be closures and not direct
    // edits. The quote in "ros'si" must lead to the ordinary "inesistente" warning and not to an
    // SQL error. For the PDF base, "uno" is not a number and "9" has no row, yet both give the
    // same text; "2" has a row but no folder.
    const std::vector<Caso> casi = {
        {"percentuale", [this] { edit("EditPercIncrementoPrest")->setText("2.5.1"); },
         "Attenzione: E' necessario impostare una percentuale incrementi prestazioni valida"},
        {"percentuale non numero", [this] { edit("EditPercIncrementoPrest")->setText("dieci"); },
         "Attenzione: E' necessario impostare una percentuale incrementi prestazioni valida"},
        {"colore ferie", [this] { edit("EditColoreFerieRig")->setText("Z"); },
         "Attenzione: E' stato impostato un colore \"ferie\" righe (Pagina 3) inesistente"},
        {"colore indisp", [this] { edit("EditColoreIndispRig")->setText("Z"); },
         "Attenzione: E' stato impostato un colore \"indisponibile\" righe (Pagina 3) inesistente"},
        {"colore disp", [this] { edit("EditColoreDispSuppRig")->setText("Z"); },
         "Attenzione: E' stato impostato un colore \"disponibilità supplementare\" righe (Pagina 3) inesistente"},
        {"fuji vuoto", [this] { check("CheckAbilitaFuji")->setChecked(true); },
         "Attenzione: manca l'impostazione dell'archivio FUJI"},
        {"fuji assente",
         [this] {
             // The file altro.fdb is not created, unlike fuji.fdb, so the archive is set but
             // cannot be found.
             check("CheckAbilitaFuji")->setChecked(true);
             edit("EditArchivioFuji")->setText(inst.host + "altro.fdb");
         },
         "Attenzione: l'archivio FUJI non è stato trovato"},
        {"professionista 3", [this] { edit("EditProfessionista3")->setText("BIANCHI"); },
         "Attenzione: E' stato impostato un professionista 3 per la stampa giornaliera (Pagina 4) inesistente"},
        {"professionista note", [this] { edit("EditProfessionistaNote")->setText("ros'si"); },
         "Attenzione: E' stato impostato un professionista Note per la stampa giornaliera (Pagina 4) inesistente"},
        {"report 2", [this] { edit("EditNomeReport")->setText("manca.lst"); },
         "Attenzione: E' stato impostato un nome report per la stampa 2 Terapie (Pagina 4) inesistente"},
        {"report 3", [this] { edit("EditNomeReportSt3")->setText("manca.lst"); },
         "Attenzione: E' stato impostato un nome report per la stampa 3 Terapie (Pagina 4) inesistente"},
        {"consenso 730", [this] { check("CheckAbilitaConsenso730")->setChecked(true); },
         "Attenzione: l'abilitazione della gestione per il Consenso 730 richiede l'inserimento della frase "
         "automaticamente riportata in fattura in caso di non-consenso"},
        {"ditta alternativa vuota", [this] { check("CheckAbilitaArchiviAlt")->setChecked(true); },
         "Attenzione: manca l'impostazione dell'archivio ditta alternativa"},
        {"ditta alternativa assente",
         [this] {
             check("CheckAbilitaArchiviAlt")->setChecked(true);
             edit("EditArchivioAlt")->setText(inst.host + "alt.fdb");
         },
         "Attenzione: l'archivio ditta alternativa non è stato trovato"},
        {"pdf base vuota", pdf("Fatture", "", "fatture"), base + "Fatture (PDF)"},
        {"pdf base lettere", pdf("Fatture2", "uno", "fatture"),
         base + "Fatture 2 (PDF) che sia esistente nell'archivio dei percorsi base"},
        {"pdf base ignota", pdf("Fatture3", "9", "fatture"),
         base + "Fatture 3 (PDF) che sia esistente nell'archivio dei percorsi base"},
        {"pdf base inesistente", pdf("FatturePro", "2", "fatture"),
         base + "Fatture professionisti (PDF) che sia esistente"},
        {"pdf parziale vuota", pdf("Fatture", "1", ""), parz + "fatture (PDF)"},
        {"pdf parziale inesistente", pdf("Fatture2", "1", "manca"), parz + "fatture 2 (PDF) che sia esistente"},
    };
    for (const Caso &c : casi) {
        ASSERT_NE(apri(), nullptr) << c.descrizione;
        // A page other than the first is shown, so that staying on it can be told apart from a
        // jump back to page 0. Some cases edit controls of other pages, and their warnings must
        // not switch the page either.
        pagina(2);
        c.prepara();
        // The warning appears while ok() is still running, so it has to be queued beforehand.
        copione->Messaggio(c.avviso);
        ok();
        VerificaCopione();
        EXPECT_TRUE(f->isVisible()) << c.descrizione;
        EXPECT_EQ(f->NotebookImpVar->currentIndex(), 2) << c.descrizione;
        EXPECT_EQ(righe(), 0) << c.descrizione;
        // A refused save leaves the window open with its edits, so it is closed to give the next
        // case a fresh one.
        chiudi();
    }

    // every check passing: the values are stored
    ASSERT_NE(apri(), nullptr);
    // With a comma the percentage is accepted; "2.5.1" and "dieci" were refused above.
    edit("EditPercIncrementoPrest")->setText("2,5");
    edit("EditColoreFerieRig")->setText("A");
    check("CheckAbilitaFuji")->setChecked(true);
    edit("EditArchivioFuji")->setText(inst.host + "fuji.fdb");
    edit("EditProfessionista1")->setText("ROSSI");
    edit("EditNomeReport")->setText("terapie.lst");
    // The first call builds the closure and the second pair of parentheses runs it on the open
    // window.
    pdf("Fatture", "1", "fatture")();
    ok();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("PercIncrementoPrest").toString(), "2,5");
    EXPECT_EQ(tabx("ColoreFerieRig").toString(), "A");
    EXPECT_EQ(tabx("DirParzPDFFatture").toString(), "fatture");
}

// A typed point in the percentage becomes the decimal comma, which the check
// reads: a fractional percentage passes and is stored as shown.
TEST_F(ImpVar, PercentualeConIDecimali)
{
    ASSERT_NE(apri(), nullptr);
    pagina(1);
    QLineEdit *perc = edit("EditPercIncrementoPrest");
    // Real key events are sent because setText would bypass the key handling where a typed point
    // can be changed.
    perc->setFocus();
    QTest::keyClicks(perc, "12.5");
    EXPECT_EQ(perc->text(), "12,5");
    ok();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("PercIncrementoPrest").toString(), "12,5");
}

// A key held by a second workstation stops the save on its page: the keys
// before it stay written, the later ones keep their old values, the window
// stays open; a second "Ok" writes everything.
TEST_F(ImpVar, SalvataggioFermatoDaUnaRigaBloccata)
{
    // Both rows must exist beforehand: the first so that the outside UPDATE has a row to lock, the
    // second so that an old value can be seen to survive.
    metti("AttivaColoriSuSt", "0");
    metti("CollegamentoFtTerapie", "0");
    ASSERT_NE(apri(), nullptr);
    check("CheckAttivaLineaPreFatture")->setChecked(true);
    edit("EditEstFattur2")->setText("/B");
    check("CheckAttivaColoriSuSt")->setChecked(true);
    check("CheckCollegamentoFtTerapie")->setChecked(true);
    {
        // Setting TESTO to itself takes the row lock without changing the value. The lock lasts
        // for this block, and the second "Ok" below depends on it being released.
        LockEsterno altro(inst.archivio, "UPDATE TABX SET TESTO=TESTO WHERE NOME='AttivaColoriSuSt'");
        copione->Messaggio(
            "Errore durante il salvataggio dei parametri in Pagina 3\r\nControllare tutte le modifiche fatte");
        ok();
        VerificaCopione();
    }
    EXPECT_TRUE(f->isVisible());
    // The keys are not saved as one unit: those written before the locked one keep their new
    // values when the save stops.
    EXPECT_EQ(tabx("AttivaLineaPreFatture").toString(), "1");
    EXPECT_EQ(tabx("EstFatt2").toString(), "/B");
    EXPECT_EQ(tabx("AttivaColoriSuSt").toString(), "0");
    EXPECT_EQ(tabx("CollegamentoFtTerapie").toString(), "0");
    // This key had no row, so a count of 0 shows that the save did not go on past the locked key.
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME='BloccaSchedaSuFerie'"), 0);
    // No control is touched again: the window still holds the edits, so the values "1" below come
    // from the first round of changes.
    ok();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("AttivaColoriSuSt").toString(), "1");
    EXPECT_EQ(tabx("CollegamentoFtTerapie").toString(), "1");
}

// The page words of the save message, one key of each page held.
TEST_F(ImpVar, MessaggioDellaPagina)
{
    // The expected words are not simply the tab captions. Two keys of the fourth page differ by a
    // final point, "Pagina 4." against "Pagina 4", and the page captioned "Mail rich." is reported
    // as "Mail.".
    const std::pair<const char *, const char *> casi[] = {{"AbilitaFuji", "Pagina 4."},
                                                          {"NomeRadioGrafico", "Pagina 4"},
                                                          {"PersonalizzazioneF7", "Pagina 5."},
                                                          {"VocePopupRichiami1", "Pers. Menu"},
                                                          {"TitoloCliAlt", "Ditta Altern."},
                                                          {"DirParzPDFFatture3", "PDF."},
                                                          {"Smtp", "Mail."},
                                                          {"ClassFT2PreFatt", "Class. Ft."},
                                                          {"FTE_CodIVAQuarlo3", "FT. Elettr."}};
    for (const auto &[chiave, parola] : casi) {
        // Gives the outside UPDATE a row to lock. Passes share one database, and a stopped save
        // leaves the keys before the locked one written, so a case placed after a later key would
        // have its row inserted twice.
        metti(chiave, "");
        ASSERT_NE(apri(), nullptr);
        {
            LockEsterno altro(inst.archivio, QString("UPDATE TABX SET TESTO=TESTO WHERE NOME='") + chiave + "'");
            copione->Messaggio(QString("Errore durante il salvataggio dei parametri in ") + parola +
                               "\r\nControllare tutte le modifiche fatte");
            ok();
            VerificaCopione();
        }
        // The stopped save leaves the window open; without this, the next apri could find two
        // visible windows.
        chiudi();
    }
}

// Stored values that do not fit their control open as the encoding's default
// and are saved back normalised.
TEST_F(ImpVar, ValoriNonConformi)
{
    // Near misses for each encoding: a word or a padded " 1" for a switch, a number outside the
    // choices, a lower-case letter, text where a number belongs.
    const std::pair<const char *, const char *> casi[] = {
        {"AttivaLineaPreFatture", "true"}, {"PrezziFissi", "S"},        {"AbilitaNote1", " 1"},
        {"PersonalizzazioneF7", "7"},      {"TipoSchedaClienti", "2"},  {"TipoReportStampa2Terapie", "b"},
        {"RiportaClass1InAge", "x"},       {"RiportaClass2InAge", "9"}, {"ColoreFerie", "rosso"},
        {"UnitaDiscoAlt1", "1x"},
    };
    // The fallback depends on the key: PersonalizzazioneF7 goes from "7" to "1", TipoSchedaClienti
    // from "2" to "0", the report type from "b" to "A", and the drive from "1x" to empty.
    const std::pair<const char *, const char *> attesi[] = {
        {"AttivaLineaPreFatture", "0"}, {"PrezziFissi", "0"},        {"AbilitaNote1", "0"},
        {"PersonalizzazioneF7", "1"},   {"TipoSchedaClienti", "0"},  {"TipoReportStampa2Terapie", "A"},
        {"RiportaClass1InAge", "0"},    {"RiportaClass2InAge", "0"}, {"ColoreFerie", "0"},
        {"FTE_GenFTElettronica", "0"},  {"UnitaDiscoAlt1", ""},
    };
    for (const auto &[chiave, valore] : casi)
        metti(chiave, valore);
    // These two keys belong to a user, so they are seeded for user 1, the one apri opens the
    // window for by default.
    metti("SecondiNascondiNomePazienteAuto", "dieci", 1);
    metti("FTE_GenFTElettronica", "-1", 1);
    ASSERT_NE(apri(), nullptr);
    EXPECT_FALSE(check("CheckPrezziFissi")->isChecked());
    EXPECT_EQ(radio("RadioTipoReport")->ItemIndex(), 0);
    EXPECT_EQ(radio("RadioRiportaClass1InAge")->ItemIndex(), 0);
    ok();
    EXPECT_FALSE(f->isVisible());
    // FTE_GenFTElettronica is the one per-user key in this table, so it is read for user 1 and the
    // rest from the global rows.
    for (const auto &[chiave, valore] : attesi)
        EXPECT_EQ(tabx(chiave, QString(chiave) == "FTE_GenFTElettronica" ? 1 : 0).toString(), valore) << chiave;
    EXPECT_EQ(tabx("SecondiNascondiNomePazienteAuto", 1).toString(), "0");
}

// The quick-insertion switch is one for the practice: saved by one user, read
// by every other.
TEST_F(ImpVar, ForzaRicercaCodiceClienteGlobale)
{
    // User 2 saves and user 1 reads below, so a value stored per user would not be found.
    ASSERT_NE(apri(2), nullptr);
    pagina(2);
    check("CheckF10ForzaRicCodCli")->setChecked(true);
    ok();
    EXPECT_EQ(tabx("F10ForzaRicCodCli").toString(), "1");
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME='F10ForzaRicCodCli' AND UTENTE IS NOT NULL"), 0);
    // The key is read in two ways for user 1: through the catalogue on a newly opened context,
    // then through the window itself.
    ApriContesto(1);
    EXPECT_TRUE(Impostazione::Attiva(dm->TabX(), Chiave::F10ForzaRicCodCli));
    ASSERT_NE(apri(1), nullptr);
    EXPECT_TRUE(check("CheckF10ForzaRicCodCli")->isChecked());
}
