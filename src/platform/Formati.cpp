#include "platform/Formati.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace curavel {

Formati &FormatiLibreria()
{
    static Formati f;
    return f;
}

void Formati::ImpostaFormatiLibreria()
{
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    DateSeparator = '/';
    ShortDateFormat = "dd/MM/yyyy";
    TimeSeparator = ':';
    LongTimeFormat = "hh:nn:ss";
}

QString Formati::qtDateFormat() const
{
    QString f = ShortDateFormat;
    f.replace('/', DateSeparator);
    return f;
}

QString Formati::qtTimeFormat() const
{
    // "nn" is the minutes in the library's format settings; Qt calls them "mm".
    QString f = LongTimeFormat;
    f.replace("nn", "mm");
    f.replace(':', TimeSeparator);
    return f;
}

QString Formati::DateToStr(const QDate &d) const
{
    QString testo;
    DateToStr(d, testo);
    return testo;
}

void Formati::DateToStr(const QDate &d, QString &testo) const
{
    if (!d.isValid()) {
        testo.clear();
        return;
    }
    // the library's own format written directly: Qt's formatter parses its pattern every time
    int a = 0, m = 0, g = 0;
    d.getDate(&a, &m, &g); // one calendar conversion, not three
    if (ShortDateFormat == QLatin1String("dd/MM/yyyy") && a >= 1000 && a <= 9999) {
        const QChar s = DateSeparator;
        const QChar t[10] = {QChar(u'0' + g / 10),   QChar(u'0' + g % 10),       s,
                             QChar(u'0' + m / 10),   QChar(u'0' + m % 10),       s,
                             QChar(u'0' + a / 1000), QChar(u'0' + a / 100 % 10), QChar(u'0' + a / 10 % 10),
                             QChar(u'0' + a % 10)};
        testo.resize(10);
        std::copy(t, t + 10, testo.data());
        return;
    }
    testo = d.toString(qtDateFormat());
}

QString Formati::TimeToStr(const QTime &t) const { return t.isValid() ? t.toString(qtTimeFormat()) : QString(); }

QString Formati::DateTimeToStr(const QDateTime &dt) const
{
    if (!dt.isValid())
        return {};
    QString s = DateToStr(dt.date());
    if (dt.time() != QTime(0, 0))
        s += ' ' + TimeToStr(dt.time());
    return s;
}

std::optional<QDate> Formati::StrToDate(const QString &s) const
{
    const QStringList p = s.trimmed().split(DateSeparator);
    if (p.size() != 3)
        return std::nullopt;
    bool ok1, ok2, ok3;
    int g = p[0].toInt(&ok1), m = p[1].toInt(&ok2), a = p[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || p[0].isEmpty())
        return std::nullopt;
    // a year of two digits as the date edits complete it, or of four: one of
    // three is a year left unfinished, not the year 202
    const QString anno = p[2].trimmed();
    if (anno.size() != 2 && anno.size() != 4)
        return std::nullopt;
    for (QChar c : anno)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    if (anno.size() == 2)
        a += (a < 50) ? 2000 : 1900;
    const bool giornoPrima = !ShortDateFormat.startsWith('M');
    QDate d = giornoPrima ? QDate(a, m, g) : QDate(a, g, m);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> Formati::StrToTime(const QString &s) const
{
    const QStringList p = s.trimmed().split(TimeSeparator);
    if (p.size() < 2 || p.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < p.size(); ++i) {
        bool ok;
        v[i] = p[i].toInt(&ok);
        if (!ok || p[i].isEmpty())
            return std::nullopt;
    }
    QTime t(v[0], v[1], v[2]);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

namespace {

// A value of up to four decimals (an amount, a quantity) as quindiciCifre
// writes it, from the digits of a whole number m: when m / 10^k gives v back,
// that decimal reads back as v, and of no more than 15 digits it is the
// 15-digit rounding of v; the smallest such k leaves no trailing zero.
// False when none does.
bool pocheDecimali(double v, QChar virgola, QString &testo)
{
    static constexpr double potenze[] = {1, 10, 100, 1000, 10000};
    for (int k = 0; k < 5; ++k) {
        const double x = v * potenze[k];
        // fewer than 16 digits; the exponent then at least -4
        if (!(std::fabs(x) < 1e15))
            return false;
        const long long m = static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5);
        if (double(m) / potenze[k] != v)
            continue;
        char cifre[20];
        const int n = int(std::to_chars(cifre, cifre + sizeof cifre, m < 0 ? -m : m).ptr - cifre);
        // the whole part (at least "0"), then k decimals, the missing ones zeros
        const int intere = std::max(n - k, 0);
        testo.resize((m < 0) + std::max(intere, 1) + (k > 0 ? 1 + k : 0));
        QChar *s = testo.data();
        if (m < 0)
            *s++ = u'-';
        if (intere == 0)
            *s++ = u'0';
        for (int i = 0; i < intere; ++i)
            *s++ = QLatin1Char(cifre[i]);
        if (k > 0) {
            *s++ = virgola;
            for (int i = n - k; i < n; ++i)
                *s++ = i < 0 ? QLatin1Char('0') : QLatin1Char(cifre[i]);
        }
        return true;
    }
    return false;
}

// v with 15 significant digits, as QString::number(v, 'g', 15), when the
// shortest digits that read back as v are no more than 15 and need no
// exponent: those are then the 15-digit rounding of v (its neighbours are
// nearer than a 15-digit step), found without the slow fixed-precision
// conversion. False otherwise.
bool quindiciCifre(double v, QChar virgola, QString &testo)
{
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        testo = QStringLiteral("0");
        return true;
    }
    if (pocheDecimali(v, virgola, testo))
        return true;
    // "-d.ddde-dd": the sign, the digits with the point after the first, the exponent
    char b[40];
    const char *const fine = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific).ptr;
    const char *p = b;
    const bool negativo = *p == '-';
    p += negativo;
    const char *const cifre = p;
    const char *const e = std::find(p, fine, 'e');
    // the digits without the point
    const int n = int(e - cifre) - (e - cifre > 1);
    if (n > 15 || e == fine)
        return false;
    const char *q = e + 1;
    const bool esponenteNegativo = *q == '-';
    q += *q == '-' || *q == '+';
    int esponente = 0;
    for (; q < fine; ++q)
        esponente = esponente * 10 + (*q - '0');
    if (esponenteNegativo)
        esponente = -esponente;
    if (esponente < -4 || esponente >= 15)
        return false;
    const auto cifra = [cifre](int i) { return QLatin1Char(cifre[i + (i > 0)]); };
    const int intere = esponente >= 0 ? std::max(n, esponente + 1) : 0;
    const qsizetype k = negativo + (esponente >= 0 ? intere + (n > esponente + 1) : 1 - esponente + n);
    testo.resize(k);
    QChar *s = testo.data();
    if (negativo)
        *s++ = u'-';
    if (esponente >= 0) {
        for (int i = 0; i <= esponente; ++i)
            *s++ = i < n ? cifra(i) : QLatin1Char('0');
        if (n > esponente + 1) {
            *s++ = virgola;
            for (int i = esponente + 1; i < n; ++i)
                *s++ = cifra(i);
        }
    } else {
        *s++ = u'0';
        *s++ = virgola;
        for (int i = 0; i < -esponente - 1; ++i)
            *s++ = u'0';
        for (int i = 0; i < n; ++i)
            *s++ = cifra(i);
    }
    return true;
}

} // namespace

