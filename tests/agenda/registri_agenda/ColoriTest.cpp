// The colour codes registry and picker, driven as a user would: buttons, the
// input box, scripted answers; the archive is read back after each step.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "agenda/ColoriForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"

extern "C" int ShowColoriFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString AvvisoCancellato = "Il record selezionato è già stato cancellato da un altro utente";
const QString ErroreMemorizza = "Errore interno: impossibile memorizzare le modifiche";

class Colori : public ConContesto {
protected:
    std::unique_ptr<TColoriForm> f;

    void SetUp() override
    {
        for (const char *s : {"INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Urgenze')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('A', 16776960, 'Prima visita')",
                              "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('G', 65535, 'Controlli')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TColoriForm>(nullptr, contesto->CellaDataModule);
    }
    // The list on a code.
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICE", codice)) << codice.toStdString(); }
    QString campo(const QString &colonna, const QString &codice)
    {
        return LeggiValore(inst.archivio, "SELECT " + colonna + " FROM COLORI WHERE CODICE='" + codice + "'")
            .toString();
    }
    QStringList codiciLista()
    {
        QStringList l;
        TModelloQuery *m = f->SourceColori;
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        return l;
    }
    // Nuovo with the code typed in the input box.
    void nuovo(const QString &codice)
    {
        copione->Input("Inserisci codice", codice);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
    }
    void scegli(const QString &nome) { f->ComboDecodColore2->setCurrentIndex(f->ComboDecodColore2->findText(nome)); }
};

} // namespace

// Codes typed at Nuovo: refused with the registry's messages and nothing written,
// or accepted, "a" beside "A" included, with the bare key row committed but not listed.
TEST_F(Colori, NuovoCodice)
{
    apri();
    struct Caso {
        QString codice, avviso;
    };
    const Caso rifiutati[] = {{"", "Specificare un codice"},
                              {"AB", "Inserire un codice di un solo carattere"},
                              {"R", "Attenzione: il codice inserito è già in uso per un altro colore"}};
    for (const Caso &c : rifiutati) {
        SCOPED_TRACE(c.codice.toStdString());
        copione->Input("Inserisci codice", c.codice).Messaggio(c.avviso);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(conta("SELECT * FROM COLORI"), 3);
    }
    // cancelled input box
    copione->Input("Inserisci codice", "Z", false);
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);

    nuovo("a");
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QStackedWidget>(f, "NotebookEdit")->currentIndex(), 1);
    EXPECT_FALSE(f->GridColori->isEnabled());
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "a");
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='a'"), 1);
    EXPECT_EQ(codiciLista(), QStringList({"A", "G", "R"}));
    // an apostrophe in the description is stored as the acute accent
    scegli("Verde Mare");
    f->EditDescrizione2->setText("Dell'Orto");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("COLORE", "a"), "8421376");
    EXPECT_EQ(campo("DESCRIZIONE", "a"), "Dell´Orto");
    EXPECT_EQ(campo("COLORE", "A"), "16776960");
    EXPECT_EQ(codiciLista(), QStringList({"A", "G", "R", "a"}));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryColori")->FieldByName("CODICE").AsString(), "a");
    EXPECT_EQ(f->EditDecodColore1->text(), "Verde Mare");
}

// Each check of a save refuses it with its message and keeps the edit open;
// Annulla of a new code deletes its key row.
TEST_F(Colori, ControlliEAnnulla)
{
    apri();
    nuovo("Z");
    copione->Messaggio("Selezionare un colore");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    scegli("Rosso");
    copione->Messaggio("Inserire una descrizione");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // the key row stays until Annulla
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='Z'"), 1);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='Z'"), 0);
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonNuovo")->isEnabled());

    // editing a stored value outside the sixteen shows no colour and cannot be saved without one
    inst.SQLArchivio("UPDATE COLORI SET COLORE=123 WHERE CODICE='G'");
    f->Aggiorna();
    su("G");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->ComboDecodColore2->currentIndex(), -1);
    EXPECT_EQ(f->EditDescrizione2->text(), "Controlli");
    copione->Messaggio("Selezionare un colore");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    scegli("Giallo");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("COLORE", "G"), "65535");
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
}

