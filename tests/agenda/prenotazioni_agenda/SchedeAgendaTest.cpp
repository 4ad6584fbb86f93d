/*
 * Exercises the commands that act on a day sheet: setting its status, locking its buttons, opening
 * and emptying rows, moving a time, generating a week and copying appointments into a new series.
 * SetUp only fills the archive; a test adds its settings and then calls Apri, which builds the
 * context and the window. Expected dialogs and messages are queued in `copione` before the command
 * that raises them, and VerificaCopione closes each step. Other users are played by a second
 * ContestoFinestra, by LockEsterno or by direct SQL. Outcomes are checked both in the archive and
 * in the window's lists.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The same day is written as text in the SetUp rows and in Riga, so a change here must be made
// there too.
const QDate Lun(2024, 3, 4);
// Holds accented letters in UTF-8, so it is converted with fromUtf8 where it is used; fromLatin1,
// which serves for codes and times, would garble them.
const char *const Occupato = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

// Two professionals on one Monday: ROSSI (invoicing professional P1) with a free
// row, a client without service, a real service and a pseudo-service; BIANCHI
// (no invoicing professional) with one free row; an empty sheet of VERDI.
class SchedeAgenda : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;

    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Rossi', 20, "
              "'P1')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('BIANCHI', 'Bianchi', 20)",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('VERDI', 'Verdi', 20)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', 20)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (2, '2024-03-04', 'BIANCHI', 20)",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (3, '2024-03-04', 'VERDI', 20)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, NOTE, TEL) "
              "VALUES (1, '09:20', 0, '2024-03-04', 'C1', 'Neri Anna', 'prima visita', '0511234')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, COLORE) "
              "VALUES (1, '09:40', 0, '2024-03-04', 'VIS', 'B')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, COLORE) "
              "VALUES (1, '10:00', 0, '2024-03-04', 'INDISP', 'I')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (2, '09:00', 0, '2024-03-04')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (2, '09:20', 0, '2024-03-04')",
              "SET GENERATOR IDAGETESTCOUNTER TO 10",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (101, 'ColoreFerieRig', 'F')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (102, 'ColoreIndispRig', 'I')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (103, 'ColoreDispSuppRig', 'D')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void Apri()
    {
        // Kept apart from SetUp so that a test can write its settings first. To open again, reset
        // `f` and then `contesto`: assigning a new context while the old window is alive would
        // destroy the one that window still uses.
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->ApplicaData(Lun);
    }
    void Imposta(int codice, const char *nome, const char *valore)
    {
        // Adds a row and does not replace one, so a setting that changes during a test must be
        // deleted first. Codes 101 to 103 are already used by SetUp.
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(codice)
                             .arg(QString::fromLatin1(nome), QString::fromLatin1(valore)));
    }
    void TearDown() override
    {
        // Some tests close the window themselves; resetting an empty pointer does nothing, so the
        // same order works for them. The deferred deletions are delivered before counting because
        // no event loop runs here.
        f.reset();
        contesto.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }
    bool Scheda(const char *prof)
    {
        // Moves the cursor of the sheet list and returns false when the professional has no sheet
        // in it, which is why callers assert the result.
        return ListaSchede(f)->Locate({"CODICEPROFESSIONISTA"}, {QString::fromLatin1(prof)});
    }
    // Puts the agenda on the professional's sheet and its row at the time.
    void Riga(const char *prof, const char *ora)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // may follow from this one.
        ASSERT_TRUE(ScegliScheda(f, QString::fromLatin1(prof)));
        f->Posiziona("04/03/2024", QString::fromLatin1(prof), QString::fromLatin1(ora));
    }
    // "service/colour" of a row, "-" for NULL
    QString Stato(int id, const char *ora)
    {
        // Both queries share this condition. NULL becomes "-", while an empty string would stay
        // empty, so the two can be told apart: a free row gives "-/-" and the 09:40 row gives
        // "VIS/B".
        const QString w =
            QStringLiteral(" FROM AGERIG WHERE IDSCHEDA=%1 AND ORA='%2'").arg(id).arg(QString::fromLatin1(ora));
        const QVariant p = LeggiValore(inst.archivio, "SELECT CODICEPRESTAZIONE" + w);
        const QVariant c = LeggiValore(inst.archivio, "SELECT COLORE" + w);
        return (p.isNull() ? QStringLiteral("-") : p.toString()) + "/" +
               (c.isNull() ? QStringLiteral("-") : c.toString());
    }
    void ScegliStatus(int indice)
    {
        // Only queues the choice; the command is triggered by the caller. The index is captured by
        // value because the handler runs after this method has returned. Index 0 is the normal
        // status, 1 writes FERIE, 2 INDISP and 3 DISPSUPP.
        copione->Modale("ImpStSchForm", [indice](QDialog *d) {
            static_cast<TImpStSchForm *>(d)->RadioStatusScheda->SetItemIndex(indice);
            return int(mrOk);
        });
    }
};

TEST_F(SchedeAgenda, StatusConRiportoScriveEToglieLePseudoPrestazioni)
{
    // The setting that carries the status over to the rows is stored before the window opens.
    Imposta(100, "RiportoStatus", "1");
    Apri();
    ASSERT_TRUE(Scheda("ROSSI"));
    ScegliStatus(1);
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT STATUS FROM AGETEST WHERE ID=1").toInt(), 1);
    // free rows, a client without service and another pseudo-service take FERIE; a real service stays
    EXPECT_EQ(Stato(1, "09:00"), "FERIE/F");
    EXPECT_EQ(Stato(1, "09:20"), "FERIE/F");
    EXPECT_EQ(Stato(1, "09:40"), "VIS/B");
    EXPECT_EQ(Stato(1, "10:00"), "FERIE/F");
    // BIANCHI's sheet for the same day is untouched: the change is limited to the selected sheet.
    EXPECT_EQ(Stato(2, "09:00"), "-/-");
    // SetUp puts nothing in PRESTAZ, so this row was added by the command. It belongs to P1, the
    // invoicing professional linked to ROSSI.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM PRESTAZ WHERE CODICEPROFESSIONISTA='P1' "
                                        "AND CODICEPRESTAZIONE='FERIE'"),
              1);
    // the window stays on the sheet and shows its status
    EXPECT_EQ(ListaSchede(f)->FieldByName("ID").AsString(), "1");
    EXPECT_EQ(ListaSchede(f)->FieldByName("STATUS").AsString(), "1");

    // the dialog opens on the sheet's status; "Disponibilità supplementare", then "Normale"
    copione->Modale("ImpStSchForm", [](QDialog *d) {
        auto *s = static_cast<TImpStSchForm *>(d);
        // The status stored by the first command comes back as the preselected option, here 1.
        EXPECT_EQ(s->RadioStatusScheda->ItemIndex(), 1);
        s->RadioStatusScheda->SetItemIndex(3);
        return int(mrOk);
    });
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    // FERIE gives way to DISPSUPP directly, without passing through the normal status.
    EXPECT_EQ(Stato(1, "09:00"), "DISPSUPP/D");
    ScegliStatus(0);
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    VerificaCopione();
    // Returning to normal clears both service and colour. At 09:20 only the pseudo-service goes,
    // and at 09:40 the real service has survived all three changes.
    EXPECT_EQ(Stato(1, "09:00"), "-/-");
    EXPECT_EQ(Stato(1, "09:20"), "-/-");
    EXPECT_EQ(Stato(1, "09:40"), "VIS/B");
    // FERIE and DISPSUPP make the two: going back to normal clears the rows but leaves the
    // services created for P1.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM PRESTAZ WHERE CODICEPROFESSIONISTA='P1'"), 2);
}

TEST_F(SchedeAgenda, StatusSenzaProfessionistaFatturanteESenzaRiporto)
{
    Imposta(100, "RiportoStatus", "1");
    Apri();
    ASSERT_TRUE(Scheda("BIANCHI"));
    ScegliStatus(2);
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    // BIANCHI has no linked invoicing professional, so the rows still take the pseudo-service but
    // there is nobody to register it for in PRESTAZ.
    EXPECT_EQ(Stato(2, "09:00"), "INDISP/I");
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM PRESTAZ WHERE CODICEPRESTAZIONE='INDISP'"), 0);

    // without RiportoStatus only the sheet changes
    inst.SQLArchivio("DELETE FROM TABX WHERE NOME='RiportoStatus'");
    // The window and context are rebuilt after the setting is deleted, the window first because it
    // uses the context's data module.
    f.reset();
    contesto.reset();
    Apri();
    ASSERT_TRUE(Scheda("ROSSI"));
    ScegliStatus(1);
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    VerificaCopione();
    // The sheet takes the new status while its free row stays "-/-", the opposite of the first
    // half of the test.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT STATUS FROM AGETEST WHERE ID=1").toInt(), 1);
    EXPECT_EQ(Stato(1, "09:00"), "-/-");
    // cancelled: nothing changes
    copione->Modale("ImpStSchForm", [](QDialog *) { return int(mrCancel); });
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    VerificaCopione();
    // Still 1 from the previous command, so the cancelled dialog wrote nothing.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT STATUS FROM AGETEST WHERE ID=1").toInt(), 1);
}

TEST_F(SchedeAgenda, StatusCheFallisceAnnullaTutto)
{
    Imposta(100, "RiportoStatus", "1");
    Apri();
    ASSERT_TRUE(Scheda("ROSSI"));
    {
        // another workstation holds a row of the sheet: the rows' update fails
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='09:00'");
        // The update held by `altro` changes no value; it only keeps the 09:00 row busy until the
        // end of this block. The choice is queued before the error message because the dialog
        // comes first.
        ScegliStatus(1);
        copione->Messaggio("Errore interno durante il settaggio dello status scheda");
        VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
        VerificaCopione();
    }
    // One busy row undoes everything: the sheet has no status, the 09:20 row, which nobody held,
    // is still free, and FERIE was not left in PRESTAZ.
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT STATUS FROM AGETEST WHERE ID=1").isNull());
    EXPECT_EQ(Stato(1, "09:20"), "-/-");
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM PRESTAZ WHERE CODICEPRESTAZIONE='FERIE'"), 0);
    // the window still works on the same sheet
    EXPECT_EQ(ListaSchede(f)->FieldByName("ID").AsString(), "1");
    // With the block closed the other update is gone, and the same command on the same window now
    // goes through.
    ScegliStatus(1);
    VoceAgenda(f, "Impostazionistatusscheda1")->trigger();
    VerificaCopione();
    EXPECT_EQ(Stato(1, "09:20"), "FERIE/F");
}

TEST_F(SchedeAgenda, LoStatusBloccaIComandiDellaScheda)
{
    // One round of the test: the two settings and the status of the sheet, then the expected state
    // of the grid, of the three buttons that create rows, and of the two that act on an existing
    // row.
    struct Caso {
        bool ferie, indisp;
        int status;
        bool griglia, nuovo, elimina;
    };
    const Caso casi[] = {
        {true, true, 1, false, false, false}, // holiday locks the sheet
        {true, true, 2, true, false, true},   // unavailable: no new rows
        {true, true, 3, true, true, true},    // extra availability frees it again
        {false, false, 1, true, true, true},  // both settings off: nothing is ever locked
        {false, true, 1, true, true, true},   // holiday without its setting stays free
    };
    for (const Caso &c : casi) {
        // Labels a failure with its round; the first one reads "truetrue1".
        SCOPED_TRACE(testing::Message() << c.ferie << c.indisp << c.status);
        // Removes the settings of the previous round, since Imposta only adds rows. The colours
        // stored under 101 to 103 are outside the range and stay.
        inst.SQLArchivio("DELETE FROM TABX WHERE CODICE BETWEEN 110 AND 119");
        Imposta(110, "AttivaColoriSuNomiProf", "1");
        Imposta(111, "BloccaSchedaSuFerie", c.ferie ? "1" : "0");
        Imposta(112, "VincolaSchedaSuIndisp", c.indisp ? "1" : "0");
        // The status is written straight into the archive before the window opens, so the test
        // covers how the window reacts to it and not the status dialog.
        inst.SQLArchivio(QStringLiteral("UPDATE AGETEST SET STATUS=%1 WHERE ID=2").arg(c.status));
        Apri();
        ASSERT_TRUE(Scheda("ROSSI"));
        // Reloads while on ROSSI, whose sheet has no status, so the grid must be usable before the
        // move to BIANCHI.
        BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
        EXPECT_TRUE(GrigliaRighe(f)->isEnabled());
        Riga("BIANCHI", "09:00");
        // The move to BIANCHI alone must update the controls; no command is given in between. With
        // status 2 and its setting on, the grid and deletion stay available and only the creation
        // buttons are disabled.
        EXPECT_EQ(GrigliaRighe(f)->isEnabled(), c.griglia);
        EXPECT_EQ(BottoneAgenda(f, "ButtonNuovo")->isEnabled(), c.nuovo);
        EXPECT_EQ(BottoneAgenda(f, "ButtonGeneraNuovoF3")->isEnabled(), c.nuovo);
        EXPECT_EQ(BottoneAgenda(f, "ButtonNuovoPiuUno")->isEnabled(), c.nuovo);
        EXPECT_EQ(BottoneAgenda(f, "ButtonElimina")->isEnabled(), c.elimina);
        EXPECT_EQ(BottoneAgenda(f, "ButtonPiuUnMinuto")->isEnabled(), c.elimina);
        // back on a normal sheet everything is usable again (when a setting is on)
        Riga("ROSSI", "09:00");
        EXPECT_TRUE(GrigliaRighe(f)->isEnabled());
        EXPECT_TRUE(BottoneAgenda(f, "ButtonNuovo")->isEnabled());
        // Each round needs a fresh window, and the window must go before the context that the next
        // Apri replaces.
        f.reset();
        contesto.reset();
    }
}

TEST_F(SchedeAgenda, F10SuRigaOccupataOInUso)
{
    Apri();
    // a row with a name only counts as booked: the information window, under the row's lock
    Riga("ROSSI", "09:20");
    // Starts false so that a handler that never ran would fail the final check.
    bool bloccata = false;
    copione->Modale("InfoRapForm", [&](QDialog *d) {
        EXPECT_EQ(static_cast<TInfoRapForm *>(d)->EditCognomeNome->text(), "Neri Anna");
        ContestoFinestra secondo(2);
        // A second user asks for the same row, given by sheet, time and room, while the
        // information window is open. The refusal also shows its message, which is why that
        // message is queued after the dialog.
        bloccata = !MostraEsito((*secondo.CellaDataModule)->CheckLock(Blocco::AgeRig, {"1", "09:20", "0"}, true));
        return int(mrOk);
    });
    copione->Messaggio(QString::fromUtf8(Occupato));
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(bloccata);
    {
        // released after the window closed
        ContestoFinestra secondo(2);
        // The same request that was refused inside the dialog now succeeds, and the lock is given
        // back at once.
        EXPECT_TRUE(MostraEsito((*secondo.CellaDataModule)->CheckLock(Blocco::AgeRig, {"1", "09:20", "0"}, true)));
        (*secondo.CellaDataModule)->RilasciaLock(Blocco::AgeRig);
    }

    // a row held by another workstation: the data module refuses, nothing opens
    {
        // This time the row is held by an open update in the database and not by CheckLock, yet
        // the operator gets the same message.
        LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='09:40'");
        Riga("ROSSI", "09:40");
        copione->Messaggio(QString::fromUtf8(Occupato));
        VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
        VerificaCopione();
    }

    // a sheet without rows
    ASSERT_TRUE(ScegliScheda(f, "VERDI"));
    // VERDI's sheet exists but has no rows, so there is no time to act on and the command stops at
    // this message.
    copione->Messaggio("Selezionare un orario");
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
}

TEST_F(SchedeAgenda, F10ConBloccoAgendaChiedeLOperazione)
{
    Imposta(100, "AbBloccoAge", "1");
    Apri();
    Riga("ROSSI", "09:20");
    copione->Modale("ScelF10Form", [](QDialog *d) {
        auto *s = static_cast<TScelF10Form *>(d);
        // The choice opens on its first option; the test then cancels, so the option is never
        // carried out.
        EXPECT_EQ(s->RadioSceltaOperazione->ItemIndex(), 0);
        return int(mrCancel);
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    // The booking is unchanged after the cancelled choice.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COGNOMENOME FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:20'").toString(),
              "Neri Anna");
    // the lock went with the cancelled choice
    ContestoFinestra secondo(2);
    EXPECT_TRUE(MostraEsito((*secondo.CellaDataModule)->CheckLock(Blocco::AgeRig, {"1", "09:20", "0"}, true)));
    (*secondo.CellaDataModule)->RilasciaLock(Blocco::AgeRig);
}

TEST_F(SchedeAgenda, AzzeraScheda)
{
    Apri();
    // booked rows: refused
    ASSERT_TRUE(ScegliScheda(f, "ROSSI"));
    // A single booked row is enough to refuse the whole sheet, and all four rows of ROSSI remain.
    copione->Messaggio("Attenzione: in questa giornata ci sono degli appuntamenti collegati");
    BottoneAgenda(f, "ButtonAzzeraScheda")->click();
    VerificaCopione();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=1"), 4);

    // a booking made by another user after the window opened is seen too
    ASSERT_TRUE(ScegliScheda(f, "BIANCHI"));
    // The name goes straight into the archive and the window is not refreshed, so the refusal
    // shows that the command checks the stored rows and not only its own list.
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME='Gialli' WHERE IDSCHEDA=2 AND ORA='09:20'");
    copione->Messaggio("Attenzione: in questa giornata ci sono degli appuntamenti collegati");
    BottoneAgenda(f, "ButtonAzzeraScheda")->click();
    VerificaCopione();
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME=NULL WHERE IDSCHEDA=2 AND ORA='09:20'");

    // free rows: No keeps them, Yes deletes them and keeps the sheet
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    ASSERT_TRUE(ScegliScheda(f, "BIANCHI"));
    // The second argument is the answer given to the question. No leaves both rows in place, and
    // Yes below empties the sheet.
    copione->Messaggio("Azzerare la scheda corrente?", mrNo);
    BottoneAgenda(f, "ButtonAzzeraScheda")->click();
    VerificaCopione();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=2"), 2);
    copione->Messaggio("Azzerare la scheda corrente?", mrYes);
    BottoneAgenda(f, "ButtonAzzeraScheda")->click();
    VerificaCopione();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=2"), 0);
    // Only the rows are deleted: the sheet's own record stays, and the window remains on it with
    // an empty list.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGETEST WHERE ID=2"), 1);
    EXPECT_EQ(ListaSchede(f)->FieldByName("ID").AsString(), "2");
    EXPECT_TRUE(ListaRighe(f)->IsEmpty());
}

TEST_F(SchedeAgenda, GenerazioneSettimanaInterrottaLoDice)
{
    // The weekly patterns give BIANCHI a time on Tuesday and ROSSI one on Monday. For the week of
    // 11 March 2024 these fall on the 12th and the 11th.
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('BIANCHI', 'MAR', '11:00', 0, NULL)");
    inst.SQLArchivio("INSERT INTO SETTB VALUES ('ROSSI', 'LUN', '09:00', 0, NULL)");
    Apri();
    // another workstation is creating ROSSI's Monday: BIANCHI's week is made, ROSSI's stops
    LockEsterno altro(inst.archivio, "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) "
                                     "VALUES (99, '2024-03-11', 'ROSSI')");
    // Generation starts from the day typed here, a Monday. The lock above lives until the test
    // ends, so ROSSI's sheet for that day stays blocked throughout.
    copione->Modale("GenSettForm", [](QDialog *d) {
        static_cast<TGenSettForm *>(d)->EditGiorno->setDate(QDate(2024, 3, 11));
        return int(mrOk);
    });
    // Two messages follow in this order: the reason for the stop, then the notice that the sheets
    // already made are kept.
    copione->MessaggioCon("in corso di creazione da parte di un altro utente");
    copione->Messaggio("Attenzione: la generazione della settimana si è interrotta.\r\n"
                       "Le schede generate prima dell'interruzione restano in archivio");
    BottoneAgenda(f, "ButtonGeneraSettimana_Pagina1")->click();
    VerificaCopione();
    // BIANCHI's Tuesday sheet survives the interruption. Generation is not undone as a whole,
    // unlike a status change that fails.
    EXPECT_EQ(
        ContaRighe(inst.archivio, "SELECT * FROM AGETEST WHERE DATA='2024-03-12' AND CODICEPROFESSIONISTA='BIANCHI'"),
        1);
    EXPECT_EQ(f->Modo(), 0);
}

TEST_F(SchedeAgenda, UnCarattereNellaColonnaOraChiedeIlNuovoOrario)
{
    Apri();
    Riga("ROSSI", "09:20");
    // Puts the grid on the time column of the current record; RecNo counts from 1 and model rows
    // from 0.
    const auto colonnaOra = [&] {
        GrigliaRighe(f)->setCurrentIndex(
            ModelloRighe(f)->index(ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome("ORA")));
    };
    colonnaOra();
    copione->Input("inserire la nuova ora", "11:15");
    // The digit only opens the request: the new time is the 11:15 given as input, not the
    // character typed.
    QTest::keyClick(GrigliaRighe(f), Qt::Key_1);
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COGNOMENOME FROM AGERIG WHERE IDSCHEDA=1 AND ORA='11:15'").toString(),
              "Neri Anna");
    // the window follows the row to its new time, on the same column
    EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(11, 15));
    EXPECT_EQ(ModelloRighe(f)->NomeCampo(GrigliaRighe(f)->currentIndex().column()).toUpper(), "ORA");

    // a row another workstation holds: refused before anything is asked
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='11:15'");
    copione->Messaggio(QString::fromUtf8(Occupato));
    // No input is queued, so asking for a time here would not match the script. The lock is on
    // 11:15, the row's new time.
    QTest::keyClick(GrigliaRighe(f), Qt::Key_2);
    VerificaCopione();
    // other columns ignore typing
    Riga("ROSSI", "09:00");
    GrigliaRighe(f)->setCurrentIndex(
        ModelloRighe(f)->index(ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome("COGNOMENOME")));
    // The 09:00 row is not held by anyone, so the silence comes from the column and not from a
    // refusal.
    QTest::keyClick(GrigliaRighe(f), Qt::Key_A);
    VerificaCopione();
}

// Starts from the list of appointments selected by professional instead of the day sheets.
// ApriSerie must run before NuovaSelezione is used, because the dialog is expected to show the
// selection it made.
class NuovaSerieAgenda : public SchedeAgenda {
protected:
    void ApriSerie()
    {
        Apri();
        // the professionals and days come from the selection by professional
        f->ApplicaSelProf(Lun, Lun, {"'ROSSI'"});
        // The codes carry their own SQL quotes. Both time limits are 09:20, so the list is reduced
        // to Neri Anna's appointment on sheet 1.
        ValoriSelezione v;
        v.dataInizio = v.dataFine = Lun;
        v.oraInizio = v.oraFine = QTime(9, 20);
        v.professionisti = {"'ROSSI'"};
        f->ApplicaTuttiAppProf(v);
        // Mode 4 is the list of appointments; the new series command is used from there.
        ASSERT_EQ(f->Modo(), 4);
        ASSERT_EQ(ListaTuttiApp(f)->FieldByName("COGNOMENOME").AsString(), "Neri Anna");
    }
    void NuovaSelezione(const char *prof, const char *ora)
    {
        copione->Modale("NuovaSelForm", [prof, ora](QDialog *d) {
            auto *s = static_cast<TNuovaSelForm *>(d);
            // The dialog shows the bare code, without the quotes carried by the filter, and the
            // time of the current selection. The handler checks both before replacing them with
            // the new series.
            EXPECT_EQ(s->EditCodiceProfessionista->text(), "ROSSI");
            EXPECT_EQ(s->EditOra->text(), "09:20");
            s->EditCodiceProfessionista->setText(QString::fromLatin1(prof));
            s->EditOra->setText(QString::fromLatin1(ora));
            return int(mrOk);
        });
    }
};

TEST_F(NuovaSerieAgenda, RiportaLAppuntamentoSulPrimoOrarioLibero)
{
    ApriSerie();
    NuovaSelezione("BIANCHI", "09:00");
    BottoneAgenda(f, "ButtonNuovaSerie")->click();
    VerificaCopione();
    // This row was free in SetUp, so whatever it holds now was copied from ROSSI's 09:20 row:
    // client, name, note and telephone. The service stays NULL because the source has none.
    const QString w = " FROM AGERIG WHERE IDSCHEDA=2 AND ORA='09:00'";
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COGNOMENOME" + w).toString(), "Neri Anna");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT CODICECLIENTE" + w).toString(), "C1");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOTE" + w).toString(), "prima visita");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TEL" + w).toString(), "0511234");
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT CODICEPRESTAZIONE" + w).isNull());
    // the previous series keeps its appointment; the list shows the new row
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COGNOMENOME FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:20'").toString(),
              "Neri Anna");
    // The filter has moved to the new professional, and the list shows sheet 2 in place of sheet
    // 1.
    EXPECT_EQ(f->ListaProfessionisti(), QStringList{"'BIANCHI'"});
    EXPECT_EQ(ListaTuttiApp(f)->FieldByName("ID").AsString(), "2");
    EXPECT_EQ(ListaTuttiApp(f)->FieldByName("COGNOMENOME").AsString(), "Neri Anna");
}

TEST_F(NuovaSerieAgenda, NuovaSerieRifiutataOAnnullata)
{
    ApriSerie();
    // cancelled: the list is read again with the old filters and nothing is copied
    copione->Modale("NuovaSelForm", [](QDialog *) { return int(mrCancel); });
    BottoneAgenda(f, "ButtonNuovaSerie")->click();
    VerificaCopione();
    // Cancelling leaves the old filter in force, and the single row found below is the original
    // appointment.
    EXPECT_EQ(f->ListaProfessionisti(), QStringList{"'ROSSI'"});
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE COGNOMENOME='Neri Anna'"), 1);

    // no time in the new series
    NuovaSelezione("BIANCHI", "11:00");
    copione->MessaggioCon("nella nuova serie non è stato possibile estrarre un orario");
    BottoneAgenda(f, "ButtonNuovaSerie")->click();
    VerificaCopione();

    // an occupied time in the new series
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME='Gialli' WHERE IDSCHEDA=2 AND ORA='09:00'");
    // Selects ROSSI's 09:20 again, since NuovaSelezione expects to find those values in the
    // dialog.
    f->ApplicaSelProf(Lun, Lun, {"'ROSSI'"});
    // Builds the same selection as ApriSerie in a function called on the spot, without reopening
    // the window.
    f->ApplicaTuttiAppProf([] {
        ValoriSelezione v;
        v.dataInizio = v.dataFine = Lun;
        v.oraInizio = v.oraFine = QTime(9, 20);
        v.professionisti = {"'ROSSI'"};
        return v;
    }());
    NuovaSelezione("BIANCHI", "09:00");
    copione->MessaggioCon("sono presenti uno o più appuntamenti già occupati");
    BottoneAgenda(f, "ButtonNuovaSerie")->click();
    VerificaCopione();
    // Neither refusal copied anything: the original row is still the only one with this name.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE COGNOMENOME='Neri Anna'"), 1);
}

} // namespace
