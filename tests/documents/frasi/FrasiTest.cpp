// The stock phrases registry, driven as a user would: new phrases numbered
// past 9, edits and their apostrophes, the criteria of the search page,
// deletions, the picker of the document form, two users on one phrase and
// the exported entry.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "documents/FrasiForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"

extern "C" int ShowFrasiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString AvvisoCancellato = "Il record selezionato è già stato cancellato da un altro utente";

class Frasi : public ConContesto {
protected:
    std::unique_ptr<TFrasiForm> f;

    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    void semina()
    {
        for (const char *s :
             {"INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (1, 'ESENZIONE', 'Operazione esente IVA art. 10')",
              "INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (2, 'BOLLO', 'Imposta di bollo assolta')",
              "INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (3, 'Ciclo', 'Ciclo di sedute di fisioterapia\n"
              "non rimborsabili')",
              "INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (4, 'L´ACCONTO', 'Acconto sul piano d´cure')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TFrasiForm>(nullptr, contesto->CellaDataModule);
    }
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICE", codice.toInt())) << codice.toStdString(); }
    QVariant campo(const QString &colonna, int codice)
    {
        return LeggiValore(inst.archivio, QString("SELECT %1 FROM FRASI WHERE CODICE=%2").arg(colonna).arg(codice));
    }
    static QStringList codici(TFrasiForm *w)
    {
        QStringList l;
        TModelloQuery *m = w->GridFrasi->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        l.sort();
        return l;
    }
};

} // namespace

// Nuovo commits the bare key row, the highest code plus one read as a number:
// past 9 the codes go on with 10 and 11 (a text key stuck at "9" and failed
// on the duplicate). Titles and texts keep their apostrophes as "´", an empty
// title is an empty text, and the list shows the phrase's own text.
TEST_F(Frasi, NuoveFrasiOltreIlNove)
{
    apri();
    EXPECT_EQ(f->windowTitle(), "Gestione Frasi - Utente: MARIO - Ditta: STUDIO ROSSI");
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
        VerificaCopione();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
        EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), QString::number(i));
        EXPECT_EQ(f->EditTitolo2->text(), "");
        EXPECT_EQ(f->MemoFrasi2->toPlainText(), "");
        EXPECT_FALSE(f->GridFrasi->isEnabled());
        EXPECT_EQ(conta(QString("SELECT * FROM FRASI WHERE CODICE=%1 AND TITOLO IS NULL").arg(i)), 1);
        if (i == 10) {
            f->EditTitolo2->setText("");
            f->MemoFrasi2->setPlainText("");
        } else {
            QTest::keyClicks(f->EditTitolo2, QString("L'ora %1 con un titolo lungo").arg(i));
            f->MemoFrasi2->setPlainText(QString("Frase %1: l'esame\nseconda riga").arg(i));
        }
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        EXPECT_EQ(Parte<IBQuery>(f, "QueryFrasi")->FieldByName("CODICE").AsString(), QString::number(i));
    }
    EXPECT_EQ(conta("SELECT * FROM FRASI"), 11);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT MAX(CODICE) FROM FRASI").toInt(), 11);
    EXPECT_EQ(campo("TITOLO", 11).toString(), "L´ora 11 c");
    EXPECT_EQ(campo("MEMOFRASI", 11).toString(), "Frase 11: l´esame\nseconda riga");
    EXPECT_EQ(campo("TITOLO", 10), QVariant(QString("")));
    EXPECT_EQ(campo("MEMOFRASI", 10), QVariant(QString("")));
    EXPECT_EQ(f->EditTitolo1->text(), "L´ora 11 c");
    EXPECT_EQ(f->MemoFrasi1->toPlainText(), "Frase 11: l´esame\nseconda riga");

    TModelloQuery *m = f->GridFrasi->Modello();
    const int frase = m->ColonnaPerNome("MEMOFRASI");
    ASSERT_GE(frase, 0);
    EXPECT_EQ(m->Titolo(frase), "Frase");
    const QModelIndex cella = m->index(Parte<IBQuery>(f, "QueryFrasi")->RecNo() - 1, frase);
    EXPECT_EQ(TDelegatoFrasi::Testo(cella), "Frase 11: l´esame\nseconda riga");
    EXPECT_NE(dynamic_cast<TDelegatoFrasi *>(f->GridFrasi->itemDelegate()), nullptr);
    // painted without fault on a real surface
    EXPECT_FALSE(f->grab().isNull());
}

