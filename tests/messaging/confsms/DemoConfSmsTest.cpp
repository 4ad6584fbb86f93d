// The SMS configuration on the demo installation, as the demo opens it: both
// pages filled with the practice's values, the secrets masked, the templates
// shown from their beginning; with CURAVEL_SCHERMATE set, a picture of each
// page is left in that folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/KitForm.h"
#include "messaging/ConfSmsForm.h"

extern "C" int ShowConfSmsFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class DemoConfSms : public ConCopione {
protected:
    Installazione inst;

    void SetUp() override { inst.CaricaDemo(); }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
};

void fotografa(QWidget *f, const QString &nome)
{
    QCoreApplication::processEvents();
    const QImage immagine = f->grab().toImage();
    EXPECT_FALSE(immagine.isNull());
    if (const QString cartella = qEnvironmentVariable("CURAVEL_SCHERMATE"); !cartella.isEmpty())
        immagine.save(QDir(cartella).filePath(nome));
}

} // namespace

TEST_F(DemoConfSms, PagineConIValoriDelloStudio)
{
    EXPECT_EQ(ShowConfSmsFormX(1, 1), 0);
    TConfSmsForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TConfSmsForm *>(w); c && c->isVisible())
            f = c;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RadioTipoInvioSMS->ItemIndex(), 0);
    EXPECT_FALSE(f->EditMittenteSMS->text().isEmpty());
    EXPECT_FALSE(f->EditTestoSMS->text().isEmpty());
    EXPECT_FALSE(f->EditAuthSecretSMS->text().isEmpty());
    EXPECT_EQ(f->EditAuthSecretSMS->echoMode(), QLineEdit::Password);
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 768);
    EXPECT_EQ(f->EditTestoSMS->cursorPosition(), 0) << "il modello si legge dall'inizio";
    fotografa(f, "conf-sms.png");
    f->RadioTipoInvioSMS->Voce(1)->click();
    fotografa(f, "conf-sms-http.png");
    f->RadioTipoInvioSMS->Voce(0)->click();
    f->TabSetConfSms->setCurrentIndex(1);
    EXPECT_FALSE(f->EditHostFTP->text().isEmpty());
    EXPECT_EQ(f->EditPwdFTP->echoMode(), QLineEdit::Password);
    fotografa(f, "conf-sms-ftp.png");
    // "Ok" saves the demo's values as they were
    f->ButtonOk->click();
    VerificaCopione();
}
