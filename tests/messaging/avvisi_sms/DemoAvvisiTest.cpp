// The reminders window on the demo installation, as the demo opens it: the
// coming week's appointments previewed with their messages; with
// CURAVEL_SCHERMATE set, a picture of the window is left in that folder.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/EditData.h"
#include "foundation/FormCuravel.h"
#include "foundation/KitForm.h"
#include "messaging/SMSMultiForm.h"
#include "platform/Formati.h"

extern "C" int ShowSMSMultiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class DemoAvvisi : public ConCopione {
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

} // namespace

TEST_F(DemoAvvisi, AnteprimaDellaSettimana)
{
    EXPECT_EQ(ShowSMSMultiFormX(1, 1), 0);
    TSMSMultiForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TSMSMultiForm *>(w); s && s->isVisible())
            f = s;
    ASSERT_NE(f, nullptr);
    const QDate oggi = QDate::currentDate();
    f->EditDataIniziale->setText(FormatiLibreria().DateToStr(oggi));
    f->EditDataFinale->setText(FormatiLibreria().DateToStr(oggi.addDays(7)));

    // a client who refused reminders is left out unless "Tutti" is chosen
    copione->MessaggioCon("richiami doppi", mrYes);
    f->ButtonAnteprima->click();
    VerificaCopione();
    const int conConsenso = f->TabAnteprima->rowCount();
    f->RadioOpzioneConsensi->Voce(1)->click();
    copione->MessaggioCon("richiami doppi", mrYes);
    f->ButtonAnteprima->click();
    VerificaCopione();
    EXPECT_GT(conConsenso, 0);
    EXPECT_GT(f->TabAnteprima->rowCount(), conConsenso);
    EXPECT_GE(f->StaticTotApp->text().toInt(), f->TabAnteprima->rowCount());
    const RigaAnteprima &r = f->TabAnteprima->Righe().first();
    EXPECT_TRUE(r.Testo.startsWith("Gentile " + r.RagSoc + ", le ricordiamo l'appuntamento del "))
        << r.Testo.toStdString();
    EXPECT_FALSE(r.Cell.isEmpty());
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 768);

    QCoreApplication::processEvents();
    // every message whole in its row, wrapped, and every name whole: the
    // sending can be proofread
    QTableView *g = f->GridAnteprima;
    const int margini = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int i = 0; i < std::min(g->model()->rowCount(), 50); ++i) {
        const QString testo = g->model()->index(i, TTabAnteprima::Testo).data().toString();
        const int alto = g->fontMetrics()
                             .boundingRect(QRect(0, 0, g->columnWidth(TTabAnteprima::Testo) - margini, 100000),
                                           Qt::TextWordWrap, testo)
                             .height();
        EXPECT_LE(alto, g->rowHeight(i)) << testo.toStdString();
        // every name, code, date and time whole
        for (const int c : {TTabAnteprima::RagSoc, TTabAnteprima::CodCli, TTabAnteprima::Data, TTabAnteprima::Ora}) {
            const QString valore = g->model()->index(i, c).data().toString();
            EXPECT_LE(g->fontMetrics().horizontalAdvance(valore) + margini, g->columnWidth(c)) << valore.toStdString();
        }
    }
    // and every column's title
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
        if (g->isColumnHidden(c))
            continue;
        EXPECT_LE(g->horizontalHeader()->fontMetrics().horizontalAdvance(titolo) + margini, g->columnWidth(c))
            << titolo.toStdString();
    }
    // from the first column to the time all in sight, the window as opened,
    // as a desktop's 902 pixels and made wider alike
    for (const int larga : {f->width(), 902, f->width() + 200}) {
        SCOPED_TRACE(larga);
        f->resize(larga, f->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
        EXPECT_LE(g->columnViewportPosition(TTabAnteprima::Ora) + g->columnWidth(TTabAnteprima::Ora),
                  g->viewport()->width());
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
        const QString testo = g->model()->index(0, TTabAnteprima::Testo).data().toString();
        EXPECT_LE(g->fontMetrics()
                      .boundingRect(QRect(0, 0, g->columnWidth(TTabAnteprima::Testo) - margini, 100000),
                                    Qt::TextWordWrap, testo)
                      .height(),
                  g->rowHeight(0));
    }
    const QImage immagine = f->grab().toImage();
    EXPECT_FALSE(immagine.isNull());
    if (const QString cartella = qEnvironmentVariable("CURAVEL_SCHERMATE"); !cartella.isEmpty())
        immagine.save(QDir(cartella).filePath("avvisi-sms.png"));
}
