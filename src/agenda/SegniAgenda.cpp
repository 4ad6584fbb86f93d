/*
 * Edits and reads the text marks kept inside a note. There is no stored state: the editing
 * routines hand back a new string, and nothing changes until the caller writes it. ContieneSegno,
 * AggiungiSegno and TogliSegno are the base, and toggling and status setting are built from them.
 * For colours, control runs in two steps: SegnoCliente or SegnoPrestazione picks the mark that
 * counts, then the matching colour function turns it into a QColor. The visit value is a mark
 * followed by a number, so it has its own search for where the number ends.
 */
#include "agenda/SegniAgenda.h"

#include "foundation/Utilita.h"
#include "platform/Formati.h"

namespace curavel {

bool ContieneSegno(const QString &nota, const QString &segno) { return nota.contains(segno); }

QString AggiungiSegno(const QString &nota, const QString &segno) { return nota + segno; }

QString TogliSegno(const QString &nota, const QString &segno)
{
    const int i = nota.indexOf(segno);
    // A missing mark is no error, so ImpostaSegnoStatus can strip the four status marks without
    // testing for them first.
    if (i < 0)
        return nota;
    QString r = nota;
    r.remove(i, segno.size());
    return r;
}

QString InvertiSegno(const QString &nota, const QString &segno)
{
    return ContieneSegno(nota, segno) ? TogliSegno(nota, segno) : AggiungiSegno(nota, segno);
}

QString ImpostaSegnoStatus(const QString &nota, const QString &segno)
{
    // "a==b@@" set to "%%" becomes "ab@@", then "ab", and ends as "ab%%".
    QString r = nota;
    for (const QString &s : {SegnoNota::Venuto, SegnoNota::Erogata, SegnoNota::AssenteGiust, SegnoNota::AssenteIngiust})
        r = TogliSegno(r, s);
    return AggiungiSegno(r, segno);
}

QString SegnoCliente(const QString &nota, bool grigliaScheda)
{
    if (ContieneSegno(nota, SegnoNota::Fatturato))
        return SegnoNota::Fatturato;
    if (!grigliaScheda)
        return {};
    // The order is the priority: a note holding both "==" and "@@" gives "@@".
    for (const QString &s : {SegnoNota::Erogata, SegnoNota::Venuto, SegnoNota::AssenteGiust, SegnoNota::AssenteIngiust})
        if (ContieneSegno(nota, s))
            return s;
    return {};
}

QColor ColoreSegnoCliente(const QString &segno)
{
    if (segno == SegnoNota::Fatturato)
        return QColor(0, 255, 255);
    if (segno == SegnoNota::Erogata)
        return QColor(0, 255, 0);
    if (segno == SegnoNota::Venuto)
        return QColor(255, 255, 0);
    if (segno == SegnoNota::AssenteGiust)
        return QColor(255, 128, 0);
    if (segno == SegnoNota::AssenteIngiust)
        return QColor(255, 0, 0);
    return {};
}

QString SegnoPrestazione(const QString &nota)
{
    if (ContieneSegno(nota, SegnoNota::RxDaRegistrare))
        return SegnoNota::RxDaRegistrare;
    if (ContieneSegno(nota, SegnoNota::RxRegistrata))
        return SegnoNota::RxRegistrata;
    return {};
}

QColor ColoreSegnoPrestazione(const QString &segno)
{
    if (segno == SegnoNota::RxDaRegistrare)
        return QColor(255, 255, 0);
    if (segno == SegnoNota::RxRegistrata)
        return QColor(255, 184, 149);
    return {};
}

QString ImpostaValoreVisita(const QString &nota, double valore)
{
    QString r = nota;
    const int i = r.indexOf(SegnoNota::Valore);
    if (i >= 0) {
        // The search for the blank starts after the mark, and the blank itself stays: "a *V12,5 b"
        // is cut to "a  b" before the new value is appended.
        int fine = r.indexOf(' ', i + SegnoNota::Valore.size());
        if (fine < 0)
            fine = r.size();
        r.remove(i, fine - i);
    }
    return r + SegnoNota::Valore + FormatiLibreria().FloatToStr(valore);
}

namespace {
// The first "," and the first "." each become the decimal comma.
QString virgolaDecimale(QString t)
{
    const QChar dec = FormatiLibreria().DecimalSeparator;
    // "12.5" becomes "12,5"; "1.234,5" becomes "1,234,5", whose two commas make LeggiValoreVisita
    // return nothing.
    for (const QChar c : {QLatin1Char(','), QLatin1Char('.')}) {
        const int i = t.indexOf(c);
        if (i >= 0)
            t[i] = dec;
    }
    return t;
}
} // namespace

QString ValoreVisitaProposto(const QString &nota)
{
    const int i = nota.indexOf(SegnoNota::Valore);
    if (i < 0)
        return {};
    const int inizio = i + SegnoNota::Valore.size();
    int fine = nota.indexOf(' ', inizio);
    if (fine < 0)
        fine = nota.size();
    return virgolaDecimale(nota.mid(inizio, fine - inizio));
}

std::optional<double> LeggiValoreVisita(const QString &testo)
{
    return FormatiLibreria().StrToFloat(virgolaDecimale(testo.trimmed()));
}

QString AvvolgiTesto(const QString &testo, int colonne)
{
    const auto rottura = [](QChar c) { return c == ' ' || c == '\t' || c == '-' || c == '.'; };
    QString r;
    const int n = int(testo.size());
    // inizio is the start of the line not yet copied, colonna the characters read in it, ultima
    // its last break position or -1, and virgolette the open quote or null.
    int inizio = 0, colonna = 0, ultima = -1;
    QChar virgolette;
    int i = 0;
    while (i < n) {
        const QChar c = testo[i];
        if (c == '\r') {
            r += testo.mid(inizio, i - inizio + 1);
            inizio = ++i;
            colonna = 0;
            ultima = -1;
            continue;
        }
        if (virgolette.isNull()) {
            if (c == '\'' || c == '"')
                virgolette = c;
            else if (rottura(c))
                ultima = i;
        } else if (c == virgolette) {
            virgolette = QChar();
        }
        ++colonna;
        ++i;
        // Tested after the character is counted, so a line of exactly colonne characters is not
        // cut. "uno due tre" at 5 is cut when the sixth character is read and gives "uno ", "due "
        // and "tre".
        if (colonna > colonne && ultima >= inizio && virgolette.isNull()) {
            r += testo.mid(inizio, ultima - inizio + 1) + QLatin1Char('\r');
            int j = ultima + 1;
            while (j < n && (testo[j] == ' ' || testo[j] == '\t'))
                ++j;
            // Reading goes back to just after the break, so characters already passed are counted
            // again for the new line. Breaks are recorded outside quotes, so the quote state still
            // fits.
            inizio = i = j;
            colonna = 0;
            ultima = -1;
        }
    }
    return r + testo.mid(inizio);
}

QStringList RigheTesto(const QString &testo)
{
    QStringList righe = testo.split('\r');
    if (righe.size() > 1 && righe.last().isEmpty())
        righe.removeLast();
    return righe;
}

QString IncrementaProgressivoNote(const QString &note)
{
    // The whole text before the slash must be a number: "visita 3/10" stays as it is.
    const int barra = note.indexOf('/');
    if (barra < 0)
        return note;
    const std::optional<qint64> n = FormatiLibreria().StrToInt(note.left(barra));
    if (!n)
        return note;
    return QString::number(*n + 1) + note.mid(barra);
}

QString SegnaPagato(const QString &marcatore) { return marcatore.isEmpty() ? QStringLiteral("P") : QString(); }

QVariant NotaPerScrittura(const QString &nota) { return TestoONull(nota); }

} // namespace curavel
