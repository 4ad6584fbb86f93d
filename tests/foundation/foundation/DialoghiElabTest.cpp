// The progress window, the two-field input dialog and the busy cursor.
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <stdexcept>

#include "Installazione.h"
#include "foundation/Comandi.h"
#include "foundation/InfoElabForm.h"
#include "foundation/QelIn2Form.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using curavel::test::ConCopione;

namespace {

// GoogleTest builds a new fixture, and so a new window, for each test: a cancel confirmed in one
// cannot show in another.
class InfoElabTest : public ConCopione {
protected:
    TInfoElabForm form;
};

TEST_F(InfoElabTest, AspettoIniziale)
{
    EXPECT_EQ(form.windowTitle(), "Elaborazione in corso . . .");
    EXPECT_EQ(form.size(), QSize(418, 150));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.Annullato);
    // The public members and the object names must lead to the same widgets, since either may be
    // used to reach them.
    EXPECT_EQ(form.findChild<QFrame *>("PanelElab"), form.PanelElab);
    EXPECT_EQ(form.findChild<QLabel *>("Label1"), form.Label1);
    EXPECT_EQ(form.findChild<QLabel *>("Label2"), form.Label2);
    EXPECT_EQ(form.Label1->width(), 393);
    EXPECT_EQ(form.findChild<QProgressBar *>("BarraProgresso"), form.BarraProgresso);
    EXPECT_EQ(form.BarraProgresso->minimum(), 0);
    EXPECT_EQ(form.BarraProgresso->maximum(), 100);
    EXPECT_EQ(form.findChild<QPushButton *>("ButtonAnnulla")->text(), "Annulla");
}

