// Numbers and dates written by the library's formats read as Qt's own
// conversions write them, whichever way the text is made.
#include <QDate>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

#include "platform/Formati.h"

using namespace curavel;

namespace {

QString comeQt(double v)
{
    QString s = QString::number(v, 'g', 15);
    s.replace('.', ',');
    return s;
}

} // namespace

TEST(Formati, NumeriEDateComeQt)
{
    Formati f;
    f.ImpostaFormatiLibreria();
    // shortest digits within 15, beyond 15, exponents on either side, ties, zero's sign
    const double casi[] = {0.0,
                           -0.0,
                           1,
                           -1,
                           0.1,
                           0.1 + 0.2,
                           1e-4,
                           1e-5,
                           0.0001234,
                           123456789012345.0,
                           1e14,
                           1e15,
                           99999999999999.9,
                           1234567890123.125,
                           2499.75,
                           -1234.5,
                           1e10,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::nan(""),
                           std::numeric_limits<double>::infinity()};
    for (double v : casi)
        EXPECT_EQ(f.FloatToStr(v), comeQt(v)) << v;
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    std::uniform_int_distribution<int> esponente(-30, 30);
    int diversi = 0;
    // the same texts made into one string over and over, longer and shorter ones in turn
    QString appoggio;
    for (int i = 0; i < 100000; ++i) {
        const double cents = std::round(u(g) * 100) / 100;
        const double decimillesimi = std::round(u(g) / std::pow(10.0, esponente(g) % 7) * 10000) / 10000;
        const double scala = u(g) / 1e6 * std::pow(10.0, esponente(g));
        const uint64_t bit = g();
        double qualsiasi;
        std::memcpy(&qualsiasi, &bit, sizeof qualsiasi);
        for (double v : {cents, decimillesimi, scala, qualsiasi}) {
            diversi += f.FloatToStr(v) != comeQt(v);
            f.FloatToStr(v, appoggio);
            diversi += appoggio != comeQt(v);
        }
    }
    EXPECT_EQ(diversi, 0);

    for (const QDate &d :
         {QDate(2026, 12, 1), QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(999, 3, 4), QDate(1950, 7, 9), QDate()}) {
        EXPECT_EQ(f.DateToStr(d), d.toString("dd/MM/yyyy")) << d.toString().toStdString();
        f.DateToStr(d, appoggio);
        EXPECT_EQ(appoggio, d.toString("dd/MM/yyyy")) << d.toString().toStdString();
    }
    EXPECT_EQ(f.DateToStr(QDate()), QString());
    f.DateSeparator = '-';
    EXPECT_EQ(f.DateToStr(QDate(2020, 1, 2)), "02-01-2020");
    f.ShortDateFormat = "yyyy/MM/dd";
    EXPECT_EQ(f.DateToStr(QDate(2020, 1, 2)), "2020-01-02");
}

// A typed date: a year of four digits, or of two as the date edits complete
// it; one of one, three or more digits is no date, not the year 202 or 201899.
TEST(Formati, AnnoDiDueOQuattroCifre)
{
    Formati f;
    f.ImpostaFormatiLibreria();
    const struct {
        const char *testo;
        QDate data;
    } casi[] = {
        {"05/01/2027", QDate(2027, 1, 5)},
        {"05/01/27", QDate(2027, 1, 5)},
        {"05/01/50", QDate(1950, 1, 5)},
        {"05/01/49", QDate(2049, 1, 5)},
        {"01/01/1899", QDate(1899, 1, 1)},
        {"31/12/2100", QDate(2100, 12, 31)},
        {"5/1/2027", QDate(2027, 1, 5)},
        {"01/01/202", QDate()},
        {"01/01/2", QDate()},
        {"01/01/20255", QDate()},
        {"01/01/201899", QDate()},
        {"01/01/", QDate()},
        {"05/13/1970", QDate()},
        {"31/02/2020", QDate()},
        {"01/01/+026", QDate()},
    };
    for (const auto &c : casi) {
        const std::optional<QDate> d = f.StrToDate(QString::fromUtf8(c.testo));
        EXPECT_EQ(d.value_or(QDate()), c.data) << c.testo;
    }
}

// A "." in a typed number is the thousands point only where it groups
// thousands; otherwise, without a comma, it is the decimal separator: ".500"
// is half, not five hundred.
TEST(Formati, PuntoDelleMigliaiaODeiDecimali)
{
    Formati f;
    f.ImpostaFormatiLibreria();
    const struct {
        const char *testo;
        std::optional<double> valore;
    } casi[] = {
        {".500", 0.5},
        {"0.125", 0.125},
        {"1.5", 1.5},
        {"12.34", 12.34},
        {"1234.5", 1234.5},
        {"012.345", 12.345},
        {"0.500", 0.5},
        {"-0.25", -0.25},
        {"12.345", 12345},
        {"1.000", 1000},
        {"1.234.567", 1234567},
        {"1.234,5", 1234.5},
        {"12,5", 12.5},
        {"-3", -3},
        {"+3", 3},
        {",5", 0.5},
        {"1.23,4", {}},
        {"1,234.5", {}},
        {"1.2.3", {}},
        {"1.234.5", {}},
        {"0.125,5", {}},
        {"1e5", {}},
        {"", {}},
        {"-", {}},
        {".", {}},
        {"1-2", {}},
        {"1,2,3", {}},
        {"abc", {}},
    };
    for (const auto &c : casi) {
        const std::optional<double> v = f.StrToFloat(QString::fromUtf8(c.testo));
        ASSERT_EQ(v.has_value(), c.valore.has_value()) << '"' << c.testo << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.valore) << '"' << c.testo << '"';
        }
    }
}
