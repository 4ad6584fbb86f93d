/*
 * Shapes texts and numbers for print, checks Italian tax codes, rewrites dates and names, and
 * writes SQL literals. A routine either returns a new value or changes the reference it is given,
 * and some build on others: line wrapping measures the next word first, the fiscal code check
 * falls back on the VAT check for companies, and the date conversion swaps each date it finds
 * through InvertiGiornoMese. The validators run their tests in a fixed order, since the arithmetic
 * needs the length and the character set settled before it.
 */
#include "foundation/Utilita.h"

#include <QDir>
#include <cmath>
#include <stdexcept>

#include "platform/Formati.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// ASCII digits only, unlike QChar::isDigit, so that subtracting '0' gives 0 to 9 for the sums and
// the table lookups.
bool cifra(QChar c) { return c >= '0' && c <= '9'; }
bool maiuscola(QChar c) { return c >= 'A' && c <= 'Z'; }

} // namespace

// ---- print lines ------------------------------------------------------------

int LunghezzaParola(const QString &testo, int indice, int limite)
{
    int n = 0;
    // A negative or too large indice reads nothing and gives 0. The limit ends the count early, as
    // the wrapping needs to know only whether the word reaches the line width.
    for (int i = indice; i >= 0 && i < testo.size() && n < limite; ++i) {
        const QChar c = testo.at(i);
        if (c == ' ' || c == '\r')
            break;
        ++n;
    }
    return n;
}

// With "uno due" and n = 5, "uno" is copied; at the blank 3 + 3 >= 5, so the line ends there and 4
// is returned, the blank included. The next call from 4 yields "due". A word longer than n is
// split at n characters. The answer is 0 when n is not positive or inizio lies past the end, so a
// caller's loop must stop on that.
int EstraiRigaTesto(const QString &sorgente, QString &riga, int inizio, int n)
{
    riga.clear();
    int consumati = 0;
    int i = inizio < 0 ? 0 : inizio;
    while (riga.size() < n && i < sorgente.size()) {
        const QChar c = sorgente.at(i);
        if (c == '\r') {
            consumati += 2; // CR and the LF after it
            break;
        }
        // The sum leaves out the blank itself, hence >= and not >: 3 characters, a blank and a
        // 2-character word need 6 places, and 3 + 2 >= 5 wraps them when n is 5.
        if (c == ' ' && riga.size() + LunghezzaParola(sorgente, i + 1, n) >= n) {
            ++consumati; // the blank that wraps the line is dropped
            break;
        }
        riga += c;
        ++i;
        ++consumati;
    }
    return consumati;
}

// ---- alignment and padding ----------------------------------------------------

QString AllineaDestra(const QString &testo, int n)
{
    // left() with a negative count returns the whole text, so n is raised to 0 to give an empty
    // one.
    if (testo.size() >= n)
        return testo.left(qMax(n, 0));
    return QString(n - testo.size(), ' ') + testo;
}

QString AllineaSinistra(const QString &testo, int n)
{
    if (testo.size() >= n)
        return testo.left(qMax(n, 0));
    return testo + QString(n - testo.size(), ' ');
}

QString FormattaIntero(double valore)
{
    // Only an exact zero goes blank; 0.004 still reaches the formatter.
    if (valore == 0)
        return {};
    return FormatiLibreria().FormatImporto(valore, 0);
}

QString FormattaImporto(double valore)
{
    if (valore == 0)
        return {};
    return FormatiLibreria().FormatImporto(valore, 2);
}

namespace {

QString numeroFormattato(const QVariant &v, int decimali)
{
    // The exact amount is tried first. Only what it refuses goes on to the floating-point path,
    // where types other than double, float and unsigned 64-bit give an empty text.
    if (const auto i = Importo::DaValore(v))
        return i->Zero() ? QString() : i->FormattaMigliaia(decimali);
    const int t = v.typeId();
    if (v.isNull() || (t != QMetaType::Double && t != QMetaType::Float && t != QMetaType::ULongLong))
        return {};
    const double d = v.toDouble(); // curavel-importi: consenti (beyond any amount)
    return d == 0 ? QString() : FormatiLibreria().FormatImporto(d, decimali);
}

} // namespace

QString FormattaIntero(const QVariant &valore) { return numeroFormattato(valore, 0); }
QString FormattaImporto(const QVariant &valore) { return numeroFormattato(valore, 2); }

