// The medical reports, driven as a user would: Nuovo, Annulla, Memorizza
// with each check refusing in turn, a failed save followed by a good one,
// reports made from each kind of document, a second workstation refused, the
// searches, the print with its request and its tables, the entry.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "clinical/RefertiForm.h"
#include "clinical/StRefertiForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ApritoriAnagrafiche.h"
#include "registries/ProfessForm.h"

// Drives the reports window through its own buttons and fields, then reads the REFERTI table back
// to see what each action really wrote. The fixture seeds patients, professionals and one document
// of each kind, and a test normally adds its own rows before opening the window with apri.
// Messages and modal windows are scripted in copione before the click that raises them, and
// VerificaCopione follows to check the script. The later tests move outward from the window: its
// opener from a document, a lock held elsewhere, the print requests and a real preview, the
// registry opened on the same context, and the exported entry.
extern "C" int ShowRefertiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString RecordInUso = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

// Fires the window's timers by hand instead of waiting for them. The timers are looked up again on
// each pass, so one created or started by another's handler is also fired, and the loop ends with
// the first pass in which nothing fired.
void pausa(QWidget *finestra)
{
    for (bool scattato = true; scattato;) {
        scattato = false;
        // FaiScattare stands on the left of the "or" on purpose: with the operands swapped, the
        // first timer fired would short-circuit the call for the others in the same pass.
        for (QTimer *x : finestra->findChildren<QTimer *>())
            scattato = FaiScattare(x) || scattato;
    }
}

class Referti : public ConContesto {
protected:
    // Held by pointer because the window is built only when a test calls apri, after its rows are
    // in the archive, and must be destroyed before the context it works on.
    std::unique_ptr<TRefertiForm> f;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        // The gaps in these rows matter to the tests. Document 6 exists in PREFATT and not in
        // FATTURE, 9 only in FTPROF, so a lookup in the wrong table fails. P2 has no ECG in
        // PRESTAZ and no speciality, and document 8 names no service. Codes and names hold "´",
        // the form in which the archive keeps an apostrophe.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C1', 'ROSSI MARIO', 'VICENZA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('D´A', 'D´AMICO LUCA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, SPECIALITA) VALUES ('P1', 'VERDI ANNA', 'Dott.', "
                 "'Cardiologia')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'NERI LUCA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'ECG', "
                 "'Elettrocardiogramma')",
                 // one identifier in every kind's table, each with its own number
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (5, '2025-03-01', 'F0005', 'C1', 'P1', 'ECG')",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (6, '2025-03-02', 'P0006', 'C1', 'P1', 'ECG')",
                 "INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (7, '2025-03-03', 'S0007', 'C1', 'P2', 'ECG')",
                 "INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA) VALUES (8, "
                 "'2025-03-04', 'T0008', 'D´A', 'P1')",
                 "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (9, '2025-03-05', 'R0009', 'C1', 'P1', 'ECG')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // The window goes first, since it was built on the context's data module. The opener behind
    // RefertoDaDocumento() is not a member of the fixture and would outlast the test, so it is
    // emptied for the next one.
    void TearDown() override
    {
        f.reset();
        RefertoDaDocumento() = nullptr;
        ConContesto::TearDown();
    }
    // A context already opened by the test is kept; otherwise one is opened here. Rows meant to be
    // in the list from the start have to be inserted before this call.
    void apri()
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TRefertiForm>(nullptr, contesto->CellaDataModule);
    }
    // Reads the archive and not the window's list, so a test sees what was stored. The order by
    // CODICE makes last() the newest report, and the expected rows depend on the order of the
    // columns: index 3 is TIPODOCUMENTO.
    QList<QVariantList> referti()
    {
        return LeggiRighe(inst.archivio, "SELECT CODICE, DATA, IDFATTURA, TIPODOCUMENTO, CODICEPAZIENTE, "
                                         "CODICEPROFESSIONISTA, PRESTAZIONE, TESTO FROM REFERTI ORDER BY CODICE");
    }
    // Sets all six fields of the edit frame at once. An empty string clears its field, so a caller
    // has to pass again each value it wants to keep.
    void compila(const QString &data, const QString &fattura, const QString &paziente, const QString &professionista,
                 const QString &prestazione, const QString &testo)
    {
        f->EditDataReferto2->setText(data);
        f->EditIDFattura2->setText(fattura);
        f->EditCodiceCliente2->setText(paziente);
        f->EditCodiceProfessionista2->setText(professionista);
        f->MemoPrestazione2->setPlainText(prestazione);
        f->MemoTesto2->setPlainText(testo);
    }
};

} // namespace