QString Formati::FloatToStr(double v) const
{
    QString testo;
    FloatToStr(v, testo);
    return testo;
}

void Formati::FloatToStr(double v, QString &testo) const
{
    if (quindiciCifre(v, DecimalSeparator, testo))
        return;
    testo = QString::number(v, 'g', 15);
    testo.replace('.', DecimalSeparator);
}

QString Formati::FormatFloat(double v, int decimali) const
{
    QString s = QString::number(v, 'f', decimali);
    if (s == "-0" || (s.startsWith("-0.") && s.count('0') == s.size() - 2))
        s.remove(0, 1);
    s.replace('.', DecimalSeparator);
    return s;
}

QString Formati::FormatImporto(double v, int decimali) const
{
    QString s = FormatFloat(v, decimali);
    const bool neg = s.startsWith('-');
    if (neg)
        s.remove(0, 1);
    int virgola = s.indexOf(DecimalSeparator);
    if (virgola < 0)
        virgola = s.size();
    for (int i = virgola - 3; i > 0; i -= 3)
        s.insert(i, ThousandSeparator);
    return neg ? '-' + s : s;
}

namespace {

bool soloCifre(const QString &t)
{
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Whether the "."-separated groups of the text group thousands: a first group
// of one to three digits that does not begin with 0, then groups of three.
bool gruppiMigliaia(const QString &t, QChar separatore)
{
    const QStringList gruppi = t.split(separatore);
    if (gruppi.size() < 2 || gruppi[0].isEmpty() || gruppi[0].size() > 3 || gruppi[0][0] == u'0')
        return false;
    for (int i = 0; i < gruppi.size(); ++i)
        if (!soloCifre(gruppi[i]) || (i > 0 && gruppi[i].size() != 3))
            return false;
    return true;
}

} // namespace

std::optional<Formati::NumeroLetto> Formati::LeggiNumero(const QString &s) const
{
    QString t = s.trimmed();
    NumeroLetto n;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        n.negativo = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const QChar punto = ThousandSeparator;
    const bool migliaia = punto != DecimalSeparator;
    const int virgola = t.indexOf(DecimalSeparator);
    if (virgola >= 0) {
        n.intera = t.left(virgola);
        n.decimali = t.mid(virgola + 1);
        // left of the comma a "." only where it groups thousands
        if (migliaia && n.intera.contains(punto)) {
            if (!gruppiMigliaia(n.intera, punto))
                return std::nullopt;
            n.intera.remove(punto);
        }
    } else if (migliaia && t.contains(punto)) {
        if (gruppiMigliaia(t, punto)) {
            n.intera = t;
            n.intera.remove(punto);
        } else {
            // not thousands: one point is the decimal separator
            if (t.count(punto) != 1)
                return std::nullopt;
            const int p = t.indexOf(punto);
            n.intera = t.left(p);
            n.decimali = t.mid(p + 1);
        }
    } else {
        n.intera = t;
    }
    if ((n.intera.isEmpty() && n.decimali.isEmpty()) || !soloCifre(n.intera) || !soloCifre(n.decimali))
        return std::nullopt;
    return n;
}

std::optional<double> Formati::StrToFloat(const QString &s) const
{
    const std::optional<NumeroLetto> n = LeggiNumero(s);
    if (!n)
        return std::nullopt;
    QString c =
        (n->negativo ? QStringLiteral("-") : QString()) + (n->intera.isEmpty() ? QStringLiteral("0") : n->intera);
    if (!n->decimali.isEmpty())
        c += u'.' + n->decimali;
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> Formati::StrToInt(const QString &s) const
{
    bool ok = false;
    qint64 v = s.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString Formati::DataSQL(const QDate &d) { return d.toString("MM/dd/yyyy"); }

QString Formati::OraSQL(const QTime &t) { return t.toString("hh:mm"); }

QString Formati::NumeroSQL(double v) { return QString::number(v, 'g', 15); }

} // namespace curavel
