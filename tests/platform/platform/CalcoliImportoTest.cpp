// Products, percentages and ratios of amounts rounded once from the exact
// value: the half cent that a double, or a first rounding to ten-thousandths,
// would put on the wrong side goes where the exact value says.
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/CalcoliImporto.h"
#include "platform/Formati.h"

using namespace curavel;

namespace {

Importo testo(const char *s)
{
    // The texts use the decimal comma. One that is not an amount throws, so a mistyped case cannot
    // pass as some other value.
    auto i = Importo::DaTesto(QString::fromUtf8(s));
    if (!i)
        throw std::invalid_argument(s);
    return *i;
}

} // namespace

TEST(CalcoliImporto, ArrotondatiUnaVolta)
{
    // Comes before the table, whose initialisers already read texts and compute results.
    FormatiLibreria().ImpostaFormatiLibreria();
    // Halves go away from zero: 0,025 gives 0,03 and -0,025 gives -0,03. Rounding twice would show
    // in 0,015 x 0,3333 = 0,0049995, which would become 0,0050 and then 0,01 instead of 0. A
    // discount is the part of the price taken off: (8 - 4,15) / 8 is 48,125%, so 48,13, and a net
    // above the price makes it negative. The price of 0,009 expects 0, not 100, although the net
    // is zero.
    struct Caso {
        Importo ottenuto, atteso;
        const char *cosa;
    } casi[] = {
        {ProdottoArrotondato(testo("16777589,365"), testo("1"), 2), testo("16777589,37"),
         "mezzo centesimo di un prezzo alto"},
        {ProdottoArrotondato(testo("0,0049"), testo("1"), 2), testo("0"), "sotto il mezzo centesimo"},
        {ProdottoArrotondato(testo("0,3335"), testo("3"), 2), testo("1,00"), "1,0005 ai centesimi"},
        {ProdottoArrotondato(testo("0,015"), testo("0,3333"), 2), testo("0"), "0,0049995 non passa per 0,0050"},
        {ProdottoArrotondato(testo("-0,25"), testo("0,1"), 2), testo("-0,03"), "negativo"},
        {ProdottoArrotondato(testo("10"), testo("1,5"), 4), testo("15"), "ai decimillesimi"},
        {PercentualeArrotondata(testo("38137904,25"), testo("22"), 2), testo("8390338,94"), "IVA di mezzo centesimo"},
        {PercentualeArrotondata(testo("0,45"), testo("1,1"), 2), testo("0"), "0,00495 resta sotto il mezzo"},
        {PercentualeArrotondata(testo("0,25"), testo("10"), 2), testo("0,03"), "0,025 in su"},
        {PercentualeArrotondata(testo("-100"), testo("22"), 2), testo("-22"), "nota di credito"},
        {PercentualeArrotondata(testo("80"), testo("87,5"), 2), testo("70"), "sconto del 12,5%"},
        {PercentualeDi(testo("25"), testo("200"), 4), testo("12,5"), "25 su 200"},
        {PercentualeDi(testo("2"), testo("3"), 2), testo("66,67"), "2 su 3"},
        {PercentualeDi(testo("1"), testo("-3"), 2), testo("-33,33"), "intero negativo"},
        {PercentualeDi(testo("49,75"), testo("200"), 2), testo("24,88"), "24,875 in su"},
        {PercentualeSconto(testo("8"), testo("4,15"), 2), testo("48,13"), "48,125 in su"},
        {PercentualeSconto(testo("8"), testo("8,01"), 2), testo("-0,13"), "netto oltre il prezzo"},
        {PercentualeSconto(testo("0,009"), testo("0"), 2), testo("0"), "prezzo sotto il centesimo"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(c.ottenuto, c.atteso) << c.cosa << ": " << c.ottenuto.Decimillesimi();
    // A ratio to an empty amount has no value and must throw, unlike the discount on a tiny price
    // above.
    EXPECT_THROW(PercentualeDi(testo("1"), Importo(), 2), std::domain_error);
    // Both factors are readable amounts by themselves; it is their product, 8,1 x 10^23, that must
    // be refused rather than wrap.
    EXPECT_THROW(ProdottoArrotondato(testo("900000000000"), testo("900000000000"), 2), std::overflow_error);

    // The short text drops trailing zeros, and the comma with them when nothing follows, but keeps
    // all four decimals of 1234,0725 and adds no thousands separator.
    for (const auto &[importo, atteso] :
         {std::pair{"12,50", "12,5"}, std::pair{"70", "70"}, std::pair{"-0,05", "-0,05"},
          std::pair{"1234,0725", "1234,0725"}, std::pair{"0", "0"}})
        EXPECT_EQ(TestoBreve(testo(importo)), atteso);
}
