// The header edit frame of the five document kinds, in a window that calls
// it as the document form does, on a real archive: codes typed and decoded,
// look-ups answered by the recording stand-in, buttons clicked, dialogs
// answered by the script; then what the archive holds.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "../../foundation/richieste/Sostituti.h"
#include "FinestraTestata.h"
#include "Installazione.h"
#include "Parti.h"
#include "documents/DialoghiDocumenti.h"
#include "foundation/Comandi.h"
#include "foundation/EditData.h"
#include "foundation/MessaggiEditazione.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "registries/ProfessForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Asked for the kinds whose descriptor has testi.timbro set; the others get a shorter question
// without the stamp.
const QString DomandaTesto = QStringLiteral("Generare nel testo la descrizione della prestazione e il timbro?");
// Start of the duplicate warning: Rifiuti appends the number and date to it, and also uses it to
// recognise that case.
const QString ErroreMemorizza = QStringLiteral("Attenzione: esiste già un documento n° ");

// Fixture that fills the registries, opens the window on a chosen kind and offers helpers that
// type, fire timers and read back columns. Tests that insert documents directly use ids from 40 to
// 75, below the generators' start.
class TestataDocumenti : public DocumentiTest {
protected:
    void SetUp() override
    {
        // The rows are chosen against each other: VIS belongs to P1 and ECO to P2, so ECO typed
        // under P1 is unknown; C´2 holds the acute accent that replaces the apostrophe in stored
        // text; ROTTO is a real client, so it passes the frame's check and fails in the engine,
        // where ScritturaFallita puts a trigger.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF) VALUES ('C1', "
                 "'ROSSI MARIO', 'VIA ROMA 1', '20100', 'MILANO', 'MI', '01234567890', 'RSSMRA80A01F205X')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C´2', 'D´ANGELO PIA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('ROTTO', 'CLIENTE CHE NON SI SALVA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, ISCROM, SPECIALITA, TTITOLO, TRAGSOC) VALUES ('P1', "
                 "'BIANCHI LUCA', 'Dott.', 'OM123', 'CARDIOLOGIA', '1', '1')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, SPECIALITA) VALUES ('P2', 'VERDI ANNA', 'MEDICINA DEL LAVORO')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "PREZZOUNITARIO, PERCENTUALE) VALUES ('P1', 'VIS', 'Visita cardiologica', 'con ECG', 100, 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE) VALUES ('P2', 'ECO', 'Ecografia', 40, 20)",
                 "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('RB', 'Assegno con bollo')",
                 "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('RN', 'Bonifico')",
                 "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (1, 'SPORT', 'Medicina sportiva')",
                 "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (2, 'AZ', 'Aziende')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // The base set-up runs after the inserts, so what it opens starts from a filled archive.
        DocumentiTest::SetUp();
        // New documents take their ids after 100, clear of the fixed ids the tests write
        // themselves.
        for (const DescrittoreDocumento &d : Descrittori())
            esegui(QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(d.generatoreId)));
        rinfresca();
    }
    void TearDown() override
    {
        // The window goes first, because its query works on the database and transaction of the
        // context that the base then tears down.
        finestra.reset();
        DocumentiTest::TearDown();
    }

    std::unique_ptr<FinestraTestata> finestra;
    // Borrowed from finestra: it dangles after finestra.reset() until the next apri.
    TFrameFattureEdit2 *f = nullptr;

    void apri(int tipo, const QString &professionista = {})
    {
        // The new window is built before the assignment destroys the previous one, so two can
        // exist for a moment when a test calls apri in a loop.
        finestra =
            std::make_unique<FinestraTestata>(contesto->CellaTabX, contesto->CellaDataModule, tipo, professionista);
        f = finestra->Frame;
        finestra->show();
        finestra->activateWindow();
        // Key presses and hasFocus need an active window. A failed ASSERT here leaves apri alone,
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    }
    // A click on the radio button's mark, as the operator chooses an item.
    static void scegli(QRadioButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Typed codes are decoded by timers, so a label read before its timer has fired still shows
    // the old text. Tests call this between typing and reading.
    static void attendi(QTimer *t) { EXPECT_TRUE(FaiScattareFinoAllaQuiete(t)); }
    // Types into a field as the operator does, replacing what it held.
    static void scrivi(QLineEdit *e, const QString &testo)
    {
        e->setFocus();
        e->selectAll();
        // Typing an empty string sends no key and would leave the selected text in place, so
        // Delete clears it.
        if (testo.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, testo);
    }
    void compila(const QString &cliente, const QString &professionista, const QString &prestazione)
    {
        scrivi(f->EditCodiceCliente, cliente);
        // The professional's own invoice has this field read-only, already filled by the
        // insertion; the argument is then ignored.
        if (!f->EditCodiceProfessionista->isReadOnly())
            scrivi(f->EditCodiceProfessionista, professionista);
        scrivi(f->EditCodicePrestazione, prestazione);
        // The professional is decoded before the service, since a service code is looked up among
        // that professional's services.
        attendi(f->TimerCliente);
        attendi(f->TimerProfessionista);
        attendi(f->TimerPrestazione);
    }
    QString colonna(int tipo, const QString &col, const QString &id)
    {
        // A null column comes back as the word NULL, which the expectations compare with; this
        // keeps it apart from 0 and from an empty text.
        return testo(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(col, testata(tipo), id));
    }
    static QString testata(int tipo) { return Descrittore(tipo)->Testata(); }
    int righe(int tipo, const QString &id)
    {
        return valore(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDFATTURA=%2").arg(Descrittore(tipo)->Righe(), id))
            .toInt();
    }
    // A document of professional P2 (no stamp rows) written by another workstation, committed.
    void documento(int tipo, int id, const QString &data, const QString &numero, const QString &altro = {},
                   const QString &valori = {})
    {
        // altro and valori must name the same number of columns and values, and go in as they are,
        // so a text value brings its own quotes. With "TOTALEIMPORTI" and "100" the list ends in
        // "PAGAMENTO,TOTALEIMPORTI" and the values in "0, 0,100". TIPOIVA and TIPOFATT are fixed
        // here; tests that need others update the row afterwards.
        esegui(QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA, FLAG3, PAGAMENTO%2) VALUES (%3, '%4', '%5', 'STD UNO', 0, 'C1', "
                              "'P2', 0, 0%6)")
                   .arg(testata(tipo), altro.isEmpty() ? QString() : "," + altro)
                   .arg(id)
                   .arg(data, numero, valori.isEmpty() ? QString() : "," + valori));
        rinfresca();
    }
};

