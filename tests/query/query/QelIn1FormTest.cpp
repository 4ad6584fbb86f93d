// The one-value input dialog as its callers use it: the answer of each way
// out, the caller's handlers, and a close handler that keeps it open.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "query/QelIn1Form.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class QelIn1 : public ConCopione {};

TEST_F(QelIn1, OgniUscitaHaLaSuaRisposta)
{
    const struct {
        const char *nome;
        std::function<void(TQelIn1Form &)> esci;
        int risultato, esito;
    } casi[] = {
        {"OK", [](TQelIn1Form &f) { f.OKBtn->click(); }, 1, mrOk},
        {"Enter", [](TQelIn1Form &f) { QTest::keyClick(f.Edit1, Qt::Key_Return); }, 1, mrOk},
        {"Cancel", [](TQelIn1Form &f) { f.CancelBtn->click(); }, 2, mrCancel},
        {"Esc", [](TQelIn1Form &f) { QTest::keyClick(f.Edit1, Qt::Key_Escape); }, 2, mrCancel},
        {"close box", [](TQelIn1Form &f) { f.close(); }, 0, mrCancel},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        TQelIn1Form f;
        EXPECT_EQ(f.windowTitle(), "Dialog");
        EXPECT_EQ(f.Label1->text(), "Inserisci il valore:");
        f.show();
        QTest::keyClicks(f.Edit1, "abc");
        c.esci(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.Risultato, c.risultato);
        EXPECT_EQ(f.result(), c.esito);
        EXPECT_EQ(f.Edit1->text(), "abc");
    }
}

// A caller that accepts only a filled value on OK keeps the dialog open, and
// the dialog gives no answer while it stays; Cancel still goes.
TEST_F(QelIn1, UnaChiusuraRifiutataLasciaIlDialogoAperto)
{
    TQelIn1Form f;
    int chiesto = 0;
    f.OnClose = [&] {
        ++chiesto;
        return f.Risultato != 1 || !f.Edit1->text().isEmpty();
    };
    f.show();
    f.OKBtn->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Risultato, 0);
    f.OnClose = [&] {
        ++chiesto;
        return false;
    };
    f.close();
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Risultato, 0);

    f.OnClose = [&] {
        ++chiesto;
        return f.Risultato != 1 || !f.Edit1->text().isEmpty();
    };
    QTest::keyClicks(f.Edit1, "12");
    f.OKBtn->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Risultato, 1);
    EXPECT_EQ(chiesto, 4);
}

// The caller's key and exit handlers: a swallowed key never reaches the field.
TEST_F(QelIn1, GestoriDelChiamante)
{
    TQelIn1Form f;
    QStringList uscite;
    f.Edit1KeyDown = [](int &tasto, Qt::KeyboardModifiers) {
        if (tasto == Qt::Key_Space)
            tasto = 0;
    };
    f.Edit1Exit = [&] { uscite << f.Edit1->text(); };
    f.Edit1->setMaxLength(4);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_TRUE(f.Edit1->hasFocus());
    QTest::keyClicks(f.Edit1, "a b cde");
    EXPECT_EQ(f.Edit1->text(), "abcd");
    f.OKBtn->setFocus();
    EXPECT_EQ(uscite, QStringList{"abcd"});
}

// Shown modally by a caller, answered by the script as the operator would.
TEST_F(QelIn1, MostratoComeFinestraModale)
{
    TQelIn1Form f;
    f.setWindowTitle("Valore");
    f.Label1->setText("Codice:");
    f.Edit1->setText("1");
    copione->Modale("QelIn1Form", [](QDialog *d) {
        auto *q = qobject_cast<TQelIn1Form *>(d);
        d->show();
        q->Edit1->selectAll();
        QTest::keyClicks(q->Edit1, "42");
        q->OKBtn->click();
        return d->result();
    });
    EXPECT_EQ(ExecModal(&f), int(mrOk));
    EXPECT_EQ(f.Risultato, 1);
    EXPECT_EQ(f.Edit1->text(), "42");
}

} // namespace
