// The register on the demo installation's recalls, as the demo opens it: the
// rows of every state, readable column titles, the send page's list; with
// CURAVEL_SCHERMATE set, a picture of both pages is left in that folder.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "foundation/Avvio.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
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
    // A column's texts of the first rows whole: in one line, or wrapped in a row tall enough.
    static void testiInteri(QTableView *g, const QString &campo)
    {
        const auto *m = static_cast<TModelloQuery *>(g->model());
        const int c = m->ColonnaPerNome(campo);
        ASSERT_GE(c, 0) << campo.toStdString();
        const int margini = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        for (int i = 0; i < std::min(m->rowCount(), 50); ++i) {
            const QString testo = m->index(i, c).data().toString();
            const QRect serve = g->wordWrap()
                                    ? g->fontMetrics().boundingRect(QRect(0, 0, g->columnWidth(c) - margini, 100000),
                                                                    Qt::TextWordWrap, testo)
                                    : QRect(0, 0, g->fontMetrics().horizontalAdvance(testo), g->fontMetrics().height());
            EXPECT_LE(serve.width() + margini, g->columnWidth(c)) << testo.toStdString();
            EXPECT_LE(serve.height(), g->rowHeight(i)) << testo.toStdString();
        }
    }
    // A registry's fields whole in their area, with no scrolling.
    static void campiInteri(QWidget *frame)
    {
        for (QScrollArea *a : frame->findChildren<QScrollArea *>()) {
            if (a->isVisible() && a->widget()) {
                EXPECT_GE(a->viewport()->height(), a->widget()->minimumSizeHint().height())
                    << a->objectName().toStdString();
            }
        }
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
    EXPECT_EQ(f->Griglia()->model()->rowCount(), 6);
    titoliLeggibili(f->Griglia());
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 768);
    // the layout as the event loop leaves it
    QCoreApplication::processEvents();
    // the browse frame leaves the grid most of the window, its fields whole
    EXPECT_GT(f->Griglia()->height(), 300);
    campiInteri(Parte<QWidget>(f, "FrameConsultazione"));
    foto(f, "richiami.png");

    f->ButtonInviaRichiami->click();
    f->ButtonMostra->click();
    // the three still to be signalled
    EXPECT_EQ(f->GridInviaRichiami->model()->rowCount(), 3);
    titoliLeggibili(f->GridInviaRichiami);
    QCoreApplication::processEvents();
    // the names whole, each message whole in its row: the sending can be proofread
    testiInteri(f->GridInviaRichiami, "NOMECLIENTE");
    testiInteri(f->GridInviaRichiami, "TESTOSUGGERITO");
    f->ButtonSelTutto->click();
    EXPECT_EQ(f->RichiamiSelezionati().size(), 3);
    QCoreApplication::processEvents();
    foto(f, "richiami-invio.png");
    // editing, the whole edit frame shows above the grid
    f->ButtonChiudiInvio->click();
    Parte<QPushButton>(f, "ButtonEdit")->click();
    QCoreApplication::processEvents();
    EXPECT_GE(Parte<QWidget>(f, "FrameEditazione")->height(),
              Parte<QWidget>(f, "FrameEditazione")->minimumSizeHint().height());
    campiInteri(Parte<QWidget>(f, "FrameEditazione"));
    foto(f, "richiami-edit.png");
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
}