// A new document of each kind: the codes decoded as they are typed, the one
// question on the text rows, rows and totals after Yes, none after No; the
// header written with the user, the codes and the flags.
TEST_F(TestataDocumenti, NuovoDocumentoDiOgniTipo)
{
    for (const DescrittoreDocumento &d : Descrittori()) {
        SCOPED_TRACE(d.testata);
        const int tipo = d.tipo;
        apri(tipo, QStringLiteral("P1"));
        // Both answers run in the same window, so the second document also shows that nothing of
        // the first is left in the frame.
        for (const bool si : {true, false}) {
            ASSERT_TRUE(finestra->Nuovo(0, oggi));
            const QString id = finestra->Id;
            EXPECT_EQ(f->EditID->text(), id);
            EXPECT_EQ(f->EditDataDocumento->text(), "10/03/2025");
            EXPECT_EQ(f->EditTipoFatt->text(), "STD UNO");
            EXPECT_TRUE(f->PanelT0->isVisible());
            // The defaults of a new document: standard type, the panel of VAT mode 0 and the first
            // payment choice.
            EXPECT_EQ(f->RadioPagamento->ItemIndex(), 0);
            compila("C1", "P1", "VIS");
            EXPECT_EQ(f->StaticRagSocC->text(), "ROSSI MARIO");
            EXPECT_EQ(f->StaticCittaC->text(), "MILANO");
            EXPECT_EQ(f->StaticCFC->text(), "RSSMRA80A01F205X");
            EXPECT_EQ(f->StaticRagSocP->text(), "BIANCHI LUCA");
            EXPECT_EQ(f->StaticIscrOMP->text(), "OM123");
            EXPECT_EQ(f->StaticDescrPrestaz1->text(), "Visita cardiologica");
            EXPECT_EQ(f->StaticDescrPrestaz2->text(), "con ECG");
            QTest::mouseClick(f->CheckBolloVirtuale, Qt::LeftButton);

            // The answer must be queued before the click, because the click runs the whole save,
            // question included, before it returns.
            copione->Messaggio(d.testi.timbro ? DomandaTesto
                                              : QStringLiteral("Generare nel testo la descrizione della prestazione?"),
                               si ? mrYes : mrNo);
            f->ButtonMemorizza->click();
            VerificaCopione();
            EXPECT_EQ(finestra->Stato, 0);
            EXPECT_EQ(colonna(tipo, "CODICECLIENTE", id), "C1");
            EXPECT_EQ(colonna(tipo, "CODICEPROFESSIONISTA", id), "P1");
            EXPECT_EQ(colonna(tipo, "CODICEPRESTAZIONE", id), "VIS");
            EXPECT_EQ(colonna(tipo, "BOLLOVIRTUALE", id), "1");
            // Controls left alone are not stored alike: FLAG3 and PAGAMENTO become 0 and OP2
            // becomes 2, while an empty stamp duty (FLAG1) and an unchosen consent stay null.
            EXPECT_EQ(colonna(tipo, "FLAG3", id), "0");
            EXPECT_EQ(colonna(tipo, "PAGAMENTO", id), "0");
            EXPECT_EQ(colonna(tipo, "OP2", id), "2");
            EXPECT_EQ(colonna(tipo, "FLAG1", id), "NULL");
            EXPECT_EQ(colonna(tipo, "CONSENSO730", id), "NULL");
            if (si) {
                // service row, second description, and the stamp of kinds 0-3
                EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDFATTURA=%2 AND "
                                                "DESCRIZIONE='Prestazione effettuata da:'")
                                     .arg(d.Righe(), id))
                              .toInt(),
                          d.testi.timbro ? 1 : 0);
                // Row 1 is the service itself, so its second description lands on row 2.
                EXPECT_EQ(
                    valore(
                        QStringLiteral("SELECT DESCRIZIONE FROM %1 WHERE IDFATTURA=%2 AND NRIGA=2").arg(d.Righe(), id))
                        .toString(),
                    "con ECG");
                // One service at price 100 gives a total of 100.00. After No there are no rows and
                // the total stays null rather than 0.
                EXPECT_EQ(colonna(tipo, "TOTALEIMPORTI", id), "100.00");
            } else {
                EXPECT_EQ(righe(tipo, id), 0);
                EXPECT_EQ(colonna(tipo, "TOTALEIMPORTI", id), "NULL");
            }
        }
        // The kind is fixed when the window is built, so the next one needs a new window.
        finestra.reset();
    }
}

// Each refusal: its warning, the focus on its field, nothing written.
TEST_F(TestataDocumenti, Rifiuti)
{
    // This setting brings in the plan fields (length, base price, check-up interval) that three of
    // the cases fill wrongly.
    impostazione("ModalitaOpBasic", "1");
    impostazione("AbilitaRifIncasso", "1");
    // A default reference is set for documents without stamp duty and none for those with it; the
    // last case relies on that gap.
    impostazione("RifIncassoDefNoBollo", "RN");
    // Same date as oggi, so a new document given the number 00007 collides with it.
    documento(TipoPreFattura, 50, "2025-03-10", "00007");
    // One refusal: prepara spoils a single field of an otherwise valid document, avviso is the
    // exact warning and campo the field that must get the focus. prepara and campo are functions
    // taking the frame because the table is built before apri creates it.
    struct Caso {
        const char *nome;
        int tipoIva;
        std::function<void(TFrameFattureEdit2 *)> prepara;
        QString avviso;
        std::function<QWidget *(TFrameFattureEdit2 *)> campo;
    };
    const std::vector<Caso> casi = {
        {"cliente vuoto", 0, [](TFrameFattureEdit2 *f) { f->EditCodiceCliente->clear(); },
         "Attenzione: è necessario specificare un cliente", [](auto *f) { return f->EditCodiceCliente; }},
        {"cliente inesistente", 0, [](TFrameFattureEdit2 *f) { f->EditCodiceCliente->setText("C9"); },
         "Attenzione: il cliente inserito è inesistente", [](auto *f) { return f->EditCodiceCliente; }},
        {"professionista inesistente", 0, [](TFrameFattureEdit2 *f) { f->EditCodiceProfessionista->setText("P9"); },
         "Attenzione: impostato un codice professionista inesistente",
         [](auto *f) { return f->EditCodiceProfessionista; }},
        {"prestazione inesistente", 0, [](TFrameFattureEdit2 *f) { f->EditCodicePrestazione->setText("XX"); },
         "Attenzione: impostato un codice prestazione inesistente", [](auto *f) { return f->EditCodicePrestazione; }},
        {"prestazione di un altro", 0, [](TFrameFattureEdit2 *f) { f->EditCodicePrestazione->setText("ECO"); },
         "Attenzione: impostato un codice prestazione inesistente", [](auto *f) { return f->EditCodicePrestazione; }},
        {"bollo di lettere", 0, [](TFrameFattureEdit2 *f) { f->EditValBolloT0->setText("due"); },
         "Specificare un numero valido per \"Bollo\"", [](auto *f) { return f->EditValBolloT0; }},
        {"bollo di lettere, IVA unica", 1, [](TFrameFattureEdit2 *f) { f->EditValBolloT1->setText("2,x"); },
         "Specificare un numero valido per \"Bollo\"", [](auto *f) { return f->EditValBolloT1; }},
        {"% IVA di lettere", 1, [](TFrameFattureEdit2 *f) { f->EditAliquotaT1->setText("22%'); --"); },
         "Specificare un numero valido per \"% IVA\"", [](auto *f) { return f->EditAliquotaT1; }},
        {"% IVA oltre il cento", 1, [](TFrameFattureEdit2 *f) { f->EditAliquotaT1->setText("150"); },
         "Valore \"150\" non valido per % IVA: sono ammessi valori da 0 a 100",
         [](auto *f) { return f->EditAliquotaT1; }},
        {"bollo con tre decimali", 0, [](TFrameFattureEdit2 *f) { f->EditValBolloT0->setText("2,005"); },
         "Valore \"2,005\" non valido per Bollo: sono ammessi al massimo 2 decimali",
         [](auto *f) { return f->EditValBolloT0; }},
        {"data e numero già usati", 0, [](TFrameFattureEdit2 *f) { f->EditNDocumento->setText("00007"); },
         ErroreMemorizza + "00007 in data 10/03/2025", [](auto *f) { return f->EditCodiceCliente; }},
        {"durata di 3,5", 0, [](TFrameFattureEdit2 *f) { f->EditDurataPiano->setText("3,5"); },
         "Inserire un valore numerico valido per \"Durata piano\"", [](auto *f) { return f->EditDurataPiano; }},
        {"prezzo base di lettere", 0, [](TFrameFattureEdit2 *f) { f->EditTotPrezzoBase->setText("mille"); },
         "Inserire un valore numerico valido per \"Tot. Prezzo base\"", [](auto *f) { return f->EditTotPrezzoBase; }},
        {"periodicità non intera", 0, [](TFrameFattureEdit2 *f) { f->EditPeriodControlli->setText("1.5"); },
         "Inserire un valore numerico valido per \"Periodicità controlli\"",
         [](auto *f) { return f->EditPeriodControlli; }},
        {"riferimento predefinito mancante", 0,
         [](TFrameFattureEdit2 *f) {
             // The stamp goes in before "Altro" is chosen, so the frame looks for the default of a
             // document with stamp duty. None is set, the combo stays empty and the save is
             // refused.
             f->EditValBolloT0->setText("2");
             f->RadioPagamento->Voce(3)->click();
         },
         "Quando si imposta pagamento \"altro\" è necessario indicare il riferimento per incasso",
         [](auto *f) { return f->ComboRifIncasso; }},
    };
    // One window serves the whole table: each case inserts its own document and cancels it at the
    // end.
    apri(TipoPreFattura);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(finestra->Nuovo(c.tipoIva, oggi));
        const QString id = finestra->Id;
        // Valid codes go in first, so the refusal can come from the spoiled field alone. No timer
        // is fired after prepara, so the save has to check the field's present text and not a
        // label decoded earlier.
        compila("C1", "P1", "VIS");
        c.prepara(f);
        copione->Messaggio(c.avviso);
        f->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_EQ(finestra->Stato, 1);
        QWidget *campo = c.campo(f);
        if (c.avviso.startsWith(ErroreMemorizza))
            campo = f->EditCodiceCliente; // the dialog's own field is not the frame's
        else
            EXPECT_TRUE(campo->hasFocus()) << qPrintable(
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("nessuno"));
        // Nuovo leaves the client null and C1 was typed in the form, so a null here shows that the
        // save stopped before writing the header.
        EXPECT_EQ(colonna(TipoPreFattura, "CODICECLIENTE", id), "NULL");
        EXPECT_EQ(righe(TipoPreFattura, id), 0);
        // a refused number stays as typed, for the operator to mend
        if (QString(c.nome).startsWith("bollo") || QString(c.nome).startsWith("% IVA")) {
            // The cast holds because the cases with these names point at line edits.
            EXPECT_FALSE(static_cast<QLineEdit *>(campo)->text().isEmpty());
        }
        // Deletes the inserted row, so the next case starts from the same archive.
        finestra->Annulla();
    }
}