// The first report takes code 1; Annulla leaves nothing; the commands on an
// empty list say so; a save writes every field, apostrophes as "´", empty
// fields as NULL.
TEST_F(Referti, NuovoAnnullaEMemorizza)
{
    apri();
    EXPECT_TRUE(f->windowTitle().startsWith("Gestione referti - Utente: "));
    // Every pair must have the same type for the braced list to be deduced, which is why the two
    // literal messages are built as QString. No report exists yet, so each button must answer with
    // its message alone.
    for (auto [b, m] : {std::pair{Parte<QPushButton>(f, "ButtonEdit"), MessaggiEditazione::PremereNuovo},
                        std::pair{Parte<QPushButton>(f, "ButtonElimina"), MessaggiEditazione::TabellaVuota},
                        std::pair{f->ButtonVisualizza, QStringLiteral("Nessun record selezionato")},
                        std::pair{f->ButtonStampa, QStringLiteral("Nessun record selezionato")}}) {
        copione->Messaggio(m);
        b->click();
        VerificaCopione();
    }
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "1");
    // Nuovo writes the key row at once, before anything is saved: the archive already holds one
    // report here, and Annulla has to delete it again. The code is then free, and the next Nuovo
    // takes 1 once more.
    EXPECT_EQ(referti().size(), 1);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(referti().size(), 0);

    Parte<QPushButton>(f, "ButtonNuovo")->click();
    compila("14/03/2025", "5", "D'A", "P1", "ECG d'urgenza", "Ritmo sinusale.\nNessun'altra anomalia.");
    // The patient's name, the speciality and the document's number are filled in from timers, not
    // while the text is being set. Without firing them the checks below would read fields not yet
    // updated.
    pausa(f.get());
    EXPECT_EQ(f->Cliente2.RagSoc->text(), "D´AMICO LUCA");
    EXPECT_EQ(f->Profess2.Specialita->text(), "Cardiologia");
    EXPECT_EQ(f->StaticNFattura2->text(), "F0005");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // The plain apostrophes typed above come back as "´" in the patient's code, the service and
    // the text. The fourth value is NULL because a report on an invoice, kind 0, stores no kind.
    EXPECT_EQ(referti(), (QList<QVariantList>{{1, QDate(2025, 3, 14), 5, QVariant(), "D´A", "P1", "ECG d´urgenza",
                                               "Ritmo sinusale.\nNessun´altra anomalia."}}));

    // emptied: NULL everywhere but the patient
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // The patient stays filled in because a save without one is refused; the other five fields may
    // be empty.
    compila("", "", "C1", "", "", "");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(referti(),
              (QList<QVariantList>{{1, QVariant(), QVariant(), QVariant(), "C1", QVariant(), QVariant(), QVariant()}}));
    pausa(f.get());
    EXPECT_EQ(f->Cliente1.RagSoc->text(), "ROSSI MARIO");

    copione->Messaggio(MessaggiEditazione::DomandaEliminazione, mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(referti().size(), 0);
}

