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
#include "platform/Formati.h"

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

// A typed number is read whole, by the one rule of numbers, and kept only as
// it reads: a text that reads as no number, with more decimals than its field
// holds, or beyond its range, is refused with what to type; never cut to the
// part that fits.
TEST(KitForm, NumeroDigitato)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    const RegolaNumero prezzo = RegolaNumero::Colonna("Prezzo", 13, 2);
    const RegolaNumero perc = RegolaNumero::Percentuale("Perc.");
    const RegolaNumero quantita = RegolaNumero::Intero("Quantità", -5, 2147483647);
    RegolaNumero richiesto = perc;
    richiesto.vuotoAmmesso = false;
    const auto valore = [](qint64 decimillesimi) { return Importo::DaDecimillesimi(decimillesimi); };
    const QString numero = "Valore \"%1\" non valido per %2: scrivere un numero, per esempio %3";
    struct Caso {
        QString testo;
        const RegolaNumero &regola;
        std::optional<Importo> atteso; // when accepted
        QString avviso;                // when refused
    };
    const Caso casi[] = {
        // read whole: the point is the decimal one unless it groups thousands
        {"0.125", RegolaNumero::Colonna("X", 15, 4), valore(1250), {}},
        {".5", prezzo, valore(5000), {}},
        {"1.234,56", prezzo, valore(12345600), {}},
        {"12.345", quantita, valore(123450000), {}},
        {" 1,50 ", prezzo, valore(15000), {}},
        {"-0", perc, valore(0), {}},
        {"", prezzo, std::nullopt, {}},
        {"99999999999,99", prezzo, valore(999999999999900), {}},
        {"100", perc, valore(1000000), {}},
        {"2,000", quantita, valore(20000), {}},
        // no number: never the part that reads
        {"1e5", prezzo, {}, numero.arg("1e5", "Prezzo", "1234,50")},
        {"1 000", quantita, {}, numero.arg("1 000", "Quantità", "12")},
        {"1,2,3", prezzo, {}, numero.arg("1,2,3", "Prezzo", "1234,50")},
        {"1,234,56", prezzo, {}, numero.arg("1,234,56", "Prezzo", "1234,50")},
        {"NaN", prezzo, {}, numero.arg("NaN", "Prezzo", "1234,50")},
        {"inf", perc, {}, numero.arg("inf", "Perc.", "1234,50")},
        {"EUR10", prezzo, {}, numero.arg("EUR10", "Prezzo", "1234,50")},
        {"abc", prezzo.ConAvviso("Il prezzo è sbagliato"), {}, "Il prezzo è sbagliato"},
        // more decimals than the field holds: not rounded away
        {"0,125", prezzo, {}, "Valore \"0,125\" non valido per Prezzo: sono ammessi al massimo 2 decimali"},
        {"1.5", quantita, {}, "Valore \"1.5\" non valido per Quantità: sono ammessi solo numeri interi"},
        {"2,00001", quantita, {}, "Valore \"2,00001\" non valido per Quantità: sono ammessi solo numeri interi"},
        // beyond the range, up to beyond any amount
        {"150", perc, {}, "Valore \"150\" non valido per Perc.: sono ammessi valori da 0 a 100"},
        {"100,01", perc, {}, "Valore \"100,01\" non valido per Perc.: sono ammessi valori da 0 a 100"},
        {"-50", perc, {}, "Valore \"-50\" non valido per Perc.: sono ammessi valori da 0 a 100"},
        {"-6", quantita, {}, "Valore \"-6\" non valido per Quantità: sono ammessi valori da -5 a 2.147.483.647"},
        {"100000000000",
         prezzo,
         {},
         "Valore \"100000000000\" non valido per Prezzo: sono ammessi valori da -99.999.999.999,99 a "
         "99.999.999.999,99"},
        {"12345678901234567890",
         perc,
         {},
         "Valore \"12345678901234567890\" non valido per Perc.: sono ammessi valori da 0 a 100"},
        // a required field
        {"", richiesto, {}, "Specificare un valore per Perc.: scrivere un numero, per esempio 1234,50"},
        {"", richiesto.ConAvviso("Manca la percentuale"), {}, "Manca la percentuale"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        const LetturaNumero l = LeggiNumeroDigitato(c.testo, c.regola);
        EXPECT_EQ(l.avviso, c.avviso);
        EXPECT_EQ(l.Valida(), c.avviso.isEmpty());
        EXPECT_EQ(l.valore, c.atteso);
    }

    // in a window: refused, the field gets the focus back with its text as typed, selected
    Finestra f;
    CopioneDialoghi copione;
    f.EditDue->setText("12,345");
    f.EditUno->setFocus();
    copione.Messaggio("Valore \"12,345\" non valido per Prezzo: sono ammessi al massimo 2 decimali");
    std::optional<Importo> letto = Importo::DaInteri(7);
    EXPECT_FALSE(VerificaCampoNumero(f.EditDue, prezzo, &f.d, &letto));
    EXPECT_EQ(f.d.focusWidget(), f.EditDue);
    EXPECT_EQ(f.EditDue->text(), "12,345");
    EXPECT_EQ(f.EditDue->selectedText(), "12,345");
    EXPECT_EQ(letto, Importo::DaInteri(7));
    f.EditDue->setText("12,34");
    EXPECT_TRUE(ControlloNumero(f.EditDue, prezzo)());
    EXPECT_TRUE(VerificaCampoNumero(f.EditDue, prezzo, &f.d, &letto));
    EXPECT_EQ(letto, valore(123400));
    EXPECT_TRUE(copione.Errori().isEmpty()) << copione.Errori().join('\n').toStdString();
    EXPECT_TRUE(copione.Esaurito());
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