// The same number on another day is no duplicate; an edit keeps its own number.
TEST_F(TestataDocumenti, DataENumero)
{
    // Number 00001 is used on 11 March, a day after oggi. The new document is still offered 00002:
    // the numbering goes on from it although its date is later.
    documento(TipoFattura, 50, "2025-03-11", "00001");
    apri(TipoFattura);
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    const QString id = finestra->Id;
    EXPECT_EQ(f->EditNDocumento->text(), "00002");
    compila("C1", "", "");

    // the dialog refuses a pair in use and stays open
    copione->Modale("CambioDataNumDocForm", [this](QDialog *d) {
        auto *c = static_cast<TCambioDataNumDocForm *>(d);
        EXPECT_EQ(c->EditDataDoc->text(), "10/03/2025");
        c->EditDataDoc->setText("11/03/2025");
        c->EditNumeroDoc->setText("00001");
        // Queued from inside the dialog's own step, because the warning is raised by ButtonOkClick
        // while the dialog is still open.
        copione->Messaggio("Attenzione: esiste già un documento n° 00001 in data 11/03/2025");
        c->ButtonOkClick();
        // Result 0 means the dialog was neither accepted nor cancelled, so it is still waiting for
        // a correction.
        EXPECT_EQ(c->result(), 0);
        // Only the date changes: 00001 on 11/03 belongs to document 50, while 00001 on 10/03 is
        // free, so the second attempt is accepted.
        c->EditDataDoc->setText("10/03/2025");
        c->ButtonOkClick();
        return c->result();
    });
    f->ButtonDataDocumento->click();
    VerificaCopione();
    EXPECT_EQ(f->EditNDocumento->text(), "00001");
    EXPECT_EQ(f->EditDataDocumento->text(), "10/03/2025");
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(colonna(TipoFattura, "NFATTURA", id), "00001");
    // Codes left empty are stored as null, not as empty text.
    EXPECT_EQ(colonna(TipoFattura, "CODICEPROFESSIONISTA", id), "NULL");
    EXPECT_EQ(colonna(TipoFattura, "CODICEPRESTAZIONE", id), "NULL");

    // Saved again with nothing changed. The duplicate check must leave out the document's own row,
    // or 00001 of 10/03 would be refused as already used by itself.
    ASSERT_TRUE(finestra->Edita(id));
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(finestra->Stato, 0);
}

// A mother's new date and number reach its internal documents; a plain
// document's change touches nothing else; the flag alone follows too.
TEST_F(TestataDocumenti, InterneSeguonoLaMadre)
{
    // Mother document 50 has type STD MOLTI, and 51 and 52 are its internal documents: their
    // number is the mother's followed by INT01 or INT02, and their type is INT UNO.
    documento(TipoFattura, 50, "2025-01-10", "00012", "TOTALEIMPORTI", "100");
    esegui("UPDATE FATTURE SET TIPOFATT='STD MOLTI' WHERE ID=50");
    documento(TipoFattura, 51, "2025-01-10", "00012INT01");
    documento(TipoFattura, 52, "2025-01-10", "00012INT02");
    esegui("UPDATE FATTURE SET TIPOFATT='INT UNO' WHERE ID IN (51, 52)");
    // The counter-example: 61 is numbered like an internal document of 60, but both keep the type
    // STD UNO, so 61 must not follow.
    documento(TipoFattura, 60, "2025-01-10", "00020");
    documento(TipoFattura, 61, "2025-01-10", "00020INT01");
    rinfresca();
    apri(TipoFattura);

    // Queues what the date and number dialog will do, then opens it; the new values reach the
    // archive with the later save.
    auto cambia = [this](const QString &data, const QString &numero) {
        copione->Modale("CambioDataNumDocForm", [data, numero](QDialog *d) {
            auto *c = static_cast<TCambioDataNumDocForm *>(d);
            c->EditDataDoc->setText(data);
            c->EditNumeroDoc->setText(numero);
            c->ButtonOkClick();
            return c->result();
        });
        f->ButtonDataDocumento->click();
    };
    ASSERT_TRUE(finestra->Edita("50"));
    EXPECT_EQ(f->EditTipoFatt->text(), "STD MOLTI");
    cambia("12/01/2025", "00015");
    f->ButtonMemorizza->click();
    VerificaCopione();
    // Gives each row as number, day and month, and FLAG3, read from the archive and not from the
    // frame, for example "00015INT01 12/01 0".
    const auto interne = [this](const QString &ids) {
        QStringList l;
        for (const QVariantList &r : LeggiRighe(inst.archivio, "SELECT NFATTURA, DATAFATTURA, FLAG3 FROM FATTURE "
                                                               "WHERE ID IN (" +
                                                                   ids + ") ORDER BY ID"))
            l << r[0].toString() + " " + r[1].toDate().toString("dd/MM") + " " + r[2].toString();
        return l;
    };
    // The leading 00012 becomes 00015 and the INT01 and INT02 endings stay; the date moves from
    // 10/01 to 12/01 on all three rows.
    EXPECT_EQ(interne("50,51,52"), QStringList({"00015 12/01 0", "00015INT01 12/01 0", "00015INT02 12/01 0"}));

    // the flag alone
    ASSERT_TRUE(finestra->Edita("50"));
    // No date or number changes this time, so the flag must be carried to the internal documents
    // without a renumbering to trigger it.
    QTest::mouseClick(f->CheckSegnalazione, Qt::LeftButton);
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(interne("50,51,52"), QStringList({"00015 12/01 1", "00015INT01 12/01 1", "00015INT02 12/01 1"}));

    ASSERT_TRUE(finestra->Edita("60"));
    cambia("12/01/2025", "00021");
    f->ButtonMemorizza->click();
    VerificaCopione();
    // 60 has its new number and date, while 61 keeps 00020INT01 and 10/01.
    EXPECT_EQ(interne("60,61"), QStringList({"00021 12/01 0", "00020INT01 10/01 0"}));
}

