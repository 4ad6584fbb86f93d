// The document window's header commands on a real archive, driven by their
// buttons: new documents kept or given up, the header edit held against a
// second workstation, deletion with each refusal (the accounting program's
// due dates in a Paradox table made here), the split, the medical report and
// the transfer of a pre-invoice; and the small dialogs of the documents.
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/ScadenzeContabilita.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

class ComandiFatture : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'VERDI ANNA')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TOTALEFATTURA) "
                 "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 10)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PUNTEGGIO) "
                 "VALUES (2, '2025-03-11', '00002', 'C1', 'STD UNO', '1')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                 "VALUES (3, '2025-03-12', '00003', 'C1', 'STD MOLTI')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                 "VALUES (4, '2025-03-12', '00003INT01', 'C1', 'INT UNO')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                 "VALUES (5, '2025-03-13', '00005', 'C1', 'STD UNO')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (5, 1, 'solo descrizione')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        for (const DescrittoreDocumento &d : Descrittori())
            inst.SQLArchivio(QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(d.generatoreId)));
    }
    void TearDown() override
    {
        f.reset();
        RefertoDaDocumento() = nullptr;
        ConContesto::TearDown();
    }
    void apri(int tipo = TipoFattura, const QString &professionista = {})
    {
        if (!contesto)
            ApriContesto();
        f.reset(TFattureForm::CreatePerProfessionista(nullptr, contesto->CellaDataModule, tipo, professionista));
        f->show();
    }
    void su(const QString &id) { ASSERT_TRUE(f->Posiziona(id)) << id.toStdString(); }
    QString colonna(const QString &nome, const QString &id, const QString &tabella = "FATTURE")
    {
        return LeggiValore(inst.archivio, QString("SELECT %1 FROM %2 WHERE ID=%3").arg(nome, tabella, id)).toString();
    }
    int documenti(const QString &tabella = "FATTURE") { return conta("SELECT * FROM " + tabella); }
};

// Nuovo numbers a document and edits it; Annulla gives it up, Memorizza keeps
// it and the list shows it; Nuovo Pers. asks the VAT mode first.
TEST_F(ComandiFatture, NuovoAnnullaMemorizza)
{
    apri();
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    const QString id = f->CodiceEditazione();
    EXPECT_EQ(id, "101");
    EXPECT_EQ(colonna("TIPOIVA", id), "0");
    EXPECT_FALSE(colonna("NFATTURA", id).isEmpty());
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(documenti(), 5);

    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    const QString nuovo = f->CodiceEditazione();
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente->setText("C1");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonMemorizza->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->IdCorrente(), nuovo);
    EXPECT_EQ(colonna("CODICECLIENTE", nuovo), "C1");
    EXPECT_EQ(documenti(), 6);

    // the VAT mode chosen, or nothing at all
    copione->Modale("PersFattForm", [](QDialog *d) {
        auto *p = static_cast<TPersFattForm *>(d);
        p->RadioTipoIva->button(2)->setChecked(true);
        p->ButtonOk->click();
        return p->result();
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovoPers->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(colonna("TIPOIVA", f->CodiceEditazione()), "2");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    copione->Modale("PersFattForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovoPers->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(documenti(), 6);

    // the professionals' window makes its professional's documents
    apri(TipoFatturaProf, "P1");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    EXPECT_EQ(colonna("CODICEPROFESSIONISTA", f->CodiceEditazione(), "FTPROF"), "P1");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    EXPECT_EQ(documenti("FTPROF"), 0);
}

// Annulla on a new document while another workstation holds the numbering
// series: whether it is still the last cannot be known, so it stays, and
// the operator is told so, with nothing to retry.
TEST_F(ComandiFatture, AnnullaConSerieTenutaAltrove)
{
    apri();
    Documenti(*contesto->CellaDataModule).AttesaSerieSecondi = 1;
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    const QString id = f->CodiceEditazione(), numero = colonna("NFATTURA", id);
    {
        LockEsterno serie(inst.archivio, "UPDATE NUMERAZIONI SET ANNO=ANNO WHERE TABELLA='FATTURE'");
        copione->Messaggio("Il documento " + numero +
                           " resta in archivio: un'altra postazione sta assegnando il numero a un documento dello "
                           "stesso tipo");
        Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
        VerificaCopione();
    }
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna("NFATTURA", id), numero);
    EXPECT_EQ(documenti(), 6);
}

// Edit X: each refusal in its order; taken, the document is held against a
// second workstation until Annulla, which leaves the header as it was.
TEST_F(ComandiFatture, EditRifiutiEBlocco)
{
    apri();
    struct Caso {
        const char *id;
        QString avviso;
    };
    const Caso casi[] = {
        {"2", "Il documento corrente è già stato contabilizzato: impossibile modificarlo"},
        {"3",
         "Attenzione: non è possibile modificare una fattura con delle interne collegate. Azzerare prima il testo"},
        {"4", "Attenzione: non è possibile modificare una fattura interna. Modificare la fattura madre"},
    };
    for (const Caso &c : casi) {
        su(c.id);
        copione->Messaggio(c.avviso);
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    }

    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    ASSERT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    su("1");
    copione->Messaggio(AvvisoRecord);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    altro->RilasciaLock(Blocco::Fatture);

    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente->text(), "C1");
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    VerificaCopione();
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente->setText("ZZ");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(colonna("CODICECLIENTE", "1"), "C1");
    EXPECT_EQ(documenti(), 5);
    EXPECT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    altro->RilasciaLock(Blocco::Fatture);

    // an empty list
    apri(TipoFattura2);
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    VerificaCopione();
}

