// The settings windows on the demo archive: every demo file applies over the
// schema, each window opens with the demo's values and "Ok" saves without a
// warning. With CURAVEL_SCHERMATE set, a picture of each page is left in that
// folder.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/FormCuravel.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"
#include "settings/DittaForm.h"
#include "settings/ImpVarForm.h"
#include "settings/ImpoMailForm.h"
#include "settings/PersonalForm.h"

extern "C" int ShowImpVarFormX(int utente, int finestra);
extern "C" int ShowDittaFormX(int utente, int finestra);
extern "C" int ShowPersonalFormX(int utente, int finestra);
extern "C" int ShowImpoMailFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class DemoImpostazioni : public ConCopione {
protected:
    Installazione inst;
    const QString schermate = qEnvironmentVariable("CURAVEL_SCHERMATE");
    void SetUp() override
    {
        ASSERT_NO_THROW(inst.CaricaDemo());
        // the therapy prints' report projects the demo names, as the check looks for them
        QDir().mkpath(inst.bin + "Report");
        for (const char *r : {"Terapie2.LST", "Terapie3.LST"}) {
            QFile f(inst.bin + "Report/" + r);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    template <class F>
    F *aperta()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<F *>(w); x && x->isVisible())
                return x;
        return nullptr;
    }
    void foto(QWidget *w, const QString &nome)
    {
        QCoreApplication::processEvents();
        if (!schermate.isEmpty())
            w->grab().save(schermate + "/" + nome + ".png");
    }
};

TEST_F(DemoImpostazioni, FinestraApertaSullArchivioDimostrativo)
{
    // one row per key: two demo files storing the same key leave the window a random one
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT NOME FROM TABX GROUP BY NOME, UTENTE HAVING COUNT(*) > 1"), 0);

    ASSERT_EQ(ShowImpVarFormX(1, 7), 0);
    TImpVarForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = qobject_cast<TImpVarForm *>(w); x && x->isVisible())
            f = x;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Cerca<QCheckBox>("CheckAttivaLineaPreFatture")->isChecked());
    EXPECT_EQ(f->Colori.value("ColoreFerie"), 65535);
    for (int i = 0; i < f->TabSetImpVar->count(); ++i) {
        f->TabSetImpVar->setCurrentIndex(i);
        foto(f, QString("impostazioni-%1").arg(i + 1, 2, 10, QChar('0')));
    }
    // page 3 with the demo's linked-service rules listed
    f->TabSetImpVar->setCurrentIndex(2);
    auto *regole = f->Cerca<QCheckBox>("CheckAbGestPrestColl");
    regole->click();
    EXPECT_EQ(f->GridPrColl->Modello()->rowCount(), 2);
    foto(f, "impostazioni-03-prestazioni-collegate");
    regole->click();
    f->ButtonOk->click();
    EXPECT_FALSE(f->isVisible());
    VerificaCopione();
}

// Company data, personalisation and document mails on the demo: each window
// shows the demo's values and saves them back as they are.
TEST_F(DemoImpostazioni, FinestreDiDittaPersonalizzazioneEMail)
{
    ASSERT_EQ(ShowDittaFormX(1, 7), 0);
    auto *ditta = aperta<TDittaForm>();
    ASSERT_NE(ditta, nullptr);
    EXPECT_EQ(ditta->EditRagSoc->text(), "Studio Medico Demo");
    EXPECT_EQ(ditta->EditMinBollo->text(), "77,47");
    foto(ditta, "impostazioni-ditta");
    ditta->ButtonOk->click();
    EXPECT_FALSE(ditta->isVisible());

    ASSERT_EQ(ShowPersonalFormX(1, 7), 0);
    auto *personal = aperta<TPersonalForm>();
    ASSERT_NE(personal, nullptr);
    EXPECT_EQ(personal->EditArchivioCuravel->text(), inst.archivio);
    foto(personal, "personalizzazioni-percorsi");
    personal->TabsetPersonal->setCurrentIndex(1);
    foto(personal, "personalizzazioni-varie");
    personal->ButtonOk->click();
    EXPECT_FALSE(personal->isVisible());

    ASSERT_EQ(ShowImpoMailFormX(1, 7), 0);
    auto *mail = aperta<TImpoMailForm>();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Linee[0].EditNomePDF->text(), "Fattura.pdf");
    for (int i = 0; i < mail->TabSetImpoMail->count(); ++i) {
        mail->TabSetImpoMail->setCurrentIndex(i);
        if (i == 0 || i == mail->TabSetImpoMail->count() - 1)
            foto(mail, QString("impostazioni-mail-%1").arg(i + 1));
    }
    mail->ButtonOk->click();
    EXPECT_FALSE(mail->isVisible());
    VerificaCopione();
}

} // namespace
