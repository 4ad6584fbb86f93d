#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// One step of typing: keys (a text typed character by character, or one
// special key), then what the box must show: text, caret and selected text.
struct Passo {
    Passo(QString t, int s, QString atteso, int c = -1, QString sel = {})
        : tasti(std::move(t)), speciale(s), testo(std::move(atteso)), cursore(c), selezionato(std::move(sel))
    {
    }
    QString tasti;
    int speciale = 0; // 0: none
    QString testo;
    int cursore = -1;    // -1: at the end of the text
    QString selezionato; // empty: nothing selected
};

struct Caso {
    const char *nome;
    QString iniziale; // text set before typing, caret at its end
    std::vector<Passo> passi;
};

const std::vector<Caso> &casi()
{
    static const std::vector<Caso> c = {
        {"giorno, mese e anno a due cifre",
         "",
         {{"1", {}, "1"}, {"2", {}, "12/"}, {"03", {}, "12/03/"}, {"2", {}, "12/03/2"}, {"4", {}, "12/03/2024"}}},
        {"giorno di una cifra e barra", "", {{"1/", {}, "01/"}, {"3/", {}, "01/03/"}}},
        {"mese di una cifra e barra", "12/3", {{"/", {}, "12/03/"}}},
        {"mese di due cifre", "12/", {{"11", {}, "12/11/"}}},
        {"anno dal 1950", "12/03/", {{"75", {}, "12/03/1975"}}},
        {"anno fino al 2049", "12/03/", {{"49", {}, "12/03/2049"}}},
        {"anno 00", "12/03/", {{"00", {}, "12/03/2000"}}},
        {"anno a quattro cifre che inizia per 19",
         "12/03/",
         {{"19", {}, "12/03/19"}, {"99", {}, "12/03/1999"}, {"1", {}, "12/03/19991"}}},
        {"anno a quattro cifre che inizia per 20", "", {{"01022025", {}, "01/02/2025"}}},
        {"giorno fuori intervallo selezionato", "", {{"32", {}, "32", -2, "32"}, {"2", {}, "2"}}},
        {"giorno zero selezionato", "", {{"00", {}, "00", -2, "00"}}},
        {"mese fuori intervallo selezionato", "", {{"1213", {}, "12/13", -2, "13"}, {"0", {}, "12/0"}}},
        {"anno non numerico selezionato", "12/03/", {{"ab", {}, "12/03/ab", -2, "ab"}}},
        {"Backspace non aggiunge caratteri",
         "",
         {{"12", {}, "12/"}, {"", Qt::Key_Backspace, "12"}, {"", Qt::Key_Backspace, "1"}, {"", Qt::Key_Backspace, ""}}},
        {"Backspace sul mese", "12/03/", {{"", Qt::Key_Backspace, "12/03"}, {"", Qt::Key_Backspace, "12/0"}}},
        {"Canc non completa", "12/03/2024", {{"", Qt::Key_Delete, "12/03/2024"}}},
        {"Sinistra sposta il cursore", "12/03/2", {{"", Qt::Key_Left, "12/03/2", 6}}},
        {"Destra non completa", "12/03/24", {{"", Qt::Key_Right, "12/03/24"}}},
        {"testo lungo invariato", "12/03/2024", {{"1", {}, "12/03/20241"}}},
        // a slash typed where the box has just put one is that one
        {"data scritta per intero, anno a due cifre", "", {{"22/12/26", {}, "22/12/2026"}}},
        {"data scritta per intero, anno a quattro cifre", "", {{"22/12/2026", {}, "22/12/2026"}}},
        {"giorno e mese di una cifra con le barre", "", {{"2/1/2026", {}, "02/01/2026"}}},
        {"barra doppia scritta dall'utente", "", {{"22//", {}, "22/"}, {"12//26", {}, "22/12/2026"}}},
        // a year typed in four digits is the year typed: the third digit goes on
        // the two typed, not after the completed four
        {"anno a quattro cifre del 1800",
         "",
         {{"01/01/18", {}, "01/01/2018"}, {"9", {}, "01/01/189"}, {"9", {}, "01/01/1899"}}},
        {"anno a quattro cifre del 1800 senza barre", "", {{"15081850", {}, "15/08/1850"}}},
        {"anno a quattro cifre del 2100", "", {{"31/12/2100", {}, "31/12/2100"}}},
        {"anno di due cifre completato", "", {{"010118", {}, "01/01/2018"}}},
        {"anno lasciato a tre cifre", "", {{"01/01/202", {}, "01/01/202"}}},
        // a day typed over in the middle of a whole date
        {"giorno riscritto in mezzo",
         "12/03/2024",
         {{"", Qt::Key_Home, "12/03/2024", 0}, {"", Qt::Key_Delete, "2/03/2024", 0}, {"2", {}, "22/03/2024", 1}}},
    };
    return c;
}

