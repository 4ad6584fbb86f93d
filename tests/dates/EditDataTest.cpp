/*
 * Sends synthetic key events to the date box and checks how it completes and corrects what is
 * typed. A table of typing cases runs on both TEditData and TDBEditData, and each step starts from
 * the text, caret and selection the step before it left. Separate tests cover what whole key
 * clicks hide, such as the caret between a press and its release. The last ones call the
 * completion and digit-reading functions without a box, then check the values exchanged with a
 * database field.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/EditData.h"

using namespace curavel;

namespace {

// One step of typing: keys (a text typed character by character, or one
// special key), then what the box must show: text, caret and selected text.
struct Passo {
    // In the table a {} in second place becomes 0, so the step types its text; a key there makes
    // the text unused.
    Passo(QString t, int s, QString atteso, int c = -1, QString sel = {})
        : tasti(std::move(t)), speciale(s), testo(std::move(atteso)), cursore(c), selezionato(std::move(sel))
    {
    }
    QString tasti;
    int speciale = 0;       // 0: none
    QString testo;
    int cursore = -1;       // -1: at the end of the text
    QString selezionato;    // empty: nothing selected
};

struct Caso {
    const char *nome;
    QString iniziale;       // text set before typing, caret at its end
    std::vector<Passo> passi;
};

// Built once on the first call and shared by both runs, hence const. A range error shows as a
// selection, so the next key replaces it: 32 stays selected as a day, then 2 leaves just "2".
const std::vector<Caso> &casi()
{
    static const std::vector<Caso> c = {
        {"giorno, mese e anno a due cifre", "",
         {{"1", {}, "1"}, {"2", {}, "12/"}, {"03", {}, "12/03/"}, {"2", {}, "12/03/2"}, {"4", {}, "12/03/2024"}}},
        {"giorno di una cifra e barra", "", {{"1/", {}, "01/"}, {"3/", {}, "01/03/"}}},
        {"mese di una cifra e barra", "12/3", {{"/", {}, "12/03/"}}},
        {"mese di due cifre", "12/", {{"11", {}, "12/11/"}}},
        {"anno dal 1950", "12/03/", {{"75", {}, "12/03/1975"}}},
        {"anno fino al 2049", "12/03/", {{"49", {}, "12/03/2049"}}},
        {"anno 00", "12/03/", {{"00", {}, "12/03/2000"}}},
        {"anno a quattro cifre che inizia per 19", "12/03/",
         {{"19", {}, "12/03/19"}, {"99", {}, "12/03/1999"}, {"1", {}, "12/03/19991"}}},
        {"anno a quattro cifre che inizia per 20", "", {{"01022025", {}, "01/02/2025"}}},
        {"giorno fuori intervallo selezionato", "", {{"32", {}, "32", -2, "32"}, {"2", {}, "2"}}},
        {"giorno zero selezionato", "", {{"00", {}, "00", -2, "00"}}},
        {"mese fuori intervallo selezionato", "", {{"1213", {}, "12/13", -2, "13"}, {"0", {}, "12/0"}}},
        {"anno non numerico selezionato", "12/03/", {{"ab", {}, "12/03/ab", -2, "ab"}}},
        {"Backspace non aggiunge caratteri", "",
         {{"12", {}, "12/"}, {"", Qt::Key_Backspace, "12"}, {"", Qt::Key_Backspace, "1"}, {"", Qt::Key_Backspace, ""}}},
        {"Backspace sul mese", "12/03/", {{"", Qt::Key_Backspace, "12/03"}, {"", Qt::Key_Backspace, "12/0"}}},
        {"Canc non completa", "12/03/2024", {{"", Qt::Key_Delete, "12/03/2024"}}},
        {"Sinistra riporta il cursore alla fine", "12/03/2", {{"", Qt::Key_Left, "12/03/2"}}},
        {"Destra non completa", "12/03/24", {{"", Qt::Key_Right, "12/03/24"}}},
        {"testo lungo invariato", "12/03/2024", {{"1", {}, "12/03/20241"}}},
        // a slash typed where the box has just put one is that one
        {"data scritta per intero, anno a due cifre", "", {{"22/12/26", {}, "22/12/2026"}}},
        {"data scritta per intero, anno a quattro cifre", "", {{"22/12/2026", {}, "22/12/2026"}}},
        {"giorno e mese di una cifra con le barre", "", {{"2/1/2026", {}, "02/01/2026"}}},
        {"barra doppia scritta dall'utente", "", {{"22//", {}, "22/"}, {"12//26", {}, "22/12/2026"}}},
    };
    return c;
}

// Uses EXPECT, so one wrong step is reported with its case and number and the later steps still
// run.
void verifica(const TEditData &e, const Passo &p, const std::string &dove)
{
    EXPECT_EQ(e.text(), p.testo) << dove;
    // Other values skip the caret check: the table gives -2 where a wrong part is left selected.
    if (p.cursore == -1) {
        EXPECT_EQ(e.cursorPosition(), e.text().size()) << dove;
    }
    EXPECT_EQ(e.selectedText(), p.selezionato) << dove;
}

// Edit must be usable as a TEditData, because verifica takes the box by that type.
template <class Edit>
void eseguiCasi()
{
    for (const Caso &c : casi()) {
        // A new box for each case, so no text or selection passes from one case to the next.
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
    // Stops here on failure, since the selection checks below need the complete date.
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
    // The first 0 replaces the selected date, and the remaining digits build the new one from the
    // start.
    EXPECT_EQ(e.text(), QString("01/01/2027"));
}

TEST(EditData, SinistraSpostaIlCursoreEIlRilascioLoRiportaAllaFine)
{
    TEditData e;
    e.show();
    QTest::keyClicks(&e, "1203");
    ASSERT_EQ(e.text(), QString("12/03/"));
    QTest::keyPress(&e, Qt::Key_Left);
    // The text has six characters, so the press moves the caret from 6 to 5. A whole click would
    // show only the 6 restored by the release.
    EXPECT_EQ(e.cursorPosition(), 5);
    QTest::keyRelease(&e, Qt::Key_Left);
    EXPECT_EQ(e.cursorPosition(), 6);
    // typing over a selected wrong day starts the date again
    e.clear();
    QTest::keyClicks(&e, "45");
    EXPECT_EQ(e.selectedText(), QString("45"));
    // The 1 replaces the selected 45, then the 5 completes the day and brings the slash.
    QTest::keyClicks(&e, "15");
    EXPECT_EQ(e.text(), QString("15/"));
}

TEST(EditData, CompletaData)
{
    // Each text already includes the character of its key. The results errore1, errore2 and
    // errore3 stand for a wrong day, month and year. Years 19 and 20 stay as they are because they
    // can begin a four-digit year, while 49 gives 2049 and 50 gives 1950. Editing and arrow keys
    // return the text untouched, even an invalid day such as 32.
    struct { QString testo; int key; QString atteso; } casi[] = {
        {"12", Qt::Key_2, "12/"},
        {"1/", Qt::Key_Slash, "01/"},
        {"/1", Qt::Key_1, "01/"},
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
    // The key is printed too, because the text 12 appears with several keys.
    for (const auto &c : casi)
        EXPECT_EQ(TEditData::CompletaData(c.testo, c.key), c.atteso) << c.testo.toStdString() << " " << c.key;
}

// Digits are joined across other characters, so a1b2 gives 12 and not 1. Text without digits gives
// 0, which a caller can't tell from a written zero.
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
    // Blanks alone count as an empty field and give a null value, not a string of spaces.
    e.setText("  ");
    EXPECT_TRUE(e.Valore().isNull());
    e.setText("12/13/");
    // Text that is not a valid date comes back as a string, here with month 13, so callers must
    // expect a date, a string or null.
    EXPECT_EQ(e.Valore(), QVariant(QString("12/13/")));
}
