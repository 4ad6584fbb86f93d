#include <QDate>
#include <QVariant>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/Formati.h"
#include "platform/Importo.h"

using namespace curavel;

namespace {

Importo dec(qint64 decimillesimi) { return Importo::DaDecimillesimi(decimillesimi); }

Importo testo(const char *s)
{
    auto i = Importo::DaTesto(QString::fromUtf8(s));
    if (!i)
        throw std::invalid_argument(s);
    return *i;
}

// The library's formats for one test, whatever another test left.
struct ConFormatiLibreria : ::testing::Test {
    Formati prima = FormatiLibreria();
    void SetUp() override { FormatiLibreria().ImpostaFormatiLibreria(); }
    void TearDown() override { FormatiLibreria() = prima; }
};

} // namespace

// Sums of cents that a double gets wrong stay exact: ten times 0,10 is 1,00,
// 19,99 three times is 59,97, and 0,07 + 0,01 is 0,08.
TEST(Importo, SommeEProdottiEsatti)
{
    Importo somma;
    for (int i = 0; i < 10; ++i)
        somma += testo("0,10");
    EXPECT_EQ(somma, Importo::DaInteri(1));
    EXPECT_EQ(testo("19,99") * 3, testo("59,97"));
    EXPECT_EQ(3 * testo("19,99"), testo("59,97"));
    EXPECT_EQ(testo("0,07") + testo("0,01"), testo("0,08"));
    EXPECT_EQ(testo("0,08") - testo("0,1"), testo("-0,02"));
    EXPECT_EQ(-testo("1,5"), testo("-1,5"));
    EXPECT_LT(testo("-0,05"), Importo());
    EXPECT_GT(testo("1234567,89"), testo("1234567,8899"));
    EXPECT_TRUE(Importo().Zero());
    EXPECT_EQ(Importo::DaDouble(19.99 * 3), testo("59,97"));
    EXPECT_EQ(Importo::DaDouble(0.07).Decimillesimi(), 700);
    EXPECT_DOUBLE_EQ(testo("1234567,89").ToDouble(), 1234567.89);
}