// Each check refuses in its order with its message, the save kept open; a
// failed save deletes the key row and the next save writes it again.
TEST_F(Referti, ControlliEMemorizzazioneFallita)
{
    apri();
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    // Each case passes the checks that come before the one it is meant to fail. Invoice 6 is a
    // pre-invoice's ID, so a typed number is looked for in FATTURE and not found; "abc" gets the
    // same message as a missing invoice. An empty date or invoice is accepted, which lets the last
    // three cases reach the patient and the professional.
    struct Caso {
        const char *data, *fattura, *paziente, *professionista;
        QString messaggio;
    } casi[] = {
        {"31/02/2020", "5", "C1", "P1", "Specificare una data valida per \"Data\""},
        {"", "6", "C1", "P1", "Attenzione: la fattura inserita è inesistente"},
        {"", "abc", "C1", "P1", "Attenzione: la fattura inserita è inesistente"},
        {"", "", "", "P1", "Attenzione: è necessario inserire un paziente"},
        {"", "", "X9", "P1", "Attenzione: il cliente inserito è inesistente"},
        {"", "", "C1", "P9", "Attenzione: impostato un codice professionista inesistente"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString());
        compila(c.data, c.fattura, c.paziente, c.professionista, "", "");
        copione->Messaggio(c.messaggio);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        // A refusal leaves the report being inserted, so the next case fills in the same one
        // without pressing Nuovo again.
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    }
    EXPECT_EQ(f->EditDataReferto2->text(), "");
    // a date refused keeps its text, to be corrected
    compila("31/02/2020", "", "C1", "P1", "", "");
    copione->Messaggio("Specificare una data valida per \"Data\"");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->EditDataReferto2->text(), "31/02/2020");

    // the save refused by the archive: the key row goes, the next save makes it again
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    // The trigger acts before an update and not before an insert: the key row goes in normally and
    // the failure comes when the save fills in its fields. It looks for one exact text, so the
    // corrected text passes.
    inst.SQLArchivio("CREATE TRIGGER REFERTI_GUASTO FOR REFERTI BEFORE UPDATE AS BEGIN "
                     "IF (NEW.TESTO = 'GUASTO') THEN EXCEPTION GUASTO; END");
    compila("01/04/2025", "", "C1", "", "", "GUASTO");
    copione->Messaggio(MessaggiEditazione::ErroreMemorizzazione);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(referti().size(), 0);
    // Only the text is changed. The date and the patient in the row expected below therefore show
    // that the failed save left the other fields as they were typed.
    f->MemoTesto2->setPlainText("Referto corretto");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(referti(), (QList<QVariantList>{{1, QDate(2025, 4, 1), QVariant(), QVariant(), "C1", QVariant(),
                                               QVariant(), "Referto corretto"}}));
}