// With "  7A", n = 3 and w = 5, numero is "7" and resto "A"; 3 + 1 fits in 5, so the code becomes
// "007A". With w = 3 it stays as it was, leading blanks included. Blanks after the first digit
// count as part of the number, so "7 A" becomes "07 A".
void RiempiZeri(QString &codice, int n, int w)
{
    int i = 0;
    while (i < codice.size() && codice.at(i) == ' ')
        ++i;
    const int inizioNumero = i;
    bool conCifre = false;
    while (i < codice.size() && (cifra(codice.at(i)) || codice.at(i) == ' ')) {
        conCifre = conCifre || cifra(codice.at(i));
        ++i;
    }
    // A code without digits at its start, such as "AB1", is left alone.
    if (codice.isEmpty() || !conCifre)
        return;
    const QString numero = codice.mid(inizioNumero, i - inizioNumero);
    const QString resto = codice.mid(i);
    if (w < n + resto.size())
        return;
    // A number already longer than n gets no zeros and is not cut; it only loses the blanks before
    // it.
    codice = QString(qMax(n - int(numero.size()), 0), '0') + numero + resto;
}

void RiempiZeriStr(QString &codice, int n, int w) { RiempiZeri(codice, n, w); }

// " AB" with n = 4 becomes "AB__"; an empty code stays empty instead of turning into underscores.
void RiempiSottolineati(QString &codice, int n)
{
    if (codice.isEmpty())
        return;
    int i = 0;
    while (i < codice.size() && codice.at(i) == ' ')
        ++i;
    const QString senzaSpazi = codice.mid(i);
    if (senzaSpazi.size() >= n)
        return;
    codice = senzaSpazi + QString(n - senzaSpazi.size(), '_');
}

// ---- VAT number and fiscal code ----------------------------------------------

bool VerificaPartitaIva(const QString &partitaIva, QString &messaggio)
{
    // The length and digit tests must come first: the sum below indexes up to position 10 and
    // subtracts '0' from each character.
    if (partitaIva.size() != 11) {
        messaggio = QStringLiteral("Errore: la partita iva ha lunghezza diversa da 11 caratteri");
        return false;
    }
    QChar errato;
    for (QChar c : partitaIva)
        if (!cifra(c))
            errato = c;
    // When several characters are wrong, the last one is reported.
    if (!errato.isNull()) {
        messaggio =
            QStringLiteral("Errore: il carattere '") + errato + QStringLiteral("' non è corretto nella partita iva.");
        return false;
    }
    int somma = 0;
    // Digits at even indexes count as they are, those at odd ones doubled, less 9 when the double
    // passes 9. For 0123456789 that is 20 + 23 = 43, so the eleventh digit must be 7. The outer %
    // 10 below turns a result of 10 into 0.
    for (int i = 0; i < 10; ++i) {
        const int d = partitaIva.at(i).unicode() - '0';
        if (i % 2 == 0)
            somma += d;
        else
            somma += d > 4 ? 2 * d - 9 : 2 * d;
    }
    if (partitaIva.at(10).unicode() - '0' != (10 - somma % 10) % 10) {
        messaggio = QStringLiteral("Errore: c'è una cifra errata nella partita iva");
        return false;
    }
    const QString ufficio = partitaIva.mid(7, 3);
    // Comparing as text gives the numeric order here, because both sides have exactly three
    // digits.
    const bool ufficioValido = ufficio == "999" || ufficio == "888" || ufficio == "120" || ufficio == "121" ||
                               (ufficio >= QLatin1String("001") && ufficio <= QLatin1String("100"));
    if (!ufficioValido) {
        messaggio = QStringLiteral("C'è un errore nelle ultime quattro cifre della partita iva");
        return false;
    }
    if (partitaIva.left(7) == QLatin1String("0000000")) {
        messaggio = QStringLiteral("Errore: verificare le cifre della partita iva");
        return false;
    }
    messaggio = QStringLiteral("OK");
    return true;
}

// A digit and the letter in the same place share a value: '3' and 'D' both give 3.
int ValorePari(QChar c)
{
    if (cifra(c))
        return c.unicode() - '0';
    if (maiuscola(c))
        return c.unicode() - 'A';
    return -1;
}