// Rounded operations: half away from zero, on both signs.
TEST(Importo, OperazioniArrotondate)
{
    struct Caso {
        Importo ottenuto, atteso;
        const char *cosa;
    } casi[] = {
        {testo("10,00").Per(testo("1,5")), testo("15"), "10 per 1,5"},
        {testo("0,0003").Per(testo("0,5")), dec(2), "0,00015 si arrotonda in su"},
        {testo("-0,0003").Per(testo("0,5")), dec(-2), "-0,00015 si arrotonda lontano da zero"},
        {testo("100").Percentuale(testo("22")), testo("22"), "22% di 100"},
        {testo("19,99").Percentuale(testo("22")), testo("4,3978"), "22% di 19,99"},
        {testo("0,01").Percentuale(testo("50")), testo("0,005"), "50% di un centesimo"},
        {testo("10").Diviso(3), testo("3,3333"), "10 / 3"},
        {testo("20").Diviso(3), testo("6,6667"), "20 / 3"},
        {testo("-20").Diviso(3), testo("-6,6667"), "-20 / 3"},
        {testo("20").Diviso(-3), testo("-6,6667"), "20 / -3"},
        {testo("4,3978").Arrotondato(2), testo("4,40"), "ai centesimi"},
        {testo("0,005").Arrotondato(2), testo("0,01"), "mezzo centesimo in su"},
        {testo("-0,005").Arrotondato(2), testo("-0,01"), "mezzo centesimo negativo"},
        {testo("0,0049").Arrotondato(2), testo("0"), "meno di mezzo centesimo"},
        {testo("2,5").Arrotondato(0), testo("3"), "agli interi"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(c.ottenuto, c.atteso) << c.cosa << ": " << c.ottenuto.Decimillesimi();
    EXPECT_THROW(testo("1").Diviso(0), std::domain_error);
    EXPECT_THROW(Importo::DaDecimillesimi(std::numeric_limits<qint64>::max()) + dec(1), std::overflow_error);
    EXPECT_THROW(Importo::DaDecimillesimi(std::numeric_limits<qint64>::max()) * 2, std::overflow_error);
    EXPECT_THROW(Importo::DaDouble(1e300), std::overflow_error);
}

// A scaled integer as Firebird keeps it: exact down to four decimals, rounded
// half away from zero where the column holds fewer decimals.
TEST(Importo, ConversioneDaEVersoValoriScalati)
{
    struct Caso {
        qint64 scalato;
        int scala;
        qint64 decimillesimi;
    } letti[] = {
        {7, -2, 700},         {123456789, -2, 12345678900},
        {-5, -2, -500},       {5997, -2, 599700},
        {7, -4, 7},           {-5, -4, -5},
        {12, 0, 120000},      {7, -1, 7000},
        {-3, -3, -30},        {123456, -6, 1235},
        {-123450, -6, -1235}, {123449, -6, 1234},
    };
    for (const auto &c : letti)
        EXPECT_EQ(Importo::DaScalato(c.scalato, c.scala).Decimillesimi(), c.decimillesimi)
            << c.scalato << " scala " << c.scala;

    struct Scritto {
        const char *importo;
        int scala;
        qint64 scalato;
    } scritti[] = {
        {"0,07", -2, 7},    {"1234567,89", -2, 123456789}, {"-0,05", -2, -5},       {"0,07", -4, 700},
        {"1,005", -2, 101}, {"-1,005", -2, -101},          {"1,0049", -2, 100},     {"2,5", 0, 3},
        {"-2,5", 0, -3},    {"0,0001", -6, 100},           {"12,3456", -4, 123456},
    };
    for (const auto &c : scritti)
        EXPECT_EQ(testo(c.importo).Scalato(c.scala), c.scalato) << c.importo << " scala " << c.scala;
    EXPECT_THROW(Importo::DaScalato(std::numeric_limits<qint64>::max(), 0), std::overflow_error);
}

// Texts in the library's formats: the decimal comma, the thousands point only
// where it groups thousands (else the decimal point), and back.
TEST_F(ConFormatiLibreria, ImportiComeTesto)
{
    struct Caso {
        const char *testo;
        std::optional<qint64> decimillesimi;
    } casi[] = {
        {"12", 120000},
        {"12,5", 125000},
        {"-0,05", -500},
        {"+3", 30000},
        {" 1.234,56 ", 12345600},
        {"1.234.567,89", 12345678900},
        {",5", 5000},
        {"0,00005", 1},
        {"-0,00005", -1},
        {"0,00004", 0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.23,4", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1e5", std::nullopt},
        // a "." that groups no thousands is the decimal separator, never a thousands point
        {"12.34", 123400},
        {"0.125", 1250},
        {"1.5", 15000},
        {".500", 5000},
        {"-0.05", -500},
        {"12.345", 123450000},
        {"1.000", 10000000},
        {"012.345", 123450},
        {"1.2.3", std::nullopt},
        {"0.125,5", std::nullopt},
        {"1.234.5", std::nullopt},
    };
    for (const auto &c : casi) {
        auto i = Importo::DaTesto(QString::fromUtf8(c.testo));
        ASSERT_EQ(i.has_value(), c.decimillesimi.has_value()) << '"' << c.testo << '"';
        if (i) {
            EXPECT_EQ(i->Decimillesimi(), *c.decimillesimi) << '"' << c.testo << '"';
        }
    }

    EXPECT_EQ(testo("1234,5").Formatta(), "1234,50");
    EXPECT_EQ(testo("1234,5").FormattaMigliaia(), "1.234,50");
    EXPECT_EQ(testo("-1234567,891").FormattaMigliaia(2), "-1.234.567,89");
    EXPECT_EQ(testo("0,005").Formatta(2), "0,01");
    EXPECT_EQ(testo("-0,004").Formatta(2), "0,00");
    EXPECT_EQ(testo("-0,05").Formatta(), "-0,05");
    EXPECT_EQ(testo("999,5").FormattaMigliaia(0), "1.000");
    EXPECT_EQ(testo("0,0725").Formatta(4), "0,0725");
    EXPECT_EQ(testo("19,99").Testo(), "19,99");
    EXPECT_EQ(testo("5").Testo(), "5,00");
    EXPECT_EQ(testo("0,0725").Testo(), "0,0725");
    EXPECT_EQ(testo("-1234,5").NumeroSQL(), "-1234.5");
    EXPECT_EQ(testo("12").NumeroSQL(), "12");
    EXPECT_EQ(testo("0,0001").NumeroSQL(), "0.0001");

    // the separators are those of the library's formats, not fixed ones
    FormatiLibreria().DecimalSeparator = '.';
    FormatiLibreria().ThousandSeparator = ',';
    EXPECT_EQ(testo("1,234.5").FormattaMigliaia(), "1,234.50");
}

// An amount travels in a QVariant (parameters, models) and reads there as a
// number or a text.
TEST_F(ConFormatiLibreria, ImportoInUnQVariant)
{
    const QVariant v = QVariant::fromValue(testo("19,99"));
    EXPECT_EQ(v.value<Importo>(), testo("19,99"));
    EXPECT_TRUE(v.canConvert<double>());
    EXPECT_DOUBLE_EQ(v.toDouble(), 19.99);
    EXPECT_EQ(v.toString(), "19,99");
    EXPECT_EQ(v, QVariant::fromValue(testo("19,990")));
    EXPECT_NE(v, QVariant::fromValue(testo("19,98")));
    // a grid sorts it as a number; a whole number is read rounded half away from zero
    EXPECT_EQ(QVariant::compare(v, QVariant::fromValue(testo("100"))), QPartialOrdering::Less);
    EXPECT_EQ(v.toLongLong(), 20);
    EXPECT_EQ(QVariant::fromValue(testo("-2,5")).toInt(), -3);

    // any number of a model as an amount: exact, a double to its ten-thousandth
    struct Caso {
        QVariant valore;
        std::optional<Importo> atteso;
    } casi[] = {
        {QVariant::fromValue(testo("0,0725")), testo("0,0725")},
        {QVariant(qlonglong(42)), testo("42")},
        {QVariant(0.1 + 0.2), testo("0,3")},
        {QVariant(1e300), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(QStringLiteral("12")), std::nullopt},
        {QVariant(QDate(2026, 1, 1)), std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Importo::DaValore(c.valore), c.atteso) << c.valore.toString().toStdString();
}