// A report made from each kind keeps the document and its kind: the browse
// frame shows that document's number, an edit saves against its own table
// (another kind's ID refused in FATTURE before); a service without a price
// list row gives no text; an unknown document is refused.
TEST_F(Referti, DaOgniTipoDiDocumento)
{
    apri();
    // Kind 0 is stored as NULL and 1 to 4 as themselves. The service text is missing for two
    // different reasons: document 7 has the service ECG but its professional P2 has no such row in
    // PRESTAZ, while document 8 has no service at all.
    struct Caso {
        int tipo, id;
        QVariant tipoSalvato;
        QString numero, paziente, professionista;
        QVariant prestazione;
    } casi[] = {
        {0, 5, QVariant(), "F0005", "C1", "P1", "Elettrocardiogramma"},
        {1, 6, 1, "P0006", "C1", "P1", "Elettrocardiogramma"},
        {2, 7, 2, "S0007", "C1", "P2", QVariant()},
        {3, 8, 3, "T0008", "D´A", "P1", QVariant()},
        {4, 9, 4, "R0009", "C1", "P1", "Elettrocardiogramma"},
    };
    int codice = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        ASSERT_TRUE(f->GeneraRefertoDaFattura(QString::number(c.id), c.tipo));
        ++codice;
        EXPECT_EQ(f->CodiceRiga(), QString::number(codice));
        const auto r = referti().last();
        // The report is dated today and not with its document's date: document 5 is of 1 March
        // 2025, but its report takes the current date. The text is left NULL for the user to
        // write.
        EXPECT_EQ(r, (QVariantList{codice, QDate::currentDate(), c.id, c.tipoSalvato, c.paziente, c.professionista,
                                   c.prestazione, QVariant()}));
        pausa(f.get());
        EXPECT_EQ(f->StaticNFattura1->text(), c.numero);
        // edited and saved: accepted against its own kind's table
        Parte<QPushButton>(f, "ButtonEdit")->click();
        // The kind has to be read back when the edit begins, with a stored NULL counting as 0;
        // otherwise the save below would look for ID 6 in FATTURE and refuse it.
        EXPECT_EQ(f->TipoDocumentoEditazione(), c.tipo);
        f->MemoTesto2->setPlainText("Visto");
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(referti().last()[3], c.tipoSalvato);
    }
    // another ID typed over a pre-invoice's is an invoice's, checked in FATTURE
    ASSERT_TRUE(f->Localizza("CODICE", 2));
    // Report 2 came from pre-invoice 6. Typing another ID drops that kind: 9 is only in FTPROF and
    // is refused, 5 is in FATTURE and is accepted, and the stored kind turns from 1 into NULL.
    Parte<QPushButton>(f, "ButtonEdit")->click();
    f->EditIDFattura2->setText("9");
    copione->Messaggio("Attenzione: la fattura inserita è inesistente");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    f->EditIDFattura2->setText("5");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT IDFATTURA, TIPODOCUMENTO FROM REFERTI WHERE CODICE=2"),
              (QList<QVariantList>{{5, QVariant()}}));

    copione->Messaggio("Impossibile trovare la fattura con ID 77");
    EXPECT_FALSE(f->GeneraRefertoDaFattura("77", 0));
    // Text that is not a number is refused like an unknown ID and shown in the message as it was
    // given. The count below is still five, so neither refusal leaves a key row behind.
    copione->Messaggio("Impossibile trovare la fattura con ID 5'--");
    EXPECT_FALSE(f->GeneraRefertoDaFattura("5'--", 0));
    VerificaCopione();
    EXPECT_EQ(referti().size(), 5);
}

// "&Genera referto" of the document window: the report made and the window
// shown on it.
TEST_F(Referti, ApritoreDelDocumento)
{
    // The context is opened without apri because the opener builds a window of its own; the
    // fixture's pointer stays empty in this test.
    ApriContesto();
    InstallaApritoriReferti();
    copione->Modale("RefertiForm", [](QDialog *d) {
        auto *r = qobject_cast<TRefertiForm *>(d);
        EXPECT_EQ(r->CodiceRiga(), "1");
        EXPECT_EQ(r->EditIDFattura1->text(), "6");
        return int(mrCancel);
    });
    RefertoDaDocumento()(nullptr, contesto->CellaDataModule, "6", 1);
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TIPODOCUMENTO FROM REFERTI WHERE CODICE=1"), 1);
}

// A report edited on another workstation can be neither edited nor deleted.
TEST_F(Referti, AltraPostazione)
{
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, CODICEPAZIENTE) VALUES (1, 'C1')");
    apri();
    // The update changes no value, but its open transaction holds the row until the object is
    // destroyed at the end of the test. Both the edit and the deletion below meet that hold.
    LockEsterno altro(inst.archivio, "UPDATE REFERTI SET CODICE=CODICE WHERE CODICE=1");
    copione->Messaggio(RecordInUso);
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    copione->Messaggio(RecordInUso);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(referti().size(), 1);
}