// Elimina: every refusal leaves the document; confirmed, it goes and the
// list stays at its place.
TEST_F(ComandiFatture, Elimina)
{
    apri();
    // a text, even of descriptions only
    su("5");
    copione->Messaggio("Il documento selezionato contiene un testo");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    // deleted meanwhile by another user
    inst.SQLArchivio("DELETE FROM FATTURE WHERE ID=4");
    su("4");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    // held by another workstation
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    ASSERT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));
    su("1");
    copione->Messaggio(AvvisoRecord);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    altro->RilasciaLock(Blocco::Fatture);
    // No keeps it
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=1"), 1);
    // Yes: gone, the list on the row that took its place
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=1"), 0);
    EXPECT_EQ(f->IdCorrente(), "2");

    apri(TipoFattura3);
    copione->Messaggio("La tabella è vuota");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
}

// With the accounting link on, the due dates of the accounting program are
// matched on date, number and client together; without their table nothing
// is deleted.
TEST_F(ComandiFatture, EliminaConScadenzeContabili)
{
    const QString contab = inst.host + "CONTAB/";
    ASSERT_TRUE(QDir().mkpath(contab + "SCADCLI"));
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.Parametro(1, "Directory contabilità", QString(contab).replace('/', '\\'));
    const QString scadcli = contab + "SCADCLI/SCADCLI.DB";
    apri();
    su("1");
    copione->MessaggioCon("Impossibile leggere la tabella SCADCLI.DB della contabilità");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=1"), 1);

    struct Caso {
        QDate data;
        const char *numero, *cliente;
        bool rifiutata;
    };
    const Caso casi[] = {
        {QDate(2025, 3, 10), "00001", "C1", true},
        {QDate(2025, 3, 10), "00001", "C2", false},
        {QDate(2025, 3, 11), "00001", "C1", false},
        {QDate(2025, 3, 10), "00002", "C1", false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.numero + std::string("/") + c.cliente);
        TabellaParadox::Crea(scadcli, CampiScadCli(), ChiaviScadCli,
                             {{c.data, QString::fromLatin1(c.numero), QString::fromLatin1(c.cliente), 1,
                               c.data.addDays(30), 10.0, false}});
        su("1");
        if (c.rifiutata)
            copione->Messaggio("Cancellazione impossibile: eliminare prima le scadenze associate");
        else
            copione->Messaggio("Eliminare il record selezionato?", mrNo);
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonElimina->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=1"), 1);
    }
}

