#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "foundation/Calendario.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"

using namespace curavel;

namespace {

// A dialog as the windows build theirs: two fields with their caption buttons, Ok and Cancel.
struct Finestra {
    QDialog d;
    QPushButton *ButtonUno, *ButtonDue, *ButtonOk = nullptr, *ButtonCancel = nullptr;
    QLineEdit *EditUno, *EditDue;

    Finestra()
    {
        auto *v = new QVBoxLayout(&d);
        EditUno = Campo(&d, "EditUno");
        EditDue = Campo(&d, "EditDue");
        ButtonUno = PulsanteDidascalia(&d, "ButtonUno", "&Uno", EditUno);
        ButtonDue = PulsanteDidascalia(&d, "ButtonDue", "&Due", EditDue);
        for (QWidget *w : {static_cast<QWidget *>(ButtonUno), static_cast<QWidget *>(EditUno),
                           static_cast<QWidget *>(ButtonDue), static_cast<QWidget *>(EditDue)})
            v->addWidget(w);
        // the chain a window built in visual order has: each caption before its field
        QWidget::setTabOrder(ButtonUno, EditUno);
        QWidget::setTabOrder(EditUno, ButtonDue);
        QWidget::setTabOrder(ButtonDue, EditDue);
        v->addLayout(RigaOkCancel(&d, ButtonOk, ButtonCancel, "&Ok", "&Cancel"));
        FinestraFissa(&d, true);
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    }
};

} // namespace

// Caption buttons move the focus to their field, by click or by mnemonic, and
// Tab never stops on them.
TEST(KitForm, PulsantiDidascaliaFuoriDalTab)
{
    Finestra f;
    EXPECT_EQ(f.ButtonUno->focusPolicy(), Qt::NoFocus);
    f.EditUno->setFocus();
    QTest::keyClick(f.EditUno, Qt::Key_Tab);
    EXPECT_EQ(f.d.focusWidget(), f.EditDue);
    QTest::keyClick(f.EditDue, Qt::Key_Backtab);
    EXPECT_EQ(f.d.focusWidget(), f.EditUno);

    QTest::mouseClick(f.ButtonDue, Qt::LeftButton);
    EXPECT_EQ(f.d.focusWidget(), f.EditDue);
    QTest::keyClick(&f.d, Qt::Key_U, Qt::AltModifier); // the mnemonic clicks after a short delay
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.d.focusWidget() == f.EditUno; }, 2000));
}

// Ok and Cancel keep the window's captions; Cancel closes with mrCancel, Ok is the caller's.
TEST(KitForm, RigaOkCancel)
{
    Finestra f;
    EXPECT_EQ(f.ButtonOk->objectName(), "ButtonOk");
    EXPECT_EQ(f.ButtonOk->text(), "&Ok");
    EXPECT_EQ(f.ButtonCancel->objectName(), "ButtonCancel");
    EXPECT_EQ(f.ButtonCancel->text(), "&Cancel");
    EXPECT_TRUE(f.ButtonOk->isDefault());
    EXPECT_FALSE(f.ButtonCancel->autoDefault());
    EXPECT_EQ(f.d.findChild<QPushButton *>("ButtonUno"), f.ButtonUno);

    QTest::mouseClick(f.ButtonOk, Qt::LeftButton);
    EXPECT_TRUE(f.d.isVisible());
    QTest::mouseClick(f.ButtonCancel, Qt::LeftButton);
    EXPECT_FALSE(f.d.isVisible());
    EXPECT_EQ(f.d.result(), mrCancel);
}

// The typing limit holds for typing only: a longer text set by the program is
// shown whole and may be shortened, never lengthened.
TEST(KitForm, LimiteDiBattitura)
{
    struct Caso {
        const char *nome;
        const char *iniziale; // set by the program
        bool selezionaTutto;
        const char *battuto;
        const char *atteso;
    };
    const Caso casi[] = {
        {"si ferma al limite", "", false, "abcdefg", "abcde"},
        {"testo lungo intero", "abcdefgh", false, "", "abcdefgh"},
        {"testo lungo non si allunga", "abcdefgh", false, "x", "abcdefgh"},
        {"testo lungo sostituito", "abcdefgh", true, "xy", "xy"},
        {"sostituito fino al limite", "abcdefgh", true, "1234567", "12345"},
    };
    for (const Caso &c : casi) {
        QWidget w;
        QLineEdit *e = Campo(&w, "Edit", 5);
        e->setText(QString::fromUtf8(c.iniziale));
        if (c.selezionaTutto)
            e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(c.battuto));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.atteso)) << c.nome;
    }
    // Shortened, the long text's room is gone.
    QWidget w;
    QLineEdit *e = Campo(&w, "Edit", 5);
    e->setText("abcdefgh");
    e->end(false);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, "x");
    EXPECT_EQ(e->text(), "abcdefg");

    QLineEdit *libero = Campo(&w, "Libero");
    QTest::keyClicks(libero, QString(300, QLatin1Char('z')));
    EXPECT_EQ(libero->text().size(), 300);
    QLineEdit *sola = CampoSolaLettura(&w, "Sola");
    EXPECT_TRUE(sola->isReadOnly());
    EXPECT_EQ(sola->objectName(), "Sola");
}

