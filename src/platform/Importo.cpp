/*
 * Holds amounts as a whole count of ten-thousandths in one qint64 and converts them from and to
 * whole numbers, scaled integers, doubles and texts. Where decimals are lost, integer work rounds
 * through diviso; products that may outgrow 64 bits are taken in 128 bits, and stretto checks the
 * final value. Sums and products by a plain integer rely on overflow builtins instead. A result
 * out of range throws std::overflow_error, except in DaTesto and DaValore, which answer nullopt.
 */
#include "platform/Importo.h"

#include "platform/Formati.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace curavel {

namespace {

using Largo = __int128;

// The index is the exponent. 10^18 is the largest power of ten a qint64 holds, so an exponent must
// be clamped or compared with maxPot before it is used here.
constexpr qint64 pot10[] = {1LL,
                            10LL,
                            100LL,
                            1000LL,
                            10000LL,
                            100000LL,
                            1000000LL,
                            10000000LL,
                            100000000LL,
                            1000000000LL,
                            10000000000LL,
                            100000000000LL,
                            1000000000000LL,
                            10000000000000LL,
                            100000000000000LL,
                            1000000000000000LL,
                            10000000000000000LL,
                            100000000000000000LL,
                            1000000000000000000LL};
constexpr int maxPot = 18;

[[noreturn]] void fuoriIntervallo() { throw std::overflow_error("Importo fuori dall'intervallo consentito"); }

qint64 stretto(Largo v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        fuoriIntervallo();
    return qint64(v);
}

// n / d with the remainder rounded half away from zero; d > 0.
Largo diviso(Largo n, Largo d)
{
    Largo q = n / d;
    const Largo r = n % d;
    // The quotient is truncated toward zero and the remainder has the sign of n: -25 / 10 gives q
    // -2 and r -5, and 10 >= 10 moves q to -3. The sign comes from n because q may be 0, as in -7
    // / 10, which becomes -1.
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// Digits of a non-negative count of 10^-decimali, with the decimal mark.
QString cifre(Largo assoluto, int decimali, QChar virgola)
{
    const qint64 f = pot10[decimali];
    QString s = QString::number(qint64(assoluto / f));
    // The padding keeps the zeros after the mark: 1205 with two decimals is 12 and 5, and must
    // read "12,05", not "12,5".
    if (decimali > 0)
        s += virgola + QString::number(qint64(assoluto % f)).rightJustified(decimali, '0');
    return s;
}

// The constant exists so that its initialiser registers the converters during static
// initialisation.
[[maybe_unused]] const bool convertitori = [] {
    // a QVariant holding an amount reads as a number or a text wherever a
    // double or a text is asked for (grids, Locate, text parameters)
    QMetaType::registerConverter<Importo, double>(&Importo::ToDouble);
    QMetaType::registerConverter<Importo, QString>(&Importo::Testo);
    // a NUMERIC read as a whole number (toInt, toLongLong), rounded half away from zero
    QMetaType::registerConverter<Importo, qlonglong>([](const Importo &i) { return qlonglong(i.Scalato(0)); });
    QMetaType::registerConverter<Importo, int>([](const Importo &i) { return int(i.Scalato(0)); });
    return true;
}();

} // namespace

Importo Importo::DaInteri(qint64 unita) { return Importo(stretto(Largo(unita) * Unita)); }

Importo Importo::DaScalato(qint64 valore, int scala)
{
    // scala is a power of ten, so its opposite is the number of decimals: 1999 at scale -2 has
    // two, is multiplied by 100 and becomes 199900, which is 19.99.
    const int decimali = -scala;
    if (decimali == Decimali)
        return Importo(valore);
    if (decimali < Decimali) {
        // Zero is zero at any scale, so it must leave before the exponent check, which would
        // throw.
        if (valore == 0)
            return {};
        if (Decimali - decimali > maxPot)
            fuoriIntervallo();
        return Importo(stretto(Largo(valore) * pot10[Decimali - decimali]));
    }
    if (decimali - Decimali > maxPot)
        return {};
    // The divisor is at least 10 here, so the quotient fits a qint64 without stretto. 123456 at
    // scale -5 gives 12346, which is 1.2346.
    return Importo(qint64(diviso(valore, pot10[decimali - Decimali])));
}

// The range is checked before rounding because llround has no defined result for a value that does
// not fit.
Importo Importo::DaDouble(double v)
{
    const double x = v * double(Unita);
    // 2^63: the first double beyond a qint64
    if (!std::isfinite(x) || std::fabs(x) >= 9223372036854775808.0)
        fuoriIntervallo();
    return Importo(ArrotondaScalato(x));
}

qint64 Importo::ArrotondaScalato(double x)
{
    // snap away the binary error below the sixth decimal first, while the
    // double still holds those digits
    if (std::fabs(x) < 1e9)
        x = std::round(x * 1e6) / 1e6;
    return qint64(std::llround(x));
}

std::optional<Importo> Importo::DaValore(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    // The type id of Importo is assigned at run time and cannot be a case label, so it is tested
    // before the switch, whose default would refuse it.
    if (v.metaType() == QMetaType::fromType<Importo>())
        return v.value<Importo>();
    try {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort: return DaInteri(v.toLongLong());
        case QMetaType::ULongLong:
            // Beyond this limit toLongLong could not hold the number, so it is refused before the
            // conversion.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return DaInteri(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return DaDouble(v.toDouble()); // curavel-importi: consenti (held as a double)
        // Texts end here too: reading a typed amount is left to DaTesto.
        default: return std::nullopt;
        }
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}

std::optional<Importo> Importo::DaTesto(const QString &s)
{
    const std::optional<Formati::NumeroLetto> n = FormatiLibreria().LeggiNumero(s);
    if (!n)
        return std::nullopt;
    // digits only, as LeggiNumero found them
    Largo v = 0;
    for (QChar c : n->intera) {
        v = v * 10 + (c.unicode() - '0');
        // Stopping at each digit keeps v small enough for the 128-bit steps that follow, however
        // long the text is. The exact limit is tested at the end, once the sign is known.
        if (v > Largo(std::numeric_limits<qint64>::max()))
            return std::nullopt;
    }
    v *= Unita;
    // "1,23456" starts from 10000, adds 2000, 300, 40 and 5, and the fifth decimal, 6, adds one
    // more: 12346. Later decimals cannot change the rounding and are ignored.
    for (int i = 0; i < n->decimali.size(); ++i) {
        const QChar c = n->decimali[i];
        if (i < Decimali)
            v += Largo(c.unicode() - '0') * pot10[Decimali - 1 - i];
        else if (i == Decimali && c >= '5')
            v += 1; // half away from zero: the sign comes after
    }
    if (n->negativo)
        v = -v;
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Importo(qint64(v));
}

qint64 Importo::Scalato(int scala) const
{
    const int decimali = -scala;
    if (decimali == Decimali)
        return v_;
    if (decimali < Decimali) {
        if (Decimali - decimali > maxPot)
            return 0;
        return qint64(diviso(v_, pot10[Decimali - decimali]));
    }
    if (v_ == 0)
        return 0;
    if (decimali - Decimali > maxPot)
        fuoriIntervallo();
    return stretto(Largo(v_) * pot10[decimali - Decimali]);
}

QString Importo::Formatta(int decimali) const
{
    decimali = std::clamp(decimali, 0, Decimali);
    // The sign is read after rounding, so -0.004 with two decimals shows "0,00" and not "-0,00".
    const Largo n = diviso(v_, pot10[Decimali - decimali]);
    const QString s = cifre(n < 0 ? -n : n, decimali, FormatiLibreria().DecimalSeparator);
    return n < 0 ? '-' + s : s;
}

QString Importo::FormattaMigliaia(int decimali) const
{
    const Formati &f = FormatiLibreria();
    QString s = Formatta(decimali);
    // The minus is set aside while grouping, otherwise "-123,00" would get a separator right after
    // it.
    const bool negativo = s.startsWith('-');
    if (negativo)
        s.remove(0, 1);
    int virgola = s.indexOf(f.DecimalSeparator);
    if (virgola < 0)
        virgola = int(s.size());
    // Working from right to left keeps the remaining positions valid after each insertion:
    // "1234567,50" is cut at 4, then at 1. Stopping above 0 avoids a leading separator.
    for (int i = virgola - 3; i > 0; i -= 3)
        s.insert(i, f.ThousandSeparator);
    return negativo ? '-' + s : s;
}

// A last digit other than zero needs all four decimals: 725 gives "0,0725", while 12340 needs
// three and gives "1,234".
QString Importo::Testo() const { return Formatta(v_ % 10 ? 4 : v_ % 100 ? 3 : 2); }

QString Importo::NumeroSQL() const
{
    int decimali = Decimali;
    // Drops one trailing zero a turn: 15000 divides by 10, 100 and 1000 but not by 10000, so one
    // decimal stays and the text is "1.5". The division below is therefore exact.
    while (decimali > 0 && v_ % pot10[Decimali - decimali + 1] == 0)
        --decimali;
    const Largo n = diviso(v_, pot10[Decimali - decimali]);
    const QString s = cifre(n < 0 ? -n : n, decimali, '.');
    return n < 0 ? '-' + s : s;
}

Importo Importo::operator+(Importo o) const
{
    qint64 r;
    if (__builtin_add_overflow(v_, o.v_, &r))
        fuoriIntervallo();
    return Importo(r);
}

Importo Importo::operator-(Importo o) const
{
    qint64 r;
    if (__builtin_sub_overflow(v_, o.v_, &r))
        fuoriIntervallo();
    return Importo(r);
}

// Going through the subtraction makes the lowest qint64, which has no positive counterpart, throw.
Importo Importo::operator-() const { return Importo() - *this; }

Importo Importo::operator*(qint64 n) const
{
    qint64 r;
    if (__builtin_mul_overflow(v_, n, &r))
        fuoriIntervallo();
    return Importo(r);
}

// Both factors count ten-thousandths, so one Unita has to be divided out: 199900 * 15000 / 10000
// is 299850, or 19.99 * 1.5 = 29.985.
Importo Importo::Per(Importo quantita) const { return Importo(stretto(diviso(Largo(v_) * quantita.v_, Unita))); }

Importo Importo::Percentuale(Importo percentuale) const
{
    return Importo(stretto(diviso(Largo(v_) * percentuale.v_, Largo(Unita) * 100)));
}

// Each part is rounded by itself, so n parts may not add up to the amount: 10 in three gives
// 3.3333, and three of those make 9.9999.
Importo Importo::Diviso(qint64 n) const
{
    if (n == 0)
        throw std::domain_error("Divisione di un importo per zero");
    Largo a = v_, d = n;
    // diviso needs a positive divisor, so the sign moves to the dividend; in 128 bits even the
    // lowest qint64 can be negated.
    if (d < 0) {
        a = -a;
        d = -d;
    }
    return Importo(stretto(diviso(a, d)));
}

Importo Importo::Arrotondato(int decimali) const
{
    decimali = std::clamp(decimali, 0, Decimali);
    const qint64 f = pot10[Decimali - decimali];
    // Rounding away from zero can pass the limit for amounts close to it, hence stretto.
    return Importo(stretto(diviso(v_, f) * f));
}

} // namespace curavel
