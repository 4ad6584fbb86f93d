// The progress window and the two-field input dialog.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "Installazione.h"
#include "foundation/InfoElabForm.h"
#include "foundation/QelIn2Form.h"

using namespace curavel;
using curavel::test::ConCopione;

namespace {

class InfoElabTest : public ConCopione {
protected:
    TInfoElabForm form;
};

TEST_F(InfoElabTest, AspettoIniziale)
{
    EXPECT_EQ(form.windowTitle(), "Elaborazione in corso . . .");
    EXPECT_EQ(form.size(), QSize(418, 150));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.Annullato);
    EXPECT_EQ(form.findChild<QFrame *>("PanelElab"), form.PanelElab);
    EXPECT_EQ(form.findChild<QLabel *>("Label1"), form.Label1);
    EXPECT_EQ(form.findChild<QLabel *>("Label2"), form.Label2);
    EXPECT_EQ(form.Label1->width(), 393);
    EXPECT_EQ(form.findChild<QProgressBar *>("BarraProgresso"), form.BarraProgresso);
    EXPECT_EQ(form.BarraProgresso->minimum(), 0);
    EXPECT_EQ(form.BarraProgresso->maximum(), 100);
    EXPECT_EQ(form.findChild<QPushButton *>("ButtonAnnulla")->text(), "Annulla");
}

TEST_F(InfoElabTest, AnnullaConfermatoSoloConSi)
{
    form.Mostra();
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

    TQelIn2Form altro;
    altro.show();
    QTest::keyClick(&altro, Qt::Key_Escape);
    EXPECT_EQ(altro.Esito, 2);
    EXPECT_EQ(altro.result(), mrCancel);
}

TEST_F(QelIn2Test, ChiusoAltrimentiDaEsito0)
{
    form.show();
    form.close();
    EXPECT_EQ(form.Esito, 0);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(QelIn2Test, MostratoConExecModal)
{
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