// Edit X fills the fields from the row and saves them; Annulla after Nuovo
// takes the key row away; closing is refused while a phrase is edited; an
// empty table has nothing to edit.
TEST_F(Frasi, ModificaAnnullaEChiusura)
{
    apri();
    copione->Messaggio("Premere Nuovo per inserire un nuovo record");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    f.reset();
    contesto.reset();

    semina();
    apri();
    su("4");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "4");
    EXPECT_EQ(f->MemoFrasi1->toPlainText(), "Acconto sul piano d´cure");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->CodiceCorrente(), "4");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "4");
    EXPECT_EQ(f->EditTitolo2->text(), "L´ACCONTO");
    EXPECT_EQ(f->MemoFrasi2->toPlainText(), "Acconto sul piano d´cure");
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    f->close();
    VerificaCopione();
    f->EditTitolo2->setText("SALDO");
    f->MemoFrasi2->setPlainText("Saldo dell'intero\npiano di cure");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("TITOLO", 4).toString(), "SALDO");
    EXPECT_EQ(campo("MEMOFRASI", 4).toString(), "Saldo dell´intero\npiano di cure");
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "4");
    EXPECT_EQ(f->MemoFrasi1->toPlainText(), "Saldo dell´intero\npiano di cure");

    Parte<QPushButton>(f, "ButtonNuovo")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceEditazione")->text(), "5");
    EXPECT_EQ(conta("SELECT * FROM FRASI WHERE CODICE=5"), 1);
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    f->close();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(conta("SELECT * FROM FRASI WHERE CODICE=5"), 0);
    EXPECT_TRUE(f->GridFrasi->isEnabled());
}

// Each criterion narrows the list and writes its part of the summary: the
// title and the phrase's text in any case and with their apostrophes, a code
// only when it is a whole number (otherwise its field is emptied and the
// criterion dropped). Enter in a criterion runs the selection.
TEST_F(Frasi, CriteriDiRicerca)
{
    semina();
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    ASSERT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    struct Caso {
        const char *codice, *titolo, *frase;
        QStringList trovate;
        const char *sommario;
        const char *codiceDopo;
    };
    const QStringList tutte = {"1", "2", "3", "4"};
    for (const Caso &c : {
             Caso{"", "bol", "", {"2"}, "UPPER(TITOLO) LIKE %BOL%;", ""},
             Caso{"", "", "FisioTerapia", {"3"}, "FRASE CONTAINING FISIOTERAPIA;", ""},
             Caso{"", "", "rimborsabili", {"3"}, "FRASE CONTAINING RIMBORSABILI;", ""},
             Caso{"", "", "d'cure", {"4"}, "FRASE CONTAINING D'CURE;", ""},
             Caso{"", "l'acc", "", {"4"}, "UPPER(TITOLO) LIKE %L'ACC%;", ""},
             Caso{"2", "", "", {"2"}, "CODICE=2;", "2"},
             Caso{"2", "", "esente", {}, "CODICE=2;FRASE CONTAINING ESENTE;", "2"},
             Caso{"abc", "", "", tutte, "", ""},
             Caso{"1a", "esen", "", {"1"}, "UPPER(TITOLO) LIKE %ESEN%;", ""},
             Caso{"99999999999", "", "", tutte, "", ""},
             Caso{"", "", "x') OR (1=1", {}, "FRASE CONTAINING X') OR (1=1;", ""},
         }) {
        SCOPED_TRACE(std::string(c.codice) + "|" + c.titolo + "|" + c.frase);
        f->EditCodice3->setText(QString::fromUtf8(c.codice));
        f->EditTitolo3->setText(QString::fromUtf8(c.titolo));
        f->EditFrase3->setText(QString::fromUtf8(c.frase));
        QTest::keyClick(f->EditTitolo3, Qt::Key_Return);
        VerificaCopione();
        EXPECT_TRUE(f->SelezioneAttiva());
        EXPECT_FALSE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
        EXPECT_EQ(codici(f.get()), c.trovate);
        EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), QString::fromUtf8(c.sommario));
        EXPECT_EQ(f->EditCodice3->text(), QString::fromUtf8(c.codiceDopo));
    }

    // Ritorna goes back to the first page on the current phrase, the selection kept
    f->EditCodice3->clear();
    f->EditFrase3->clear();
    f->EditTitolo3->setText("o");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(codici(f.get()), (QStringList{"1", "2", "3", "4"}));
    f->EditTitolo3->setText("ciclo");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(f->EditCodiceCorrente3->text(), "3");
    EXPECT_EQ(f->EditTitoloCorrente3->text(), "Ciclo");
    EXPECT_EQ(f->MemoFrasiCorrente3->toPlainText(), "Ciclo di sedute di fisioterapia\nnon rimborsabili");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_TRUE(f->SelezioneAttiva());
    EXPECT_EQ(codici(f.get()), QStringList{"3"});
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "3");

    // Annulla Selez. on the bar: fields emptied, whole list, still on the phrase
    Parte<QPushButton>(f, "ButtonAnnullaSelezBarra")->click();
    EXPECT_FALSE(f->SelezioneAttiva());
    EXPECT_TRUE(Parte<QWidget>(f, "PanelSelezione")->isHidden());
    EXPECT_EQ(f->EditTitolo3->text(), "");
    EXPECT_EQ(codici(f.get()), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "3");

    // Chiudi of the search page cancels the selection
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    f->EditFrase3->setText("bollo");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    EXPECT_EQ(codici(f.get()), QStringList{"2"});
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_FALSE(f->SelezioneAttiva());
    EXPECT_EQ(f->EditFrase3->text(), "");
    EXPECT_EQ(codici(f.get()), (QStringList{"1", "2", "3", "4"}));

    // nothing found: Ritorna stays on the search page
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    f->EditFrase3->setText("nessuna frase");
    Parte<QPushButton>(f, "ButtonAttivaSelez")->click();
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
}

