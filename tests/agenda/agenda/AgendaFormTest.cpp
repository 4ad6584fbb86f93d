/*
 * Drives the appointments window against an archive filled afresh for each test, acting through
 * its methods, buttons and exported entries and reading back the lists, grids and labels. Message
 * boxes and modal windows are announced to copione before the call that raises them, while the
 * selection dialogs are replaced by a hook that records their opening values and supplies an
 * answer. Another workstation is imitated by running SQL on the archive behind the window's back.
 * After each test the teardown closes what is still open and checks that no window, context or
 * database attachment survives.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <iostream>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "platform/Formati.h"

// Declared by hand with C linkage: the linker sees no parameter types, so a change to the
// signature of either entry has to be repeated here or the call passes wrong arguments unnoticed.
extern "C" int ShowAgendaFormX(int utente, int finestra);
extern "C" int ShowModalAgendaFormX(int utente, const char *data, const char *professionista, const char *ora);

using namespace curavel;
using namespace curavel::test;

namespace {

// The weekday filters rely on these dates: 4 and 11 March 2024 are Mondays, 10 March is a Sunday,
// so the span from Lun to LunDopo holds two Mondays and one Sunday.
const QDate Lun(2024, 3, 4), Mar(2024, 3, 5), Dom(2024, 3, 10), LunDopo(2024, 3, 11);

// A window on its own context, freed before the context.
struct Finestra {
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> form;
    explicit Finestra(int utente = 1) : contesto(std::make_unique<ContestoFinestra>(utente))
    {
        // The window is handed the context's own data module cell, so the context has to exist
        // before it and outlive it.
        form = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        form->ProprietarioDelContesto = true;
    }
    ~Finestra()
    {
        form.reset();
        contesto.reset();
    }
    TAgendaForm *operator->() const { return form.get(); }
    TAgendaForm *get() const { return form.get(); }
};

// Gives one column of a list as texts in row order. Times are cut to "hh:mm" and other values go
// through the grid model's own conversion, so the expectations read like what the user sees.
QStringList valori(IBQuery *q, const QString &campo)
{
    QStringList r;
    // A closed query gives an empty list, so a test expecting rows fails on the comparison instead
    // of reading from a query without data.
    if (!q->Active())
        return r;
    const int n = q->RecordCount();
    const int i = q->IndiceCampo(campo);
    for (int k = 0; k < n; ++k) {
        const QVariant v = q->ValoreRiga(k, i);
        r << (v.typeId() == QMetaType::QTime ? v.toTime().toString("hh:mm") : TModelloQuery::Testo(v));
    }
    return r;
}

// "prof data ora" of every row of the all-appointments list
QStringList righeTuttiApp(TAgendaForm *f)
{
    QStringList r;
    // The three columns come from the same open list and so have equal length; row i of each makes
    // one text. A date such as "04/03/2024" is cut to its first five characters, giving "ROSSI
    // 04/03 08:00".
    const QStringList p = valori(ListaTuttiApp(f), "CODICEPROFESSIONISTA"), d = valori(ListaTuttiApp(f), "DATA"),
                      o = valori(ListaTuttiApp(f), "ORA");
    for (int i = 0; i < p.size(); ++i)
        r << p[i] + " " + d[i].left(5) + " " + o[i];
    return r;
}

class AgendaBase : public ConCopione {
protected:
    // Being a fixture member, the installation is destroyed after TearDown, so the archive is
    // still there while the windows close.
    Installazione inst;
    void TearDown() override
    {
        // The hook outlives the test, while the function a test puts in it may capture that test's
        // local variables by reference. It is emptied before anything else so that closing the
        // windows cannot call into variables that are gone.
        TAgendaForm::DialoghiSelezione() = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        // Closed windows are deleted through a posted event, and no event loop is running here to
        // deliver it. Without this flush the counts below would still include windows already
        // closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }
};

// An archive with several professionals, days and weekdays.
class AgendaTest : public AgendaBase {
protected:
    void SetUp() override
    {
        // The expected dates, such as "04/03/2024", are written in the library's formats, so these
        // are set before any list is read.
        FormatiLibreria().ImpostaFormatiLibreria();
        // Six sheets over four days. ORFANO has a sheet but no PROFAPP row, to exercise the outer
        // join, and its sheet has no appointment rows. The sheet IDs do not follow the
        // alphabetical order of the professionals, so a test can tell sorting from insertion
        // order.
        for (const char *p :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('BIANCHI', 'Dott. Bianchi')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('VERDI', 'Dott. Verdi')",
              "INSERT INTO COLORI (CODICE, COLORE) VALUES ('R', 255)",
              "INSERT INTO COLORI (CODICE, COLORE) VALUES ('G', 65535)",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES ('C1', 'ROSSI ANNA', '1')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (1, '2024-03-04', 'ROSSI', 0)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (2, '2024-03-04', 'BIANCHI', 0)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (3, '2024-03-05', 'ROSSI', 1)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (4, '2024-03-10', 'VERDI')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (5, '2024-03-11', 'BIANCHI')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (6, '2024-03-04', 'ORFANO')"})
            inst.SQLArchivio(p);
        // The first value is the sheet ID. The rows cover the edges the tests need: 08:20 twice on
        // sheet 1 in rooms 0 and 2, so time alone does not identify a row; 07:30 and 20:30 outside
        // the default hours; and at 09:00 a name without a client code.
        const char *righe[] = {
            "(1, '08:00', 0, 'VISITA', 'C1', 'ROSSI ANNA', 'x++==', 'R')",
            "(1, '08:20', 0, NULL, NULL, NULL, NULL, NULL)",
            "(1, '08:20', 2, NULL, NULL, NULL, NULL, NULL)",
            "(1, '09:00', 1, NULL, NULL, 'PASSANTE', NULL, NULL)",
            "(1, '20:30', 0, 'VISITA', 'C1', 'ROSSI ANNA', NULL, NULL)",
            "(2, '07:30', 0, 'ECO', 'C1', 'ROSSI ANNA', NULL, NULL)",
            "(2, '10:00', 0, NULL, NULL, NULL, NULL, NULL)",
            "(3, '10:00', 0, 'VISITA', 'C1', 'ROSSI ANNA', NULL, 'R')",
            "(4, '11:00', 0, 'ECO', 'C1', 'ROSSI ANNA', NULL, NULL)",
            "(5, '09:00', 0, NULL, NULL, NULL, NULL, 'G')",
        };
        for (const char *r : righe)
            inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, "
                                            "CODICECLIENTE, COGNOMENOME, NOTE, COLORE) VALUES ") +
                             r);
    }
};

using AgendaDemoTest = AgendaBase;

TEST_F(AgendaTest, SiApreOggiInModoGiorno)
{
    Finestra f;
    EXPECT_EQ(f->Modo(), 0);
    EXPECT_EQ(f->DataCorrente(), QDate::currentDate());
    EXPECT_EQ(f->DataFine(), QDate::currentDate());
    EXPECT_EQ(f->OraInizio(), QTime(8, 0));
    EXPECT_EQ(f->OraFine(), QTime(20, 0));
    EXPECT_EQ(ParteAgenda<QStackedWidget>(f, "NotebookAgenda")->currentIndex(), 0);
    // The fixture's sheets are all in March 2024, so a window opening on the current day finds
    // none.
    EXPECT_TRUE(ListaSchede(f)->IsEmpty());
    EXPECT_TRUE(ListaRighe(f)->IsEmpty());
    EXPECT_EQ(ParteAgenda<QLabel>(f, "StaticData")->text(), FormatiLibreria().DateToStr(QDate::currentDate()));
    // The window is not shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the part itself was hidden.
    EXPECT_FALSE(ParteAgenda<QFrame>(f, "ShapeData_Pagina1")->isHidden());
    EXPECT_FALSE(BottoneAgenda(f, "ButtonGiornoSucc")->isHidden());
    EXPECT_EQ(f->windowTitle(), QString("Agenda appuntamenti - Utente: MARIO - Ditta: STUDIO ROSSI"));
}

TEST_F(AgendaTest, GiornoConSchedeERighe)
{
    Finestra f;
    f->ApplicaData(Lun);
    // outer join: the sheet of a professional missing from PROFAPP is there too
    EXPECT_EQ(valori(ListaSchede(f), "CODICEPROFESSIONISTA"), QStringList({"BIANCHI", "ORFANO", "ROSSI"}));
    EXPECT_EQ(valori(ListaSchede(f), "DESCRPROFAPP"), QStringList({"Dott. Bianchi", "", "Dott. Rossi"}));
    // The list is sorted by professional, so BIANCHI comes first and sheet 2 becomes current
    // although sheet 1 was inserted before it. Its 07:30 row appears below because the day mode
    // does not apply the 08:00 to 20:00 limits.
    EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), QString("2"));
    EXPECT_EQ(valori(ListaRighe(f), "ORA"), QStringList({"07:30", "10:00"}));
    EXPECT_EQ(ParteAgenda<QLabel>(f, "StaticData")->text(), QString("04/03/2024"));
    EXPECT_EQ(ParteAgenda<QLabel>(f, "StaticGiornoSettimana")->text(), QString("Lunedì"));

    // the user picks the third sheet in the grid: its rows follow
    GrigliaSchede(f)->setCurrentIndex(ModelloSchede(f)->index(2, 0));
    EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), QString("1"));
    // The two 08:20 rows come in room order, 0 before 2, as the next check confirms.
    EXPECT_EQ(valori(ListaRighe(f), "ORA"), QStringList({"08:00", "08:20", "08:20", "09:00", "20:30"}));
    EXPECT_EQ(valori(ListaRighe(f), "STANZA"), QStringList({"0", "0", "2", "1", "0"}));
    // the row's colour value, the code apart, the client's incomplete-data flag
    EXPECT_EQ(valori(ListaRighe(f), "COLORE").first(), QString("255"));
    EXPECT_EQ(valori(ListaRighe(f), "CODCOLORE").first(), QString("R"));
    const int cli = ModelloRighe(f)->ColonnaPerNome("CODICECLIENTE");
    // The row's own colour value is 255, so this expectation also shows that the client cell does
    // not simply take the row's colour.
    EXPECT_EQ(AValoreColore(ModelloRighe(f)->data(ModelloRighe(f)->index(0, cli), Qt::BackgroundRole).value<QColor>()),
              0xFFFF00); // invoiced wins over came
    const int inc = ModelloRighe(f)->ColonnaPerNome("DATIINCOMPLETI");
    // The archive stores '1' in this column; the model shows it as an asterisk.
    EXPECT_EQ(ModelloRighe(f)->data(ModelloRighe(f)->index(0, inc)).toString(), QString("*"));
    EXPECT_EQ(ModelloRighe(f)->Titolo(cli), QString("Cliente"));
    EXPECT_TRUE(GrigliaRighe(f)->isColumnHidden(ModelloRighe(f)->ColonnaPerNome("IDAGENDA")));

    // next day, back to the day mode
    BottoneAgenda(f, "ButtonGiornoSucc")->click();
    EXPECT_EQ(f->DataCorrente(), Mar);
    EXPECT_EQ(valori(ListaSchede(f), "CODICEPROFESSIONISTA"), QStringList({"ROSSI"}));
    EXPECT_EQ(ParteAgenda<QLabel>(f, "StaticGiornoSettimana")->text(), QString("Martedì"));
    BottoneAgenda(f, "ButtonGiornoPrec")->click();
    // Two steps back from 5 March reach 3 March, which has no sheets. The rows have to empty
    // together with the sheets instead of keeping those of the last sheet shown.
    BottoneAgenda(f, "ButtonGiornoPrec")->click();
    EXPECT_TRUE(ListaSchede(f)->IsEmpty());
    EXPECT_TRUE(ListaRighe(f)->IsEmpty());
    EXPECT_EQ(ParteAgenda<QLabel>(f, "StaticData")->text(), QString("03/03/2024"));
}

// The sheet-list modes, each on the fixture's days.
TEST_F(AgendaTest, ModiDelleSchede)
{
    struct Caso {
        const char *nome;
        std::function<void(TAgendaForm *)> seleziona;
        int modo;
        QStringList schede; // "prof dd/mm"
    };
    // Both ends of a range are included: 4 to 5 March gives the sheets of both days. Professionals
    // are passed as quoted SQL literals, and an empty list means no restriction, not an empty
    // result.
    const Caso casi[] = {
        {"giorno", [](TAgendaForm *f) { f->ApplicaData(Mar); }, 0, {"ROSSI 05/03"}},
        {"range",
         [](TAgendaForm *f) { f->ApplicaRangeDate(Lun, Mar); },
         1,
         {"BIANCHI 04/03", "ORFANO 04/03", "ROSSI 04/03", "ROSSI 05/03"}},
        {"professionisti",
         [](TAgendaForm *f) {
             f->ApplicaSelProf(Lun, LunDopo, {"'ROSSI'", "'VERDI'"});
         },
         2,
         {"ROSSI 04/03", "ROSSI 05/03", "VERDI 10/03"}},
        {"professionisti, lista vuota: tutti",
         [](TAgendaForm *f) { f->ApplicaSelProf(Mar, Dom, {}); },
         2,
         {"ROSSI 05/03", "VERDI 10/03"}},
        // a code that would break out of the IN list is only a code that matches nothing
        {"codice con apostrofo", [](TAgendaForm *f) { f->ApplicaSelProf(Lun, LunDopo, {"'X') OR (1=1'"}); }, 2, {}},
    };
    // One window serves all the cases, so each mode is entered from the state the previous case
    // left, and a leftover filter would show up in the next list.
    Finestra f;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.seleziona(f.form.get());
        EXPECT_EQ(f->Modo(), c.modo);
        EXPECT_EQ(ParteAgenda<QStackedWidget>(f, "NotebookAgenda")->currentIndex(), 0);
        QStringList schede;
        const QStringList p = valori(ListaSchede(f), "CODICEPROFESSIONISTA"), d = valori(ListaSchede(f), "DATA");
        for (int i = 0; i < p.size(); ++i)
            schede << p[i] + " " + d[i].left(5);
        EXPECT_EQ(schede, c.schede);
    }
    // These checks depend on the last case of the table having left the window in mode 2; a case
    // added at the end with another mode would break them.
    EXPECT_EQ(BottoneAgenda(f, "ButtonTuttiApp_Pagina1")->text(), QString("&Tutti app. prof."));
    EXPECT_FALSE(ParteAgenda<QFrame>(f, "ShapeSelProf")->isHidden());
    EXPECT_TRUE(ParteAgenda<QFrame>(f, "ShapeData_Pagina1")->isHidden());
    // a day from a range: from the range's start, back to mode 0
    f->ApplicaRangeDate(Lun, Dom);
    BottoneAgenda(f, "ButtonGiornoSucc")->click();
    EXPECT_EQ(f->Modo(), 0);
    // The range was 4 to 10 March. The next day is counted from its start, giving 5 March, and not
    // from its end, which would give 11 March.
    EXPECT_EQ(f->DataCorrente(), Mar);
    EXPECT_EQ(BottoneAgenda(f, "ButtonTuttiApp_Pagina1")->text(), QString("&Tutti app."));
}

// The all-appointments modes: times, weekdays (Sunday), services, colours, free/booked.
TEST_F(AgendaTest, ModiDiTuttiGliAppuntamenti)
{
    struct Caso {
        const char *nome;
        std::function<void(TAgendaForm *)> seleziona;
        int modo;
        QStringList righe;
    };
    // Sets the dates and the professionals through mode 2 first. The values built by filtro carry
    // neither, and mode 4 keeps those already chosen, so this call has to come before
    // ApplicaTuttiAppProf.
    auto prof = [](TAgendaForm *f, QStringList lista) { f->ApplicaSelProf(Lun, LunDopo, lista); };
    // An empty list leaves that criterion open. The last argument selects all rows with 0, the
    // free ones with 1 and the booked ones with 2.
    auto filtro = [](QStringList giorni, QStringList prest, QStringList colori, int libero) {
        ValoriSelezione v;
        v.oraInizio = QTime(8, 0);
        v.oraFine = QTime(20, 0);
        v.giorni = giorni;
        v.prestazioni = prest;
        v.colori = colori;
        v.filtro = libero;
        return v;
    };
    // The expected rows are sorted by date, then professional, then time. Both time limits are
    // included: from 09:00 to 10:00 keeps the rows at exactly 09:00 and 10:00 and drops 08:20,
    // while the default hours drop 07:30 and 20:30.
    const Caso casi[] = {
        {"tutti, orari di default",
         [](TAgendaForm *f) { f->ApplicaTuttiApp(Lun, Mar, QTime(8, 0), QTime(20, 0)); },
         3,
         {"BIANCHI 04/03 10:00", "ROSSI 04/03 08:00", "ROSSI 04/03 08:20", "ROSSI 04/03 08:20", "ROSSI 04/03 09:00",
          "ROSSI 05/03 10:00"}},
        {"tutti, mattina stretta",
         [](TAgendaForm *f) { f->ApplicaTuttiApp(Lun, LunDopo, QTime(9, 0), QTime(10, 0)); },
         3,
         {"BIANCHI 04/03 10:00", "ROSSI 04/03 09:00", "ROSSI 05/03 10:00", "BIANCHI 11/03 09:00"}},
        {"solo domenica",
         [&](TAgendaForm *f) {
             // Weekdays are numbered from 1 for Monday to 7 for Sunday, so "7" leaves just the
             // sheet of 10 March.
             prof(f, {});
             f->ApplicaTuttiAppProf(filtro({"7"}, {}, {}, 0));
         },
         4,
         {"VERDI 10/03 11:00"}},
        {"lunedì e domenica di ROSSI e VERDI",
         [&](TAgendaForm *f) {
             prof(f, {"'ROSSI'", "'VERDI'"});
             // Weekday and professional apply together: BIANCHI also has rows on Mondays, but is
             // not in the list set just before, and ROSSI's sheet of 5 March falls on a Tuesday.
             f->ApplicaTuttiAppProf(filtro({"1", "7"}, {}, {}, 0));
         },
         4,
         {"ROSSI 04/03 08:00", "ROSSI 04/03 08:20", "ROSSI 04/03 08:20", "ROSSI 04/03 09:00", "VERDI 10/03 11:00"}},
        {"prestazione",
         [&](TAgendaForm *f) {
             prof(f, {});
             // ROSSI has a third VISITA at 20:30, left out by the time limit that still applies
             // next to the service filter.
             f->ApplicaTuttiAppProf(filtro({}, {"'VISITA'"}, {}, 0));
         },
         4,
         {"ROSSI 04/03 08:00", "ROSSI 05/03 10:00"}},
        {"colore",
         [&](TAgendaForm *f) {
             prof(f, {});
             f->ApplicaTuttiAppProf(filtro({}, {}, {"'G'"}, 0));
         },
         4,
         {"BIANCHI 11/03 09:00"}},
        // a name typed without a client code is still free
        {"solo libero",
         [&](TAgendaForm *f) {
             prof(f, {"'ROSSI'"});
             f->ApplicaTuttiAppProf(filtro({}, {}, {}, 1));
         },
         4,
         {"ROSSI 04/03 08:20", "ROSSI 04/03 08:20", "ROSSI 04/03 09:00"}},
        {"solo occupato",
         [&](TAgendaForm *f) {
             prof(f, {"'ROSSI'"});
             // A row counts as booked by its client code. The one at 20:30 has a code too, but
             // lies past the closing hour of the filter.
             f->ApplicaTuttiAppProf(filtro({}, {}, {}, 2));
         },
         4,
         {"ROSSI 04/03 08:00", "ROSSI 05/03 10:00"}},
    };
    Finestra f;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.seleziona(f.form.get());
        EXPECT_EQ(f->Modo(), c.modo);
        EXPECT_EQ(ParteAgenda<QStackedWidget>(f, "NotebookAgenda")->currentIndex(), 1);
        EXPECT_EQ(righeTuttiApp(f.form.get()), c.righe);
    }
    EXPECT_FALSE(BottoneAgenda(f, "ButtonNuovaSerie")->isHidden());
    EXPECT_TRUE(BottoneAgenda(f, "ButtonDuplicaF3")->isEnabled());
    EXPECT_FALSE(BottoneAgenda(f, "ButtonNuovo")->isEnabled());
    // mode 3 clears the lists
    f->ApplicaTuttiApp(Lun, Mar, QTime(8, 0), QTime(20, 0));
    // The last case had chosen ROSSI, so an empty list here shows that entering mode 3 dropped
    // that choice and did not merely find none.
    EXPECT_TRUE(f->ListaProfessionisti().isEmpty());
    EXPECT_TRUE(BottoneAgenda(f, "ButtonNuovaSerie")->isHidden());
}

// What each dialog opens with, and what its answer changes.
TEST_F(AgendaTest, DialoghiDiSelezione)
{
    Finestra f;
    f->ApplicaRangeDate(Mar, Lun); // end before start
    QList<std::pair<DialogoAgenda, ValoriSelezione>> visti;
    bool conferma = false;
    ValoriSelezione risposta;
    // Stands in for every selection dialog. It stores a copy of the values before overwriting
    // them, so visti keeps what the dialog opened with and not its answer. Returning false acts as
    // a cancel, true as a confirmation.
    TAgendaForm::DialoghiSelezione() = [&](DialogoAgenda d, TDataModuleCuravelF **, ValoriSelezione &v) {
        visti.append({d, v});
        if (conferma)
            v = risposta;
        return conferma;
    };
    BottoneAgenda(f, "ButtonRangeDate_Pagina1")->click();
    // Ends the test here if no dialog was asked for, since the next lines read the first element.
    ASSERT_EQ(visti.size(), 1);
    EXPECT_EQ(visti[0].first, DialogoAgenda::RangeDate);
    EXPECT_EQ(visti[0].second.dataFine, Mar); // opens with the end equal to the start
    EXPECT_EQ(f->Modo(), 1);                  // cancelled: nothing else changes

    f->ApplicaTuttiApp(Lun, Mar, QTime(10, 0), QTime(9, 0));
    BottoneAgenda(f, "ButtonTuttiApp_Pagina2")->click();
    // With times the wrong way round, 10:00 to 09:00, the dialog opens with the start lowered to
    // the end. The dates above behave the other way: there the end is brought to the start.
    EXPECT_EQ(visti.last().second.oraInizio, QTime(9, 0));
    EXPECT_EQ(visti.last().second.oraFine, QTime(9, 0));

    // the "Tutti app." button opens the professionals' variant in modes 2 and 4
    f->ApplicaSelProf(Lun, Mar, {"'ROSSI'"});
    conferma = true;
    // Starts from the values the last dialog opened with and changes just what the answer is
    // about.
    risposta = visti.last().second;
    risposta.giorni = {"1"};
    risposta.filtro = 2;
    risposta.oraInizio = QTime(8, 0);
    risposta.oraFine = QTime(20, 0);
    BottoneAgenda(f, "ButtonTuttiApp_Pagina1")->click();
    EXPECT_EQ(visti.last().first, DialogoAgenda::TuttiAppProf);
    EXPECT_EQ(visti.last().second.professionisti, QStringList({"'ROSSI'"}));
    EXPECT_EQ(f->Modo(), 4);
    EXPECT_EQ(f->FiltroLiberoOccupato(), 2);
    EXPECT_EQ(f->DataCorrente(), Lun); // the dates stay
    // Of the rows of 4 and 5 March, the weekday drops Tuesday's sheet, the booked filter drops the
    // 08:20 and 09:00 rows, and the hours drop 20:30, leaving one row.
    EXPECT_EQ(righeTuttiApp(f.form.get()), QStringList({"ROSSI 04/03 08:00"}));

    // The answer is rebuilt from defaults so that nothing of the previous filter is carried along;
    // the single-day dialog needs the start date alone. The hook still confirms, because conferma
    // stays true.
    risposta = ValoriSelezione{};
    risposta.dataInizio = Dom;
    BottoneAgenda(f, "ButtonData_Pagina2")->click();
    EXPECT_EQ(visti.last().first, DialogoAgenda::Data);
    EXPECT_EQ(f->Modo(), 0);
    EXPECT_EQ(ParteAgenda<QStackedWidget>(f, "NotebookAgenda")->currentIndex(), 0);
    EXPECT_EQ(valori(ListaSchede(f), "CODICEPROFESSIONISTA"), QStringList({"VERDI"}));
    EXPECT_TRUE(BottoneAgenda(f, "ButtonNuovo")->isEnabled());
    EXPECT_FALSE(BottoneAgenda(f, "ButtonDuplicaF3")->isEnabled());
}

TEST_F(AgendaTest, PosizionamentoDellaVoceModale)
{
    struct Caso {
        const char *data, *prof, *ora;
        QDate giorno;
        QString scheda, riga; // sheet ID and "hh:mm stanza" of the current row
    };
    const QDate oggi = QDate::currentDate();
    // The search falls back step by step. An unknown professional gives the first sheet of the day
    // and its first row, even though the time given exists on another sheet; an unknown or
    // unreadable time gives the first row of the right sheet. A date that cannot be read, or does
    // not exist such as 31 February, leaves the window on today with nothing selected.
    const Caso casi[] = {
        {"04/03/2024", "ROSSI", "08:20", Lun, "1", "08:20 0"},
        {"4/3/2024", "ROSSI", "09:00", Lun, "1", "09:00 1"},
        {"04/03/2024", "", "", Lun, "2", "07:30 0"},
        {"04/03/2024", "ROSSI", "", Lun, "1", "08:00 0"},
        {"04/03/2024", "NESSUNO", "08:20", Lun, "2", "07:30 0"},
        {"04/03/2024", "ROSSI", "12:34", Lun, "1", "08:00 0"},
        {"04/03/2024", "ROSSI", "ore 8", Lun, "1", "08:00 0"},
        {"rossi", "ROSSI", "08:20", oggi, "", ""},
        {"31/02/2024", "ROSSI", "08:20", oggi, "", ""},
        {"", "ROSSI", "08:20", oggi, "", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.data) + " " + c.prof + " " + c.ora);
        // A new window for each case, so that a position found earlier cannot pass for the result
        // of this one.
        Finestra f;
        f->Posiziona(c.data, c.prof, c.ora);
        EXPECT_EQ(f->DataCorrente(), c.giorno);
        EXPECT_EQ(f->Modo(), 0);
        EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), c.scheda);
        QString riga;
        if (!ListaRighe(f)->IsEmpty())
            riga = ListaRighe(f)->FieldByName("ORA").AsTime().toString("hh:mm") + " " +
                   ListaRighe(f)->FieldByName("CODICESTANZA").AsString();
        EXPECT_EQ(riga, c.riga);
        if (!c.riga.isEmpty()) {
            // Record numbers start at 1 and grid rows at 0. For ROSSI at 09:00 the record is the
            // fourth and the grid row is 3.
            EXPECT_EQ(GrigliaRighe(f)->currentIndex().row(), ListaRighe(f)->RecNo() - 1);
        }
    }
}

TEST_F(AgendaTest, VoceModaleApreEPosiziona)
{
    // The script has to be laid down before the entry is called, because the call returns only
    // after the window has closed. The function runs while the window is open, and its result
    // closes it.
    copione->Modale("AgendaForm", [](QDialog *d) {
        auto *f = qobject_cast<TAgendaForm *>(d);
        EXPECT_NE(f, nullptr);
        EXPECT_FALSE(f->AperturaAutonoma);
        EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), QString("1"));
        EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(9, 0));
        // One context lives while the window is open and none after the call returns: the entry
        // creates it and releases it.
        EXPECT_EQ(ContestiVivi(), 1);
        return int(mrOk);
    });
    EXPECT_EQ(ShowModalAgendaFormX(1, "04/03/2024", "ROSSI", "09:00"), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    VerificaCopione();

    // a malformed date: today's sheets, nothing looked for
    copione->Modale("AgendaForm", [](QDialog *d) {
        auto *f = qobject_cast<TAgendaForm *>(d);
        EXPECT_EQ(f->DataCorrente(), QDate::currentDate());
        EXPECT_TRUE(ListaSchede(f)->IsEmpty());
        return int(mrOk);
    });
    EXPECT_EQ(ShowModalAgendaFormX(1, "32/13/2024", "ROSSI", "09:00"), 0);
    VerificaCopione();
    // no texts at all: opens as well, on today
    copione->Modale("AgendaForm", [](QDialog *d) {
        EXPECT_EQ(qobject_cast<TAgendaForm *>(d)->DataCorrente(), QDate::currentDate());
        return int(mrCancel);
    });
    // Null texts are accepted like empty ones, and the entry returns 0 on a cancel just as it does
    // on a confirmation.
    EXPECT_EQ(ShowModalAgendaFormX(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}

TEST_F(AgendaTest, VoceApreLaFinestraNonModale)
{
    EXPECT_EQ(ShowAgendaFormX(2, 7), 0);
    TAgendaForm *f = nullptr;
    // The entry returns a number and not the window, so the window is looked up among the
    // application's top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TAgendaForm *>(w))
            f = a;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->AperturaAutonoma);
    EXPECT_EQ(f->windowTitle(), QString("Agenda appuntamenti - Utente: LUCIA - Ditta: STUDIO ROSSI"));
    EXPECT_EQ(ContestiVivi(), 1);
    f->move(30, 40);
    BottoneAgenda(f, "ButtonChiudi_Pagina1")->click();
    // Nobody outside holds this window: it is deleted after closing, and its context has to go
    // with it. The flush makes that happen before the counts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);

    // a failed check opens nothing
    inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE UTENTE='2' AND PARAMETRO='Directory bin'");
    inst.Parametro(2, "Directory bin", inst.host + "manca/");
    copione->Messaggio(CartellaNonTrovata(inst.host + "manca/"));
    // The entry returns 0 on this failure too, so the message and the absence of a window are what
    // tell it from a successful opening.
    EXPECT_EQ(ShowAgendaFormX(2, 7), 0);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}

// The entry's window appears with the day grid focused, so that F10 works at once.
TEST_F(AgendaTest, GrigliaDelGiornoConIlFuocoAllApertura)
{
    EXPECT_EQ(ShowAgendaFormX(1, 7), 0);
    TAgendaForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TAgendaForm *>(w))
            f = a;
    ASSERT_NE(f, nullptr);
    // The window's own focusWidget is asked, not the application's, because it is kept even when
    // the window system has not made the window active.
    EXPECT_EQ(f->focusWidget(), GrigliaRighe(f));
    BottoneAgenda(f, "ButtonChiudi_Pagina1")->click();
}

// Another workstation commits a change: a list opened again shows it (the
// lists read what is committed at each opening), the refresh too, keeping the row.
TEST_F(AgendaTest, AggiornamentoVedeLeModificheAltrui)
{
    Finestra f;
    f->Posiziona("04/03/2024", "ROSSI", "08:20");
    const int nome = ModelloRighe(f)->ColonnaPerNome("COGNOMENOME");
    // Moves to the name column on the same row, so that the checks after the refresh can tell a
    // kept column from a reset one.
    GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(GrigliaRighe(f)->currentIndex().row(), nome));
    // These three statements run outside the window's transaction: a changed row, a new sheet
    // sorting before the others, and a new row sorting before the current one.
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME='VERDI LUCA', CODICECLIENTE='C9' "
                     "WHERE IDSCHEDA=1 AND ORA='08:20' AND CODICESTANZA=0");
    inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (7, '2024-03-04', 'AAA')");
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (1, '07:00', 0)");

    // another sheet picked, then this one again: its rows as committed now, 07:00 first
    GrigliaSchede(f)->setCurrentIndex(ModelloSchede(f)->index(0, 0));
    ASSERT_TRUE(ScegliScheda(f, "ROSSI"));
    // Index 2 because the new 07:00 row is now first, followed by 08:00 and then by 08:20 in room
    // 0.
    EXPECT_EQ(valori(ListaRighe(f), "COGNOMENOME")[2], QString("VERDI LUCA"));

    GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(2, nome));
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    EXPECT_EQ(valori(ListaSchede(f), "CODICEPROFESSIONISTA"), QStringList({"AAA", "BIANCHI", "ORFANO", "ROSSI"}));
    // AAA has pushed ROSSI from the third place to the fourth, so the same ID shows that the
    // refresh finds the sheet by identity and not by position.
    EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), QString("1"));
    EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(8, 20));
    EXPECT_EQ(ListaRighe(f)->FieldByName("CODICESTANZA").AsInteger(), 0);
    EXPECT_EQ(ListaRighe(f)->FieldByName("COGNOMENOME").AsString(), QString("VERDI LUCA"));
    EXPECT_EQ(GrigliaRighe(f)->currentIndex().row(), 2); // 07:00 came before it
    EXPECT_EQ(GrigliaRighe(f)->currentIndex().column(), nome);
    EXPECT_EQ(f->SlotCorrente().idScheda, QString("1"));
    EXPECT_EQ(f->SlotCorrente().ora, QString("08:20"));
    EXPECT_EQ(f->SlotCorrente().codiceStanza, QString("0"));

    // page 2: found again by sheet, time and room
    f->ApplicaTuttiApp(Lun, Mar, QTime(8, 0), QTime(20, 0));
    // Index 5 is the last of six rows, ROSSI on 5 March at 10:00; the new 07:00 row falls outside
    // the hours.
    GrigliaTuttiApp(f)->setCurrentIndex(ModelloTuttiApp(f)->index(5, 0));
    const QString ora = ListaTuttiApp(f)->FieldByName("ORA").AsTime().toString("hh:mm");
    inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (2, '08:00', 0)");
    BottoneAgenda(f, "ButtonAggRete_Pagina2")->click();
    EXPECT_EQ(ListaTuttiApp(f)->RecordCount(), 7);
    EXPECT_EQ(ListaTuttiApp(f)->FieldByName("ORA").AsTime().toString("hh:mm"), ora);
    // BIANCHI's new 08:00 row sorts first, so the list grows to seven and the same appointment
    // moves from index 5 to 6.
    EXPECT_EQ(GrigliaTuttiApp(f)->currentIndex().row(), 6);
}

TEST_F(AgendaTest, PrestazioniDiStatusEMostraCollegati)
{
    // Both rows are in place before the window is built: the setting under test, and one of the
    // three services already present, to check that it is not added twice.
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'RiportoStatus', '1')");
    inst.SQLArchivio("INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('INDISP')");
    {
        Finestra f;
        copione->Messaggio("Da implementare");
        BottoneAgenda(f, "ButtonMostraCollF6_Pagina1")->click();
        VerificaCopione();
    }
    // Read through a separate connection after the window has gone, so the check sees what was
    // really committed. The query is declared last and so is destroyed before its transaction and
    // database.
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT CODICEPRESTAZIONE FROM PRESTSTD ORDER BY 1"};
    q.Open();
    EXPECT_EQ(valori(&q, "CODICEPRESTAZIONE"), QStringList({"DISPSUPP", "FERIE", "INDISP"}));
}

// The demo's data, as the demo installation lays it out, with a look at the window.
TEST_F(AgendaDemoTest, SchermataSuDatiDimostrativi)
{
    {
        // The block closes this connection before the entry opens the window on the same archive.
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        EseguiScriptSQL(db, TestoSchema("demo-agenda.sql"));
    }
    EXPECT_EQ(ShowAgendaFormX(1, 7), 0);
    TAgendaForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TAgendaForm *>(w))
            f = a;
    ASSERT_NE(f, nullptr);
    // The window opens on the current day, so the demo script has to supply sheets for whatever
    // day the test runs on.
    EXPECT_FALSE(ListaSchede(f)->IsEmpty());
    EXPECT_GT(ListaRighe(f)->RecordCount(), 10);
    EXPECT_TRUE(ParteAgenda<QFrame>(f, "PanelDescrProfApp")->isVisible());
    QStringList clienti = valori(ListaRighe(f), "CODICECLIENTE");
    // A free row has no client code, which the helper gives as an empty text. Looking for that
    // text and then removing it shows that the day holds both free and booked rows.
    EXPECT_TRUE(clienti.contains(QString())); // free rows
    clienti.removeAll(QString());
    EXPECT_FALSE(clienti.isEmpty()); // booked rows
    // Lets pending layout and paint events run first, so that the picture shows the finished
    // window.
    QCoreApplication::processEvents();
    const QString file = inst.dir.path() + "/agenda.png";
    ASSERT_TRUE(f->grab().save(file));
    std::cout << "schermata: " << file.toStdString() << std::endl;
    if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
        QFile::copy(file, qEnvironmentVariable("CURAVEL_SCHERMATE") + "/agenda.png");
}

} // namespace

// A database failure inside a command (a button, a popup item, a key typed on
// a grid) ends that command with a message; the window and the program go on.
TEST_F(AgendaTest, ErroreDelDatabaseNelComandoNonChiudeIlProgramma)
{
    Finestra f;
    f->ApplicaData(Lun);
    f->show();
    f->TabX()->IBDatabase1()->Close(); // the archive went away under the window
    const QString errore = "Errore interno durante l'esecuzione del comando:\r\nDatabase non connesso";
    // Each click needs its own expected message, announced before it and verified after it; the
    // second click also shows that the window still takes commands after the first failure.
    copione->Messaggio(errore);
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    VerificaCopione();
    copione->Messaggio(errore);
    BottoneAgenda(f, "ButtonGiornoSucc")->click();
    VerificaCopione();
    // The connection has to be back before the day is applied again. Finding sheet 2 afterwards
    // shows that the same window works again without being reopened.
    ASSERT_TRUE(f->TabX()->ConnettiDatabase1(ChiaveContesto::Archivio));
    f->ApplicaData(Lun);
    EXPECT_EQ(ParteAgenda<QLineEdit>(f, "EditID_Pagina1")->text(), QString("2"));
}