int ValoreDispari(QChar c)
{
    // Odd-position values, for 0-9 and for A-Z (a digit counts as the letter in its place).
    static const int valori[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                   20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    if (cifra(c))
        return valori[c.unicode() - '0'];
    if (maiuscola(c))
        return valori[c.unicode() - 'A'];
    return -1;
}

QChar CarattereControllo(int resto)
{
    if (resto < 0 || resto > 25)
        return '?';
    return QChar('A' + resto);
}

bool VerificaCodiceFiscale(const QString &codice, bool persona, QString &messaggio)
{
    if (!persona) {
        // The specific reason set by the VAT check is replaced with one general message; on
        // success its "OK" stays.
        if (!VerificaPartitaIva(codice, messaggio)) {
            messaggio = QStringLiteral("Errore: il codice fiscale interpretato come partita iva è errato");
            return false;
        }
        return true;
    }
    if (codice.size() != 16) {
        messaggio = QStringLiteral("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri");
        return false;
    }
    QChar errato;
    // Lowercase letters are refused, so the code must arrive in capitals. The sixteenth character
    // is not screened here: the comparison with the computed letter covers it.
    for (int i = 0; i < 15; ++i)
        if (!cifra(codice.at(i)) && !maiuscola(codice.at(i)))
            errato = codice.at(i);
    if (!errato.isNull()) {
        messaggio = QStringLiteral("Errore: nel codice fiscale il carattere '") + errato + QStringLiteral("' è errato");
        return false;
    }
    // Positions count from 1, so index 0 is an odd one. AAAAAA00A00A000 has eight odd positions
    // worth 1 and seven even ones worth 0: the sum is 8 and the last letter must be I. The
    // screening above keeps the -1 of the value functions out of the sum.
    int somma = 0;
    for (int i = 0; i < 15; ++i)
        somma += i % 2 == 0 ? ValoreDispari(codice.at(i)) : ValorePari(codice.at(i));
    if (CarattereControllo(somma % 26) != codice.at(15)) {
        messaggio = QStringLiteral("Errore: c'è un carattere errato nel codice fiscale");
        return false;
    }
    messaggio = QStringLiteral("OK");
    return true;
}

// ---- folders ----------------------------------------------------------------------

void CreaDirectoryCorrente(const QString &cartella)
{
    // The current folder belongs to the whole process, so relative paths used afterwards resolve
    // from here.
    if (cartella.isEmpty() || !QDir().mkpath(cartella) || !QDir::setCurrent(cartella))
        throw std::runtime_error(("Impossibile creare la cartella " + cartella).toStdString());
}

// ---- dates inside SQL conditions ---------------------------------------------

QString InvertiGiornoMese(const QString &data)
{
    // In "'31/1/2024'" the slashes stand at 3 and 5, giving day "31" and month "1"; the rest is
    // kept from the second slash on. A text without the opening apostrophe or the two slashes
    // returns unchanged. The length never changes, which ConvertiDateSQL relies on.
    const int s1 = data.indexOf('/');
    const int s2 = s1 < 0 ? -1 : data.indexOf('/', s1 + 1);
    if (!data.startsWith('\'') || s2 < 0)
        return data;
    const QString giorno = data.mid(1, s1 - 1);
    const QString mese = data.mid(s1 + 1, s2 - s1 - 1);
    return '\'' + mese + '/' + giorno + data.mid(s2);
}

QString ConvertiDateSQL(const QString &testo)
{
    QString s = testo;
    int p = 0;
    while (p < s.size()) {
        if (s.at(p) != '/' || p < 3 || s.size() - p - 1 < 7) {
            ++p;
            continue;
        }
        int inizio = -1;
        if (s.at(p - 2) == '\'')
            inizio = p - 2; // one-digit day
        else if (s.at(p - 3) == '\'')
            inizio = p - 3; // two-digit day
        int fine = -1;
        if (inizio >= 0) {
            // Closing apostrophe 5..8 places on: month of one or two digits,
            // year of two or four; the second slash must stand where the shape puts it.
            static const int distanze[4] = {5, 6, 7, 8};
            // Paired with distanze by index, counted from the first slash: m/yy, mm/yy, m/yyyy,
            // mm/yyyy. In m/yyyy the second slash is 2 places on and the apostrophe 7.
            static const int secondaBarra[4] = {2, 3, 2, 3};
            // day, month and year are digits
            auto cifre = [&s](int da, int a) {
                for (int i = da; i < a; ++i)
                    if (!s.at(i).isDigit())
                        return false;
                return true;
            };
            for (int k = 0; k < 4 && fine < 0; ++k) {
                const int a = p + distanze[k];
                const int barra = p + secondaBarra[k];
                // The bound on a is tested first and also covers barra, which is always nearer.
                if (a < s.size() && s.at(a) == '\'' && s.at(barra) == '/' && cifre(inizio + 1, p) &&
                    cifre(p + 1, barra) && cifre(barra + 1, a))
                    fine = a;
            }
        }
        if (fine < 0) {
            ++p;
            continue;
        }
        // The replacement is as long as what it replaces, so fine still marks the closing
        // apostrophe. Going on after it keeps the swapped date from being matched and swapped
        // back.
        s.replace(inizio, fine - inizio + 1, InvertiGiornoMese(s.mid(inizio, fine - inizio + 1)));
        p = fine + 1;
    }
    return s;
}

// ---- work table names -----------------------------------------------------------

QString NomeTabellaSuccessivo(const QString &nome)
{
    QString s = nome.toUpper();
    if (s.endsWith(QLatin1String(".DB")))
        s.chop(3);
    if (s.size() >= 2 && cifra(s.at(s.size() - 2)) && cifra(s.at(s.size() - 1))) {
        const int n = s.right(2).toInt();
        // The 2 is a minimum width: 07 gives 08, while 99 gives 100 and lengthens the name.
        s = s.left(s.size() - 2) + QStringLiteral("%1").arg(n + 1, 2, 10, QChar('0'));
    } else {
        s = s.left(5) + QStringLiteral("01");
    }
    return s + QStringLiteral(".DB");
}

// ---- text clean-up and lists -----------------------------------------------------

QString TogliSpaziFinali(const QString &testo)
{
    int n = testo.size();
    while (n > 0 && testo.at(n - 1) == ' ')
        --n;
    return testo.left(n);
}

QString SostituisciACapo(const QString &testo)
{
    QString s = testo;
    // A CR LF pair becomes two blanks, so the length and every position stay the same.
    for (QChar &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

QString TogliSpazi(const QString &testo)
{
    QString s = testo;
    s.remove(' ');
    return s;
}

QString EstraiElementoW(const QString &testo, int n, QChar separatore)
{
    n = ((n % 256) + 256) % 256; // the item number was a byte
    // The wrap makes 257 mean item 1 and -1 item 255; 0 and 256 give an empty text.
    if (n == 0)
        return {};
    QString s = testo;
    // For item 2 of "a;b;c" one pass leaves "b;c", and the cut below returns "b". Once the
    // separators run out s stays empty, so a missing item looks like an empty one.
    for (int i = 1; i < n; ++i) {
        const int p = s.indexOf(separatore);
        s = p < 0 ? QString() : s.mid(p + 1);
    }
    const int p = s.indexOf(separatore);
    return p < 0 ? s : s.left(p);
}

QString EstraiElemento(const QString &testo, int n, QChar separatore)
{
    return TogliSpazi(EstraiElementoW(testo, n, separatore));
}

void CaricaUtentiIni(QStringList &utenti)
{
    utenti = IniFile(CartellaProgramma() + QStringLiteral("NOMIDIT/UTENTI.INI")).ReadSections();
}

// ---- the apostrophe pair -------------------------------------------------------

QString ApostrofoInAcuto(const QString &testo) { return QString(testo).replace(QLatin1Char('\''), CarattereAcuto); }

// Not an exact inverse: an acute accent the user typed as such comes back as an apostrophe too.
QString AcutoInApostrofo(const QString &testo) { return QString(testo).replace(CarattereAcuto, QLatin1Char('\'')); }

// ---- SQL literals --------------------------------------------------------------

QString LetteraleSQL(const QString &testo)
{
    QString s = testo;
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}

QString LetteraleSQL(double valore)
{
    // NaN and the infinities have no numeric literal in SQL.
    if (!std::isfinite(valore))
        throw std::invalid_argument("LetteraleSQL: numero non valido");
    return Formati::NumeroSQL(valore);
}

QString LetteraleSQL(qint64 valore) { return QString::number(valore); }

QString LetteraleSQLData(const QDate &data)
{
    if (!data.isValid())
        return QStringLiteral("NULL");
    return '\'' + data.toString(QStringLiteral("MM/dd/yyyy")) + '\'';
}

} // namespace curavel
