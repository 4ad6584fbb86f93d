// The agenda-history search opened through its entry: only with the history
// switched on; the professional typed and decoded or looked up; the preview of
// the professional's history rows in the range; the walk, which reads them
// and changes nothing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "foundation/EditData.h"
#include "foundation/FormCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "settings/RicAgeDaStoForm.h"

// Drives the history window as a user would, by typing, pressing its buttons and answering its
// dialogs, and compares what it shows with the rows put in the archive. SetUp() writes the
// professionals and one agenda sheet; a test then switches the history on, adds STOAGE rows and
// calls apri(), in that order where the rows must be there from the start. anteprima() runs the
// preview and righeAnteprima() turns its rows into short texts to compare. The last test presses
// the processing button and counts the tables again to show that they are unchanged.
extern "C" int ShowRicAgeDaStoFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class RicAgeDaSto : public ConCopione {
protected:
    Installazione inst;
    TRicAgeDaStoForm *f = nullptr;
    // History rows are dated by the database's CURRENT_DATE and compared with this day, so the
    // offsets match only while both give the same date.
    const QDate oggi = QDate::currentDate();

    void SetUp() override
    {
        // The third code is stored with an acute accent, not an apostrophe; the tests that type
        // D'A depend on it. The AGETEST row is the agenda that the last test expects to find
        // untouched.
        for (const char *s : {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('P1', 'Dott. Rossi')",
                              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('P2', 'Dott. Verdi')",
                              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('D´A', 'Dott. D´Amico')",
                              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, CURRENT_DATE, 'P1')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    void storicoAbilitato(const QString &valore)
    {
        // The old row goes first, so that the setting has a single value however often a test
        // changes it.
        inst.SQLArchivio("DELETE FROM TABX WHERE NOME='AbStoricoAge'");
        inst.SQLArchivio(
            "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbStoricoAge', '" + valore +
            "')");
    }
    TRicAgeDaStoForm *apri()
    {
        f = nullptr;
        // The status is 0 even when the window is refused; only the null pointer returned tells
        // that nothing opened.
        EXPECT_EQ(ShowRicAgeDaStoFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TRicAgeDaStoForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    void storia(const QString &operazione, int giorni, const QString &professionista, const QString &ora)
    {
        // The day is an offset from today: -1 is yesterday, 1 is tomorrow. The last two texts are
        // filled in by one call, so neither is searched for place markers again.
        inst.SQLArchivio(QString("INSERT INTO STOAGE (OPERAZIONE, DATA, CODICEPROFESSIONISTA, ORA) VALUES ('%1', "
                                 "DATEADD(%2 DAY TO CURRENT_DATE), '%3', '%4')")
                             .arg(operazione)
                             .arg(giorni)
                             .arg(professionista, ora));
    }
    void anteprima(const QStringList &messaggi = {})
    {
        // Called without messages when the preview is expected to run without any dialog.
        for (const QString &m : messaggi)
            copione->Messaggio(m);
        f->ButtonAnteprima->click();
        VerificaCopione();
    }
    // The preview's rows: day offset from today, professional and time.
    QStringList righeAnteprima()
    {
        // Each text joins the day offset, the professional and the operation: yesterday's edited
        // row of P1 becomes "-1 P1 EDITA".
        QStringList r;
        IBQuery *q = Parte<IBQuery>(f, "QueryAnteprima");
        const int data = q->IndiceCampo("DATA"), prof = q->IndiceCampo("CODICEPROFESSIONISTA"),
                  op = q->IndiceCampo("OPERAZIONE");
        const int n = q->RecordCount();
        for (int i = 0; i < n; ++i)
            r << QString::number(oggi.daysTo(q->ValoreRiga(i, data).toDate())) + " " +
                     q->ValoreRiga(i, prof).toString() + " " + q->ValoreRiga(i, op).toString();
        // The grid must show as many rows as the query holds, so a grid left behind by a refreshed
        // query fails here too.
        EXPECT_EQ(f->GridAnteprima->Modello()->rowCount(), n);
        return r;
    }
    int righeStorico() { return ContaRighe(inst.archivio, "SELECT * FROM STOAGE"); }
};

TEST_F(RicAgeDaSto, SoloConLoStoricoAbilitato)
{
    // The empty value comes first and writes no setting, so it tests an archive where the setting
    // was not put; 0 and S then show that a value other than 1 does not enable the history.
    for (const QString &v : {QString(), QStringLiteral("0"), QStringLiteral("S")}) {
        if (!v.isEmpty())
            storicoAbilitato(v);
        copione->Messaggio("Lo storico agenda non è abilitato");
        EXPECT_EQ(apri(), nullptr);
        VerificaCopione();
        // A refused opening must also leave no context and no data module behind.
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(DataModuleVivi(), 0);
    }
    storicoAbilitato("1");
    ASSERT_NE(apri(), nullptr);
    EXPECT_EQ(f->windowTitle(),
              "Ricostruzione agenda da storico - Utente: " + f->TabX()->GetNomeUser() + " - Ditta: " + inst.ditta);
    EXPECT_EQ(f->EditDataInizio->date(), oggi);
    EXPECT_EQ(f->EditDataFine->date(), oggi);
}

// The preview: the professional's rows of the range in date order, their
// count; every check of the professional first.
TEST_F(RicAgeDaSto, AnteprimaDelProfessionista)
{
    storicoAbilitato("1");
    // The rows go in out of date order, so the order checked below has to come from the preview.
    // One belongs to P2 and one lies three days back, outside both ranges used.
    storia("NUOVO", 0, "P1", "09:00");
    storia("EDITA", -1, "P1", "09:00");
    storia("ELIMINA", 0, "P2", "10:00");
    storia("NUOVO", -3, "P1", "11:00");
    storia("NUOVO", 1, "P1", "11:00");
    ASSERT_NE(apri(), nullptr);
    anteprima({"Specificare un professionista collegato all'agenda"});
    // The check of the professional comes before the query is opened, so a refusal leaves no
    // preview active.
    EXPECT_FALSE(Parte<IBQuery>(f, "QueryAnteprima")->Active());
    f->EditProfessionista->setText("P9");
    anteprima({"Specificare un professionista collegato all'agenda esistente"});

    f->EditProfessionista->setText("P1");
    anteprima();
    // The range is still today alone, and P1 has one row on it.
    EXPECT_EQ(f->LabelTotRecord->text(), "1");
    EXPECT_EQ(righeAnteprima(), QStringList{"0 P1 NUOVO"});

    f->EditDataInizio->setDate(oggi.addDays(-2));
    f->EditDataFine->setDate(oggi.addDays(1));
    anteprima();
    // From two days back to tomorrow P1 has the rows at -1, 0 and 1; the one at -3 stays out, and
    // the last day is included.
    EXPECT_EQ(f->LabelTotRecord->text(), "3");
    EXPECT_EQ(righeAnteprima(), (QStringList{"-1 P1 EDITA", "0 P1 NUOVO", "1 P1 NUOVO"}));

    // an apostrophe typed is looked for as the archive stores it
    f->EditProfessionista->setText("D'A");
    // No message is expected: the professional is recognised as D´A, who simply has no history, so
    // the count is 0 and not a refusal.
    anteprima();
    EXPECT_EQ(f->LabelTotRecord->text(), "0");
}

// The range typed as a user would: the whole date over the selected one, a
// two-digit year, a day typed over in the middle; the preview reads the dates
// typed. (The dates once changed only through the arrow keys.)
TEST_F(RicAgeDaSto, DateDigitate)
{
    storicoAbilitato("1");
    // Fixed days are used, not offsets from today, so that the keys typed below can be written out
    // in full.
    for (const char *giorno : {"2025-03-10", "2025-03-12", "2025-03-20", "2025-03-21"})
        inst.SQLArchivio(
            QString("INSERT INTO STOAGE (OPERAZIONE, DATA, CODICEPROFESSIONISTA, ORA) VALUES ('NUOVO', '%1', "
                    "'P1', '11:00')")
                .arg(giorno));
    ASSERT_NE(apri(), nullptr);
    f->EditProfessionista->setText("P1");
    // Selecting everything first makes the keys replace the date shown, whichever part of the
    // field had the cursor.
    const auto digita = [](QWidget *campo, const QString &tasti) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, tasti);
    };
    digita(f->EditDataInizio, "10032025");
    digita(f->EditDataFine, "20/03/2025");
    EXPECT_EQ(f->EditDataInizio->date(), QDate(2025, 3, 10));
    EXPECT_EQ(f->EditDataFine->date(), QDate(2025, 3, 20));
    anteprima();
    // Both ends are included: the 10th, the 12th and the 20th are counted, the 21st is not.
    EXPECT_EQ(f->LabelTotRecord->text(), "3");

    // the start's day typed over in the middle
    f->EditDataInizio->setFocus();
    // Home and two deletions take away only the day, leaving month and year in place for the new
    // 12.
    QTest::keyClick(f->EditDataInizio, Qt::Key_Home);
    QTest::keyClick(f->EditDataInizio, Qt::Key_Delete);
    QTest::keyClick(f->EditDataInizio, Qt::Key_Delete);
    QTest::keyClicks(f->EditDataInizio, "12");
    EXPECT_EQ(f->EditDataInizio->date(), QDate(2025, 3, 12));
    anteprima();
    EXPECT_EQ(f->LabelTotRecord->text(), "2");

    // a two-digit year as the completing box reads it
    digita(f->EditDataFine, "210325");
    EXPECT_EQ(f->EditDataFine->date(), QDate(2025, 3, 21));
    anteprima();
    // The 12th, the 20th and the 21st: the same total as the first preview, but over other rows.
    EXPECT_EQ(f->LabelTotRecord->text(), "3");
}

TEST_F(RicAgeDaSto, DecodificaERicercaDelProfessionista)
{
    storicoAbilitato("1");
    // Stands in for the lookup library, so the test can set its reply and read the request sent to
    // it.
    Sostituto torvik(inst, "libTorvik.so");
    ASSERT_NE(apri(), nullptr);
    f->EditProfessionista->setText("D'A");
    EXPECT_TRUE(f->StaticProfessionista->text().isEmpty());
    // The description is filled by the timer, not by the typing; firing it by hand spares the test
    // a wait.
    ASSERT_TRUE(FaiScattare(f->TimerProfessionista));
    EXPECT_EQ(f->StaticProfessionista->text(), QString::fromUtf8("Dott. D´Amico"));
    f->EditProfessionista->setText("");
    // Changing the text empties the old description at once, before the timer fires, so it does
    // not stay beside another code.
    EXPECT_TRUE(f->StaticProfessionista->text().isEmpty());
    ASSERT_TRUE(FaiScattare(f->TimerProfessionista));
    EXPECT_TRUE(f->StaticProfessionista->text().isEmpty());

    f->EditProfessionista->setText("P'");
    torvik.Risposta("P2");
    f->ButtonProfessionista->click();
    EXPECT_EQ(f->EditProfessionista->text(), "P2");
    const QString r = torvik.Richiesta();
    EXPECT_TRUE(r.contains("<NomeTabella>PROFAPP</NomeTabella>")) << r.toStdString();
    EXPECT_TRUE(r.contains("<SituazioneForm>25</SituazioneForm>"));
    EXPECT_TRUE(r.contains("<SituazioneRVMGrid>26</SituazioneRVMGrid>"));
    // The apostrophe typed is sent to the lookup as the acute accent that the archive uses.
    EXPECT_TRUE(r.contains(QString::fromUtf8("<ValoreCampo>P´</ValoreCampo>"))) << r.toStdString();
    ASSERT_TRUE(FaiScattare(f->TimerProfessionista));
    EXPECT_EQ(f->StaticProfessionista->text(), "Dott. Verdi");

    torvik.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    f->ButtonProfessionista->click();
    VerificaCopione();
    // A failed lookup leaves the code that was there before.
    EXPECT_EQ(f->EditProfessionista->text(), "P2");
}

// The walk: refused without a preview or over an empty one; over the rows it
// refreshes the preview and says that the agenda was not changed; nothing is
// written.
TEST_F(RicAgeDaSto, ScorrimentoCheNonScrive)
{
    storicoAbilitato("1");
    storia("NUOVO", -1, "P1", "09:00");
    storia("EDITA", 0, "P1", "09:00");
    ASSERT_NE(apri(), nullptr);
    // The window has just opened and no preview has run, so the button asks for one instead of
    // asking to confirm.
    copione->Messaggio("Eseguire l'anteprima");
    f->ButtonElabora->click();
    VerificaCopione();
    f->EditProfessionista->setText("P2");
    anteprima();
    copione->Messaggio("Nessun record da elaborare");
    f->ButtonElabora->click();
    VerificaCopione();

    f->EditProfessionista->setText("P1");
    f->EditDataInizio->setDate(oggi.addDays(-1));
    anteprima();
    ASSERT_EQ(f->LabelTotRecord->text(), "2");
    copione->Messaggio("Effettuare la ricostruzione dell'agenda dallo storico?", mrNo);
    f->ButtonElabora->click();
    VerificaCopione();

    // The archive now holds three rows in the range while the preview still shows two.
    storia("NUOVO", 0, "P1", "12:00"); // after the preview: the refreshed preview shows it
    copione->Messaggio("Effettuare la ricostruzione dell'agenda dallo storico?", mrYes);
    copione->Messaggio("Elaborazione completata: lo storico è stato letto, l'agenda non è stata modificata");
    f->ButtonElabora->click();
    VerificaCopione();
    // No preview was requested again, so the move from 2 to 3 comes from the processing itself.
    EXPECT_EQ(f->LabelTotRecord->text(), "3");
    EXPECT_EQ(righeAnteprima().size(), 3);
    // The three rows are those this test inserted, and the single AGETEST row is the one from
    // SetUp(): the walk added and removed none.
    EXPECT_EQ(righeStorico(), 3);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGETEST"), 1);
}

} // namespace