// Editing: the panel of each VAT mode, the local totals, a typed point as the
// decimal comma, amounts written as numbers, codes and notes with their
// apostrophes stored as "´", the classifications and the plan data.
TEST_F(TestataDocumenti, EditazioneEImporti)
{
    // The settings come before apri because the panel and the buttons are checked as soon as the
    // window is open, with no document loaded yet.
    impostazione("ModalitaOpBasic", "1");
    impostazione("ClassFT1PreFatt", "1");
    impostazione("TitoloClassFT1", "Settore");
    documento(TipoPreFattura, 50, "2025-03-10", "00003", "TOTALEIMPORTI,PERCIVA,CLASSFT1", "200,10,'SPORT'");
    // documento writes VAT mode 0, so the mode is changed afterwards; rinfresca then lets the
    // window read the changed row.
    esegui("UPDATE PREFATT SET TIPOIVA=1 WHERE ID=50");
    rinfresca();
    apri(TipoPreFattura);
    EXPECT_TRUE(f->PanelModalitaOpBasic->isVisible());
    EXPECT_TRUE(f->ButtonMappaDentale->isVisible());
    EXPECT_EQ(f->ButtonClassFT[0]->text(), "Settore");
    EXPECT_TRUE(f->ButtonClassFT[0]->isVisible());
    EXPECT_FALSE(f->ButtonClassFT[1]->isVisible());
    // Entry 0 is the empty choice and the rest follow the code, not the id: AZ has id 2 but comes
    // before SPORT. The code is padded to ten characters before the dash.
    EXPECT_EQ(f->ComboClassFT[0]->itemText(1), "AZ         - Aziende");

    ASSERT_TRUE(finestra->Edita("50"));
    EXPECT_TRUE(f->PanelT1->isVisible());
    EXPECT_FALSE(f->PanelT0->isVisible());
    EXPECT_EQ(f->EditAliquotaT1->text(), "10");
    EXPECT_EQ(f->ComboClassFT[0]->currentText(), "SPORT      - Medicina sportiva");
    // Loading a document fills in the client's code, but the name waits for the timer.
    EXPECT_EQ(f->StaticRagSocC->text(), "");
    attendi(f->TimerCliente);
    EXPECT_EQ(f->StaticRagSocC->text(), "ROSSI MARIO");

    scrivi(f->EditAliquotaT1, "22");
    QTest::keyClick(f->EditAliquotaT1, Qt::Key_Tab);
    // The point is typed on purpose: the field turns it into the decimal comma as it is entered.
    scrivi(f->EditValBolloT1, "2.5");
    EXPECT_EQ(f->EditValBolloT1->text(), "2,5");
    // 22% of the stored total of 200 is 44. With the stamp of 2,5 the document comes to 200 + 44 +
    // 2,5 = 246,5 once the stamp field is left.
    EXPECT_EQ(f->EditImportoIVAT1->text(), "44");
    QTest::keyClick(f->EditValBolloT1, Qt::Key_Tab);
    EXPECT_EQ(f->EditTotaleFatturaT1->text(), "246,5");
    // Typed with a plain apostrophe, the code still finds the client stored as C´2, and the save
    // writes the stored form.
    scrivi(f->EditCodiceCliente, "C'2");
    attendi(f->TimerCliente);
    EXPECT_EQ(f->StaticRagSocC->text(), QString::fromUtf8("D´ANGELO PIA"));
    scrivi(f->EditTotPrezzoBase, "1500,50");
    scrivi(f->EditDurataPiano, "12");
    f->MemoNote->setPlainText("l'esame ogni 3 mesi");
    f->ComboStatoDocumento->setCurrentIndex(1);
    // Back to the empty entry: the SPORT that the document had must be stored as null, not kept.
    f->ComboClassFT[0]->setCurrentIndex(0);
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(finestra->Stato, 0);
    EXPECT_EQ(colonna(TipoPreFattura, "CODICECLIENTE", "50"), QString::fromUtf8("C´2"));
    EXPECT_EQ(colonna(TipoPreFattura, "PERCIVA", "50"), "22.00");
    EXPECT_EQ(colonna(TipoPreFattura, "FLAG1", "50"), "2.50");
    // the stamp changed: the totals were recomputed from the (no) rows
    EXPECT_EQ(colonna(TipoPreFattura, "TOTALEIMPORTI", "50"), "0.00");
    EXPECT_EQ(colonna(TipoPreFattura, "TOTALEPREZZOBASE", "50"), "1500.50");
    EXPECT_EQ(colonna(TipoPreFattura, "STATODOCUMENTO", "50"), "ACCETTATO");
    EXPECT_EQ(colonna(TipoPreFattura, "DURATAPIANO", "50"), "12");
    // A plan number left empty is stored as null, not as 0.
    EXPECT_EQ(colonna(TipoPreFattura, "PERIODCONTROLLI", "50"), "NULL");
    EXPECT_EQ(colonna(TipoPreFattura, "NOTE", "50"), QString::fromUtf8("l´esame ogni 3 mesi"));
    EXPECT_EQ(colonna(TipoPreFattura, "CLASSFT1", "50"), "NULL");
    EXPECT_EQ(colonna(TipoPreFattura, "CLASSFT2", "50"), "NULL");

    // VAT mode 2: the total of the rate lines and the stamp
    esegui("UPDATE PREFATT SET TIPOIVA=2, IMPONIBILE1=100, ALIQUOTA1=22, IMPOSTA1=22, IMPONIBILE2=50, ALIQUOTA2=0, "
           "TOTALEFATTURA=172 WHERE ID=50");
    rinfresca();
    ASSERT_TRUE(finestra->Edita("50"));
    EXPECT_TRUE(f->PanelT2->isVisible());
    // The array counts from 0, so index 1 shows IMPONIBILE2.
    EXPECT_EQ(f->EditImponibileT2[1]->text(), "50");
    scrivi(f->EditValBolloT2, "2");
    QTest::keyClick(f->EditValBolloT2, Qt::Key_Tab);
    // The first group gives 100 + 22 and the second 50 at rate 0, which makes 172; the stamp of 2
    // brings it to 174.
    EXPECT_EQ(f->EditTotaleFatturaT2->text(), "174");
    finestra->Annulla();
}

// The VAT panels' local totals are exact: a half cent that a double of an
// amount this large puts under the half goes to the next cent, as the stored
// totals do.
TEST_F(TestataDocumenti, TotaliLocaliAlCentesimo)
{
    // In the first case 10% of 0,25 is 0,025, which goes up to 0,03 and gives 0,28. In the last,
    // 22% of 38137904,25 is 8390338,935, which goes up to 8390338,94 and gives 46528243,19.
    // Rounding a double just below the half would lose a cent in both.
    const struct {
        const char *cosa, *totaleImporti, *aliquota, *bollo, *iva, *totale;
    } casiT1[] = {
        {"mezzo centesimo", "0.25", "10", "0", "0,03", "0,28"},
        {"righe 16,75 + 52,01 + 31,24", "100.00", "22", "2,5", "22", "124,5"},
        {"imponibile alto", "38137904.25", "22", "0", "8390338,94", "46528243,19"},
    };
    // Serves as id and as document number, and runs on through both tables from 70 to 75.
    int id = 70;
    for (const auto &c : casiT1) {
        SCOPED_TRACE(c.cosa);
        // The rate is stored as 0, so the expected tax can come only from the rate typed below.
        documento(TipoPreFattura, id, "2025-03-10", QString::number(id), "TOTALEIMPORTI,PERCIVA",
                  QString::fromUtf8(c.totaleImporti) + ",0");
        esegui(QStringLiteral("UPDATE PREFATT SET TIPOIVA=1 WHERE ID=%1").arg(id));
        rinfresca();
        apri(TipoPreFattura);
        ASSERT_TRUE(finestra->Edita(QString::number(id)));
        scrivi(f->EditAliquotaT1, QString::fromUtf8(c.aliquota));
        // Leaving the field with Tab ends the entry, as the operator does, before the tax is read.
        QTest::keyClick(f->EditAliquotaT1, Qt::Key_Tab);
        EXPECT_EQ(f->EditImportoIVAT1->text(), QString::fromUtf8(c.iva));
        scrivi(f->EditValBolloT1, QString::fromUtf8(c.bollo));
        QTest::keyClick(f->EditValBolloT1, Qt::Key_Tab);
        EXPECT_EQ(f->EditTotaleFatturaT1->text(), QString::fromUtf8(c.totale));
        finestra->Annulla();
        // Annulla does not delete an edited document, so the next case needs an id of its own.
        ++id;
    }

    // In the first case the taxes are 0,01 and 0,02, so 0,30 + 0,03 + 2 = 2,33. In the second, 22%
    // of 38228972,75 is 8410374,005, which goes up to 8410374,01. In the third, 8432151,255 goes
    // up to 8432151,26, and the untaxed 0,02 is then added to reach 46760111,53.
    const struct {
        const char *cosa, *gruppi, *bollo, *totale;
    } casiT2[] = {
        {"0,1 + 0,2 al 10%", "IMPONIBILE1=0.10, ALIQUOTA1=10, IMPONIBILE2=0.20, ALIQUOTA2=10", "2", "2,33"},
        {"imponibile alto", "IMPONIBILE1=38228972.75, ALIQUOTA1=22", "0", "46639346,76"},
        {"due imponibili alti", "IMPONIBILE1=38327960.25, ALIQUOTA1=22, IMPONIBILE2=0.02, ALIQUOTA2=0", "0",
         "46760111,53"},
    };
    for (const auto &c : casiT2) {
        SCOPED_TRACE(c.cosa);
        documento(TipoPreFattura, id, "2025-03-10", QString::number(id));
        // The tax columns are left out, so the panel has to work out each group's tax from its
        // amount and rate.
        esegui(QStringLiteral("UPDATE PREFATT SET TIPOIVA=2, %1 WHERE ID=%2").arg(QString::fromUtf8(c.gruppi)).arg(id));
        rinfresca();
        apri(TipoPreFattura);
        ASSERT_TRUE(finestra->Edita(QString::number(id)));
        // Typing the stamp and leaving the field makes the panel recompute the total, even where
        // the stamp is 0.
        scrivi(f->EditValBolloT2, QString::fromUtf8(c.bollo));
        QTest::keyClick(f->EditValBolloT2, Qt::Key_Tab);
        EXPECT_EQ(f->EditTotaleFatturaT2->text(), QString::fromUtf8(c.totale));
        finestra->Annulla();
        ++id;
    }
}

