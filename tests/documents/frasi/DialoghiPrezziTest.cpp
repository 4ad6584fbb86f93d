// The two price dialogs of a document row, typed into as an operator would:
// the net cost and the percentage computed from each other, the discounted
// price computed on leaving the discount, rounding to two decimals, and Ok
// refusing texts that are not numbers.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "documents/CostiNetForm.h"
#include "documents/InsSconForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoPercentuale = "Attenzione: impostare un valore numerico valido per la percentuale";
const QString AvvisoCostoNetto = "Attenzione: impostare un valore numerico valido per il costo netto";
const QString AvvisoPrezzo = "Attenzione: impostare un valore numerico valido per il prezzo corrente";
const QString AvvisoSconto = "Attenzione: impostare un valore numerico valido per la percentuale sconto";
const QString AvvisoScontato = "Attenzione: impostare un valore numerico valido per l'importo scontato";

// An amount as typed: "12,345".
Importo I(const char *testo) { return Importo::DaTesto(QString::fromUtf8(testo)).value(); }

class DialoghiPrezzi : public ConCopione {
protected:
    void SetUp() override { FormatiLibreria().ImpostaFormatiLibreria(); }
    // What the operator types, replacing the field's text.
    static void digita(QLineEdit *campo, const QString &testo)
    {
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, testo);
    }
    // The focus leaves the field for another control of the window.
    static void esci(QWidget *campo)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(campo, &e);
    }
};

} // namespace

// At creation the net cost is the price less the percentage, rounded to two
// decimals and shown without trailing zeros.
TEST_F(DialoghiPrezzi, CostoNettoAllApertura)
{
    struct Caso {
        const char *prezzo, *percentuale;
        const char *percentualeMostrata, *netto;
    };
    for (const Caso &c : {Caso{"100", "30", "30", "70"}, Caso{"80", "12,5", "12,5", "70"},
                          Caso{"1", "12,345", "12,345", "0,88"}, Caso{"33,33", "33,33", "33,33", "22,22"},
                          Caso{"0", "30", "30", "0"}, Caso{"1000", "0", "0", "1000"}, Caso{"50", "100", "100", "0"}}) {
        SCOPED_TRACE(c.netto);
        TCostiNetForm d(nullptr, I(c.percentuale), I(c.prezzo));
        EXPECT_EQ(d.windowTitle(), "Costi netti");
        EXPECT_EQ(d.EditPercentuale->text(), c.percentualeMostrata);
        EXPECT_EQ(d.EditCostoNetto->text(), c.netto);
    }
}

// Typing either field computes the other against the kept price; a text that
// is not a number counts as 0 there, and a price of 0 empties the percentage.
TEST_F(DialoghiPrezzi, CalcoloNeiDueSensi)
{
    struct Caso {
        qint64 prezzo;
        bool inPercentuale; // typed in the percentage, else in the net cost
        const char *digitato, *percentuale, *netto;
    };
    for (const Caso &c :
         {Caso{100, false, "55", "45", "55"}, Caso{100, true, "45", "45", "55"}, Caso{3, false, "1", "66,67", "1"},
          Caso{100, true, "12.5", "12,5", "87,5"}, Caso{200, false, "150.25", "24,88", "150,25"},
          Caso{100, true, "abc", "abc", "100"}, Caso{100, false, "abc", "100", "abc"}, Caso{0, false, "5", "", "5"},
          Caso{0, true, "20", "20", "0"}}) {
        SCOPED_TRACE(std::string(c.digitato) + (c.inPercentuale ? " in percentuale" : " in costo netto"));
        TCostiNetForm d(nullptr, Importo::DaInteri(10), Importo::DaInteri(c.prezzo));
        digita(c.inPercentuale ? d.EditPercentuale : d.EditCostoNetto, QString::fromUtf8(c.digitato));
        EXPECT_EQ(d.EditPercentuale->text(), c.percentuale);
        EXPECT_EQ(d.EditCostoNetto->text(), c.netto);
    }
}