// Split, medical report: nothing without a document; the split refused for
// an internal document and opened for a mother; the report through its
// opener, once asked.
TEST_F(ComandiFatture, RipartizioniERefertoDaDocumento)
{
    apri();
    su("4");
    copione->Messaggio("OPERAZIONE IMPOSSIBILE:\r\nNon è possibile ripartire l'importo di una fattura interna.\r\n"
                       "La fattura deve essere Standard UNO oppure Standard MOLTI.");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRipartizioni->click();
    VerificaCopione();
    su("1");
    copione->Modale("ProfRipForm", [](QDialog *) { return int(mrCancel); });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRipartizioni->click();
    VerificaCopione();
    EXPECT_EQ(f->IdCorrente(), "1");

    copione->Messaggio("Confermare la generazione del referto?", mrNo);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonGeneroReferto->click();
    VerificaCopione();
    copione->Messaggio("Confermare la generazione del referto?", mrYes).Messaggio("Gestione referti non disponibile");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonGeneroReferto->click();
    VerificaCopione();
    QString chiesto;
    int tipoChiesto = -1;
    RefertoDaDocumento() = [&](QWidget *, TDataModuleCuravelF **, const QString &id, int tipo) {
        chiesto = id;
        tipoChiesto = tipo;
    };
    copione->Messaggio("Confermare la generazione del referto?", mrYes);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonGeneroReferto->click();
    VerificaCopione();
    EXPECT_EQ(chiesto, "1");
    EXPECT_EQ(tipoChiesto, 0);

    apri(TipoFattura2);
    for (QPushButton *b : {Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonRipartizioni,
                           Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonGeneroReferto}) {
        copione->Messaggio("Nessun record selezionato");
        b->click();
        VerificaCopione();
    }
}