// Kind 4: the professional's own number shown, the professional fixed, no
// stamp rows asked for, flag and payment written as 0 on every save.
TEST_F(TestataDocumenti, FatturaDelProfessionista)
{
    // Accounting is switched on so that the checks below tell two things apart: this kind shows
    // the posting flag, yet keeps the payment hidden even with accounting active.
    tx()->SetV(ChiaveContesto::AttivaContabilita, "Si");
    apri(TipoFatturaProf, QStringLiteral("P1"));
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    const QString id = finestra->Id;
    EXPECT_TRUE(f->EditNFTProf->isVisible());
    EXPECT_FALSE(f->EditNFTProf->text().isEmpty());
    EXPECT_EQ(f->EditCodiceProfessionista->text(), "P1");
    EXPECT_TRUE(f->EditCodiceProfessionista->isReadOnly());
    EXPECT_EQ(f->ButtonCodiceProfessionista->text(), "Profess.");
    EXPECT_FALSE(f->CheckSegnalazione->isVisible());
    EXPECT_FALSE(f->RadioPagamento->isVisible());
    EXPECT_TRUE(f->CheckContabilizzato->isVisible());
    f->AbilitaControlli(false);
    // With the controls disabled, the professional's button still works on this kind, unlike the
    // service button, which is disabled with the rest.
    EXPECT_TRUE(f->ButtonCodiceProfessionista->isEnabled());
    EXPECT_FALSE(f->ButtonCodicePrestazione->isEnabled());
    f->AbilitaControlli(true);

    Sostituto torvik(inst, "libTorvik.so");
    // An answer is left ready that would replace P1. The click must not reach the search at all,
    // so no call is recorded and P1 remains.
    torvik.Risposta("P2;");
    f->ButtonCodiceProfessionista->click();
    EXPECT_TRUE(torvik.Chiamate().isEmpty());
    compila("C1", "", "VIS");
    // The shorter question without the stamp, as this kind's descriptor asks for no stamp rows. No
    // leaves the document without text rows.
    copione->Messaggio("Generare nel testo la descrizione della prestazione?", mrNo);
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(colonna(TipoFatturaProf, "FLAG3", id), "0");
    EXPECT_EQ(colonna(TipoFatturaProf, "PAGAMENTO", id), "0");
    // The frame still shows the number after the save, so the stored one can be compared with the
    // field.
    EXPECT_EQ(colonna(TipoFatturaProf, "NFTPROF", id), f->EditNFTProf->text());
    EXPECT_EQ(colonna(TipoFatturaProf, "CODICEPROFESSIONISTA", id), "P1");
}

// What the settings show: the 730 consent with the client's previous
// document, the accounting-related controls, the collection reference and
// its defaults.
TEST_F(TestataDocumenti, ImpostazioniVisibili)
{
    impostazione("AbilitaConsenso730", "1");
    impostazione("AbilitaRifIncasso", "1");
    impostazione("RifIncassoDefNoBollo", "RN");
    impostazione("RifIncassoDefBollo", "RB");
    // Two earlier documents of client C1, both with consent 2; they supply the previous consent
    // shown when C1 is typed into a new document.
    documento(TipoFattura, 40, "2025-02-01", "00001", "CONSENSO730", "2");
    documento(TipoFattura, 41, "2025-02-02", "00002", "CONSENSO730,STAMPATO", "2,1");
    // Document 41 also gets payment 3 ("Altro") with reference RB and the occupational-medicine
    // flag FLAG2, for the printed-document steps further down.
    esegui("UPDATE FATTURE SET PAGAMENTO=3, RIFINCASSO='RB', FLAG2=1 WHERE ID=41");
    rinfresca();
    apri(TipoFattura);
    // without the accounting link, no payment and no posting flag
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    EXPECT_FALSE(f->RadioPagamento->isVisible());
    EXPECT_FALSE(f->CheckContabilizzato->isVisible());
    finestra->Annulla();
    // Switched on while the window is already open: the next Nuovo must take it into account, so
    // the controls' visibility cannot be settled once in Inizializza.
    tx()->SetV(ChiaveContesto::AttivaContabilita, "Si");

    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    const QString id = finestra->Id;
    EXPECT_TRUE(f->RadioConsenso730->isVisible());
    EXPECT_TRUE(f->RadioPagamento->isVisible());
    EXPECT_FALSE(f->ButtonScadenze->isVisible());
    EXPECT_FALSE(f->PanelRifIncasso->isVisible());
    compila("C1", "", "");
    EXPECT_EQ(f->LabelAvvisoConsenso730->text(), "Tipo consenso fattura prec.: NON ACCONSENTO");
    // The client's previous consent, value 2, is proposed as the choice of the new document as
    // well as told in the label.
    EXPECT_EQ(f->RadioConsenso730->ItemIndex(), 2);
    scegli(f->RadioConsenso730->Voce(1));

    // "Altro": the reference of a document without stamp duty
    scegli(f->RadioPagamento->Voce(3));
    EXPECT_TRUE(f->PanelRifIncasso->isVisible());
    EXPECT_EQ(f->ComboRifIncasso->currentText(), "Bonifico");
    // with the stamp typed after the choice, the save leaves the chosen one
    scrivi(f->EditValBolloT0, "2");
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(colonna(TipoFattura, "RIFINCASSO", id), "RN");
    EXPECT_EQ(colonna(TipoFattura, "CONSENSO730", id), "1");
    EXPECT_EQ(colonna(TipoFattura, "PAGAMENTO", id), "3");
    EXPECT_EQ(colonna(TipoFattura, "FLAG1", id), "2.00");

    // a printed document: its consent changed after a warning; the payment
    // of occupational medicine is hidden, its schedule shown
    ASSERT_TRUE(finestra->Edita("41"));
    EXPECT_EQ(f->ComboRifIncasso->currentText(), "Assegno con bollo");
    EXPECT_TRUE(f->CheckStampato->isChecked());
    // FLAG2 is set on this document, so the schedule button takes the place of the payment choice;
    // the click on the check box below swaps them back.
    EXPECT_TRUE(f->ButtonScadenze->isVisible());
    EXPECT_FALSE(f->RadioPagamento->isVisible());
    QTest::mouseClick(f->CheckMedicinaLavoro, Qt::LeftButton);
    EXPECT_TRUE(f->RadioPagamento->isVisible());
    EXPECT_FALSE(f->ButtonScadenze->isVisible());
    scegli(f->RadioConsenso730->Voce(1));
    // Moving away from "Altro" must also clear the reference: RB was stored and null is expected
    // after the save.
    scegli(f->RadioPagamento->Voce(1));
    // The warning comes because the document is marked as printed and its consent goes from 2 to
    // 1, so the paper no longer agrees with the archive.
    copione->MessaggioCon("Bisogna rimuovere manualmente la frase di non consenso");
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(colonna(TipoFattura, "RIFINCASSO", "41"), "NULL");
    EXPECT_EQ(colonna(TipoFattura, "CONSENSO730", "41"), "1");
    EXPECT_EQ(colonna(TipoFattura, "FLAG2", "41"), "0");

    // an internal document never shows the accounting controls
    esegui("UPDATE FATTURE SET TIPOFATT='INT UNO' WHERE ID=40");
    rinfresca();
    // Accounting is still active here, so it is the internal type alone that hides both controls.
    ASSERT_TRUE(finestra->Edita("40"));
    EXPECT_FALSE(f->CheckContabilizzato->isVisible());
    EXPECT_FALSE(f->RadioPagamento->isVisible());
    finestra->Annulla();
}