void verifica(const TEditData &e, const Passo &p, const std::string &dove)
{
    EXPECT_EQ(e.text(), p.testo) << dove;
    if (p.cursore == -1) {
        EXPECT_EQ(e.cursorPosition(), e.text().size()) << dove;
    } else if (p.cursore >= 0) {
        EXPECT_EQ(e.cursorPosition(), p.cursore) << dove;
    }
    EXPECT_EQ(e.selectedText(), p.selezionato) << dove;
}

template <class Edit>
void eseguiCasi()
{
    for (const Caso &c : casi()) {
        Edit e;
        e.show();
        e.setText(c.iniziale);
        e.setCursorPosition(int(c.iniziale.size()));
        int n = 0;
        for (const Passo &p : c.passi) {
            const std::string dove = std::string(c.nome) + ", passo " + std::to_string(++n);
            if (p.speciale)
                QTest::keyClick(&e, Qt::Key(p.speciale));
            else
                QTest::keyClicks(&e, p.tasti);
            verifica(e, p, dove);
        }
    }
}

} // namespace

TEST(EditData, DigitazioneTEditData) { eseguiCasi<TEditData>(); }
TEST(EditData, DigitazioneTDBEditData) { eseguiCasi<TDBEditData>(); }

TEST(EditData, CtrlASelezionaIlCampo)
{
    TEditData e;
    e.show();
    QTest::keyClicks(&e, "221226");
    ASSERT_EQ(e.text(), QString("22/12/2026"));
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.selectedText(), QString("22/12/2026"));
    // the modifier let go after the letter keeps the selection too
    QTest::keyPress(&e, Qt::Key_Control);
    QTest::keyPress(&e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(&e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(&e, Qt::Key_Control);
    EXPECT_EQ(e.selectedText(), QString("22/12/2026"));
    // typing replaces the whole date
    QTest::keyClicks(&e, "010127");
    EXPECT_EQ(e.text(), QString("01/01/2027"));
}

TEST(EditData, SinistraSpostaIlCursore)
{
    TEditData e;
    e.show();
    QTest::keyClicks(&e, "1203");
    ASSERT_EQ(e.text(), QString("12/03/"));
    QTest::keyPress(&e, Qt::Key_Left);
    EXPECT_EQ(e.cursorPosition(), 5);
    QTest::keyRelease(&e, Qt::Key_Left);
    EXPECT_EQ(e.cursorPosition(), 5);
    // typing over a selected wrong day starts the date again
    e.clear();
    QTest::keyClicks(&e, "45");
    EXPECT_EQ(e.selectedText(), QString("45"));
    QTest::keyClicks(&e, "15");
    EXPECT_EQ(e.text(), QString("15/"));
}

TEST(EditData, CompletaData)
{
    struct {
        QString testo;
        int key;
        QString atteso;
    } casi[] = {
        {"12", Qt::Key_2, "12/"},
        {"1/", Qt::Key_Slash, "01/"},
        // a day or month written in digits only: "/1" and "a1" are no day 1
        {"/1", Qt::Key_1, "errore1"},
        {"a1", Qt::Key_1, "errore1"},
        {"12//1", Qt::Key_1, "errore2"},
        {"12/a1", Qt::Key_1, "errore2"},
        {"12/1/", Qt::Key_Slash, "12/01/"},
        {"12/03/1/", Qt::Key_Slash, "errore3"},
        {"09", Qt::Key_9, "09/"},
        {"31", Qt::Key_1, "31/"},
        {"32", Qt::Key_2, "errore1"},
        {"//", Qt::Key_Slash, "errore1"},
        {"12/3/", Qt::Key_Slash, "12/03/"},
        {"12/12", Qt::Key_2, "12/12/"},
        {"12/00", Qt::Key_0, "errore2"},
        {"12/13", Qt::Key_3, "errore2"},
        {"12/03/50", Qt::Key_0, "12/03/1950"},
        {"12/03/49", Qt::Key_9, "12/03/2049"},
        {"12/03/19", Qt::Key_9, "12/03/19"},
        {"12/03/20", Qt::Key_0, "12/03/20"},
        {"12/03/x1", Qt::Key_1, "errore3"},
        {"12", Qt::Key_Backspace, "12"},
        {"12", Qt::Key_Delete, "12"},
        {"12", Qt::Key_Left, "12"},
        {"12", Qt::Key_Right, "12"},
        {"12", Qt::Key_Cancel, "12"},
        {"32", Qt::Key_Backspace, "32"},
        {"", Qt::Key_1, ""},
        {"1", Qt::Key_1, "1"},
        {"12/0", Qt::Key_0, "12/0"},
        {"12/03/2024", Qt::Key_4, "12/03/2024"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(TEditData::CompletaData(c.testo, c.key), c.atteso) << c.testo.toStdString() << " " << c.key;
}

TEST(EditData, NumeroDaTesto)
{
    EXPECT_EQ(TEditData::NumeroDaTesto("a1b2"), 12);
    EXPECT_EQ(TEditData::NumeroDaTesto("/7"), 7);
    EXPECT_EQ(TEditData::NumeroDaTesto("xx"), 0);
    EXPECT_EQ(TEditData::NumeroDaTesto(""), 0);
}

TEST(EditData, ValoreDelCampo)
{
    TDBEditData e;
    e.DataField = "DATANASCITA";
    e.SetValore(QDate(2024, 3, 12));
    EXPECT_EQ(e.text(), QString("12/03/2024"));
    EXPECT_EQ(e.Valore(), QVariant(QDate(2024, 3, 12)));
    e.SetValore(QVariant());
    EXPECT_TRUE(e.text().isEmpty());
    EXPECT_TRUE(e.Valore().isNull());
    e.setText("  ");
    EXPECT_TRUE(e.Valore().isNull());
    e.setText("12/13/");
    EXPECT_EQ(e.Valore(), QVariant(QString("12/13/")));
}

// A year typed in four digits is stored as typed in every completing box:
// the date field of the agenda's dialogs, the form kit's date field, the
// bound box of the client card (which kept 201899). A fifth digit stays in
// the field, so that the text is no date: a ten-character limit dropped it,
// and "01/01/20266" was read as 01/01/2026.
TEST(EditData, AnnoAQuattroCifreComeScritto)
{
    TSelettoreData selettore;
    std::unique_ptr<QLineEdit> kit(CampoEditData(nullptr, "EditData"));
    TDBEditData legato;
    for (QLineEdit *e : {static_cast<QLineEdit *>(&selettore), kit.get(), static_cast<QLineEdit *>(&legato)}) {
        e->show();
        for (const auto &[tasti, atteso] :
             {std::pair{"01/01/1899", QDate(1899, 1, 1)}, std::pair{"15/08/1850", QDate(1850, 8, 15)},
              std::pair{"31/12/2100", QDate(2100, 12, 31)}, std::pair{"01011899", QDate(1899, 1, 1)},
              std::pair{"050127", QDate(2027, 1, 5)}, std::pair{"05/01/1970", QDate(1970, 1, 5)}}) {
            e->clear();
            QTest::keyClicks(e, tasti);
            EXPECT_EQ(FormatiLibreria().StrToDate(e->text()).value_or(QDate()), atteso)
                << tasti << " " << e->text().toStdString();
        }
        // a year left at three digits is no date, not the year 202; one of five is none either
        for (const char *tasti : {"01/01/202", "01/01/20266", "010120266"}) {
            e->clear();
            QTest::keyClicks(e, tasti);
            EXPECT_FALSE(FormatiLibreria().StrToDate(e->text())) << tasti << " gave " << e->text().toStdString();
        }
    }
}

// A month or day typed wrong is selected; typing on over it never makes a
// date the user did not type (05/13/1970 became 05/01/1997).
TEST(EditData, ParteSbagliataNonDiventaUnAltraData)
{
    TEditData e;
    e.setMaxLength(10);
    e.show();
    for (const char *tasti : {"05/13/1970", "0513/1970", "05131970", "32/12/1970", "05/00/1970", "00/12/1970"}) {
        e.clear();
        QTest::keyClicks(&e, tasti);
        EXPECT_FALSE(FormatiLibreria().StrToDate(e.text())) << tasti << " gave " << e.text().toStdString();
    }
}

namespace {

class Selettore : public ConCopione {
protected:
    void SetUp() override { FormatiLibreria().ImpostaFormatiLibreria(); }
};

} // namespace

// The date field of the agenda's dialogs and prints reads what the completing
// box reads: "050127" is 05/01/2027, a whole date typed over the selected one,
// a day typed in the middle.
TEST_F(Selettore, DigitazioneComeIlCampoCheCompleta)
{
    TSelettoreData d(nullptr, "EditGiorno");
    d.show();
    EXPECT_EQ(d.objectName(), "EditGiorno");
    EXPECT_EQ(d.date(), QDate::currentDate());
    d.selectAll();
    QTest::keyClicks(&d, "050127");
    EXPECT_EQ(d.text(), "05/01/2027");
    EXPECT_EQ(d.date(), QDate(2027, 1, 5));
    QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&d, "15122026");
    EXPECT_EQ(d.date(), QDate(2026, 12, 15));
    // the month typed over in the middle
    d.setSelection(3, 2);
    QTest::keyClicks(&d, "03");
    EXPECT_EQ(d.date(), QDate(2026, 3, 15));
    QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&d, "01/01/1899");
    EXPECT_EQ(d.date(), QDate(1899, 1, 1));
    // a date set by the window; an invalid one changes nothing
    d.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(d.text(), "29/02/2024");
    d.setDate(QDate());
    EXPECT_EQ(d.date(), QDate(2024, 2, 29));
}

// Up and Down move the date a day; the calendar opens on the field's date
// (Alt+Down, or the arrow at its right) and gives the day chosen.
TEST_F(Selettore, FrecceECalendario)
{
    TSelettoreData d;
    d.show();
    d.setDate(QDate(2024, 12, 31));
    QTest::keyClick(&d, Qt::Key_Up);
    EXPECT_EQ(d.date(), QDate(2025, 1, 1));
    QTest::keyClick(&d, Qt::Key_Down);
    QTest::keyClick(&d, Qt::Key_Down);
    EXPECT_EQ(d.date(), QDate(2024, 12, 30));
    EXPECT_TRUE(d.SpostaGiorni(2));
    EXPECT_EQ(d.date(), QDate(2025, 1, 1));

    ASSERT_EQ(d.Calendario(), nullptr);
    QTest::keyClick(&d, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *c = d.Calendario();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selectedDate(), QDate(2025, 1, 1));
    QWidget *giorni = c->findChild<QAbstractItemView *>();
    ASSERT_NE(giorni, nullptr);
    QTest::keyClick(giorni, Qt::Key_Right);
    QTest::keyClick(giorni, Qt::Key_Return);
    EXPECT_EQ(d.Calendario(), nullptr);
    EXPECT_EQ(d.date(), QDate(2025, 1, 2));

    QAction *apri = d.findChild<QAction *>("ApriCalendario");
    ASSERT_NE(apri, nullptr);
    apri->trigger();
    ASSERT_NE(d.Calendario(), nullptr);
    emit d.Calendario()->clicked(QDate(2025, 3, 7));
    EXPECT_EQ(d.date(), QDate(2025, 3, 7));
    VerificaCopione();
}

// A text that is no date has no date: the window's check refuses the field
// with what to type (focus back, the text kept and selected), and so does a
// move by a day.
TEST_F(Selettore, CioCheNonEUnaDataERifiutato)
{
    QWidget finestra;
    auto *prima = new TSelettoreData(&finestra, "Prima");
    auto *d = new TSelettoreData(&finestra, "Seconda");
    auto *spenta = new TSelettoreData(&finestra, "Spenta");
    finestra.show();
    finestra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    const QString avviso = "Specificare una data valida: giorno/mese/anno, per esempio 05/01/2027 o 05/01/27";
    EXPECT_EQ(AvvisoDataNonValida(""), avviso);
    EXPECT_EQ(AvvisoDataNonValida("Nato il"),
              "Specificare una data valida per \"Nato il\": giorno/mese/anno, per esempio 05/01/2027 o 05/01/27");
    spenta->setText("x");
    spenta->setEnabled(false);
    EXPECT_TRUE(VerificaDate({prima, d, spenta}, &finestra));
    for (const char *tasti : {"31/02/2026", "05/13/2026", "01/01/202", "0101", "01/01/20266"}) {
        d->clear();
        QTest::keyClicks(d, tasti);
        EXPECT_FALSE(d->date().isValid()) << tasti;
        const QString testo = d->text();
        prima->setFocus();
        copione->Messaggio(avviso);
        EXPECT_FALSE(VerificaDate({prima, d}, &finestra)) << tasti;
        VerificaCopione();
        EXPECT_TRUE(d->hasFocus()) << tasti;
        EXPECT_EQ(d->selectedText(), testo) << tasti;
        copione->Messaggio(avviso);
        QTest::keyClick(d, Qt::Key_Up);
        VerificaCopione();
        EXPECT_EQ(d->text(), testo) << tasti;
    }
    d->clear();
    copione->Messaggio(avviso);
    EXPECT_FALSE(VerificaDate({d}, &finestra));
    VerificaCopione();
}

// A birth date: empty passes, a day after today is refused, saying the year
// in four digits; the two-digit year read forward is the likely slip.
TEST_F(Selettore, DataNascitaNonFutura)
{
    QWidget finestra;
    auto *e = new TEditData(&finestra);
    finestra.show();
    const RegolaData nascita{"Nato il", true, true};
    EXPECT_TRUE(VerificaCampoData(e, nascita, &finestra));
    const QDate oggi = QDate::currentDate(), domani = oggi.addDays(1);
    for (const QDate &d : {oggi, QDate(1930, 2, 1)}) {
        e->setText(FormatiLibreria().DateToStr(d));
        EXPECT_TRUE(VerificaCampoData(e, nascita, &finestra)) << d.toString().toStdString();
    }
    const QDate futura = oggi.addYears(4);
    e->clear();
    QTest::keyClicks(e, futura.toString("ddMMyy"));
    ASSERT_EQ(FormatiLibreria().StrToDate(e->text()).value_or(QDate()), futura);
    copione->Messaggio(
        "Specificare per \"Nato il\" una data non successiva a oggi: " + FormatiLibreria().DateToStr(futura) +
        " è nel futuro; scrivere l'anno con quattro cifre, per esempio " +
        FormatiLibreria().DateToStr(futura.addYears(-100)));
    EXPECT_FALSE(VerificaCampoData(e, nascita, &finestra));
    VerificaCopione();
    EXPECT_EQ(e->selectedText(), e->text());
    e->setText(FormatiLibreria().DateToStr(domani));
    copione->MessaggioCon("una data non successiva a oggi");
    EXPECT_FALSE(VerificaCampoData(e, nascita, &finestra));
    VerificaCopione();
    // a date to come where no rule forbids it
    EXPECT_TRUE(VerificaCampoData(e, {"Data richiamo", true, false}, &finestra));
}