// A first save of a new code that fails deletes the key row and leaves no
// state in which the next save updates nothing: it inserts the row again. When
// even the deletion fails, the code is named and the next save updates it.
TEST_F(Colori, PrimoSalvataggioFallito)
{
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    inst.SQLArchivio("CREATE TRIGGER COLORI_GUASTO FOR COLORI BEFORE UPDATE AS BEGIN "
                     "IF (NEW.DESCRIZIONE = 'guasto') THEN EXCEPTION GUASTO; END");
    inst.SQLArchivio("CREATE TRIGGER COLORI_NO_DELETE FOR COLORI BEFORE DELETE AS BEGIN "
                     "IF (OLD.CODICE = 'Y') THEN EXCEPTION GUASTO; END");
    apri();
    for (const QString codice : {"N", "Y"}) {
        SCOPED_TRACE(codice.toStdString());
        QFile::remove("Errore.sql");
        nuovo(codice);
        scegli("Blu");
        f->EditDescrizione2->setText("guasto");
        copione->Messaggio(ErroreMemorizza);
        if (codice == "Y")
            copione->Messaggio("Il record con CODICE Y resta in archivio: non è stato possibile eliminarlo");
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
        EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='" + codice + "'"), codice == "Y" ? 1 : 0);
        ASSERT_TRUE(QFile::exists("Errore.sql"));
        QFile e("Errore.sql");
        ASSERT_TRUE(e.open(QIODevice::ReadOnly));
        // the last statement that failed
        EXPECT_TRUE(
            QString::fromUtf8(e.readAll()).contains(codice == "Y" ? "DELETE FROM COLORI" : "UPDATE COLORI SET"));

        f->EditDescrizione2->setText("Buona");
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(campo("DESCRIZIONE", codice), "Buona");
        EXPECT_EQ(campo("COLORE", codice), "16711680");
    }
}

// Edit X takes the row lock: another workstation cannot take the row while it
// is edited, and a row that another workstation holds cannot be edited.
TEST_F(Colori, ModificaConBlocco)
{
    apri();
    const QString blocco = "UPDATE COLORI SET CODICE=CODICE WHERE CODICE='R'";
    su("R");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->ComboDecodColore2->currentText(), "Rosso");
    EXPECT_THROW(LockEsterno(inst.archivio, blocco), std::runtime_error);
    f->EditDescrizione2->setText("Urgenze gravi");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("DESCRIZIONE", "R"), "Urgenze gravi");
    EXPECT_NO_THROW(LockEsterno(inst.archivio, blocco));

    // Annulla releases the lock too
    Parte<QPushButton>(f, "ButtonEdit")->click();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_NO_THROW(LockEsterno(inst.archivio, blocco));

    {
        LockEsterno altro(inst.archivio, blocco);
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    }
    // a row that another user deleted meanwhile
    inst.SQLArchivio("DELETE FROM COLORI WHERE CODICE='R'");
    copione->Messaggio("Attenzione: il colore corrente è in uso da un'altro utente");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
}

// Elimina: the row re-read in a fresh snapshot, the lock only probed, the question asked.
TEST_F(Colori, Eliminazione)
{
    apri();
    su("G");
    {
        LockEsterno altro(inst.archivio, "UPDATE COLORI SET CODICE=CODICE WHERE CODICE='G'");
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
        EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='G'"), 1);
    }
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='G'"), 1);
    // the probe let the lock go
    EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE COLORI SET CODICE=CODICE WHERE CODICE='G'"));

    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='G'"), 0);
    EXPECT_EQ(codiciLista(), QStringList({"A", "R"}));
    EXPECT_EQ(Parte<IBQuery>(f, "QueryColori")->FieldByName("CODICE").AsString(), "R");

    inst.SQLArchivio("DELETE FROM COLORI WHERE CODICE='R'");
    copione->Messaggio(AvvisoCancellato);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();

    inst.SQLArchivio("DELETE FROM COLORI");
    f->Aggiorna();
    copione->Messaggio("La tabella è vuota");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    Parte<QPushButton>(f, "ButtonEdit")->click();
}