// Shown, the window is painted before the job goes on: a window that says
// it works shows what it does, not an empty frame.
TEST_F(InfoElabTest, DipintaPrimaDelLavoro)
{
    int disegni = 0;
    // Counts the label's paint events; returning false lets each event go on to the label, which
    // is still drawn.
    struct Conta : QObject {
        int *n;
        explicit Conta(int *c) : n(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } conta(&disegni);
    form.Label1->installEventFilter(&conta);
    form.Label1->setText("Stampa del documento");
    form.Mostra();
    // The test runs no event loop between Mostra and this check, so the painting must happen
    // inside Mostra itself.
    EXPECT_GT(disegni, 0);
}

// The busy cursor shows while a command works and while the database layer
// waits on a worker, not while a box or a modal window waits for the user,
// and never after, however the command ended.
TEST_F(InfoElabTest, CursoreOccupatoDuranteIComandi)
{
    // overrideCursor() is null when no override is set, hence the test before reading its shape.
    auto occupato = [] {
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    EXPECT_FALSE(occupato());
    struct Visto {
        // The flags checked below start at the opposite of what is expected, so a callback that
        // never runs fails the test too.
        bool lavoro = false, domanda = true, finestra = true, dopo = false, attesa = false;
    } visto;
    copione->Messaggio("Procedere?", mrYes).Modale("Scelta", [&](QDialog *) {
        visto.finestra = occupato();
        return mrOk;
    });
    QDialog scelta;
    // The script finds the window by this object name.
    scelta.setObjectName("Scelta");
    EXPECT_TRUE(EseguiComando(&form, [&] {
        visto.lavoro = occupato();
        MessageDlg("Procedere?", TipoMsg::Confirmation, mbYesNo, &form);
        ExecModal(&scelta);
        // Read after both the box and the window have closed: the command is still working, so the
        // busy cursor must be back.
        visto.dopo = occupato();
    }));
    VerificaCopione();
    EXPECT_TRUE(visto.lavoro);
    EXPECT_FALSE(visto.finestra);
    EXPECT_TRUE(visto.dopo);
    EXPECT_FALSE(occupato());
    // outside any command, a wait on a worker shows it too
    QTimer::singleShot(0, [&] { visto.attesa = occupato(); });
    // The zero timer can fire only if events are processed in this thread while the worker sleeps;
    // the 50 ms leave it time to do so.
    AttendiLavoro([] { QThread::msleep(50); });
    EXPECT_TRUE(visto.attesa);
    EXPECT_FALSE(occupato());
    // a failed command gives it back, its error box shown without it
    copione->MessaggioCon("guasto");
    // The exception does not leave EseguiComando: it becomes an error box and a false result.
    EXPECT_FALSE(EseguiComando(&form, [] { throw std::runtime_error("guasto"); }));
    EXPECT_FALSE(occupato());
}

TEST_F(InfoElabTest, AnnullaConfermatoSoloConSi)
{
    form.Mostra();
    // The answer is queued before the click, because the click itself opens the question and waits
    // for it.
    copione->Messaggio("Annullare l'elaborazione?", mrNo);
    QTest::mouseClick(form.ButtonAnnulla, Qt::LeftButton);
    EXPECT_FALSE(form.Annullato);
    EXPECT_TRUE(form.isVisible());

    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    QTest::mouseClick(form.ButtonAnnulla, Qt::LeftButton);
    EXPECT_TRUE(form.Annullato);
}

TEST_F(InfoElabTest, PulsanteNascostoNonAnnulla)
{
    // Hidden before Mostra, which must not bring the button back with the window. Escape then has
    // nothing to cancel: it neither closes the window nor sets the flag.
    form.ButtonAnnulla->hide();
    form.Mostra();
    EXPECT_FALSE(form.ButtonAnnulla->isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Annullato);
}

TEST_F(InfoElabTest, AvanzamentoInPercentualeArrotondata)
{
    struct Caso {
        qint64 fatto, totale;
        int atteso;
    };
    // Rounded to the nearest, halves up: 1/3 is 33.3 and gives 33, 2/3 is 66.7 and gives 67, 1/8
    // is 12.5 and gives 13. The last case also takes the bar back from 100.
    const Caso casi[] = {{0, 3, 0}, {1, 3, 33}, {2, 3, 67}, {3, 3, 100}, {1, 8, 13}};
    for (const auto &c : casi) {
        form.Avanzamento(c.fatto, c.totale);
        EXPECT_EQ(form.BarraProgresso->value(), c.atteso) << c.fatto << "/" << c.totale;
    }
}

class QelIn2Test : public ConCopione {
protected:
    TQelIn2Form form;
};

TEST_F(QelIn2Test, AspettoEFuocoSulPrimoCampo)
{
    EXPECT_EQ(form.objectName(), "QelIn2Form");
    EXPECT_EQ(form.Label1->text(), "Inserisci data e numero:");
    EXPECT_EQ(form.OKBtn->text(), "OK");
    EXPECT_EQ(form.CancelBtn->text(), "Cancel");
    EXPECT_NE(form.findChild<QFrame *>("Bevel1"), nullptr);
    EXPECT_EQ(form.Esito, 0);
    // Puts the focus on the wrong field first, so the check passes only if showing the window
    // moves it to Edit1. The form's own focusWidget() does not need the window to be active.
    form.Edit2->setFocus();
    form.show();
    EXPECT_EQ(form.focusWidget(), form.Edit1);
}

TEST_F(QelIn2Test, OkDaEsito1)
{
    form.show();
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.Esito, 1);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(QelIn2Test, CancelEdEscDannoEsito2)
{
    form.show();
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(form.Esito, 2);
    EXPECT_EQ(form.result(), mrCancel);

    // A second window, whose Esito has not yet been set to 2 by the Cancel button, so the value
    // can come only from Escape.
    TQelIn2Form altro;
    altro.show();
    QTest::keyClick(&altro, Qt::Key_Escape);
    EXPECT_EQ(altro.Esito, 2);
    EXPECT_EQ(altro.result(), mrCancel);
}

// Closing the window is told apart from Cancel by Esito alone staying 0, although QDialog's own
// close handling goes through reject() as well.
TEST_F(QelIn2Test, ChiusoAltrimentiDaEsito0)
{
    form.show();
    form.close();
    EXPECT_EQ(form.Esito, 0);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(QelIn2Test, MostratoConExecModal)
{
    // The callback plays the user while ExecModal runs. Return in the first field presses OK,
    // which sets the dialog's result; the callback hands that back, and ExecModal returns it.
    copione->Modale("QelIn2Form", [](QDialog *d) {
        auto *f = qobject_cast<TQelIn2Form *>(d);
        f->show();
        f->Edit1->setText("SRV");
        QTest::keyClick(f->Edit1, Qt::Key_Return); // OK is the default button
        return f->result();
    });
    EXPECT_EQ(ExecModal(&form), mrOk);
    EXPECT_EQ(form.Esito, 1);
}

} // namespace
