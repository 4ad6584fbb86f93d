/*
 * Drives an agenda window through its own buttons to create, delete and generate sheets, then
 * checks both the database rows and the state the window reports. The fixture seeds professionals
 * and their weekly slots, opens the window and closes it again after each test. Every test queues
 * its dialog answers on the script first and clicks afterwards, because a click runs its handler
 * synchronously and the dialog has to be answered inside it.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/Avvio.h"
#include "foundation/EditData.h"

// Declared by hand with C linkage, so the linker cannot notice a signature that differs from the
// definition; keep the two in step.
extern "C" int ShowAgendaFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// Has to fall on a Monday: the seeded 'LUN' slots, and the 'MAR' slot one day later, give the
// expected row counts only then.
const QDate Lunedi(2026, 12, 14);

// The agenda's sheet commands, driven from its buttons with the dialogs answered.
class ComandiAgenda : public ConCopione {
protected:
    Installazione inst;
    TAgendaForm *f = nullptr;

    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ROSSI', 'Dott. Rossi', 20)",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('BIANCHI', 'Dott. Bianchi', 30)",
              "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 0, NULL)",
              "INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:20', 0, NULL)",
              "INSERT INTO SETTB VALUES ('BIANCHI', 'MAR', '11:00', 0, NULL)"})
            inst.SQLArchivio(QString::fromUtf8(s));
        ShowAgendaFormX(1, 7);
        // The entry point returns an int, not the form, so the window is picked out of the
        // top-level widgets; with several open, the last one found wins.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TAgendaForm *>(w))
                f = a;
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        // TearDown still runs when the assertion in SetUp fails, and then there is no form to
        // close.
        if (f)
            f->close();
        // Deferred deletions wait for an event loop, and none is running here, so they are
        // delivered by hand before live contexts are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }
    // Counts the slot rows of one professional's sheets on one day. The code is pasted into the
    // SQL literal unescaped, so it must not contain a plain apostrophe; "´" is fine.
    int righe(const QString &prof, const QDate &d)
    {
        return ContaRighe(inst.archivio, QStringLiteral("SELECT R.ORA FROM AGERIG R JOIN AGETEST T ON T.ID=R.IDSCHEDA "
                                                        "WHERE T.CODICEPROFESSIONISTA='%1' AND T.DATA='%2'")
                                             .arg(prof, d.toString("yyyy-MM-dd")));
    }
};

// Clicks the dialog's real OK button and returns whatever result its handler left, so the dialog's
// own confirmation logic is exercised too.
int conferma(QDialog *d, const std::function<void(QDialog *)> &compila)
{
    compila(d);
    d->findChild<QPushButton *>("ButtonOk")->click();
    return d->result();
}

} // namespace

TEST_F(ComandiAgenda, NuovaSchedaGeneraEMostraLaScheda)
{
    copione->Modale("NuovaScForm", [](QDialog *d) {
        return conferma(d, [](QDialog *d) {
            auto *n = static_cast<TNuovaScForm *>(d);
            n->EditProfessionista->setText("ROSSI");
            n->DatePickerIniziale->setDate(Lunedi);
            n->RadioTipoGenerazione->SetItemIndex(TNuovaScForm::GiornoSingolo);
        });
    });
    BottoneAgenda(f, "ButtonNuovaScheda")->click();
    // One row per seeded Monday slot of ROSSI: 09:00 and 09:20.
    EXPECT_EQ(righe("ROSSI", Lunedi), 2);
    EXPECT_EQ(f->Modo(), 2);
    EXPECT_EQ(f->DataCorrente(), Lunedi);
    EXPECT_EQ(f->DataFine(), Lunedi);
    EXPECT_EQ(f->ListaProfessionisti(), QStringList{"'ROSSI'"});
    VerificaCopione();

    // deleting it from the window: the dialog deletes, the window shows the range
    copione
        ->Modale("EliminaScForm",
                 [](QDialog *d) {
                     return conferma(d, [](QDialog *d) {
                         auto *e = static_cast<TEliminaScForm *>(d);
                         // The dialog must arrive already filled from the sheet on show; the test
                         // types nothing into it.
                         EXPECT_EQ(e->EditProfessionista->text(), QString("ROSSI"));
                         EXPECT_EQ(e->DatePickerIniziale->date(), Lunedi);
                     });
                 })
        .Messaggio("Eliminazione effettuata");
    BottoneAgenda(f, "ButtonEliminaScheda")->click();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGETEST"), 0);
    EXPECT_EQ(f->Modo(), 2);
}

// The sheet on show names a professional whose code was typed with an
// apostrophe (the list holds it as an SQL literal): the new sheet is proposed
// for, and generated on, the stored code with "´".
TEST_F(ComandiAgenda, NuovaSchedaDelProfessionistaConApostrofo)
{
    inst.SQLArchivio(QString::fromUtf8(
        "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('D´ANGELO', 'Dott. D´Angelo', 20)"));
    inst.SQLArchivio(QString::fromUtf8("INSERT INTO SETTB VALUES ('D´ANGELO', 'LUN', '10:00', 0, NULL)"));
    f->ApplicaSelProf(Lunedi, Lunedi, {"'D''ANGELO'"});
    ASSERT_EQ(f->Modo(), 2);
    copione->Modale("NuovaScForm", [](QDialog *d) {
        return conferma(d, [](QDialog *d) {
            auto *n = static_cast<TNuovaScForm *>(d);
            EXPECT_EQ(n->EditProfessionista->text(), QString::fromUtf8("D´ANGELO"));
            n->DatePickerIniziale->setDate(Lunedi);
            n->RadioTipoGenerazione->SetItemIndex(TNuovaScForm::GiornoSingolo);
        });
    });
    BottoneAgenda(f, "ButtonNuovaScheda")->click();
    VerificaCopione();
    EXPECT_EQ(righe(QString::fromUtf8("D´ANGELO"), Lunedi), 1);
    // Counted over all professionals, so a second sheet under another spelling of the code would
    // show up.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGETEST"), 1);
    EXPECT_EQ(f->ListaProfessionisti(), QStringList{QString::fromUtf8("'D´ANGELO'")});
}

TEST_F(ComandiAgenda, GeneraSettimanaPerTuttiIProfessionisti)
{
    // empty agenda: the proposal is this week's Monday
    const QDate oggi = QDate::currentDate();
    copione->Modale("GenSettForm", [&](QDialog *d) {
        auto *g = static_cast<TGenSettForm *>(d);
        // dayOfWeek() runs from 1 (Monday) to 7 (Sunday): a Wednesday gives 1 - 3 = -2 days, a
        // Sunday -6, a Monday 0.
        EXPECT_EQ(g->EditGiorno->date(), oggi.addDays(1 - oggi.dayOfWeek()));
        g->EditGiorno->setDate(Lunedi);
        g->ButtonOk->click();
        return d->result();
    });
    BottoneAgenda(f, "ButtonGeneraSettimana_Pagina1")->click();
    EXPECT_EQ(righe("ROSSI", Lunedi), 2);
    EXPECT_EQ(righe("BIANCHI", Lunedi.addDays(1)), 1);
    EXPECT_EQ(f->Modo(), 0);
    EXPECT_EQ(f->DataCorrente(), Lunedi);
    VerificaCopione();

    // the latest sheet is a Tuesday: the proposal is the Monday after; cancelled, nothing changes
    copione->Modale("GenSettForm", [&](QDialog *d) {
        // The latest sheet is BIANCHI's on Tuesday 15 December, so the proposal is Monday the
        // 21st.
        EXPECT_EQ(static_cast<TGenSettForm *>(d)->EditGiorno->date(), Lunedi.addDays(7));
        return int(mrCancel);
    });
    BottoneAgenda(f, "ButtonGeneraSettimana_Pagina1")->click();
    EXPECT_EQ(f->DataCorrente(), Lunedi);
    // Still the two sheets generated above, ROSSI's Monday and BIANCHI's Tuesday.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGETEST"), 2);
}