// Ok refuses a percentage, then a net cost, that is not a number, and stays
// open; empty fields pass; the caller reads the percentage left.
TEST_F(DialoghiPrezzi, OkCostiNetti)
{
    TCostiNetForm d(nullptr, I("30"), I("100"));
    digita(d.EditPercentuale, "abc");
    EXPECT_EQ(d.EditCostoNetto->text(), "100");
    d.EditCostoNetto->setText("x");
    copione->Messaggio(AvvisoPercentuale);
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(d.result(), 0);

    digita(d.EditPercentuale, "20");
    d.EditCostoNetto->setText("x");
    copione->Messaggio(AvvisoCostoNetto);
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(d.result(), 0);

    digita(d.EditCostoNetto, "62.5");
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.Percentuale(), Importo::DaTesto("37,5"));

    TCostiNetForm vuoto(nullptr, I("30"), I("100"));
    vuoto.EditPercentuale->clear();
    vuoto.EditCostoNetto->clear();
    vuoto.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(vuoto.result(), int(mrOk));
    EXPECT_FALSE(vuoto.Percentuale());

    TCostiNetForm annullato(nullptr, I("30"), I("100"));
    annullato.ButtonCancel->click();
    EXPECT_EQ(annullato.result(), int(mrCancel));
}

// Leaving the discount computes the discounted price when price and discount
// are both given; nothing else computes it, and a price typed directly stays.
TEST_F(DialoghiPrezzi, PrezzoScontato)
{
    {
        TInsSconForm d(nullptr, Importo());
        EXPECT_EQ(d.EditPrezzoCorrente->text(), "0");
    }
    struct Caso {
        const char *prezzo, *sconto, *scontato;
    };
    for (const Caso &c : {Caso{"80", "12.5", "70"}, Caso{"19,99", "15", "16,99"}, Caso{"33,33", "10", "30"},
                          Caso{"100", "abc", "100"}, Caso{"50", "100", "0"}, Caso{"1,005", "0", "1,01"}}) {
        SCOPED_TRACE(c.sconto);
        TInsSconForm d(nullptr, I(c.prezzo));
        EXPECT_EQ(d.windowTitle(), "Prezzo unitario scontato");
        EXPECT_EQ(d.EditImportoScontato->text(), "");
        digita(d.EditPercSconto, QString::fromUtf8(c.sconto));
        EXPECT_EQ(d.EditImportoScontato->text(), "") << "computed while typing";
        esci(d.EditPercSconto);
        EXPECT_EQ(d.EditImportoScontato->text(), c.scontato);
    }

    TInsSconForm d(nullptr, I("80"));
    EXPECT_EQ(d.EditPrezzoCorrente->text(), "80");
    digita(d.EditImportoScontato, "55");
    digita(d.EditPrezzoCorrente, "90");
    esci(d.EditPrezzoCorrente);
    EXPECT_EQ(d.EditImportoScontato->text(), "55");
    // no current price: the discount leaves the typed price alone
    d.EditPrezzoCorrente->clear();
    digita(d.EditPercSconto, "10");
    esci(d.EditPercSconto);
    EXPECT_EQ(d.EditImportoScontato->text(), "55");
    // no discount either
    digita(d.EditPrezzoCorrente, "90");
    d.EditPercSconto->clear();
    esci(d.EditPercSconto);
    EXPECT_EQ(d.EditImportoScontato->text(), "55");
}

// Ok checks the current price, the discount and the discounted price in this
// order, only when filled; the caller reads the discounted price, or nothing
// when it is empty.
TEST_F(DialoghiPrezzi, OkPrezzoScontato)
{
    TInsSconForm d(nullptr, I("80"));
    d.EditPrezzoCorrente->setText("x");
    d.EditPercSconto->setText("y");
    d.EditImportoScontato->setText("z");
    for (const auto &[campo, correzione, avviso] :
         {std::tuple{d.EditPrezzoCorrente, "80", AvvisoPrezzo}, std::tuple{d.EditPercSconto, "12,5", AvvisoSconto},
          std::tuple{d.EditImportoScontato, "70", AvvisoScontato}}) {
        copione->Messaggio(avviso);
        d.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(d.result(), 0);
        campo->setText(correzione);
    }
    d.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.ImportoScontato(), Importo::DaInteri(70));

    TInsSconForm vuoto(nullptr, I("80"));
    vuoto.EditPrezzoCorrente->clear();
    vuoto.ButtonOk->click();
    VerificaCopione();
    EXPECT_EQ(vuoto.result(), int(mrOk));
    EXPECT_FALSE(vuoto.ImportoScontato());
}