// The search page: the code compared exactly (case kept), the colour and the
// description combined, the summary in the bar; Annulla Selez. gives the
// whole list back on the same row.
TEST_F(Colori, Ricerche)
{
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('a', 255, 'Urgenze dell´ambulatorio')");
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    EXPECT_FALSE(Parte<QPushButton>(f, "ButtonNuovo")->isEnabled());
    QTest::keyClicks(f->EditCodiceRic, "a");
    QTest::keyClick(f->EditCodiceRic, Qt::Key_Return);
    EXPECT_TRUE(f->SelezioneAttiva());
    EXPECT_EQ(codiciLista(), QStringList({"a"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "CODICE=a;");

    f->EditCodiceRic->clear();
    f->ComboDecodColoreRic->setCurrentIndex(f->ComboDecodColoreRic->findText("Rosso"));
    f->EditDescrizioneRic->setText("dell'amb");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(codiciLista(), QStringList({"a"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), "COLORE=Rosso;UPPER(DESCRIZIONE) LIKE %DELL'AMB%;");
    EXPECT_EQ(f->EditCodiceRicCorr->text(), "a");
    EXPECT_EQ(f->EditDecodColoreRicCorr->text(), "Rosso");

    f->EditDescrizioneRic->setText("nessuna");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_TRUE(codiciLista().isEmpty());
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);

    Parte<QPushButton>(f, "ButtonAnnullaSelezBarra")->click();
    EXPECT_FALSE(f->SelezioneAttiva());
    EXPECT_EQ(codiciLista(), QStringList({"A", "G", "R", "a"}));
    EXPECT_TRUE(f->EditDescrizioneRic->text().isEmpty());
    su("G");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "G");
    EXPECT_EQ(f->EditDescrizione1->text(), "Controlli");
}

// The picker: on the search page, positioned on the caller's code; Ritorna
// answers mrOk on the current row, Chiudi mrCancel.
TEST_F(Colori, Selettore)
{
    apri();
    f->SettaPerRicerca("R");
    EXPECT_TRUE(f->ModalitaRitorno());
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    EXPECT_EQ(Parte<IBQuery>(f, "QueryColori")->FieldByName("CODICE").AsString(), "R");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(f->result(), int(mrOk));
    f->setResult(0);
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(f->result(), int(mrCancel));
    // an unknown code leaves the first row
    f.reset();
    f = std::make_unique<TColoriForm>(nullptr, contesto->CellaDataModule);
    f->SettaPerRicerca("r");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryColori")->FieldByName("CODICE").AsString(), "A");
}

// The agenda's colour step: "a" and "A" are two colours, and the one picked is written.
TEST_F(Colori, ColoreDallAgenda)
{
    for (const char *s :
         {"INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('a', 8421376, 'Controllo')",
          "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')",
          "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (1, CURRENT_DATE, 'ROSSI', 0)",
          "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE, "
          "COGNOMENOME) VALUES (1, '09:00', 0, 'A', 'VIS', 'C1', 'BIANCHI ANNA')"})
        inst.SQLArchivio(QString::fromUtf8(s));
    ApriContesto();
    EXPECT_EQ(dm->OttieniColore("a"), 8421376);
    EXPECT_EQ(dm->OttieniColore("A"), 16776960);
    TAgendaForm agenda(nullptr, contesto->CellaDataModule);
    copione->Modale("ColoriForm", [](QDialog *d) {
        auto *c = static_cast<TColoriForm *>(d);
        EXPECT_EQ(Parte<IBQuery>(c, "QueryColori")->FieldByName("CODICE").AsString(), "A");
        EXPECT_TRUE(c->Localizza("CODICE", "a"));
        Parte<QPushButton>(c, "ButtonRitorna")->click();
        return d->result();
    });
    // the colour's item on the day's only row
    VoceAgenda(&agenda, "Assegnacoloreapp1")->trigger();
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COLORE FROM AGERIG WHERE IDSCHEDA=1").toString(), "a");
}

// The grid: every cell of a row in the row's colour, black text, the name in
// the colour column; F5 on the focused grid opens its search, F9 halves the column.
TEST_F(Colori, Griglia)
{
    apri();
    TModelloQuery *m = f->SourceColori;
    const int colore = m->ColonnaPerNome("COLORE"), descrizione = m->ColonnaPerNome("DESCRIZIONE");
    EXPECT_EQ(f->DelegatoColori->Testo(m->index(2, colore)), "Rosso");
    EXPECT_EQ(f->DelegatoColori->Sfondo(m->index(2, descrizione)), QColor(255, 0, 0));
    EXPECT_EQ(f->DelegatoColori->Testo(m->index(2, descrizione)), "Urgenze");
    EXPECT_EQ(m->Titolo(colore), "Colore");

    f->GridColori->setCurrentIndex(m->index(0, descrizione));
    const int larghezza = f->GridColori->columnWidth(descrizione);
    QTest::keyClick(f->GridColori, Qt::Key_F9);
    EXPECT_EQ(f->GridColori->columnWidth(descrizione), larghezza / 2);
    copione->Modale("RRVMGridForm", [](QDialog *) { return int(mrCancel); });
    QTest::keyClick(f->GridColori, Qt::Key_F5);
    VerificaCopione();
}

// The entry opens the registry through the start-up sequence; closing is
// refused while a row is edited; once closed, position and grid layout are stored.
TEST_F(Colori, VoceEChiusura)
{
    ApriContesto();
    contesto.reset();
    EXPECT_EQ(ShowColoriFormX(1, 7), 0);
    TColoriForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TColoriForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_TRUE(w->windowTitle().startsWith("Impostazione colori - Utente: "));

    Parte<QPushButton>(w, "ButtonEdit")->click();
    copione->Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=5 AND CODICEUTENTE=1"), 1);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=6 AND CODICEUTENTE=1"), 0);
}