TEST(KitForm, AvvisoEConferma)
{
    CopioneDialoghi copione;
    copione.Messaggio("Attenzione: prova").Messaggio("Procedo?", mrYes).Messaggio("Procedo?", mrNo);
    Avviso("Attenzione: prova");
    EXPECT_TRUE(Conferma("Procedo?"));
    EXPECT_FALSE(Conferma("Procedo?"));
    EXPECT_TRUE(copione.Errori().isEmpty()) << copione.Errori().join('\n').toStdString();
    EXPECT_TRUE(copione.Esaurito());
}

// A save's field checks: a refused field gets the focus back and its warning;
// an accepted one neither, and an empty field is never looked up.
TEST(KitForm, ControlliDeiCampi)
{
    Finestra f;
    QStringList cercati;
    const auto esiste = [&](const QString &t) {
        cercati << t;
        return t == "A1";
    };
    const auto richiesto = [&] { return CampoRichiesto(f.EditDue, "Manca", &f.d); };
    const auto esistente = [&] { return CampoEsistente(f.EditDue, esiste, "Inesistente", &f.d); };
    struct Caso {
        const char *nome;
        QString testo;
        std::function<bool()> controllo;
        QString avviso; // empty: accepted
    };
    const Caso casi[] = {
        {"richiesto vuoto", "", richiesto, "Manca"},
        {"richiesto di soli spazi", "  ", richiesto, ""},
        {"richiesto pieno", "x", richiesto, ""},
        {"esistente vuoto", "", esistente, ""},
        {"esistente trovato", "A1", esistente, ""},
        {"esistente non trovato", "B2", esistente, "Inesistente"},
        {"rifiutato", "x", [&] { return RifiutaCampo(f.EditDue, "Rifiutato", &f.d); }, "Rifiutato"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        f.EditDue->setText(c.testo);
        f.EditUno->setFocus();
        CopioneDialoghi copione;
        if (!c.avviso.isEmpty())
            copione.Messaggio(c.avviso);
        EXPECT_EQ(c.controllo(), c.avviso.isEmpty());
        EXPECT_TRUE(copione.Errori().isEmpty()) << copione.Errori().join('\n').toStdString();
        EXPECT_TRUE(copione.Esaurito());
        EXPECT_EQ(f.d.focusWidget(), c.avviso.isEmpty() ? f.EditUno : f.EditDue);
    }
    EXPECT_EQ(cercati, QStringList({"A1", "B2"}));
}

TEST(Calendario, NomiECodici)
{
    struct Caso {
        QDate data;
        const char *nome, *codice, *mese;
    };
    const Caso casi[] = {
        {QDate(2024, 3, 4), "Lunedì", "LUN", "Marzo"},      {QDate(2024, 1, 2), "Martedì", "MAR", "Gennaio"},
        {QDate(2024, 5, 1), "Mercoledì", "MER", "Maggio"},  {QDate(2024, 8, 15), "Giovedì", "GIO", "Agosto"},
        {QDate(2024, 11, 1), "Venerdì", "VEN", "Novembre"}, {QDate(2024, 12, 28), "Sabato", "SAB", "Dicembre"},
        {QDate(2024, 2, 29), "Giovedì", "GIO", "Febbraio"}, {QDate(2024, 9, 29), "Domenica", "DOM", "Settembre"},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(NomeGiorno(c.data), QString::fromUtf8(c.nome)) << c.data.toString().toStdString();
        EXPECT_EQ(CodiceGiorno(c.data), QString::fromUtf8(c.codice)) << c.data.toString().toStdString();
        EXPECT_EQ(NomeMese(c.data.month()), QString::fromUtf8(c.mese)) << c.data.toString().toStdString();
    }
    EXPECT_EQ(CodiciSettimana(';'), "LUN;MAR;MER;GIO;VEN;SAB;DOM");
    EXPECT_EQ(NomeMese(4), "Aprile");
    EXPECT_EQ(NomeMese(6), "Giugno");
    EXPECT_EQ(NomeMese(7), "Luglio");
    EXPECT_EQ(NomeMese(10), "Ottobre");
    // out of range: nothing, never a neighbour's name
    EXPECT_EQ(CodiceGiorno(QDate()), QString());
    EXPECT_EQ(NomeGiorno(QDate()), QString());
    EXPECT_EQ(NomeGiorno(0), QString());
    EXPECT_EQ(NomeGiorno(8), QString());
    EXPECT_EQ(NomeMese(0), QString());
    EXPECT_EQ(NomeMese(13), QString());
}