// The look-ups: the clients' on the typed code, the professionals' with the
// occupational-medicine filter of line 2, the services of the professional;
// leaving a field with an unknown code.
TEST_F(TestataDocumenti, RicercheEUscite)
{
    impostazione("RicercaProfessMedLavFatt2", "1");
    // The searches go to a library that this object replaces: Risposta queues the code to hand
    // back, ended by a semicolon, and Richiesta(n) gives the nth request received, counted from 0.
    Sostituto torvik(inst, "libTorvik.so");
    apri(TipoFattura2);
    ASSERT_TRUE(finestra->Nuovo(0, oggi));

    torvik.Risposta("C1;");
    f->ButtonCodiceCliente->click();
    EXPECT_EQ(f->EditCodiceCliente->text(), "C1");
    EXPECT_TRUE(torvik.Richiesta(0).contains("<NomeTabella>CLIENTI</NomeTabella>"));

    // Services are searched within one professional, so with that field empty the frame warns and
    // moves the focus there without calling the search.
    copione->Messaggio("E' necessario specificare prima il professionista");
    f->ButtonCodicePrestazione->click();
    VerificaCopione();
    EXPECT_TRUE(f->EditCodiceProfessionista->hasFocus());

    torvik.Risposta("P2;");
    f->ButtonCodiceProfessionista->click();
    EXPECT_EQ(f->EditCodiceProfessionista->text(), "P2");
    // Index 1 also proves that the refused service search sent nothing. The request filters on the
    // speciality, which for P2 contains LAVORO.
    EXPECT_TRUE(torvik.Richiesta(1).contains("LAVORO"));
    EXPECT_TRUE(torvik.Richiesta(1).contains("SPECIALITA"));

    torvik.Risposta("ECO;");
    f->ButtonCodicePrestazione->click();
    EXPECT_EQ(f->EditCodicePrestazione->text(), "ECO");
    // The professional's code travels in the filter between acute accents instead of apostrophes.
    EXPECT_TRUE(torvik.Richiesta(2).contains(QString::fromUtf8("´P2´")));
    attendi(f->TimerPrestazione);
    EXPECT_EQ(f->StaticDescrPrestaz1->text(), "Ecografia");

    // leaving a field with an unknown code goes back to it
    scrivi(f->EditCodicePrestazione, "VIS");
    copione->Messaggio("Attenzione: impostato un codice prestazione inesistente");
    QTest::keyClick(f->EditCodicePrestazione, Qt::Key_Tab);
    // Gives the event loop time to handle what leaving the field set off, before the focus is
    // checked.
    QTest::qWait(20);
    VerificaCopione();
    EXPECT_TRUE(f->EditCodicePrestazione->hasFocus());
    scrivi(f->EditCodiceCliente, "C9");
    copione->Messaggio("Attenzione: impostato un codice cliente inesistente");
    QTest::keyClick(f->EditCodiceCliente, Qt::Key_Tab);
    QTest::qWait(20);
    VerificaCopione();
    EXPECT_TRUE(f->EditCodiceCliente->hasFocus());
    finestra->Annulla();
}

// Codes and list entries committed after the context's snapshot began (by a
// registry opened from the document, in a transaction of its own) are found:
// the look-ups, the payment references and the classifications read as
// committed now.
TEST_F(TestataDocumenti, RegistratiUnMomentoPrima)
{
    impostazione("AbilitaRifIncasso", "1");
    impostazione("ClassFT1Fatture", "1");
    // Starts the context's transaction before the inserts, so they are committed after its
    // snapshot. There is deliberately no rinfresca afterwards: it would let an ordinary read find
    // them and the test would prove nothing.
    tx()->IBTransaction1()->Assicura();
    for (const char *s :
         {"INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C3', 'NERI ADA', 'PAVIA')",
          "INSERT INTO PROFESS (CODICE, RAGSOC, SPECIALITA) VALUES ('P3', 'GIALLI EVA', 'DERMATOLOGIA')",
          "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
          "PERCENTUALE) VALUES ('P3', 'DER', 'Visita dermatologica', 80, 20)",
          "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('RC', 'Carta di credito')",
          "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (3, 'SCUOLE', 'Scuole')"})
        esegui(QString::fromUtf8(s));
    apri(TipoFattura);
    // The combos are filled while the window is being built, so these two checks cover the lists;
    // the typed codes below cover the look-ups.
    EXPECT_GE(f->ComboRifIncasso->findText("Carta di credito"), 0);
    EXPECT_GE(f->ComboClassFTCodice[0]->findText("SCUOLE"), 0);
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    compila("C3", "P3", "DER");
    EXPECT_EQ(f->StaticRagSocC->text(), "NERI ADA");
    EXPECT_EQ(f->StaticCittaC->text(), "PAVIA");
    EXPECT_EQ(f->StaticRagSocP->text(), "GIALLI EVA");
    EXPECT_EQ(f->StaticDescrPrestaz1->text(), "Visita dermatologica");
    // a classification the search finds that the combo's list does not hold yet
    esegui("INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (4, 'ZETA', 'Ultima')");
    // ZETA is committed after the combo was filled. The search dialog finds it, and the frame must
    // then add it to its own list to be able to select it.
    copione->Modale("RClassFTForm", [](QDialog *d) {
        auto *c = static_cast<TRClassFTForm *>(d);
        QTest::keyClicks(c->EditRicerca, "ZETA");
        // The dialog searches from a timer too, so it must have fired before Ritorna takes the
        // found row.
        EXPECT_TRUE(FaiScattareFinoAllaQuiete(c->TimerRicerca));
        c->Ritorna();
        return c->result();
    });
    f->ButtonClassFT[0]->click();
    VerificaCopione();
    EXPECT_EQ(f->ComboClassFT[0]->currentText(), "ZETA       - Ultima");
    finestra->Annulla();
}

// "Edita cl." picks a client in the clients registry; "Edita pr." opens the
// professional to edit him, and nothing comes back from it.
TEST_F(TestataDocumenti, RegistriDallaTestata)
{
    apri(TipoFattura);
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    copione->Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        EXPECT_TRUE(c->Localizza(QString::fromUtf8("C´2")));
        c->FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        return c->result();
    });
    f->ButtonEditaCliente->click();
    VerificaCopione();
    EXPECT_EQ(f->EditCodiceCliente->text(), QString::fromUtf8("C´2"));
    // No timer is fired by the test here: a client picked in the registry has its name shown at
    // once.
    EXPECT_EQ(f->StaticRagSocC->text(), QString::fromUtf8("D´ANGELO PIA"));
    EXPECT_TRUE(f->EditCodiceCliente->hasFocus());

    scrivi(f->EditCodiceCliente, "C9");
    // The order of the two answers matters: the warning about the unknown code comes first and the
    // registry opens after it. Closing the registry without a choice leaves the typed C9 in the
    // field.
    copione->Messaggio("Attenzione: codice cliente inesistente").Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        c->FrameClientiPagina1Edit1_1->ButtonChiudi->click();
        return c->result();
    });
    f->ButtonEditaCliente->click();
    VerificaCopione();
    EXPECT_EQ(f->EditCodiceCliente->text(), "C9");

    // An unknown professional also gets a warning before his registry opens, as for the client.
    f->EditCodiceProfessionista->setText("P9");
    copione->Messaggio("Attenzione: codice professionista inesistente").Modale("ProfessForm", [](QDialog *) {
        return int(mrCancel);
    });
    f->ButtonEditaProfessionista->click();
    VerificaCopione();
    f->EditCodiceProfessionista->setText("P1");
    copione->Modale("ProfessForm", [](QDialog *d) {
        auto *p = static_cast<TProfessForm *>(d);
        // For a known code the registry opens already editing that professional, so it has to be
        // cancelled before it can close.
        EXPECT_EQ(p->StatoEditazione(), StatoEdit::Editazione);
        Parte<QPushButton>(p, "ButtonAnnulla")->click();
        return p->result();
    });
    f->ButtonEditaProfessionista->click();
    VerificaCopione();
    EXPECT_EQ(f->EditCodiceProfessionista->text(), "P1");
    // the registry's private data module let the professional go
    EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE PROFESS SET CODICE=CODICE WHERE CODICE='P1'"));
    finestra->Annulla();
}