// Elimina: an empty table is refused; a phrase held by another workstation
// is not deleted; No keeps it, Yes deletes it and stays at its place; a
// phrase already gone is reported.
TEST_F(Frasi, Eliminazione)
{
    apri();
    copione->Messaggio("La tabella è vuota");
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    f.reset();
    contesto.reset();

    semina();
    apri();
    su("2");
    {
        LockEsterno altro(inst.archivio, "UPDATE FRASI SET CODICE=CODICE WHERE CODICE=2");
        copione->Messaggio(AvvisoRecord);
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FRASI WHERE CODICE=2"), 1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FRASI WHERE CODICE=2"), 0);
    EXPECT_EQ(codici(f.get()), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(Parte<QLineEdit>(f, "EditCodiceConsultazione")->text(), "3");

    inst.SQLArchivio("DELETE FROM FRASI WHERE CODICE=3");
    copione->Messaggio(AvvisoCancellato);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
}

// The document form's picker: the search page, Ritorna ends the modal run
// with mrOk on the phrase under the cursor (also within a selection), and the
// caller reads its code; an empty list gives "Nessun record trovato" and
// stays; Chiudi ends with mrCancel.
TEST_F(Frasi, SelettoreDelDocumento)
{
    semina();
    apri();
    f->SettaPerRicerca();
    EXPECT_TRUE(f->ModalitaRitorno());
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 1);
    copione->Modale("FrasiForm", [](QDialog *d) {
        auto *w = static_cast<TFrasiForm *>(d);
        w->EditFrase3->setText("nessuna");
        Parte<QPushButton>(w, "ButtonAttivaSelez")->click();
        Parte<QPushButton>(w, "ButtonRitorna")->click();
        EXPECT_EQ(w->result(), 0);
        w->EditFrase3->setText("o");
        Parte<QPushButton>(w, "ButtonAttivaSelez")->click();
        EXPECT_TRUE(w->Localizza("CODICE", 3));
        Parte<QPushButton>(w, "ButtonRitorna")->click();
        return w->result();
    });
    copione->Messaggio("Nessun record trovato");
    EXPECT_EQ(ExecModal(f.get()), int(mrOk));
    VerificaCopione();
    EXPECT_EQ(f->CodiceScelto(), "3");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryFrasi")->FieldByName("CODICE").AsString(), "3");
    // layout and position are stored by the picker too
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=54 AND CODICEUTENTE=1"), 1);

    copione->Modale("FrasiForm", [](QDialog *d) {
        Parte<QPushButton>(d, "ButtonChiudiRicerche")->click();
        return d->result();
    });
    EXPECT_EQ(ExecModal(f.get()), int(mrCancel));
    VerificaCopione();
    // the picker never wrote anything
    EXPECT_EQ(conta("SELECT * FROM FRASI"), 4);
}