// Pre-Fatt.: the pre-invoice chosen in the look-up becomes an invoice; the
// pre-invoice is deleted or kept as answered; the list shows the invoice.
TEST_F(ComandiFatture, PrefatturaInFattura)
{
    for (const char *s : {
             "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA, TOTALEIMPORTI, "
             "TOTALEFATTURA) VALUES (60, '2025-03-01', '00007', 'C1', 'STD UNO', 0, 50, 50)",
             "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
             "VALUES (60, 1, 1, 'Visita', 50, 50)",
             "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
             "VALUES (61, '2025-03-02', '00008', 'C1', 'STD UNO', 0)",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    // nothing chosen: nothing done
    torvik.Risposta("");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonPreFatture->click();
    const QString richiesta = torvik.Richiesta();
    EXPECT_TRUE(richiesta.contains("<NomeTabella>PREFATT</NomeTabella>"));
    EXPECT_TRUE(richiesta.contains("<SituazioneForm>106</SituazioneForm>"));
    EXPECT_TRUE(richiesta.contains("<FocusIniziale>DATAFATTURA</FocusIniziale>"));
    EXPECT_TRUE(richiesta.contains("´STD MOLTI´,´STD UNO´"));
    EXPECT_EQ(documenti(), 5);

    torvik.Risposta("60;");
    copione->Modale("ElPreFtForm", [](QDialog *d) {
        auto *e = static_cast<TElPreFtForm *>(d);
        EXPECT_TRUE(e->RadioEliminaSi->isChecked());
        e->ButtonOk->click();
        return e->result();
    });
    copione->Messaggio("Operazione effettuata");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonPreFatture->click();
    VerificaCopione();
    EXPECT_EQ(documenti(), 6);
    // the list on the invoice made of the estimate
    const QString ribaltata = f->IdCorrente();
    EXPECT_EQ(colonna("IDPREFT", ribaltata), "60");
    EXPECT_EQ(conta("SELECT * FROM RIGHE WHERE IDFATTURA=" + ribaltata), 1);
    EXPECT_EQ(conta("SELECT * FROM PREFATT WHERE ID=60"), 0);

    // kept when the setting says so
    dm->TabX()->SettaValoreTabX("NonCancPreFTDopoRibalt", "1", false);
    torvik.Risposta("61;");
    copione->Modale("ElPreFtForm", [](QDialog *d) {
        auto *e = static_cast<TElPreFtForm *>(d);
        EXPECT_TRUE(e->RadioEliminaNo->isChecked());
        e->ButtonOk->click();
        return e->result();
    });
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonPreFatture->click();
    VerificaCopione();
    EXPECT_EQ(documenti(), 7);
    EXPECT_EQ(conta("SELECT * FROM PREFATT WHERE ID=61"), 1);
}

// An invoice the archive refuses: the insertion's reason alone, and no empty
// message after it; the pre-invoice stays.
TEST_F(ComandiFatture, PrefatturaNonRiversataDiceIlMotivoUnaVolta)
{
    for (const char *s : {
             "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
             "VALUES (61, '2025-03-02', '00008', 'C1', 'STD UNO', 0)",
             "CREATE EXCEPTION FATTURA_RIFIUTATA 'fattura rifiutata'",
             "CREATE TRIGGER RIFIUTA_FATTURE FOR FATTURE BEFORE INSERT AS BEGIN EXCEPTION FATTURA_RIFIUTATA; END",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    const int prima = documenti();
    torvik.Risposta("61;");
    copione->Messaggio("Errore interno: impossibile inserire un nuovo record");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonPreFatture->click();
    // an empty message after it would be a dialog the script does not expect
    VerificaCopione();
    EXPECT_EQ(documenti(), prima);
    EXPECT_EQ(conta("SELECT * FROM PREFATT WHERE ID=61"), 1);
}

// In picker mode saving or giving up the header closes the window.
TEST_F(ComandiFatture, PickerChiusoDaMemorizzaEAnnulla)
{
    apri();
    f->SettaPerRicerca("1");
    f->CambiaPagina(0);
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();
    EXPECT_FALSE(f->isVisible());

    apri();
    f->SettaPerRicerca("1");
    f->CambiaPagina(0);
    su("1");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonMemorizza->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_FALSE(f->isVisible());
}

// The payment kind's reference: shown for "Altro" only while the references
// are in use, proposed by stamp duty when none is chosen, never replacing a
// choice; the consent opening on no item; the deletion question on "Si".
TEST(DialoghiDocumenti, TipoPagamentoConsensoEliminazione)
{
    struct Caso {
        bool inUso, conBollo;
        int documento; // index of the document's reference, -1 none
        int pagamento;
        bool pannello;
        QString risultato;
    };
    const Caso casi[] = {
        {false, true, -1, 3, false, ""}, {true, false, -1, 3, true, "RN"}, {true, true, -1, 3, true, "RB"},
        {true, true, 2, 3, true, "XX"},  {true, true, -1, 0, false, ""},   {true, false, -1, 1, false, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(int(&c - casi));
        TTipoPagForm d(nullptr);
        d.RifIncassoInUso = c.inUso;
        for (const char *codice : {"RB", "RN", "XX"}) {
            d.ComboCodRifIncasso->addItem(QString::fromLatin1(codice));
            d.ComboRifIncasso->addItem(QStringLiteral("descrizione ") + QString::fromLatin1(codice));
        }
        d.ComboRifIncasso->setCurrentIndex(c.documento);
        d.RifIncassoDefaultNoBollo = "RN";
        d.RifIncassoDefaultBollo = "RB";
        d.ConBollo = c.conBollo;
        d.RadioPagamento->SetItemIndex(c.pagamento);
        d.RadioPagamentoClick();
        EXPECT_EQ(!d.PanelRifIncasso->isHidden(), c.pannello);
        EXPECT_EQ(d.RifIncassoScelto(), c.risultato);
    }
    // back to "Cassa": the panel goes and no reference is given, though one stays chosen
    TTipoPagForm d(nullptr);
    d.RifIncassoInUso = true;
    d.ComboCodRifIncasso->addItem("RB");
    d.ComboRifIncasso->addItem("Bonifico");
    d.RifIncassoDefaultBollo = "RB";
    d.ConBollo = true;
    d.RadioPagamento->Voce(3)->click();
    EXPECT_EQ(d.RifIncassoScelto(), "RB");
    d.RadioPagamento->Voce(0)->click();
    EXPECT_TRUE(d.PanelRifIncasso->isHidden());
    EXPECT_EQ(d.ComboRifIncasso->currentIndex(), 0);
    EXPECT_TRUE(d.RifIncassoScelto().isEmpty());
    EXPECT_EQ(d.RadioPagamento->Voci(), (QStringList{"Cassa", "Elettr.", "Differito", "Altro"}));

    TConsenso730Form c(nullptr);
    EXPECT_EQ(c.RadioConsenso730->ItemIndex(), -1);
    EXPECT_EQ(c.windowTitle(), "Consenso 730");
    TElPreFtForm e(nullptr);
    EXPECT_TRUE(e.RadioEliminaSi->isChecked());
    EXPECT_EQ(e.windowTitle(), "Conferma");
}

} // namespace