// A save whose UPDATE fails: a new document disappears, an edited one stays
// as it was with the frame still editing, and the statement is in Errore.sql.
TEST_F(TestataDocumenti, ScritturaFallita)
{
    // The trigger acts on updates only, so Nuovo can still insert its row and the failure falls on
    // the save's UPDATE.
    esegui("CREATE EXCEPTION NON_SALVABILE 'non salvabile'");
    esegui("CREATE TRIGGER FATTURE_ROTTO FOR FATTURE ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN IF "
           "(NEW.CODICECLIENTE='ROTTO') THEN EXCEPTION NON_SALVABILE; END");
    documento(TipoFattura, 50, "2025-03-10", "00009");
    rinfresca();
    apri(TipoFattura);
    ASSERT_TRUE(finestra->Nuovo(0, oggi));
    const QString id = finestra->Id;
    compila("ROTTO", "", "");
    copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
    f->ButtonMemorizza->click();
    VerificaCopione();
    // The window has not called Annulla: the failed save itself removed the document it was
    // filling.
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=" + id), 0);
    EXPECT_TRUE(erroreSql().contains("CODICECLIENTE='ROTTO'"));

    ASSERT_TRUE(finestra->Edita("50"));
    compila("ROTTO", "P1", "");
    copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(finestra->Stato, 2);
    // P1 was typed together with ROTTO, and the stored client is still C1.
    EXPECT_EQ(colonna(TipoFattura, "CODICECLIENTE", "50"), "C1");
    // the operator corrects and saves again
    compila("C1", "P2", "");
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(finestra->Stato, 0);
    EXPECT_EQ(colonna(TipoFattura, "CODICEPROFESSIONISTA", "50"), "P2");
}

} // namespace

namespace {

// The header's save fails at each of its writes in turn (the engine refusing
// the Nth statement): the archive holds the document as before the save,
// never a part of it; the save without a failure writes it whole, the stamp
// duty the settings ask for and the totals that count it.
TEST_F(TestataDocumenti, GuastoTraLeScrittureDelSalvataggio)
{
    // Stamp duty of 2 is required from 77,47 upwards. The document has one row of 100, so the save
    // must add the stamp and bring the total to 102.
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "77,47");
    impostazione("ValBollo", "2");
    // Puts document 50 back to its starting state. It is needed before each failing save, because
    // the first save goes through and changes the row.
    const QString comeDocumento = "UPDATE FATTURE SET CODICECLIENTE='C1', FLAG1=NULL, TOTALEIMPORTI=100, "
                                  "TOTALEFATTURA=100 WHERE ID=50";
    documento(TipoFattura, 50, "2025-03-10", "00009");
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, IMPORTO) VALUES (50, 1, 100)");
    esegui(comeDocumento);
    rinfresca();
    apri(TipoFattura);
    // Client, stamp, total of the amounts, document total and number of rows in one string, so a
    // partly written save shows up in a single comparison.
    const auto archivio = [this] {
        return QStringList{colonna(TipoFattura, "CODICECLIENTE", "50"), colonna(TipoFattura, "FLAG1", "50"),
                           colonna(TipoFattura, "TOTALEIMPORTI", "50"), colonna(TipoFattura, "TOTALEFATTURA", "50"),
                           QString::number(righe(TipoFattura, "50"))}
            .join(' ');
    };
    const QString prima = QStringLiteral("C1 NULL 100.00 100.00 1");
    const QString dopo = QStringLiteral("C´2 2.00 100.00 102.00 1");
    ASSERT_EQ(archivio(), prima);

    IBTransaction *tr = tx()->IBTransaction1();
    // scritte counts the writes of one save and guasto is the one to fail. The count starts at 1,
    // so guasto 0 lets the save go through.
    int scritte = 0, guasto = 0;
    tr->DopoScrittura = [&] {
        if (++scritte == guasto)
            throw IBError(QStringLiteral("guasto simulato"), -901, {});
    };
    // Runs one full edit and save with the nth write failing. The counter is cleared here so that
    // numbers mean the same in each run.
    const auto salva = [&](int n) {
        scritte = 0;
        guasto = n;
        ASSERT_TRUE(finestra->Edita("50"));
        compila("C´2", "P2", "");
        f->ButtonMemorizza->click();
        VerificaCopione();
    };
    // the writes of the save, counted on a save that goes through
    salva(0);
    // The number of writes is measured and not fixed, so the loop still reaches the last one if
    // the save gains a step.
    const int tutte = scritte;
    EXPECT_EQ(archivio(), dopo);
    ASSERT_GE(tutte, 3) << "the header, the stamp and the totals at least";
    for (int n = 1; n <= tutte; ++n) {
        SCOPED_TRACE(n);
        esegui(comeDocumento);
        rinfresca();
        copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
        salva(n);
        EXPECT_EQ(finestra->Stato, 2) << "the edit goes on";
        EXPECT_EQ(archivio(), prima);
        // Leaves state 2 and frees the edit before the next round takes the lock again; in this
        // state it deletes nothing.
        finestra->Annulla();
    }
    // The hook refers to local variables, so it must be gone before they are.
    tr->DopoScrittura = nullptr;
}

// A save that leaves a stamp on a document below the minimum asks for its
// removal once the save is committed: Yes takes the stamp off with the
// totals in a unit of work of its own, No keeps both as saved.
TEST_F(TestataDocumenti, RimozioneDelBolloDopoIlSalvataggio)
{
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "77,47");
    impostazione("ValBollo", "2");
    documento(TipoFattura, 50, "2025-03-10", "00009");
    // One row of 50, under the minimum of 77,47, on a document that already carries a stamp: the
    // condition that brings up the question.
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, IMPORTO) VALUES (50, 1, 50)");
    const QString domanda =
        "Attenzione: l'importo del documento non raggiunge il minimo per il bollo (77,47). Rimuovere il bollo?";
    const auto archivio = [this] {
        return QStringList{colonna(TipoFattura, "CODICECLIENTE", "50"), colonna(TipoFattura, "FLAG1", "50"),
                           colonna(TipoFattura, "TOTALEFATTURA", "50")}
            .join(' ');
    };
    struct Caso {
        int risposta;
        const char *atteso;
    };
    // With No the stamp stays and the total is 50 + 2 = 52. With Yes the stamp becomes 0.00, not
    // null, and the total goes back to 50.
    const Caso casi[] = {{mrNo, "C´2 2.00 52.00"}, {mrYes, "C´2 0.00 50.00"}};
    apri(TipoFattura);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.risposta);
        // Restores the stamp and the totals, since the previous case may have removed them, and
        // the old client, so that both cases have a header change to save.
        esegui("UPDATE FATTURE SET CODICECLIENTE='C1', FLAG1=2, TOTALEIMPORTI=50, TOTALEFATTURA=52 WHERE ID=50");
        rinfresca();
        ASSERT_TRUE(finestra->Edita("50"));
        compila("C´2", "P2", "");
        copione->Messaggio(domanda, c.risposta);
        f->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_EQ(finestra->Stato, 0);
        EXPECT_EQ(archivio(), QString::fromUtf8(c.atteso));
    }
}

} // namespace

namespace {

// A save that finds the automatic rows due: the header's unit is committed
// and holds nothing when the question and the special communication's notice
// come; the rows, the totals and the stamp duty are then a unit of their own.
// A failure at each write of either unit: one at the header's leaves the
// document as before, one at the rows' leaves the header saved and its rows,
// totals and stamp as before. Another workstation's lock met by the rows'
// unit is told once as a change by another operator.
TEST_F(TestataDocumenti, TestiAutomaticiDopoIlSalvataggio)
{
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "77,47");
    impostazione("ValBollo", "2");
    impostazione("AbilitaComSpe", "1");
    // The special communication is tied to P1, while the document starts with P2: it becomes due
    // through the professional typed in the save.
    impostazione("ProfessionistiComSpe", "P1");
    ASSERT_TRUE(tx()->SettaValoreMTabX("TestoComSpe", "Comunicazione ai pazienti", false));
    const QString domandaNotizia =
        "Attenzione: procedo all'integrazione di una comunicazione speciale nel testo del documento";
    // The starting state has no service and no amounts. Typing P1 and VIS is what makes the
    // automatic rows due.
    const QString comeDocumento = "UPDATE FATTURE SET CODICECLIENTE='C1', CODICEPROFESSIONISTA='P2', "
                                  "CODICEPRESTAZIONE=NULL, FLAG1=NULL, TOTALEIMPORTI=NULL, TOTALEFATTURA=NULL "
                                  "WHERE ID=50";
    documento(TipoFattura, 50, "2025-03-10", "00009");
    apri(TipoFattura);
    // The last two figures are the number of rows and how many of them hold the special
    // communication.
    const auto archivio = [this] {
        return QStringList{colonna(TipoFattura, "CODICECLIENTE", "50"),
                           colonna(TipoFattura, "CODICEPRESTAZIONE", "50"),
                           colonna(TipoFattura, "FLAG1", "50"),
                           colonna(TipoFattura, "TOTALEFATTURA", "50"),
                           QString::number(righe(TipoFattura, "50")),
                           QString::number(conta("SELECT * FROM RIGHE WHERE IDFATTURA=50 AND "
                                                 "DESCRIZIONE='Comunicazione ai pazienti'"))}
            .join(' ');
    };
    const QString prima = QStringLiteral("C1 NULL NULL NULL 0 0");
    // What must remain when the second unit fails: the new client and service, with no stamp,
    // total or rows.
    const QString soloTestata = QString::fromUtf8("C´2 VIS NULL NULL 0 0");
    ASSERT_EQ(archivio(), prima);