// The criteria: those that read are taken, the others left out; the summary
// lists the taken ones.
TEST_F(Referti, Ricerche)
{
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, CODICEPROFESSIONISTA) VALUES (1, "
                     "'2025-03-14', 'D´A', 'P1')");
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE) VALUES (2, '2025-03-15', 'C1')");
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    // Neither this code nor the date below can be read as its type. They are dropped without a
    // message, so the patient is the only criterion left.
    f->EditCodiceRic->setText("abc");
    f->EditDataRefertoRic->setText("31/02/2020");
    f->EditCodicePazienteRic->setText("D'A");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    // The summary shows the apostrophe as typed, while the search still finds the patient stored
    // as D´A. Report 2 cannot be located afterwards because the list holds only the selected rows.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "CODICEPAZIENTE=D'A;");
    EXPECT_EQ(f->CodiceRiga(), "1");
    EXPECT_FALSE(f->Localizza("CODICE", 2));
    Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    f->EditDataRefertoRic->setText("15/03/2025");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    // The patient typed for the first search is no longer listed: cancelling the selection also
    // clears its criteria. With D'A still in force, report 2, which belongs to C1, would not be
    // found.
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "DATA=15/03/2025;");
    EXPECT_EQ(f->CodiceRiga(), "2");
}

// The print: the request in its order over the form's two tables, which hold
// one header row (speciality for the professional) and one rows row while
// the library reads them and are empty after; a report without patient,
// professional or date; a second action refills them; the tables dropped
// on close.
TEST_F(Referti, Stampa)
{
    // Takes the place of the print library for this test and keeps each request it receives,
    // numbered from 0, so the text sent can be compared without printing anything.
    Sostituto plevon(inst, "libPlevon.so");
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, CODICEPROFESSIONISTA, PRESTAZIONE, TESTO) "
                     "VALUES (1, '2025-03-14', 'C1', 'P1', 'ECG', 'Ritmo sinusale')");
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, CODICEPROFESSIONISTA) VALUES (2, 'P2')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'CittaDitta', 'Vicenza')");
    apri();
    TStRefertiForm s(nullptr, contesto->CellaDataModule, "1");
    const QString t = s.TabellaTestate(), r = s.TabellaRighe();
    EXPECT_TRUE(t.startsWith("TMP_ST_USER1_"));
    // Reads a print table through the context's own connection, in a transaction started and
    // committed on each call. The query sits in an inner block so that it is destroyed before the
    // commit. Values come in the order of the table's columns, as the expected rows list them.
    auto leggi = [&](const QString &sql) {
        TTabXForm *x = *contesto->CellaTabX;
        TransazionePropria tr(nullptr, x->IBDatabase1());
        tr.StartTransaction();
        QList<QVariantList> righe;
        {
            IBQuery q(nullptr, x->IBDatabase1(), &tr);
            q.SQL = {sql};
            q.Open();
            for (; !q.Eof(); q.Next()) {
                QVariantList v;
                for (int i = 0; i < q.FieldCount(); ++i)
                    v << q.Fields(i).Value();
                righe << v;
            }
        }
        tr.Commit();
        return righe;
    };
    // The tables are filled directly here because a print action leaves them empty when it
    // returns, too late to look at their rows. For the same reason they have to be emptied by hand
    // afterwards.
    ASSERT_TRUE(s.PopolaTabelle());
    EXPECT_EQ(leggi("SELECT * FROM " + t),
              (QList<QVariantList>{{1, "Vicenza", "ROSSI MARIO", "Cardiologia", QDate(2025, 3, 14)}}));
    // binary blobs, as the rows table declares them
    EXPECT_EQ(leggi("SELECT * FROM " + r),
              (QList<QVariantList>{{1, 1, QByteArray("ECG"), QByteArray("Ritmo sinusale")}}));
    s.SvuotaTabelle();

    s.ButtonStampaMultiOpz->click();
    s.ButtonAnteprima->click();
    ASSERT_EQ(plevon.Chiamate().size(), 2);
    // The part common to both requests, left without its closing tag so that each comparison can
    // add the element of its own action before it.
    const QString attesa = "<RVMForm><ParametroArchivio>Archivio Curavel</ParametroArchivio><NomeReport>" + inst.bin +
                           "Report/Referti1.LST</NomeReport><TitoloStampa>Stampa referto</TitoloStampa>"
                           "<PercorsoTemporaneo>" +
                           inst.temp +
                           "</PercorsoTemporaneo><NascondiOpzioniPrint>1</NascondiOpzioniPrint>"
                           "<TabellaTestate>" +
                           t + "</TabellaTestate><TabellaRighe>" + r + "</TabellaRighe>";
    EXPECT_EQ(plevon.Richiesta(0), attesa + "<StampaMultiOpzDiretta>1</StampaMultiOpzDiretta></RVMForm>");
    EXPECT_EQ(plevon.Richiesta(1), attesa + "<AnteprimaDiretta>1</AnteprimaDiretta></RVMForm>");
    EXPECT_EQ(leggi("SELECT * FROM " + t).size() + leggi("SELECT * FROM " + r).size(), 0);
    s.ButtonEdita->click();
    EXPECT_TRUE(plevon.Richiesta(2).contains("<TitoloStampa>Editazione stampa referti</TitoloStampa>"));
    EXPECT_TRUE(plevon.Richiesta(2).endsWith("<EditaReportDiretto>1</EditaReportDiretto></RVMForm>"));
    // the mail button does nothing
    s.ButtonMailConPdf->click();
    // Still three requests: multiple-option print, preview and edit. The mail button has added
    // none.
    EXPECT_EQ(plevon.Chiamate().size(), 3);

    TStRefertiForm nudo(nullptr, contesto->CellaDataModule, "2");
    ASSERT_TRUE(nudo.PopolaTabelle());
    // P2 has no speciality, so the header falls back to the professional's name, where report 1
    // shows "Cardiologia". The missing patient and date stay NULL and do not stop the row from
    // being written.
    EXPECT_EQ(leggi("SELECT * FROM " + nudo.TabellaTestate()),
              (QList<QVariantList>{{1, "Vicenza", QVariant(), "NERI LUCA", QVariant()}}));
    EXPECT_EQ(leggi("SELECT * FROM " + nudo.TabellaRighe()), (QList<QVariantList>{{1, 1, QVariant(), QVariant()}}));
    nudo.SvuotaTabelle();
    nudo.EliminaTabelle();
    s.EliminaTabelle();
    // RDB$RELATIONS is Firebird's own list of tables, so this shows that the tables were dropped
    // and not just emptied. Both print windows must have dropped theirs before the count.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_'"),
              0);

    // "&Stampa" of the reports window asks first
    f->Localizza("CODICE", 1);
    // The refusal must send nothing: after both clicks the count goes from three to four, the one
    // request coming from the confirmed print.
    copione->Messaggio("Stampare il referto?", mrNo);
    f->ButtonStampa->click();
    copione->Messaggio("Stampare il referto?", mrYes);
    f->ButtonStampa->click();
    VerificaCopione();
    ASSERT_EQ(plevon.Chiamate().size(), 4);
    EXPECT_TRUE(plevon.Richiesta(3).endsWith("<StampaDiretta>1</StampaDiretta></RVMForm>"));
}

