#pragma once
// The one representation of amounts: a whole count of ten-thousandths (four
// decimals), so that sums, products by quantities and the values of NUMERIC
// and DECIMAL columns are exact, where a double would drift.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace curavel {

class Importo {
public:
    static constexpr int Decimali = 4;
    static constexpr qint64 Unita = 10000; // ten-thousandths in one unit

    constexpr Importo() = default;
    static constexpr Importo DaDecimillesimi(qint64 v) { return Importo(v); }
    static Importo DaInteri(qint64 unita);
    // A scaled integer as Firebird keeps NUMERIC and DECIMAL: valore * 10^scala.
    // Exact down to four decimals; a finer scale is rounded half away from zero.
    static Importo DaScalato(qint64 valore, int scala);
    // The nearest ten-thousandth of a double (llround); throws std::overflow_error
    // when the double is not finite or out of range.
    static Importo DaDouble(double v);
    // The nearest whole number to x, half away from zero, where x is a double
    // scaled to a count of decimals: 1.005 * 100 is 100.4999... in binary and
    // still gives 101, as the typed decimal would.
    static qint64 ArrotondaScalato(double x);
    // An amount typed in the library's formats ("1.234,56", "-0,05", "12",
    // "0.125"), read by Formati::LeggiNumero: a "." is the thousands separator
    // only where it groups thousands, otherwise the decimal one; more than
    // four decimals are rounded half away from zero. nullopt when the text is
    // not an amount.
    static std::optional<Importo> DaTesto(const QString &s);
    // A number held by a QVariant as an amount: an Importo as it is, a whole
    // number exactly, a double (a FLOAT column, a Paradox number) to its
    // nearest ten-thousandth. nullopt for NULL, for what is no number and for
    // a number beyond any amount.
    static std::optional<Importo> DaValore(const QVariant &v);

    constexpr qint64 Decimillesimi() const { return v_; }
    // The amount as a count of 10^scala (scala -2: cents), rounded half away
    // from zero when the scale holds fewer decimals. Throws std::overflow_error.
    qint64 Scalato(int scala) const;
    double ToDouble() const { return double(v_) / double(Unita); }
    constexpr bool Zero() const { return v_ == 0; }

    // Fixed decimals (0..4) in the library's formats, rounded half away from
    // zero: "1234,50"; with the thousands separator: "1.234,50".
    QString Formatta(int decimali = 2) const;
    QString FormattaMigliaia(int decimali = 2) const;
    // At least two decimals, more only when held: "19,99", "0,0725" (what a
    // text conversion of a QVariant shows).
    QString Testo() const;
    // With a point and the decimals held, for SQL texts and text parameters.
    QString NumeroSQL() const;

    // Arithmetic; overflow throws std::overflow_error.
    Importo operator+(Importo o) const;
    Importo operator-(Importo o) const;
    Importo operator-() const;
    Importo &operator+=(Importo o) { return *this = *this + o; }
    Importo &operator-=(Importo o) { return *this = *this - o; }
    Importo operator*(qint64 n) const;
    friend Importo operator*(qint64 n, Importo a) { return a * n; }
    Importo &operator*=(qint64 n) { return *this = *this * n; }
    // Times a quantity with up to four decimals (1,5 hours, 0,25 kg), rounded
    // half away from zero to the ten-thousandth.
    Importo Per(Importo quantita) const;
    // This percentage of the amount (22 for 22%), rounded half away from zero.
    Importo Percentuale(Importo percentuale) const;
    // Divided into n parts, rounded half away from zero; n == 0 throws std::domain_error.
    Importo Diviso(qint64 n) const;
    // Rounded half away from zero to 0..4 decimals (2: cents).
    Importo Arrotondato(int decimali = 2) const;

    friend constexpr bool operator==(const Importo &a, const Importo &b) = default;
    friend constexpr auto operator<=>(const Importo &a, const Importo &b) = default;

private:
    constexpr explicit Importo(qint64 v) : v_(v) {}
    qint64 v_ = 0;
};

// The smallest amount a price or a share counts from.
inline constexpr Importo UnCentesimo = Importo::DaDecimillesimi(Importo::Unita / 100);

} // namespace curavel

Q_DECLARE_METATYPE(curavel::Importo)