// A price pasted into the discount dialog (the typed "." becomes the comma, a
// pasted one does not) is read by the one rule of numbers: ".500" is half a
// euro, not five hundred; "1.5" one and a half; "12.345" twelve thousand and
// more; a "." that is neither is refused, and so is a third decimal the row
// would lose.
TEST_F(DialoghiPrezzi, PrezzoScontatoIncollato)
{
    for (const auto &[incollato, atteso] : {std::pair{".500", 0.5}, std::pair{"1.5", 1.5}, std::pair{"0.120", 0.12},
                                            std::pair{"12.345", 12345.0}, std::pair{"1.234,5", 1234.5}}) {
        SCOPED_TRACE(incollato);
        TInsSconForm d(nullptr, I("80"));
        QApplication::clipboard()->setText(QString::fromUtf8(incollato));
        d.EditImportoScontato->setFocus();
        QTest::keyClick(d.EditImportoScontato, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(d.EditImportoScontato->text(), QString::fromUtf8(incollato));
        d.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(d.result(), int(mrOk));
        ASSERT_TRUE(d.ImportoScontato());
        EXPECT_DOUBLE_EQ(d.ImportoScontato()->ToDouble(), atteso);
    }
    for (const auto &[incollato, avviso] :
         {std::pair{"1.23,4", AvvisoScontato},
          std::pair{"0.125", QString("Valore \"0.125\" non valido per Importo scontato: sono ammessi al massimo 2 "
                                     "decimali")}}) {
        SCOPED_TRACE(incollato);
        TInsSconForm d(nullptr, I("80"));
        QApplication::clipboard()->setText(QString::fromUtf8(incollato));
        QTest::keyClick(d.EditImportoScontato, Qt::Key_V, Qt::ControlModifier);
        copione->Messaggio(avviso);
        d.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(d.EditImportoScontato->text(), QString::fromUtf8(incollato));
    }
}

// A discount or a facility's percentage is between 0 and 100: one beyond,
// however long, is refused by Ok with what to type, and the dialog stays
// open; while it is typed the other figure is not computed from it (a price
// of -50 shown, or an internal error from a sixteen-digit percentage). A
// discount typed and confirmed at once with Ok (Enter) is computed first.
TEST_F(DialoghiPrezzi, PercentualiDa0A100)
{
    {
        TInsSconForm d(nullptr, I("80"));
        digita(d.EditPercSconto, "10");
        d.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(d.result(), int(mrOk));
        EXPECT_EQ(d.ImportoScontato(), Importo::DaInteri(72));
    }
    for (const char *testo : {"150", "100,01", "-50", "12345678901234567890", "1234567890123456"}) {
        SCOPED_TRACE(testo);
        const QString fuori = QString("Valore \"%1\" non valido per %2: sono ammessi valori da 0 a 100").arg(testo);
        TInsSconForm sconto(nullptr, I("80"));
        digita(sconto.EditPercSconto, testo);
        esci(sconto.EditPercSconto);
        EXPECT_EQ(sconto.EditImportoScontato->text(), "");
        copione->Messaggio(fuori.arg("% Sconto"));
        sconto.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(sconto.result(), 0);
        EXPECT_EQ(sconto.EditPercSconto->text(), testo);

        TCostiNetForm costi(nullptr, I("30"), I("100"));
        digita(costi.EditPercentuale, testo);
        EXPECT_EQ(costi.EditCostoNetto->text(), "");
        copione->Messaggio(fuori.arg("Percentuale"));
        costi.ButtonOk->click();
        VerificaCopione();
        EXPECT_EQ(costi.result(), 0);
    }
}
