/*
 * Does exact arithmetic on amounts held as whole ten-thousandths, without floating point. Products
 * and percentages are set up as a 128-bit fraction and all end in rapporto, which rounds once and
 * checks the range. The remaining functions test an amount against a numeric column's size and
 * shorten its text.
 */
#include "platform/CalcoliImporto.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace curavel {

namespace {

using Largo = __int128;

qint64 potenza10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d in ten-thousandths, rounded half away from zero to `decimali`; d > 0.
Importo rapporto(Largo n, Largo d, int decimali)
{
    // Scaling the divisor makes the division stop at the wanted decimals. 10.05 times 1.5 arrives
    // as 1507500000 / 10000; with 2 decimals d becomes 1000000, q is 1507 and the remainder
    // 500000, so q rises to 1508 and is scaled back to 150800, that is 15.08.
    const qint64 f = potenza10(Importo::Decimali - std::clamp(decimali, 0, Importo::Decimali));
    d *= f;
    Largo q = n / d;
    const Largo r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    q *= f;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw std::overflow_error("Importo fuori dall'intervallo consentito");
    return Importo::DaDecimillesimi(qint64(q));
}

} // namespace

Importo ProdottoArrotondato(Importo importo, Importo quantita, int decimali)
{
    return rapporto(Largo(importo.Decimillesimi()) * quantita.Decimillesimi(), Importo::Unita, decimali);
}

Importo PercentualeArrotondata(Importo importo, Importo percentuale, int decimali)
{
    return rapporto(Largo(importo.Decimillesimi()) * percentuale.Decimillesimi(), Largo(Importo::Unita) * 100,
                    decimali);
}

Importo PercentualeDi(Importo parte, Importo intero, int decimali)
{
    if (intero.Zero())
        throw std::domain_error("Percentuale di un importo nullo");
    // The scales of parte and intero cancel out, so Unita restores the ten-thousandths: 1 of 3
    // gives 33.33 with 2 decimals.
    Largo n = Largo(parte.Decimillesimi()) * 100 * Importo::Unita, d = intero.Decimillesimi();
    // rapporto requires a positive divisor, so the sign moves to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return rapporto(n, d, decimali);
}

Importo MassimoNumerico(int cifre, int decimali)
{
    decimali = std::clamp(decimali, 0, Importo::Decimali);
    const int cifreDecimillesimi = std::max(cifre, decimali) - decimali + Importo::Decimali;
    // beyond 18 digits every amount fits
    if (cifreDecimillesimi > 18)
        return Importo::DaDecimillesimi(std::numeric_limits<qint64>::max());
    // For 9 digits with 2 decimals this is 10^11 - 10^2 ten-thousandths, or 9999999.99.
    return Importo::DaDecimillesimi(potenza10(cifreDecimillesimi) - potenza10(Importo::Decimali - decimali));
}

bool EntroNumerico(Importo importo, int cifre, int decimali)
{
    const Importo massimo = MassimoNumerico(cifre, decimali);
    try {
        // Rounded first, so an amount that passes the maximum only through rounding is refused
        // too.
        const Importo a = importo.Arrotondato(std::clamp(decimali, 0, Importo::Decimali));
        return a <= massimo && a >= -massimo;
    } catch (const std::overflow_error &) {
        // beyond any amount: beyond the column too
        return false;
    }
}

Importo PercentualeSconto(Importo prezzo, Importo netto, int decimali)
{
    // Also keeps zero and negative prices away from the division.
    if (prezzo < UnCentesimo)
        return Importo();
    return PercentualeDi(prezzo - netto, prezzo, decimali);
}

QString TestoBreve(Importo importo)
{
    int decimali = Importo::Decimali;
    // Drops one trailing zero per turn: 12.5000 ends with one decimal, a whole amount with none.
    while (decimali > 0 && importo.Decimillesimi() % potenza10(Importo::Decimali - decimali + 1) == 0)
        --decimali;
    return importo.Formatta(decimali);
}

} // namespace curavel