    IBTransaction *tr = tx()->IBTransaction1();
    // scritteTestata is -1 until measured: the count of writes reached at the first question is
    // the size of the header's unit, and later runs use it to tell the two units apart.
    int scritte = 0, guasto = 0, scritteTestata = -1;
    tr->DopoScrittura = [&] {
        if (++scritte == guasto)
            throw IBError(QStringLiteral("guasto simulato"), -901, {});
    };
    // nothing of the save pending when the operator is asked or told
    int domande = 0;
    // Called by the frame before each message. At that point no write may be open, the new client
    // must already be stored, and a second connection must be able to lock the row, which would
    // fail if the save still held it.
    f->PrimaDiChiedere = [&] {
        ++domande;
        if (scritteTestata < 0)
            scritteTestata = scritte;
        EXPECT_FALSE(tr->InScrittura());
        EXPECT_EQ(colonna(TipoFattura, "CODICECLIENTE", "50"), QString::fromUtf8("C´2"));
        EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=50"));
    };
    const auto salva = [&](int n) {
        // The rows go as well as the header values, because a save that went through has left its
        // automatic rows.
        esegui("DELETE FROM RIGHE WHERE IDFATTURA=50");
        esegui(comeDocumento);
        rinfresca();
        scritte = 0;
        guasto = n;
        ASSERT_TRUE(finestra->Edita("50"));
        compila("C´2", "P1", "VIS");
        f->ButtonMemorizza->click();
        VerificaCopione();
    };

    copione->Messaggio(DomandaTesto, mrYes).Messaggio(domandaNotizia);
    salva(0);
    // One call for the question and one for the notice.
    EXPECT_EQ(domande, 2);
    EXPECT_EQ(finestra->Stato, 0);
    const int tutte = scritte;
    ASSERT_GE(scritteTestata, 1);
    ASSERT_GT(tutte, scritteTestata + 3) << "the rows, the totals and the stamp after the header";
    const QString dopo = archivio();
    // VIS costs 100, which is over 77,47, so the stamp of 2 is added and the total is 102. The
    // final 1 is the single communication row.
    EXPECT_TRUE(dopo.startsWith(QString::fromUtf8("C´2 VIS 2.00 102.00 "))) << dopo.toStdString();
    EXPECT_TRUE(dopo.endsWith(" 1")) << dopo.toStdString();

    for (int n = 1; n <= tutte; ++n) {
        SCOPED_TRACE(n);
        // Writes up to scritteTestata belong to the header, the later ones to the rows' unit. A
        // failure in the first group comes before the question, so the script then expects the
        // error alone.
        const bool testata = n <= scritteTestata;
        if (testata)
            copione->Messaggio("Errore interno: impossibile memorizzare le modifiche");
        else
            copione->Messaggio(DomandaTesto, mrYes).Messaggio(domandaNotizia).MessaggioCon("Errore interno");
        salva(n);
        EXPECT_EQ(archivio(), testata ? prima : soloTestata);
        if (testata) {
            EXPECT_EQ(finestra->Stato, 2) << "the edit goes on";
            // Only a failed header leaves the edit open. When the rows fail, the save has still
            // succeeded and the window is back in state 0.
            finestra->Annulla();
        } else {
            EXPECT_EQ(finestra->Stato, 0);
        }
    }
    tr->DopoScrittura = nullptr;
    f->PrimaDiChiedere = nullptr;

    // another workstation holds the document once the header is saved
    std::unique_ptr<LockEsterno> altro;
    f->PrimaDiChiedere = [&] {
        // Taken at the first message and kept through the second, so the rows' unit meets the lock
        // when it starts. The test on altro avoids locking the same row twice.
        if (!altro)
            altro = std::make_unique<LockEsterno>(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=50");
    };
    copione->Messaggio(DomandaTesto, mrYes).Messaggio(domandaNotizia).Messaggio(MessaggiEditazione::ModificatoDaAltri);
    salva(0);
    // Frees the other workstation's lock so that the next save can write.
    altro.reset();
    EXPECT_EQ(archivio(), soloTestata);
    EXPECT_EQ(finestra->Stato, 0);
    // the next save writes them
    f->PrimaDiChiedere = nullptr;
    copione->Messaggio(DomandaTesto, mrYes).Messaggio(domandaNotizia);
    // No field is typed this time: the rows are still missing, so the save finds them due again
    // and ends in the same state as an undisturbed one.
    ASSERT_TRUE(finestra->Edita("50"));
    f->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(archivio(), dopo);
}

} // namespace

// The server lost once the header's unit is committed: the loss's box says
// that the document's number and header are saved without its automatic text
// and totals, as a failure of the engine there does, and the archive holds
// the header alone.
TEST_F(TestataDocumenti, PerditaDelServerDopoLaTestata)
{
    impostazione("AbilitaComSpe", "1");
    impostazione("ProfessionistiComSpe", "P1");
    ASSERT_TRUE(tx()->SettaValoreMTabX("TestoComSpe", "Comunicazione ai pazienti", false));
    documento(TipoFattura, 50, "2025-03-10", "00009");
    apri(TipoFattura);
    IBTransaction *tr = tx()->IBTransaction1();
    // Turned on at the first message, when the header is already committed, so the header's writes
    // pass and the next write after it fails.
    bool perso = false;
    // Unlike the counted failures, this error carries the network error code, by which a lost
    // server is told from a refused statement.
    tr->DopoScrittura = [&] {
        if (perso)
            throw IBError(QStringLiteral("Error reading data from the connection."), -902,
                          {335544721L /* isc_network_error */});
    };
    f->PrimaDiChiedere = [&] { perso = true; };
    const QString persoTesto = QStringLiteral(
        "Il collegamento con il server degli archivi si è interrotto (il server è stato riavviato o la rete non "
        "risponde).\r\nChiudere questa finestra e riaprirla.");
    // The third message joins the general text about the lost connection with what became of this
    // document, naming its number 00009.
    copione->Messaggio(DomandaTesto, mrYes)
        .Messaggio("Attenzione: procedo all'integrazione di una comunicazione speciale nel testo del documento")
        .Messaggio(persoTesto + "\r\nIl documento n. 00009 è stato memorizzato (numero e testata), ma il testo "
                                "automatico e i totali non sono stati aggiornati.");
    ASSERT_TRUE(finestra->Edita("50"));
    compila("C´2", "P1", "VIS");
    f->ButtonMemorizza->click();
    VerificaCopione();
    // Both hooks refer to the local perso, so they are removed before the test ends.
    tr->DopoScrittura = nullptr;
    f->PrimaDiChiedere = nullptr;
    // The loss was simulated by the hook alone, so the archive can still be read: client and
    // service are the new ones and there are no rows.
    EXPECT_EQ(colonna(TipoFattura, "CODICECLIENTE", "50"), QString::fromUtf8("C´2"));
    EXPECT_EQ(colonna(TipoFattura, "CODICEPRESTAZIONE", "50"), "VIS");
    EXPECT_EQ(righe(TipoFattura, "50"), 0);
    EXPECT_TRUE(CollegamentoPersoIn(finestra.get()));
}
