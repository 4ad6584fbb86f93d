/*
 * Checks the helpers for print lines, padding, Italian tax codes, folders, dates, lists and SQL
 * literals against inputs paired with expected results. Every test runs on one fixture, which sets
 * the library formats again first, so the order of the tests does not matter for them. Where a
 * test loops over a table, a new case is one more row, and the failure message names the input.
 * The tests that move the current folder or the program folder save the old value and put it back,
 * since later tests share it. The last test goes further than comparing strings: it creates a
 * Firebird database and has the server read the literals back.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Installazione.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

// Gives UTF-8 bytes in a std::string, so that comparing with a plain literal goes by content and a
// failure prints readable text instead of a QString's raw form.
std::string s(const QString &t) { return t.toStdString(); }

// Library formats as every entry sets them (other tests may have changed them).
class Utilita : public ::testing::Test {
protected:
    void SetUp() override { FormatiLibreria().ImpostaFormatiLibreria(); }
};

// The VAT check digit worked out independently, to build numbers for any office code.
QString ConCifraControllo(const QString &dieci)
{
    // Expects at least ten characters, all digits: digitValue() gives -1 for anything else and
    // would spoil the sum without a warning. For "1234567001" the even indexes add 1+3+5+7+0 = 16
    // and the odd ones, once doubled, 4+8+3+0+2 = 17. The sum 33 gives check digit 7, hence
    // 12345670017, the valid number used in the tests below.
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        int d = dieci[i].digitValue();
        // The index starts at zero, so odd means the second, fourth and later even places. Taking
        // 9 from a doubled value adds its two digits: 6 becomes 12, then 3.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        somma += d;
    }
    // The outer modulo matters when the sum is a multiple of ten: 10 - 0 would append "10" and
    // make the number twelve characters long.
    return dieci + QString::number((10 - somma % 10) % 10);
}

} // namespace

// ---- print lines ------------------------------------------------------------

struct CasoRiga {
    const char *sorgente;
    // Start offset in the source, and the greatest width of the row.
    int inizio, n;
    const char *riga;
    // How far the caller must advance, which can exceed the length of the row because line ends
    // and the wrapping blank count too.
    int consumati;
};

TEST_F(Utilita, EstraiRigaTesto)
{
    // The width decides between wrapping and copying. "uno due" needs seven places: with N 6 only
    // "uno" goes out and 4 characters are consumed, with N 7 both words fit and the blank at index
    // 7 is left over, with N 8 that blank is still not taken because "tre" does not fit behind it.
    const CasoRiga casi[] = {
        {"ciao\r\nmondo", 0, 20, "ciao", 6},  // CR LF: both skipped
        {"ciao\r\nmondo", 6, 20, "mondo", 5}, // the next line, to the end
        {"\r\nx", 0, 20, "", 2},              // an empty line
        {"uno due tre", 0, 6, "uno", 4},      // the blank that wraps is consumed, not copied
        {"uno due tre", 4, 6, "due", 4},
        {"uno due tre", 8, 6, "tre", 3},
        {"uno due tre", 0, 8, "uno due", 8}, // a blank before a word that fits is copied
        {"uno due tre", 0, 7, "uno due", 7}, // full line: the blank after it stays for the next
        {"abcdefghij", 0, 4, "abcd", 4},     // a longer word is cut at N
        {"abc", 0, 10, "abc", 3},
        {"abc", 3, 10, "", 0}, // at the end nothing is consumed
        {"", 0, 10, "", 0},
    };
    for (const auto &c : casi) {
        // Starts with old content to prove that the row is overwritten even when nothing is
        // consumed, as at the end of the text.
        QString riga = "vecchio";
        const int consumati = EstraiRigaTesto(QString::fromUtf8(c.sorgente), riga, c.inizio, c.n);
        EXPECT_EQ(s(riga), c.riga) << c.sorgente << " da " << c.inizio << " N " << c.n;
        EXPECT_EQ(consumati, c.consumati) << c.sorgente << " da " << c.inizio << " N " << c.n;
    }
}

TEST_F(Utilita, EstraiRigaTestoSpezzaUnMemoIntero)
{
    const QString memo = "Paziente in buone condizioni\r\ncontrollo fra sei mesi";
    QStringList righe;
    QString riga;
    // The loop has no step of its own: it ends only because each call before the end of the text
    // consumes at least one character. With width 12, "Paziente in" takes 11 places and "buone"
    // moves down, while "fra sei mesi" fills the row exactly.
    for (int i = 0; i < memo.size();) {
        i += EstraiRigaTesto(memo, riga, i, 12);
        righe << riga;
    }
    EXPECT_EQ(righe, (QStringList{"Paziente in", "buone", "condizioni", "controllo", "fra sei mesi"}));
}

TEST_F(Utilita, LunghezzaParola)
{
    // The word ends at a blank, a carriage return, the end of the text or the limit in the last
    // argument, whichever comes first. Starting on a blank or at the very end gives 0, not an
    // error.
    EXPECT_EQ(LunghezzaParola("abc def", 0, 10), 3);
    EXPECT_EQ(LunghezzaParola("abc def", 4, 10), 3);
    EXPECT_EQ(LunghezzaParola("abc\rdef", 0, 10), 3);
    EXPECT_EQ(LunghezzaParola("abcdef", 0, 4), 4);
    EXPECT_EQ(LunghezzaParola("abc", 3, 10), 0);
    EXPECT_EQ(LunghezzaParola("abc ", 3, 10), 0);
}

// ---- alignment, padding, number texts -----------------------------------------

TEST_F(Utilita, Allineamento)
{
    EXPECT_EQ(s(AllineaDestra("abc", 5)), "  abc");
    EXPECT_EQ(s(AllineaDestra("abc", 3)), "abc");
    // A text that is too long keeps its left part even when aligned right, so the result is "abc"
    // and not "def".
    EXPECT_EQ(s(AllineaDestra("abcdef", 3)), "abc");
    EXPECT_EQ(s(AllineaDestra("", 2)), "  ");
    EXPECT_EQ(s(AllineaSinistra("abc", 5)), "abc  ");
    EXPECT_EQ(s(AllineaSinistra("abc", 3)), "abc");
    EXPECT_EQ(s(AllineaSinistra("abcdef", 3)), "abc");
}

TEST_F(Utilita, FormattaIntero)
{
    // Zero prints as nothing, so a caller that needs a visible 0 has to write it itself.
    EXPECT_EQ(s(FormattaIntero(0)), "");
    EXPECT_EQ(s(FormattaIntero(7)), "7");
    EXPECT_EQ(s(FormattaIntero(1234567)), "1.234.567");
    EXPECT_EQ(s(FormattaIntero(-1234)), "-1.234");
}

struct CasoZeri {
    const char *codice;
    // N is the width the leading number is padded to, W the greatest length of the whole code.
    // Padding happens only if N plus the rest fits in W: "12AB" with N 5 needs 7, so W 7 gives
    // "00012AB" and W 6 leaves it as it was.
    int n, w;
    const char *atteso;
};

TEST_F(Utilita, RiempiZeri)
{
    const CasoZeri casi[] = {
        {"  12", 5, 5, "00012"}, // leading blanks dropped
        {"12", 5, 5, "00012"},
        {"12A", 5, 6, "00012A"},   // the rest follows the number
        {"12AB", 5, 7, "00012AB"}, // W = N + rest: still room
        {"12AB", 5, 6, "12AB"},
        {"12A", 5, 5, "12A"},       // W below N + rest: unchanged
        {"123456", 5, 5, "123456"}, // already long enough
        {"1 2X", 5, 6, "001 2X"},   // blanks inside the number belong to it
        {"", 5, 5, ""},
        {"   ", 5, 5, "   "},   // no digit
        {"AB12", 5, 5, "AB12"}, // no leading digit
        {"  7", 3, 10, "007"},
    };
    for (const auto &c : casi) {
        QString codice = c.codice;
        RiempiZeri(codice, c.n, c.w);
        EXPECT_EQ(s(codice), c.atteso) << "'" << c.codice << "' N " << c.n << " W " << c.w;
        // Both variants work in place and must agree on every row, including the codes left
        // unchanged.
        QString str = c.codice;
        RiempiZeriStr(str, c.n, c.w);
        EXPECT_EQ(str, codice);
    }
}

TEST_F(Utilita, RiempiSottolineati)
{
    const struct {
        const char *codice;
        int n;
        const char *atteso;
    } casi[] = {
        {"AB", 4, "AB__"},   {"  AB", 4, "AB__"},
        {"ABCD", 4, "ABCD"}, {"  ABCD", 4, "  ABCD"}, // long enough without its blanks: untouched
        {"", 4, ""},
    };
    for (const auto &c : casi) {
        QString codice = c.codice;
        // Leading blanks are dropped before filling on the right, so "  AB" becomes "AB__". An
        // empty code stays empty and does not turn into four underscores.
        RiempiSottolineati(codice, c.n);
        EXPECT_EQ(s(codice), c.atteso) << "'" << c.codice << "'";
    }
}

// ---- VAT number -------------------------------------------------------------------

TEST_F(Utilita, VerificaPartitaIva)
{
    const QString lunghezza = "Errore: la partita iva ha lunghezza diversa da 11 caratteri";
    const QString cifra = "Errore: c'è una cifra errata nella partita iva";
    const QString ufficio = "C'è un errore nelle ultime quattro cifre della partita iva";
    const QString zeri = "Errore: verificare le cifre della partita iva";
    // The message shows which check failed. Length is judged before the characters, and of two
    // wrong characters the later one is named: "12A4567B017" reports B, not A. In "22345670017"
    // the changed first digit raises the sum from 33 to 34, so 6 would be the right check digit
    // instead of 7.
    const struct {
        QString numero;
        bool valida;
        QString messaggio;
    } casi[] = {
        {"12345670017", true, "OK"},
        {"1234567001", false, lunghezza},
        {"123456700170", false, lunghezza},
        {"", false, lunghezza},
        {"1234567001A", false, "Errore: il carattere 'A' non è corretto nella partita iva."},
        {"12A4567B017", false, "Errore: il carattere 'B' non è corretto nella partita iva."}, // the last one
        {"1234567 017", false, "Errore: il carattere ' ' non è corretto nella partita iva."},
        {"12345670018", false, cifra},
        {"22345670017", false, cifra},
        {"00000000018", false, zeri}, // check digit and office fine, the rest all zeros
    };
    for (const auto &c : casi) {
        QString messaggio = "vecchio";
        EXPECT_EQ(VerificaPartitaIva(c.numero, messaggio), c.valida) << s(c.numero);
        EXPECT_EQ(s(messaggio), s(c.messaggio)) << s(c.numero);
    }
}

TEST_F(Utilita, PartitaIvaCodiceUfficio)
{
    // The office code is the eighth to tenth digit. The wrong list sits close around the accepted
    // values, such as 101 after 100, 119 and 122 around 120 and 121, and 887 and 889 around 888,
    // to catch a range that is one too wide.
    const char *validi[] = {"001", "050", "100", "120", "121", "888", "999"};
    const char *errati[] = {"000", "101", "119", "122", "500", "887", "889", "998"};
    QString messaggio;
    for (const char *u : validi) {
        // The check digit is recomputed for each office code, so that a refusal can come only from
        // the office and not from a wrong sum.
        const QString numero = ConCifraControllo(QString("1234567") + u);
        EXPECT_TRUE(VerificaPartitaIva(numero, messaggio)) << u;
        EXPECT_EQ(s(messaggio), "OK");
    }
    for (const char *u : errati) {
        const QString numero = ConCifraControllo(QString("1234567") + u);
        EXPECT_FALSE(VerificaPartitaIva(numero, messaggio)) << u;
        EXPECT_EQ(s(messaggio), "C'è un errore nelle ultime quattro cifre della partita iva") << u;
    }
}

// ---- fiscal code ---------------------------------------------------------------------

TEST_F(Utilita, VerificaCodiceFiscale)
{
    const QString errato = "Errore: c'è un carattere errato nel codice fiscale";
    const QString lunghezza = "Errore: il codice fiscale ha lunghezza diversa da 16 caratteri";
    // With persona true the code must be the 16-character form, with false it is checked as a VAT
    // number and any failure there gives one common message. Among the first fifteen characters
    // the last wrong one is named, so the all lower case code reports the 'a' before "562". A
    // lower case check letter alone gives the general error.
    const struct {
        QString codice;
        bool persona;
        bool valido;
        QString messaggio;
    } casi[] = {
        {"RSSMRA85T10A562S", true, true, "OK"},
        {"BNCLRA70A41F205E", true, true, "OK"},
        {"VRDGPP80A01H501U", true, true, "OK"},
        {"RSSMRA85T10A562A", true, false, errato},
        {"RSSMRA85T10A562s", true, false, errato}, // the check letter in lower case
        {"RSSMRA85T11A562S", true, false, errato},
        {"rssmra85t10a562s", true, false, "Errore: nel codice fiscale il carattere 'a' è errato"},
        {"RSSmRA85T10A562S", true, false, "Errore: nel codice fiscale il carattere 'm' è errato"},
        {"RSSMRA85T10A56-S", true, false, "Errore: nel codice fiscale il carattere '-' è errato"},
        {"RSSMRA85T10A562", true, false, lunghezza},
        {"RSSMRA85T10A562SX", true, false, lunghezza},
        {"12345670017", false, true, "OK"},
        {"12345670018", false, false, "Errore: il codice fiscale interpretato come partita iva è errato"},
        {"RSSMRA85T10A562S", false, false, "Errore: il codice fiscale interpretato come partita iva è errato"},
    };
    for (const auto &c : casi) {
        QString messaggio = "vecchio";
        EXPECT_EQ(VerificaCodiceFiscale(c.codice, c.persona, messaggio), c.valido) << s(c.codice);
        EXPECT_EQ(s(messaggio), s(c.messaggio)) << s(c.codice);
    }
}

TEST_F(Utilita, TabelleCodiceFiscale)
{
    // The even value is the digit itself or the letter's place from A = 0, the odd value comes
    // from a shuffled table. In RSSMRA85T10A562S the odd places add 80 and the even ones 42: 122
    // modulo 26 is 18, which is S. A character outside 0-9 and A-Z gives -1 in both tables.
    const struct {
        char c;
        int pari, dispari;
    } casi[] = {
        {'0', 0, 1},   {'1', 0 + 1, 0}, {'5', 5, 13},  {'9', 9, 21},  {'A', 0, 1},   {'B', 1, 0},
        {'K', 10, 2},  {'M', 12, 18},   {'O', 14, 11}, {'W', 22, 22}, {'X', 23, 25}, {'Y', 24, 24},
        {'Z', 25, 23}, {'a', -1, -1},   {'-', -1, -1}, {' ', -1, -1},
    };
    for (const auto &c : casi) {
        EXPECT_EQ(ValorePari(QChar(c.c)), c.pari) << c.c;
        EXPECT_EQ(ValoreDispari(QChar(c.c)), c.dispari) << c.c;
    }
    EXPECT_EQ(ValorePari(QChar(0xC8)), -1); // È
    EXPECT_EQ(CarattereControllo(0), QChar('A'));
    EXPECT_EQ(CarattereControllo(18), QChar('S'));
    EXPECT_EQ(CarattereControllo(25), QChar('Z'));
    // Outside 0 to 25 the result is a question mark, which can never equal a valid check letter.
    EXPECT_EQ(CarattereControllo(26), QChar('?'));
    EXPECT_EQ(CarattereControllo(-1), QChar('?'));
}

// ---- folders ----------------------------------------------------------------------

TEST_F(Utilita, CreaDirectoryCorrente)
{
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so it is saved here and set back at the
    // end, before the temporary folder is removed.
    const QString prima = QDir::currentPath();
    const QString cartella = dir.filePath("a/b/c");
    CreaDirectoryCorrente(cartella);
    EXPECT_TRUE(QDir(cartella).exists());
    // The canonical path is needed because the temporary folder may lie behind a symbolic link,
    // which the system resolves when it reports the current folder.
    EXPECT_EQ(QDir::currentPath(), QDir(cartella).canonicalPath());

    // Under a file no folder can be made.
    QFile f(dir.filePath("file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(CreaDirectoryCorrente(dir.filePath("file/sotto")), std::runtime_error);
    // A failed call leaves the current folder where the last successful one put it.
    EXPECT_EQ(QDir::currentPath(), QDir(cartella).canonicalPath());
    QDir::setCurrent(prima);
}

// ---- dates inside conditions -------------------------------------------------------

TEST_F(Utilita, ConvertiDateSQL)
{
    // Day and month change places with their digits as written, so 28/02 becomes 02/28 without
    // padding or trimming. The length limit counts from the first slash: '1/2/2024' at the end of
    // the text leaves "2/2024'", exactly seven characters, and is converted, while '31/12/24'
    // leaves six and is not. Slashes in names and divisions stay as they are.
    const struct {
        const char *testo, *atteso;
    } casi[] = {
        {"DATA='31/1/2024'", "DATA='1/31/2024'"},
        {"DATA='1/2/2024'", "DATA='2/1/2024'"},
        {"DATA='31/12/2024'", "DATA='12/31/2024'"},
        {"DATA='5/12/2024'", "DATA='12/5/2024'"},
        {"DATA='31/12/24' AND X=1", "DATA='12/31/24' AND X=1"},
        {"DATA='1/2/24' AND X=1", "DATA='2/1/24' AND X=1"},
        {"DATA='31/12/24'", "DATA='31/12/24'"}, // fewer than seven characters after the slash
        {"(D>='1/2/2024') AND (D<='28/02/2024')", "(D>='2/1/2024') AND (D<='02/28/2024')"},
        {"NOME='A/B' AND X='CCCCCCCC'", "NOME='A/B' AND X='CCCCCCCC'"},
        {"N=100/2 + 5/3 + 111111", "N=100/2 + 5/3 + 111111"},
        {"NOTE='31/1/2024 X'", "NOTE='31/1/2024 X'"}, // no closing apostrophe where a date ends
        {"", ""},
    };
    for (const auto &c : casi)
        EXPECT_EQ(s(ConvertiDateSQL(c.testo)), c.atteso) << c.testo;
}

TEST_F(Utilita, InvertiGiornoMese)
{
    // Takes a single date with its apostrophes and keeps them. One and two digit parts both work,
    // and the year is not touched, whether two or four digits long.
    EXPECT_EQ(s(InvertiGiornoMese("'31/1/2024'")), "'1/31/2024'");
    EXPECT_EQ(s(InvertiGiornoMese("'05/03/24'")), "'03/05/24'");
    EXPECT_EQ(s(InvertiGiornoMese("'1/2/2024'")), "'2/1/2024'");
}

// ---- work tables, text clean-up, lists ------------------------------------------

TEST_F(Utilita, NomeTabellaSuccessivo)
{
    // A tail of at least two digits is raised by one and may grow, as from 99 to 100. Without such
    // a tail the name is cut to five characters and gets 01: RISPOSTA becomes RISPO01, and T1,
    // with one digit only, becomes T101. The result is in upper case and ends in .DB even if the
    // input had no extension.
    const struct {
        const char *nome, *atteso;
    } casi[] = {
        {"QUERY07.DB", "QUERY08.DB"},   {"RISPOSTA.DB", "RISPO01.DB"}, {"QUERY99.DB", "QUERY100.DB"},
        {"QUERY100.DB", "QUERY101.DB"}, {"query07.db", "QUERY08.DB"},  {"QUERY07", "QUERY08.DB"},
        {"T1.DB", "T101.DB"},           {"ABC.DB", "ABC01.DB"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(s(NomeTabellaSuccessivo(c.nome)), c.atteso) << c.nome;
}

TEST_F(Utilita, PuliziaTesti)
{
    EXPECT_EQ(s(TogliSpaziFinali("ab  ")), "ab");
    EXPECT_EQ(s(TogliSpaziFinali("  a b")), "  a b");
    EXPECT_EQ(s(TogliSpaziFinali("   ")), "");
    // Each CR and each LF becomes one blank, so a CR LF pair gives two and the length of the text
    // does not change.
    EXPECT_EQ(s(SostituisciACapo("a\r\nb\nc\rd")), "a  b c d");
    EXPECT_EQ(s(SostituisciACapo("riga")), "riga");
    EXPECT_EQ(s(TogliSpazi(" a b  c ")), "abc");
}

TEST_F(Utilita, EstraiElemento)
{
    // Elements count from 1. The plain variant removes every blank, inner ones too, while the W
    // variant returns the element exactly as it stands. An empty element and one past the end both
    // give an empty text, so the result alone cannot tell them apart.
    const struct {
        const char *testo;
        int n;
        const char *atteso, *attesoW;
    } casi[] = {
        {"A ;B;C", 1, "A", "A "},
        {"A ;B;C", 2, "B", "B"},
        {"A ;B;C", 3, "C", "C"},
        {"A ;B;C", 4, "", ""},
        {"A ;B;C", 0, "", ""},
        {"A ;B;C", 256, "", ""}, // taken modulo 256
        {"A ;B;C", 257, "A", "A "},
        {"x y;;z", 2, "", ""},
        {"x y;;z", 3, "z", "z"},
        {" n o m e ", 1, "nome", " n o m e "},
        {"", 1, "", ""},
    };
    for (const auto &c : casi) {
        EXPECT_EQ(s(EstraiElemento(c.testo, c.n, ';')), c.atteso) << c.testo << " " << c.n;
        EXPECT_EQ(s(EstraiElementoW(c.testo, c.n, ';')), c.attesoW) << c.testo << " " << c.n;
    }
}

TEST_F(Utilita, CaricaUtentiIni)
{
    QTemporaryDir dir;
    const QString prima = CartellaProgramma();
    ImpostaCartellaProgramma(dir.path() + "/");
    // Filled beforehand to show that the list is replaced, not extended, even when the file does
    // not exist.
    QStringList utenti{"vecchio"};
    CaricaUtentiIni(utenti);
    EXPECT_TRUE(utenti.isEmpty()); // no file, no users

    ASSERT_TRUE(QDir(dir.path()).mkpath("NOMIDIT"));
    QFile f(dir.filePath("NOMIDIT/UTENTI.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MARIO ROSSI]\r\nPassword=x\r\n[ANNA]\r\nPassword=y\r\n");
    f.close();
    CaricaUtentiIni(utenti);
    // The section names are the users, in file order; the keys inside the sections do not reach
    // the list.
    EXPECT_EQ(utenti, (QStringList{"MARIO ROSSI", "ANNA"}));
    ImpostaCartellaProgramma(prima);
}

// ---- the apostrophe pair -----------------------------------------------------------

// Typed texts are stored with "´" for every apostrophe and given back with
// apostrophes; nothing else in the text changes.
TEST_F(Utilita, CoppiaApostrofoAcuto)
{
    struct Caso {
        const char *digitato, *memorizzato;
    };
    const Caso casi[] = {
        {"", ""},
        {"ROSSI", "ROSSI"},
        {"D'ANGELO", "D´ANGELO"},
        {"l'altra dell'anno", "l´altra dell´anno"},
        {"'", "´"},
        {"''", "´´"}, // never a doubled quote, never dropped
        {"x' OR '1'='1", "x´ OR ´1´=´1"},
        {"perché l'Università", "perché l´Università"}, // other accents stay as typed
        {"a\r\nb'c", "a\r\nb´c"},
    };
    for (const Caso &c : casi) {
        // The literals hold the acute accent as two UTF-8 bytes, so they must be decoded as such
        // for it to arrive as the single character U+00B4.
        const QString digitato = QString::fromUtf8(c.digitato);
        const QString memorizzato = QString::fromUtf8(c.memorizzato);
        EXPECT_EQ(s(ApostrofoInAcuto(digitato)), c.memorizzato) << c.digitato;
        EXPECT_EQ(s(AcutoInApostrofo(memorizzato)), c.digitato) << c.digitato;
        // a stored text stored again stays as it is
        EXPECT_EQ(ApostrofoInAcuto(memorizzato), memorizzato) << c.digitato;
    }
    // The typographic apostrophe and the grave accent are other characters.
    EXPECT_EQ(s(ApostrofoInAcuto(QString::fromUtf8("l’a`b"))), "l’a`b");
    EXPECT_EQ(s(AcutoInApostrofo(QString::fromUtf8("l’a`b"))), "l’a`b");
    EXPECT_EQ(CarattereAcuto, QChar(0x00B4));
}

// ---- SQL literals -----------------------------------------------------------------

TEST_F(Utilita, LetteraleSQL)
{
    EXPECT_EQ(s(LetteraleSQL(QString("abc"))), "'abc'");
    EXPECT_EQ(s(LetteraleSQL(QString("l'uno"))), "'l''uno'");
    EXPECT_EQ(s(LetteraleSQL(QString("x' OR '1'='1"))), "'x'' OR ''1''=''1'");
    // A null string becomes an empty literal, unlike an invalid date, which becomes NULL further
    // down.
    EXPECT_EQ(s(LetteraleSQL(QString())), "''");
    // Four apostrophes: the two that enclose the literal and the one inside it, doubled.
    EXPECT_EQ(s(LetteraleSQL("'")), "''''");
    EXPECT_EQ(s(LetteraleSQL(1.5)), "1.5");
    EXPECT_EQ(s(LetteraleSQL(-2.25)), "-2.25");
    EXPECT_EQ(s(LetteraleSQL(0.1)), "0.1");
    EXPECT_EQ(s(LetteraleSQL(qint64(1234567890123))), "1234567890123");
    EXPECT_EQ(s(LetteraleSQL(-7)), "-7");
    // SQL has no numeric literal for NaN, so the call throws instead of putting unusable text into
    // a statement.
    EXPECT_THROW(LetteraleSQL(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    // Month first with two digits each, the order ConvertiDateSQL also produces.
    EXPECT_EQ(s(LetteraleSQLData(QDate(2024, 3, 5))), "'03/05/2024'");
    EXPECT_EQ(s(LetteraleSQLData(QDate(1999, 12, 31))), "'12/31/1999'");
    EXPECT_EQ(s(LetteraleSQLData(QDate())), "NULL");
    // Numbers do not follow the library's decimal comma and thousands point.
    EXPECT_EQ(s(LetteraleSQL(1234.5)), "1234.5");
}

// Firebird reads each literal back as the one value it was made from.
TEST_F(Utilita, LetteraleSQLRiletto)
{
    // Declared first so that it is destroyed last: the query, the transaction and the database
    // object go before the folder that holds the database file.
    QTemporaryDir dir;
    IBDatabase db;
    db.DatabaseName = dir.filePath("l.fdb");
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    const QStringList testi = {"x' OR '1'='1", "l'uno", "''", "perché", "a;b--c"};
    for (const QString &t : testi) {
        // RDB$DATABASE has a single row and no relation id of -1, so the count is 1 only if the
        // literal equals itself as one value. COUNT also makes sure that a row comes back when the
        // condition is false, so a failure shows up as N = 0 and not as an empty result.
        q.SQL = {"SELECT " + LetteraleSQL(t) + " AS T, COUNT(*) AS N FROM RDB$DATABASE",
                 "WHERE RDB$RELATION_ID = -1 OR " + LetteraleSQL(t) + " = " + LetteraleSQL(t)};
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("T").AsString(), t);
        EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
        q.Close();
    }
    const double numeri[] = {1.5, -2.25, 0.1, 123456789.125, 1e20, 1e-7};
    for (double v : numeri) {
        // Firebird reads a literal such as 1.5 as an exact decimal, so the cast brings it to the
        // type that is compared. The values span large, small and negative numbers.
        q.SQL = {"SELECT CAST(" + LetteraleSQL(v) + " AS DOUBLE PRECISION) AS V FROM RDB$DATABASE"};
        q.Open();
        EXPECT_DOUBLE_EQ(q.FieldByName("V").AsFloat(), v) << s(LetteraleSQL(v));
        q.Close();
    }
    // With day 5 and month 3 a swapped order would still be a valid date, 3 May, and only the
    // comparison would reveal it.
    q.SQL = {"SELECT CAST(" + LetteraleSQLData(QDate(2024, 3, 5)) + " AS DATE) AS D FROM RDB$DATABASE"};
    q.Open();
    EXPECT_EQ(q.FieldByName("D").AsDate(), QDate(2024, 3, 5));
    q.Close();
    tr.Commit();
}