// The real report library: the preview of a long report, read back from
// the PDF: town, date, patient, professional, service and all of the text.
TEST_F(Referti, StampaReale)
{
    // The compiled library and the report's layout are copied into the test installation before
    // the window is opened, since this test goes through the real printing path.
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    QDir().mkpath(inst.bin + "Report");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(CURAVEL_SOURCE_DIR "/report/Referti1.LST"), inst.bin + "Report/Referti1.LST"));
    // The paragraphs are numbered so that the check on the first and on the last one shows whether
    // the text was cut at either end.
    QStringList paragrafi;
    for (int i = 1; i <= 120; ++i)
        paragrafi << QStringLiteral("Paragrafo %1 del referto con il suo testo.").arg(i);
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, CODICEPROFESSIONISTA, PRESTAZIONE, TESTO) "
                     "VALUES (1, '2025-03-14', 'C1', 'P2', 'Elettrocardiogramma', '" +
                     paragrafi.join("\n") + "')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'CittaDitta', 'Vicenza')");
    apri();
    const QString pdf = inst.temp + "referto.pdf";
    // The windows are nested, so the preview's handler is scripted inside the print window's,
    // before the click that opens the preview.
    copione->Modale("StRefertiForm", [&](QDialog *d) {
        copione->Modale("AnteprimaPlevon", [&](QDialog *a) {
            EXPECT_EQ(a->windowTitle(), QString("Stampa referto"));
            QPrinter p(QPrinter::HighResolution);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            // The preview draws its pages in answer to this signal. Emitting it with a printer set
            // to PDF makes the same drawing go to a file, which is finished when the printer is
            // destroyed at the end of the handler.
            emit qobject_cast<QPrintPreviewDialog *>(a)->paintRequested(&p);
            return int(mrCancel);
        });
        d->findChild<QPushButton *>("ButtonAnteprima")->click();
        return int(mrCancel);
    });
    f->ButtonVisualizza->click();
    VerificaCopione();
    const QString testo = TestoPDF(pdf);
    for (const char *atteso : {"Vicenza", "14/03/2025", "ROSSI MARIO", "NERI LUCA", "Elettrocardiogramma",
                               "Paragrafo 1 del", "Paragrafo 120 del"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
}

// The registry of professionals opened on the reports' context, from the
// browse and from an edit, and saved there: the reports' list stays open on
// its row, and the report's own edit saves afterwards.
TEST_F(Referti, RegistroProfessionistiLasciaLaListaAperta)
{
    // Two reports are needed, with the second one current: a list closed and opened again would
    // fall back to the first row and be noticed.
    for (const char *r : {"(1, '2025-03-01', 'C1', 'P1', 'primo')", "(2, '2025-03-02', 'C1', 'P2', 'secondo')"})
        inst.SQLArchivio(QString("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, CODICEPROFESSIONISTA, TESTO) "
                                 "VALUES ") +
                         r);
    InstallaApritoriAnagrafiche();
    apri();
    ASSERT_TRUE(f->Localizza("CODICE", 2));
    // Returns the handler for one visit to the registry. The name is captured by value because the
    // handler runs later, when the window opens. Both buttons are expected to open the registry
    // already in edit on the report's professional.
    const auto salvaProfessionista = [](const QString &nome) {
        return [nome](QDialog *d) {
            auto *p = static_cast<TProfessForm *>(d);
            EXPECT_EQ(p->StatoEditazione(), StatoEdit::Editazione);
            p->EditRagSoc2->setText(nome);
            Parte<QPushButton>(p, "ButtonMemorizza")->click();
            return p->result();
        };
    };
    copione->Modale("ProfessForm", salvaProfessionista("NERI LUCA MARIA"));
    f->ButtonConsultaProfess->click();
    VerificaCopione();
    EXPECT_FALSE(f->ListaVuota());
    EXPECT_EQ(f->CodiceRiga(), "2");

    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The same registry is saved while the report's own edit is open. The edit must survive that
    // save: the text is set only afterwards and still has to reach the archive.
    copione->Modale("ProfessForm", salvaProfessionista("NERI LUCA"));
    f->ButtonEditaProfess->click();
    VerificaCopione();
    f->MemoTesto2->setPlainText("secondo, rivisto");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->CodiceRiga(), "2");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM REFERTI WHERE CODICE=2").toString(), "secondo, rivisto");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT RAGSOC FROM PROFESS WHERE CODICE='P2'").toString(), "NERI LUCA");
}

// The entry opens the window modeless on its own context; closing is refused
// while a report is being written.
TEST_F(Referti, Voce)
{
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, CODICEPAZIENTE) VALUES (1, 'C1')");
    EXPECT_EQ(ShowRefertiFormX(1, 7), 0);
    TRefertiForm *w = nullptr;
    // The entry returns only a number, so its window is looked for by type among the application's
    // top-level widgets.
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TRefertiForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_EQ(w->CodiceRiga(), "1");
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    // With a report being inserted, closing only shows this message and the window stays. Annulla
    // has to end the insertion before Chiudi can close it.
    copione->Messaggio(MessaggiEditazione::Chiusura);
    w->close();
    VerificaCopione();
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    // The closed window is deleted through a posted event, and no event loop is running here to
    // deliver it. Without this call the window and its context would still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}
