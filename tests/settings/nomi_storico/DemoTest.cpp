// The two windows on the demo installation's archive, as the demo opens them
// through their entries: the history of today for the demo's professional,
// the demo's clients without surname and name filled. A picture of each is
// left in the build folder (or in CURAVEL_SCHERMATE when it is set).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/FormCuravel.h"
#include "platform/IBDatabase.h"
#include "settings/PopolaNomiForm.h"
#include "settings/RicAgeDaStoForm.h"

extern "C" {
int ShowPopolaNomiFormX(int utente, int finestra);
int ShowRicAgeDaStoFormX(int utente, int finestra);
}

using namespace curavel;
using namespace curavel::test;

namespace {

class Demo : public ConCopione {
protected:
    Installazione inst;
    QString cartella;

    void SetUp() override
    {
        inst.CaricaDemo();
        cartella = qEnvironmentVariableIsSet("CURAVEL_SCHERMATE")
                       ? qEnvironmentVariable("CURAVEL_SCHERMATE")
                       : QStringLiteral(CURAVEL_BUILD_DIR) + "/foto-nomi-storico";
        QDir().mkpath(cartella);
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    template <class F>
    static F *aperta()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<F *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
};

TEST_F(Demo, StoricoEPopolamentoSullArchivioDimostrativo)
{
    ASSERT_EQ(ShowRicAgeDaStoFormX(1, 7), 0);
    auto *storico = aperta<TRicAgeDaStoForm>();
    ASSERT_NE(storico, nullptr);
    storico->EditProfessionista->setText("BIANCHI");
    storico->ButtonAnteprima->click();
    EXPECT_EQ(storico->LabelTotRecord->text(), "4");
    EXPECT_TRUE(storico->grab().save(cartella + "/RicAgeDaStoForm.png"));
    storico->close();

    ASSERT_EQ(ShowPopolaNomiFormX(1, 7), 0);
    auto *nomi = aperta<TPopolaNomiForm>();
    ASSERT_NE(nomi, nullptr);
    copione->Messaggio("Avviare l'elaborazione per i 5 clienti con codice fiscale?", mrYes);
    copione->Messaggio("Elaborazione completata");
    nomi->ButtonElabora->click();
    VerificaCopione();
    EXPECT_TRUE(nomi->MemoRiepilogo->toPlainText().endsWith("Valorizzati 3 clienti su 5"));
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT COGNOME, NOME FROM CLIENTI WHERE CODICE='000014'"),
              (QList<QVariantList>{{"DE SANTIS", "PAOLO"}}));
    EXPECT_TRUE(nomi->grab().save(cartella + "/PopolaNomiForm.png"));
}

} // namespace
