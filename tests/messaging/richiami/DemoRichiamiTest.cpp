// The register on the demo installation's recalls, as the demo opens it: the
// rows of every state, readable column titles, the send page's list; with
// CURAVEL_SCHERMATE set, a picture of both pages is left in that folder.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/Avvio.h"
#include "foundation/FormCuravel.h"
#include "foundation/RVMGrid.h"
#include "messaging/RichiamiForm.h"
#include "platform/Formati.h"

extern "C" int ShowRichiamiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class DemoRichiami : public ConCopione {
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
    static void foto(QWidget *w, const QString &nome)
    {
        const QImage immagine = w->grab().toImage();
        EXPECT_FALSE(immagine.isNull());
        if (const QString cartella = qEnvironmentVariable("CURAVEL_SCHERMATE"); !cartella.isEmpty())
            immagine.save(QDir(cartella).filePath(nome));
    }
    static void titoliLeggibili(QTableView *g)
    {
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString t = g->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_FALSE(t.contains('_') || (t.size() > 4 && t == t.toUpper())) << t.toStdString();
        }
    }
};

} // namespace

TEST_F(DemoRichiami, SiApreSuiRichiamiDellaDemo)
{
    EXPECT_EQ(ShowRichiamiFormX(1, 1), 0);
    TRichiamiForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<TRichiamiForm *>(w); r && r->isVisible())
            f = r;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Griglia->model()->rowCount(), 6);
    titoliLeggibili(f->Griglia);
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 768);
    // the layout as the event loop leaves it
    QCoreApplication::processEvents();
    // the browse frame leaves the grid most of the window
    EXPECT_GT(f->Griglia->height(), 300);
    foto(f, "richiami.png");

    f->ButtonInviaRichiami->click();
    f->ButtonMostra->click();
    // the three still to be signalled
    EXPECT_EQ(f->GridInviaRichiami->model()->rowCount(), 3);
    titoliLeggibili(f->GridInviaRichiami);
    f->ButtonSelTutto->click();
    EXPECT_EQ(f->RichiamiSelezionati().size(), 3);
    QCoreApplication::processEvents();
    foto(f, "richiami-invio.png");
    // editing, the whole edit frame shows above the grid
    f->ButtonChiudiInvio->click();
    f->ButtonEdit->click();
    QCoreApplication::processEvents();
    EXPECT_GE(f->FrameEditazione->height(), f->FrameEditazione->minimumSizeHint().height());
    foto(f, "richiami-edit.png");
    f->ButtonAnnulla->click();
}
