/*
 * Exercises the agenda's dialogs against an archive: date and professional selections, service and
 * colour lists, search options, small choices and the details of an occupied row. The fixture
 * seeds the rows first and opens a window context after them; dialogs that read data get that
 * context's data module cell. A test then sets widgets directly, presses Ok through a helper and
 * compares the dialog's result and public lists. Expected messages and answers to modal dialogs
 * are queued before the action that raises them, since that action runs to its end before the next
 * line of the test.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Keeps the list's own order, so comparing the result with a QStringList checks the sorting as
// well as the check marks. A partially checked item would not count as checked.
QStringList spuntate(QListWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            r << l->item(i)->text();
    return r;
}

// Takes the items whether checked or not, in list order; the expected lists in the tests therefore
// also fix the order the dialog shows.
QStringList voci(QListWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Matches the whole text, case included. A text that is not in the list changes nothing and raises
// no failure, so a misspelt name shows up only in the expectation that follows.
void spunta(QListWidget *l, const QString &testo, bool si)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == testo)
            l->item(i)->setCheckState(si ? Qt::Checked : Qt::Unchecked);
}

// The dialog must own a push button with the object name ButtonOk. click() runs the connected
// slots before returning, so the result can be read at once, without a modal loop: mrOk when the
// dialog accepted, 0 when it refused and has never been closed.
int ok(QDialog *d)
{
    d->findChild<QPushButton *>("ButtonOk")->click();
    return d->result();
}

class DialoghiAgendaTest : public ConCopione {
protected:
    // Declared before the context, so it is destroyed after it even when a test ends without
    // resetting the context itself.
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    // Points into the context and is not owned here. It is valid only as long as contesto lives:
    // whoever rebuilds contesto must read it again.
    TDataModuleCuravelF **cella = nullptr;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        // ROSSI reaches the services VISITA and ECO through the link code FR, BIANCHI reaches RX
        // through FB, and D´ANGELO starts with no link code. That code is stored with "´" in place
        // of an apostrophe, which the tests on typed apostrophes rely on. The one booked row, on
        // sheet 1 at 09:20 in room 2, serves the information dialog.
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'FR')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('BIANCHI', 'Dott. Bianchi', 'FB')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('D´ANGELO', 'Dott. D´Angelo')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('ECO')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('RX')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('VISITA')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('FR', 'VISITA')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('FR', 'ECO')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('FB', 'RX')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2024-03-04', 'ROSSI')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (2, '2024-03-04', 'BIANCHI')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Rosso')",
              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('G', 65535, 'Giallo')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES ('C1', 'ROSSI ANNA', '1')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, TIPOPRESTAZIONE, CODICECLIENTE, "
              "COGNOMENOME, NOTE, TEL) VALUES (1, '09:20', 2, 'VISITA', 'P', 'C1', 'ROSSI ANNA', 'controllo==', "
              "'0612345')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        // Opened once the rows are in, so that a snapshot it takes includes them.
        contesto = std::make_unique<ContestoFinestra>(1);
        cella = contesto->CellaDataModule;
    }
    void TearDown() override
    {
        // The hook is static and outlives the test: left set, it would still be installed when the
        // next test starts.
        TAgendaForm::DialoghiSelezione() = nullptr;
        // The context must go before the count below, because the connection it holds would be
        // counted as an open attachment. What remains after that would be a connection some dialog
        // or query failed to give back.
        contesto.reset();
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }
};

TEST_F(DialoghiAgendaTest, DateEPiuUno)
{
    TSelData2Form f;
    EXPECT_EQ(f.windowTitle(), "Seleziona range date");
    f.EditGiornoInizio->setDate(QDate(2024, 12, 31));
    f.EditGiornoFine->setDate(QDate(2024, 12, 31));
    // The step is a calendar day, not a change to the day number: 31/12/2024 becomes 01/01/2025,
    // rolling month and year. The start date must stay where it was.
    f.ButtonGiornoFinePiuUno->click();
    EXPECT_EQ(f.EditGiornoFine->date(), QDate(2025, 1, 1));
    EXPECT_EQ(f.EditGiornoInizio->date(), QDate(2024, 12, 31));
    // no check on the order of the dates
    f.EditGiornoFine->setDate(QDate(2024, 1, 1));
    EXPECT_EQ(ok(&f), int(mrOk));
    TSelData1Form g;
    EXPECT_EQ(g.windowTitle(), "Selezione data");
}

// Every dialog of the agenda that asks for days reads the keys typed in its
// date fields as the completing box does: "040127" and Enter is 04/01/2027
// (once 04/01 of the current year: the two-digit year was refused and the
// field fell back), a whole date typed over the selected one, a year typed in
// four digits.
TEST_F(DialoghiAgendaTest, DateDigitateNeiDialoghi)
{
    TSelData1Form data;
    TSelData2Form range;
    TSelProfForm professionisti(nullptr, cella, {"'ROSSI'"});
    TSelTuttiAppForm tutti;
    TGenSettForm lunedi;
    TAggAgeForm aggiornamento;
    // Each dialog is paired with its date fields in typing order. The last field of the list is
    // the one that receives Enter.
    const std::pair<QDialog *, std::vector<QWidget *>> dialoghi[] = {
        {&data, {data.EditGiorno}},
        {&range, {range.EditGiornoInizio, range.EditGiornoFine}},
        {&professionisti, {professionisti.EditGiornoInizio, professionisti.EditGiornoFine}},
        {&tutti, {tutti.EditGiornoInizio, tutti.EditGiornoFine}},
        {&lunedi, {lunedi.EditGiorno}},
        {&aggiornamento, {aggiornamento.DatePickerIniziale, aggiornamento.DatePickerFinale}},
    };
    for (const auto &[d, campi] : dialoghi) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        d->activateWindow();
        // Keyboard focus needs an active window. The assertion ends the test here rather than
        // letting the later checks fail for a reason unrelated to dates.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        for (QWidget *campo : campi) {
            campo->setFocus();
            // Selecting the whole text makes the digits replace the date already shown; without
            // this they would be typed into it.
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(campo, "040127");
        }
        // Enter goes to the last field alone. In the dialogs with two fields the first has no
        // Enter of its own, yet its six digits must end up as a full date too, which the checks on
        // EditGiornoInizio confirm.
        QTest::keyClick(campi.back(), Qt::Key_Return);
        VerificaCopione();
        EXPECT_EQ(d->result(), int(mrOk));
    }
    // Day comes first: "040127" is 4 January, not 1 April, and 27 is read as 2027.
    EXPECT_EQ(data.EditGiorno->date(), QDate(2027, 1, 4));
    EXPECT_EQ(range.EditGiornoInizio->date(), QDate(2027, 1, 4));
    EXPECT_EQ(range.EditGiornoFine->date(), QDate(2027, 1, 4));
    EXPECT_EQ(professionisti.EditGiornoFine->date(), QDate(2027, 1, 4));
    EXPECT_EQ(tutti.EditGiornoInizio->date(), QDate(2027, 1, 4));
    EXPECT_EQ(lunedi.EditGiorno->date(), QDate(2027, 1, 4));
    EXPECT_EQ(aggiornamento.DatePickerFinale->date(), QDate(2027, 1, 4));

    // the whole date, and a year in four digits, typed over the selected one
    TSelData2Form altro;
    altro.show();
    altro.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&altro));
    altro.EditGiornoInizio->setFocus();
    QTest::keyClick(altro.EditGiornoInizio, Qt::Key_A, Qt::ControlModifier);
    // Eight digits with no separators: 15, 12, 2026.
    QTest::keyClicks(altro.EditGiornoInizio, "15122026");
    altro.EditGiornoFine->setFocus();
    QTest::keyClick(altro.EditGiornoFine, Qt::Key_A, Qt::ControlModifier);
    // A four-digit year is taken as typed. 1899 must stay 1899 and not be moved into the current
    // century as a two-digit year would be.
    QTest::keyClicks(altro.EditGiornoFine, "01/01/1899");
    QTest::keyClick(altro.EditGiornoFine, Qt::Key_Return);
    EXPECT_EQ(altro.result(), int(mrOk));
    EXPECT_EQ(altro.EditGiornoInizio->date(), QDate(2026, 12, 15));
    EXPECT_EQ(altro.EditGiornoFine->date(), QDate(1899, 1, 1));
}

// A date field whose text is no date stops the dialog: the field is refused
// with what to type, never read as another day.
TEST_F(DialoghiAgendaTest, DataNonValidaRifiutata)
{
    TSelData2Form f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.EditGiornoFine->setFocus();
    QTest::keyClick(f.EditGiornoFine, Qt::Key_A, Qt::ControlModifier);
    // February 2027 has 28 days, so this text has the right form but names no day. The field must
    // not roll it over to 3 March.
    QTest::keyClicks(f.EditGiornoFine, "31/02/2027");
    copione->Messaggio("Specificare una data valida: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27");
    QTest::keyClick(f.EditGiornoFine, Qt::Key_Return);
    VerificaCopione();
    // A refusal leaves the dialog open with the focus on the offending field, so the operator can
    // correct it in place, as the last steps of this test do.
    EXPECT_NE(f.result(), int(mrOk));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.EditGiornoFine->hasFocus());
    // "+1" on it is refused too, and changes nothing
    copione->Messaggio("Specificare una data valida: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27");
    f.ButtonGiornoFinePiuUno->click();
    VerificaCopione();
    QTest::keyClick(f.EditGiornoFine, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.EditGiornoFine, "28/02/2027");
    QTest::keyClick(f.EditGiornoFine, Qt::Key_Return);
    EXPECT_EQ(f.result(), int(mrOk));
    EXPECT_EQ(f.EditGiornoFine->date(), QDate(2027, 2, 28));
}

// Values reach the agenda only through mrOk; Cancel leaves them as they were.
TEST_F(DialoghiAgendaTest, AgganciAgenda)
{
    // Fills the static hook through which the agenda asks for its dialogs; TearDown empties it
    // again.
    InstallaDialoghiSelezioneAgenda();
    ValoriSelezione v;
    v.dataInizio = QDate(2024, 3, 4);
    v.dataFine = QDate(2024, 3, 4);
    // The lambda stands in for the operator while the dialog is modal, and its return value is the
    // outcome. Here the dialog's end date has already moved to 5 March when it is cancelled, so a
    // write made before the outcome is known would show in v.
    copione->Modale("SelData2Form", [](QDialog *d) {
        static_cast<TSelData2Form *>(d)->ButtonGiornoFinePiuUno->click();
        return int(mrCancel);
    });
    EXPECT_FALSE(TAgendaForm::DialoghiSelezione()(DialogoAgenda::RangeDate, cella, v));
    EXPECT_EQ(v.dataFine, QDate(2024, 3, 4));
    copione->Modale("SelData2Form", [](QDialog *d) {
        static_cast<TSelData2Form *>(d)->ButtonGiornoFinePiuUno->click();
        return ok(d);
    });
    EXPECT_TRUE(TAgendaForm::DialoghiSelezione()(DialogoAgenda::RangeDate, cella, v));
    EXPECT_EQ(v.dataFine, QDate(2024, 3, 5));

    // Codes travel between agenda and dialog enclosed in apostrophes, while the list shows them
    // bare. The result follows the list's order: BIANCHI, ticked later, comes back ahead of ROSSI.
    v.professionisti = {"'ROSSI'"};
    copione->Modale("SelProfForm", [](QDialog *d) {
        spunta(static_cast<TSelProfForm *>(d)->CheckListProf, "BIANCHI", true);
        return ok(d);
    });
    EXPECT_TRUE(TAgendaForm::DialoghiSelezione()(DialogoAgenda::SelProf, cella, v));
    EXPECT_EQ(v.professionisti, QStringList({"'BIANCHI'", "'ROSSI'"}));

    v.oraInizio = QTime(8, 0);
    copione->Modale("SelTuttiAppForm", [](QDialog *d) {
        auto *f = static_cast<TSelTuttiAppForm *>(d);
        EXPECT_EQ(f->EditOraInizio->text(), "08:00");
        // v.oraFine was never set, and a time not set must appear as an empty field, not as 00:00.
        EXPECT_EQ(f->EditOraFine->text(), "");
        f->EditOraFine->setText("18:30");
        return ok(d);
    });
    EXPECT_TRUE(TAgendaForm::DialoghiSelezione()(DialogoAgenda::TuttiApp, cella, v));
    EXPECT_EQ(v.oraFine, QTime(18, 30));
}

TEST_F(DialoghiAgendaTest, SelezioneProfessionisti)
{
    // SPARITO has no row in PROFAPP, so there is no list item to tick for it.
    TSelProfForm f(nullptr, cella, {"'ROSSI'", "'SPARITO'"});
    EXPECT_EQ(voci(f.CheckListProf), QStringList({"BIANCHI", "D´ANGELO", "ROSSI"}));
    EXPECT_EQ(spuntate(f.CheckListProf), QStringList({"ROSSI"}));
    EXPECT_EQ(ok(&f), int(mrOk));
    EXPECT_EQ(f.Professionisti, QStringList({"'ROSSI'"})); // the vanished code is dropped

    // The same dialog is used for the refusal and for the later success, which shows that a
    // refused Ok leaves it usable.
    TSelProfForm g(nullptr, cella, {"'ROSSI'"});
    g.ButtonDeselTutto->click();
    copione->Messaggio("Selezionare almeno un professionista");
    EXPECT_EQ(ok(&g), 0);
    VerificaCopione();
    g.ButtonSelTutto->click();
    EXPECT_EQ(ok(&g), int(mrOk));
    EXPECT_EQ(g.Professionisti, QStringList({"'BIANCHI'", "'D´ANGELO'", "'ROSSI'"}));
}

// A profile, a colour, a service and a room a registry opened from the
// agenda has just saved, in a transaction of its own after the context's
// snapshot began: offered by the selections and the room's choice.
TEST_F(DialoghiAgendaTest, SelezioniVedonoIRegistriAppenaSalvati)
{
    TTabXForm *tx = (*cella)->TabX();
    // Reading a row count here starts the context's transaction before the inserts below. Without
    // this read the snapshot could begin later and include the new rows anyway, and the test would
    // prove nothing.
    IBQuery prima(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    prima.SQL = {"SELECT COUNT(*) FROM COLORI"};
    prima.Open();
    for (const char *s : {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('VERDI', 'Dott. Verdi')",
                          "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('B', 16711680, 'Blu')",
                          "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('TAC')",
                          "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (9, 'Studio nuovo')"})
        inst.SQLArchivio(QString::fromUtf8(s));
    TRStanzeForm stanze(nullptr, cella, "9");
    EXPECT_EQ(stanze.ComboStanza->currentText(), "Studio nuovo");
    TSelProfForm p(nullptr, cella, {"'ROSSI'"});
    EXPECT_EQ(voci(p.CheckListProf), QStringList({"BIANCHI", "D´ANGELO", "ROSSI", "VERDI"}));
    TSelTuttiAppProfForm f(nullptr, cella, {"'ROSSI'"}, {}, {}, {});
    EXPECT_EQ(voci(f.CheckListColori), QStringList({"Blu", "Giallo", "Rosso"}));
    // Index 0 lists every service. It is needed here because TAC is linked to no professional and
    // would be missing from the linked-only list.
    f.RadioTipoPrestazioni->SetItemIndex(0);
    EXPECT_EQ(voci(f.CheckListPrestazioni), QStringList({"ECO", "RX", "TAC", "VISITA"}));
}

TEST_F(DialoghiAgendaTest, TuttiAppOrari)
{
    // A null message marks a pair that must be accepted. Empty fields mean no limit, and both a
    // one-digit hour and a time with seconds are valid; 25:00 and "xx" are not times, and each
    // field has its own message.
    struct Caso {
        const char *inizio, *fine, *messaggio;
    } casi[] = {{"", "", nullptr},
                {"8:00", "20:00:00", nullptr},
                {"25:00", "", "Impostare un orario inizio valido"},
                {"08:00", "xx", "Impostare un orario fine valido"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.inizio);
        TSelTuttiAppForm f;
        f.EditOraInizio->setText(c.inizio);
        f.EditOraFine->setText(c.fine);
        if (c.messaggio)
            copione->Messaggio(c.messaggio);
        EXPECT_EQ(ok(&f), c.messaggio ? 0 : int(mrOk));
        VerificaCopione();
    }
}

TEST_F(DialoghiAgendaTest, TuttiAppProfessionistiListe)
{
    // After the professionals come weekdays, services and colours. Weekdays are numbered from 1
    // for Monday to 7 for Sunday, so {"7", "1"} ticks Lunedì and Domenica, and Ok gives them back
    // in list order as 1, 7.
    TSelTuttiAppProfForm f(nullptr, cella, {"'ROSSI'"}, {"7", "1"}, {"'ECO'", "'RX'"}, {"'G'"});
    EXPECT_EQ(spuntate(f.CheckListGiorniSett), QStringList({"Lunedì", "Domenica"}));
    // linked services of ROSSI only; RX is not linked and is dropped
    EXPECT_EQ(f.RadioTipoPrestazioni->ItemIndex(), 1);
    EXPECT_EQ(voci(f.CheckListPrestazioni), QStringList({"ECO", "VISITA"}));
    EXPECT_EQ(spuntate(f.CheckListPrestazioni), QStringList({"ECO"}));
    EXPECT_EQ(voci(f.CheckListColori), QStringList({"Giallo", "Rosso"}));
    EXPECT_EQ(spuntate(f.CheckListColori), QStringList({"Giallo"}));
    // a check changed by hand is lost on reload; the dropped service stays dropped
    spunta(f.CheckListPrestazioni, "VISITA", true);
    // Switching from linked services (1) to all of them (0) rebuilds the list, and the ticks come
    // from the kept selection rather than from the items. ECO returns ticked; VISITA, ticked by
    // hand, does not.
    f.RadioTipoPrestazioni->SetItemIndex(0);
    EXPECT_EQ(voci(f.CheckListPrestazioni), QStringList({"ECO", "RX", "VISITA"}));
    EXPECT_EQ(spuntate(f.CheckListPrestazioni), QStringList({"ECO"}));
    f.ButtonTuttiColori->click();
    EXPECT_EQ(ok(&f), int(mrOk));
    EXPECT_EQ(f.Giorni, QStringList({"1", "7"}));
    EXPECT_EQ(f.Prestazioni, QStringList({"'ECO'"}));
    // The list shows descriptions but the result carries codes: Giallo and Rosso come back as 'G'
    // and 'R'.
    EXPECT_EQ(f.Colori, QStringList({"'G'", "'R'"}));

    // "Solo collegate" without professionals: an empty list, no broken IN ()
    TSelTuttiAppProfForm g(nullptr, cella, {}, {}, {"'ECO'"}, {});
    EXPECT_EQ(g.CheckListPrestazioni->count(), 0);
    g.ButtonNessunColore->click();
    copione->Messaggio("Impostare un orario fine valido");
    // Hour 7 is valid but minute 99 is not, so the whole time is refused. Once the field is
    // cleared, the same dialog accepts.
    g.EditOraFine->setText("7:99");
    EXPECT_EQ(ok(&g), 0);
    VerificaCopione();
    g.EditOraFine->clear();
    EXPECT_EQ(ok(&g), int(mrOk));
    EXPECT_TRUE(g.Prestazioni.isEmpty());
    EXPECT_TRUE(g.Giorni.isEmpty());
}

TEST_F(DialoghiAgendaTest, OpzioniRicercaEProfessionista)
{
    // VERDI is not among this fixture's rows, so it is refused as unknown. D'ANGELO is typed with
    // a plain apostrophe and must still find the stored D´ANGELO.
    struct Caso {
        const char *codice, *messaggio;
    } casi[] = {{"", "Selezionare un professionista"},
                {"VERDI", "Il professionista inserito è inesistente"},
                {"D'ANGELO", nullptr},
                {"ROSSI", nullptr}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        TOpzRicAppForm f(nullptr, cella, QString());
        EXPECT_EQ(f.windowTitle(), "Opzioni");
        f.EditProfessionista->setText(QString::fromUtf8(c.codice));
        if (c.messaggio)
            copione->Messaggio(QString::fromUtf8(c.messaggio));
        EXPECT_EQ(ok(&f), c.messaggio ? 0 : int(mrOk));
        VerificaCopione();
    }
    // A code given at construction starts the lookup timer at once. The tests call the timer's
    // handler themselves instead of waiting for it.
    TOpzRicAppForm f(nullptr, cella, "ROSSI");
    EXPECT_TRUE(f.TimerProfessionista->isActive());
    f.TimerProfessionistaTimer();
    EXPECT_EQ(f.StaticDescrizione->text(), "Dott. Rossi");
    // Changing the code clears the description immediately, before the lookup runs, so the name of
    // the previous professional never stands beside a new code.
    f.EditProfessionista->setText("D'ANGELO");
    EXPECT_EQ(f.StaticDescrizione->text(), "");
    f.TimerProfessionistaTimer();
    EXPECT_EQ(f.StaticDescrizione->text(), "Dott. D´Angelo");

    TNuovaSelForm n(nullptr, cella);
    n.EditCodiceProfessionista->setText("BIANCHI");
    EXPECT_TRUE(n.TimerProfessionista->isActive());
    n.TimerProfessionistaTimer();
    EXPECT_EQ(n.StaticRagSoc->text(), "Dott. Bianchi");
    // An unknown code only empties the description in this dialog; unlike the options dialog
    // above, Ok still accepts it.
    n.EditCodiceProfessionista->setText("NESSUNO");
    n.TimerProfessionistaTimer();
    EXPECT_EQ(n.StaticRagSoc->text(), "");
    EXPECT_EQ(ok(&n), int(mrOk));
}

// The code a list item names is the stored one: enclosing apostrophes taken
// off, a typed apostrophe inside turned into "´", never dropped.
TEST(CodiceDaVoce, ApostrofiDellaVoce)
{
    // In 'D''ANGELO' the outer pair goes and the doubled apostrophe inside becomes a single "´".
    // Two apostrophes alone are an empty code, while a single one encloses nothing and is
    // converted like any inner one.
    struct Caso {
        const char *voce, *codice;
    } casi[] = {{"'ROSSI'", "ROSSI"},
                {"ROSSI", "ROSSI"},
                {"'D´ANGELO'", "D´ANGELO"},
                {"'D''ANGELO'", "D´ANGELO"},
                {"'D'ANGELO'", "D´ANGELO"},
                {"'X') OR (1=1'", "X´) OR (1=1"},
                {"''", ""},
                {"'", "´"}};
    for (const Caso &c : casi)
        EXPECT_EQ(CodiceDaVoce(QString::fromUtf8(c.voce)), QString::fromUtf8(c.codice)) << c.voce;
}

// "Solo collegate" binds the chosen professionals as their stored codes.
TEST_F(DialoghiAgendaTest, PrestazioniCollegateDelProfessionistaConApostrofo)
{
    inst.SQLArchivio(QString::fromUtf8("UPDATE PROFAPP SET CODICECOLLEGAMENTO='FD' WHERE CODICE='D´ANGELO'"));
    inst.SQLArchivio("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('FD', 'RX')");
    inst.SQLArchivio(
        QString::fromUtf8("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (3, '2024-03-04', 'D´ANGELO')"));
    // a context opened after the rows, to see them
    contesto.reset();
    // The old context was reset first because an assignment alone would build the new one while
    // the old still lived, leaving two contexts with the number 1 open together.
    contesto = std::make_unique<ContestoFinestra>(1);
    // The previous pointer died with the old context.
    cella = contesto->CellaDataModule;
    // The code arrives with its apostrophe doubled, as in a quoted SQL literal, and must still
    // match D´ANGELO. RX is then reached through the link FD added above.
    TSelTuttiAppProfForm f(nullptr, cella, {"'D''ANGELO'"}, {}, {"'RX'"}, {});
    EXPECT_EQ(voci(f.CheckListPrestazioni), QStringList({"RX"}));
    EXPECT_EQ(spuntate(f.CheckListPrestazioni), QStringList({"RX"}));
}

TEST_F(DialoghiAgendaTest, SceltePiccole)
{
    TPersF7Form f;
    EXPECT_EQ(f.Azione(), TPersF7Form::Fattura);
    // The choice is made by clicking the panel itself; the clicked panel also changes its
    // background, checked below.
    QTest::mouseClick(f.PanelAzione[3], Qt::LeftButton);
    EXPECT_EQ(f.Azione(), TPersF7Form::AssenteGiustificato);
    EXPECT_EQ(TPersF7Form::Segno(f.Azione()), "%%");
    EXPECT_EQ(f.PanelAzione[3]->palette().color(QPalette::Window), QColor(255, 128, 0));

    TImpStSchForm s;
    EXPECT_EQ(s.RadioStatusScheda->ItemIndex(), 0);
    EXPECT_EQ(s.RadioStatusScheda->Voce(3)->text(), "Disponibilità supplementare");
    TScelF10Form c;
    EXPECT_EQ(c.RadioSceltaOperazione->ItemIndex(), 0);
    EXPECT_EQ(c.Label1->text(), "Orario già occupato. Come si desidera procedere?");
    TEditLiberaForm e;
    EXPECT_EQ(e.ButtonOk->text(), "&Ok");
}

TEST_F(DialoghiAgendaTest, InformazioniRigaOccupata)
{
    // Sheet, time and room together identify the seeded row.
    TInfoRapForm f(nullptr, cella, "1", "09:20", "2");
    EXPECT_EQ(f.EditOra->text(), "09:20");
    EXPECT_EQ(f.EditStanza->text(), "2");
    EXPECT_EQ(f.EditPrestazione->text(), "VISITA");
    EXPECT_EQ(f.EditTipoPrestazione->text(), "P");
    EXPECT_EQ(f.EditCliente->text(), "C1");
    // The asterisk comes from the client's record, where DATIINCOMPLETI is '1' for C1, not from
    // the agenda row.
    EXPECT_EQ(f.EditIncompleto->text(), "*");
    EXPECT_EQ(f.EditCognomeNome->text(), "ROSSI ANNA");
    EXPECT_EQ(f.EditNote->text(), "controllo==");
    EXPECT_EQ(f.EditTel->text(), "0612345");
    // isHidden() is used because this dialog is never shown: isVisible() would be false for every
    // one of its widgets and would prove nothing.
    EXPECT_TRUE(f.GroupInfortunistica->isHidden());
    EXPECT_TRUE(f.EditNote1->isHidden());
    EXPECT_EQ(ok(&f), int(mrOk));
}

} // namespace
