/*
 * Plays an operator's bookings on the agenda window and checks what reaches the archive. The
 * fixture fills the archive, opens the window on one Monday and closes it again after the test.
 * Each test queues in `copione` the dialogs, inputs and messages it expects, then triggers the
 * command and ends with VerificaCopione. Dialog handlers run while the command is still executing,
 * so a step that depends on an open dialog belongs inside its handler. Results are read back with
 * separate SQL queries as well as from the window's lists.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/InsRapForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QDate Lun(2024, 3, 4);

// The operator's road through the agenda: the day, a free time, F10, the quick
// entry filled by typing, "&Riporta"; then the agenda on the booked row.
class PercorsoTipico : public ConCopione {
protected:
    // Members are destroyed in reverse order, so the window goes before its context and the
    // context before the archive. Keep this order when adding members.
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;

    void SetUp() override
    {
        // Sheet 1 ends up with 09:00 and 09:20 free and 09:40 booked for NERI ANNA. RX is listed
        // in NOMIRAD and VIS is not, which is what separates their notes later. With AbBloccoAge
        // on, F10 on a booked row asks for an operation through ScelF10Form.
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Rossi', 20, "
              "'P1')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
              "VALUES ('P1', 'VIS', 'Visita', 50)",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'RX', 'Rx')",
              "INSERT INTO NOMIRAD (CODICELISTINO) VALUES ('RX')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, TELEFONO, TELCEL) VALUES ('0000007', 'NERI ANNA', '051', '333')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', 20)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:20', 0, '2024-03-04')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
              "VALUES (1, '09:40', 0, '2024-03-04', 'VIS', '0000007', 'NERI ANNA')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (100, 'AbStoricoAge', '1')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (101, 'AbBloccoAge', '1')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        inst.Parametro(1, "Attiva gestione radiografie", "Si");
        // The settings above are in the archive before the context exists. The number 1 given here
        // is the one expected later in OPERATORE.
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->ApplicaData(Lun);
    }
    void TearDown() override
    {
        // The window holds the context's data module, so it is released first. No event loop runs
        // here, so objects handed to deleteLater would survive unless their deletion is delivered
        // by hand; only then can the counts of contexts and attachments be expected to reach zero.
        f.reset();
        contesto.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }
    // The row at the time, on the column named.
    void Cella(const char *ora, const char *colonna)
    {
        // Positioning comes first because the grid index is taken from the list's current record.
        // RecNo counts from 1 and model rows from 0, so record 2 becomes model row 1.
        f->Posiziona("04/03/2024", "ROSSI", QString::fromLatin1(ora));
        GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(
            ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome(QString::fromLatin1(colonna))));
    }
    // Reads the stored value with its own query, so a value shown only in the window would not
    // satisfy a test. The sheet is fixed at 1.
    QVariant Valore(const char *campo, const char *ora)
    {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%2'")
                                              .arg(QString::fromLatin1(campo), QString::fromLatin1(ora)));
    }
    // Counts over the whole history table, without filtering by row. The archive belongs to the
    // fixture, so the number covers just the current test.
    int Storico(const char *operazione)
    {
        return ContaRighe(
            inst.archivio,
            QStringLiteral("SELECT * FROM STOAGE WHERE OPERAZIONE='%1'").arg(QString::fromLatin1(operazione)));
    }
};

// Drives the quick entry shown on screen as the operator would.
int Compila(QDialog *d, const std::function<void(TInsRapForm *)> &passi)
{
    // The cast is unchecked: Compila may be used only in handlers queued under the name
    // "InsRapForm".
    auto *r = static_cast<TInsRapForm *>(d);
    r->show();
    passi(r);
    // Steps that have already closed the entry, such as answering Yes to the warning, must not
    // press the button a second time. Steps that leave it open get their "&Riporta" here.
    if (r->isVisible())
        r->ButtonRiporta->click();
    r->hide();
    return r->result();
}

TEST_F(PercorsoTipico, PrenotazioneDiUnOrarioLibero)
{
    Cella("09:00", "CODICEPRESTAZIONE");
    copione->Modale("InsRapForm", [](QDialog *d) {
        return Compila(d, [](TInsRapForm *r) {
            EXPECT_EQ(r->EditOra->text(), "09:00");
            // Lower-case "vi" is completed to the code VIS on Return, and "neri" below finds the
            // client and brings in the code 0000007.
            QTest::keyClicks(r->EditPrestaz, "vi");
            QTest::keyClick(r->EditPrestaz, Qt::Key_Return);
            EXPECT_EQ(r->EditPrestaz->text(), "VIS");
            r->EditCognomeNome->setFocus();
            QTest::keyClicks(r->EditCognomeNome, "neri");
            QTest::keyClick(r->EditCognomeNome, Qt::Key_Return);
            EXPECT_EQ(r->EditCodiceCliente->text(), "0000007");
            QTest::keyClicks(r->EditNote, "controllo");
        });
    });
    // F10 on the day-sheet grid
    f->show();
    // A widget receives keyboard focus only in the active window, so the window is shown and
    // activated before the grid is focused.
    QApplication::setActiveWindow(f.get());
    GrigliaRighe(f)->setFocus();
    QTest::keyClick(GrigliaRighe(f), Qt::Key_F10);
    VerificaCopione();
    EXPECT_EQ(Valore("CODICEPRESTAZIONE", "09:00").toString(), "VIS");
    EXPECT_EQ(Valore("CODICECLIENTE", "09:00").toString(), "0000007");
    EXPECT_EQ(Valore("COGNOMENOME", "09:00").toString(), "NERI ANNA");
    // The two numbers of the client, '051' and '333', are joined with an underscore.
    EXPECT_EQ(Valore("TEL", "09:00").toString(), "051_333");
    EXPECT_EQ(Valore("NOTE", "09:00").toString(), "controllo");
    EXPECT_EQ(Valore("OPERATORE", "09:00").toInt(), 1);
    EXPECT_EQ(Valore("DATAULTIMAMODIFICA", "09:00").toDate(), QDate::currentDate());
    EXPECT_EQ(Storico("NUOVO"), 1);
    // the agenda shows the booked row, and the row is free for other users again
    EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(9, 0));
    EXPECT_EQ(ListaRighe(f)->FieldByName("COGNOMENOME").AsString(), "NERI ANNA");
    // A second user takes the lock on the same row, identified by sheet 1, time 09:00 and room 0.
    // This succeeds only if the first window let go of it.
    ContestoFinestra secondo(2);
    EXPECT_TRUE(MostraEsito((*secondo.CellaDataModule)->CheckLock(Blocco::AgeRig, {"1", "09:00", "0"}, true)));
    (*secondo.CellaDataModule)->RilasciaLock(Blocco::AgeRig);
}

TEST_F(PercorsoTipico, PrestazioneSconosciutaERadiografia)
{
    Cella("09:20", "CODICEPRESTAZIONE");
    // an unknown service: No keeps the entry open, the x-ray service is then written with its mark
    copione->Modale("InsRapForm", [this](QDialog *d) {
        return Compila(d, [this](TInsRapForm *r) {
            QTest::keyClicks(r->EditPrestaz, "ZZZ");
            // The answer is queued just before the click that raises the message. After No the
            // entry is still open, so the steps replace the code and Compila presses the button
            // again.
            copione->Messaggio("Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?", mrNo);
            r->ButtonRiporta->click();
            EXPECT_TRUE(r->isVisible());
            r->EditPrestaz->setText("RX");
            QTest::keyClicks(r->EditNote, "torace");
        });
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(Valore("CODICEPRESTAZIONE", "09:20").toString(), "RX");
    // The two dashes are the x-ray mark: RX is in NOMIRAD and the radiography parameter is "Si".
    // The VIS booking in the previous test keeps its note unchanged.
    EXPECT_EQ(Valore("NOTE", "09:20").toString(), "torace--");

    // Yes closes without writing
    Cella("09:00", "CODICEPRESTAZIONE");
    copione->Modale("InsRapForm", [this](QDialog *d) {
        return Compila(d, [this](TInsRapForm *r) {
            QTest::keyClicks(r->EditPrestaz, "ZZZ");
            copione->Messaggio("Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?", mrYes);
            r->ButtonRiporta->click();
        });
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    // The refused code leaves the row free, and the single NUOVO entry is the one from the RX
    // booking at 09:20.
    EXPECT_TRUE(Valore("CODICEPRESTAZIONE", "09:00").isNull());
    EXPECT_EQ(Storico("NUOVO"), 1);
}

TEST_F(PercorsoTipico, CambioOraDalRigaOccupataEPulizia)
{
    // an occupied row: "Edita Orario", then the time moved; an occupied time is refused first
    Cella("09:40", "COGNOMENOME");
    // Accepting the choice untouched takes its first option, which goes on to the quick entry.
    copione->Modale("ScelF10Form", [](QDialog *) { return int(mrOk); });
    copione->Modale("InsRapForm", [this](QDialog *d) {
        return Compila(d, [this](TInsRapForm *r) {
            // The 09:20 row has no client; its existence is enough for the refusal, and the entry
            // keeps showing 09:40.
            copione->Input("inserire la nuova ora", "09:20");
            copione->MessaggioCon("Attenzione: esiste già un appuntamento alle 09:20");
            r->ButtonOra->click();
            EXPECT_EQ(r->EditOra->text(), "09:40");
            inst.SQLArchivio("DELETE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:20'");
            copione->Input("inserire la nuova ora", "10:30");
            r->ButtonOra->click();
            EXPECT_EQ(r->EditOra->text(), "10:30");
        });
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    // The row is moved, not copied: the client is at 10:30 and nothing remains at 09:40.
    EXPECT_EQ(Valore("COGNOMENOME", "10:30").toString(), "NERI ANNA");
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:40'"), 0);
    EXPECT_EQ(Storico("CAMBIO ORA"), 1);
    EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(10, 30));

    // "Elimina Dati presenti": the row is cleared, its time stays, the history keeps it
    Cella("10:30", "COGNOMENOME");
    copione->Modale("ScelF10Form", [](QDialog *d) {
        // Index 1 clears the row instead of opening the quick entry, so no InsRapForm is queued
        // this time.
        static_cast<TScelF10Form *>(d)->RadioSceltaOperazione->SetItemIndex(1);
        return int(mrOk);
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(Valore("COGNOMENOME", "10:30").isNull());
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='10:30'"), 1);
    EXPECT_EQ(Storico("ELIMINA"), 1);
}

TEST_F(PercorsoTipico, DueUtentiSullaStessaRiga)
{
    // the first user has the quick entry open on 09:00; the second one's F10 on it is refused
    Cella("09:00", "CODICEPRESTAZIONE");
    // The second window lives entirely inside the first one's dialog, while the first user's lock
    // is held. It is destroyed before its context, and both are gone when the handler returns.
    copione->Modale("InsRapForm", [&](QDialog *d) {
        ContestoFinestra altro(2);
        TAgendaForm secondo(nullptr, altro.CellaDataModule);
        secondo.Posiziona("04/03/2024", "ROSSI", "09:00");
        // refused with the message: no quick entry of its own opens
        copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore");
        VoceAgenda(&secondo, "Inserimentoappuntamento1")->trigger();
        // The first user cancels without Compila, so neither user writes anything to the row.
        return int(mrCancel);
        (void)d;
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(Valore("CODICEPRESTAZIONE", "09:00").isNull());
}

} // namespace