// Two users: while the first edits a phrase the second cannot edit or delete
// it, yet edits another; once the first saves, the second edits it too and
// sees the first one's text.
TEST_F(Frasi, DueUtenti)
{
    semina();
    apri();
    ContestoFinestra secondo(2);
    TFrasiForm g(nullptr, secondo.CellaDataModule);
    EXPECT_EQ(g.windowTitle().left(25), "Gestione Frasi - Utente: ");
    EXPECT_NE(g.windowTitle(), f->windowTitle());

    su("1");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    ASSERT_TRUE(g.Localizza("CODICE", 1));
    copione->Messaggio(AvvisoRecord);
    Parte<QPushButton>(g, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(g.StatoEditazione(), StatoEdit::Consultazione);
    copione->Messaggio(AvvisoRecord);
    Parte<QPushButton>(g, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FRASI WHERE CODICE=1"), 1);
    // the lock routine itself refuses the held row, another passes
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(MostraEsito(secondo.CellaDataModule[0]->CheckLock(Blocco::Frasi, {"1"}, true)));
    VerificaCopione();
    EXPECT_TRUE(MostraEsito(secondo.CellaDataModule[0]->CheckLock(Blocco::Frasi, {"2"}, true)));
    EXPECT_TRUE(secondo.CellaDataModule[0]->CheckLock(Blocco::Frasi, {"2"}, false));

    ASSERT_TRUE(g.Localizza("CODICE", 2));
    Parte<QPushButton>(g, "ButtonEdit")->click();
    EXPECT_EQ(g.StatoEditazione(), StatoEdit::Editazione);
    Parte<QPushButton>(g, "ButtonAnnulla")->click();

    f->MemoFrasi2->setPlainText("Esente");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    g.Aggiorna();
    ASSERT_TRUE(g.Localizza("CODICE", 1));
    Parte<QPushButton>(g, "ButtonEdit")->click();
    ASSERT_EQ(g.StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(g.MemoFrasi2->toPlainText(), "Esente");
    Parte<QPushButton>(g, "ButtonAnnulla")->click();
}

// The entry opens the registry through the start-up sequence, its window
// written into the host's log; closing is refused while a phrase is edited;
// once closed, position and grid layout are stored and nothing is left
// alive. Without the bin folder it opens nothing.
TEST_F(Frasi, Voce)
{
    semina();
    EXPECT_EQ(ShowFrasiFormX(1, 7), 0);
    TFrasiForm *w = nullptr;
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TFrasiForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->AperturaAutonoma);
    EXPECT_TRUE(w->windowTitle().startsWith("Gestione Frasi - Utente: "));
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                  .toString(),
              QString::number(qint64(w->winId())));
    EXPECT_EQ(codici(w), (QStringList{"1", "2", "3", "4"}));
    Parte<QPushButton>(w, "ButtonEdit")->click();
    copione->Messaggio(TFormRegistro::AvvisoChiusura);
    w->close();
    VerificaCopione();
    EXPECT_TRUE(w->isVisible());
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    Parte<QPushButton>(w, "ButtonChiudi")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=54 AND CODICEUTENTE=1"), 1);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=55 AND CODICEUTENTE=1"), 0);

    ASSERT_TRUE(QDir(inst.bin).removeRecursively());
    copione->Messaggio(CartellaNonTrovata(inst.bin));
    EXPECT_EQ(ShowFrasiFormX(1, 7), 0);
    VerificaCopione();
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}
