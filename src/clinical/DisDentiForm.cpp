/*
 * Places teeth by their two-digit numbers and draws them on a TRVMImageForm surface. DisegnaDenti
 * walks a comma list, has CalcolaCoordinateDente find each crown's centre, then draws outline,
 * number and symbols in that order with the pen and font the surface keeps between calls. The
 * functions on tooth numbers and lists are static and touch no surface, so the chart page can use
 * them without a drawing.
 */
#include "clinical/DisDentiForm.h"

#include <QImage>
#include <QPrinter>
#include <cmath>

#include "clinical/DisDentiDente.h"
#include "clinical/ImageForm.h"

namespace curavel {

namespace {

// The sine of 135 degrees, about 0.7071, is positive and equals the size of the cosine, so one
// factor serves both axes of a diagonal and the signs are written out at each use.
const double Seno = std::sin(3 * M_PI / 4);

} // namespace

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int TDisDentiForm::Pixel(double v) { return int(std::nearbyint(v)); }

TDisDentiForm::TDisDentiForm(const QString &ditta, QImage **cellaImmagine, int modalita)
    : caption_(QStringLiteral("Disegno Elementi Dentali - Ditta: ") + ditta), modalita_(modalita),
      superficie_(std::make_unique<TRVMImageForm>(cellaImmagine, modalita))
{
}

// Defined here because unique_ptr needs the complete TRVMImageForm to delete it, and the header
// only declares that class.
TDisDentiForm::~TDisDentiForm() = default;

// ---------------------------------------------------------------- tooth numbers

QString TDisDentiForm::EliminaSpaziInizialiFinali(const QString &Testo)
{
    QString r = Testo;
    r.remove(QLatin1Char(' '));
    return r;
}

// An index out of range and an empty item both give an empty text, so loops that stop at the first
// empty one read just "11" from "11,,12". In "11, 12" item 2 is "12".
QString TDisDentiForm::VoceElenco(const QString &Elenco, int Indice)
{
    if (Indice < 1 || Indice > 255)
        return QString();
    const QStringList voci = Elenco.split(QLatin1Char(','));
    if (Indice > voci.size())
        return QString();
    return EliminaSpaziInizialiFinali(voci.at(Indice - 1));
}

QString TDisDentiForm::DecodificaDenteStandard(const QString &Dente)
{
    // The bounds are inclusive and the gaps between the pairs are refused: "19" and "57" both come
    // back empty.
    static const char *const intervalli[][2] = {{"11", "18"}, {"21", "28"}, {"31", "38"}, {"41", "48"},
                                                {"51", "56"}, {"61", "66"}, {"71", "76"}, {"81", "86"}};
    for (const auto &i : intervalli)
        if (QString::compare(Dente, QLatin1String(i[0])) >= 0 && QString::compare(Dente, QLatin1String(i[1])) <= 0)
            return Dente;
    for (const char *q : {"I", "II", "III", "IV"})
        if (Dente == QLatin1String(q))
            return Dente;
    return QString();
}

// Looks at the first character alone, so a bare quadrant digit works as well as a full number:
// "16" with "2" is true through the pair 1 and 2, "16" with "46" is false.
bool TDisDentiForm::DentiSuStessaArcata(const QString &DenteA, const QString &DenteB)
{
    if (DenteA.isEmpty() || DenteB.isEmpty())
        return false;
    const QChar a = DenteA.at(0), b = DenteB.at(0);
    if (a == b)
        return true;
    static const char coppie[][2] = {{'1', '2'}, {'3', '4'}, {'5', '6'}, {'7', '8'}};
    for (const auto &c : coppie)
        if ((a == QLatin1Char(c[0]) && b == QLatin1Char(c[1])) || (a == QLatin1Char(c[1]) && b == QLatin1Char(c[0])))
            return true;
    return false;
}

bool TDisDentiForm::SpostaDenteSelezionato(QString &Dente, int Tasto)
{
    bool ok = false;
    const int n = Dente.toInt(&ok);
    if (!ok || n == 0)
        return false;
    auto in = [n](int da, int a) { return n >= da && n <= a; };
    int nuovo = n;
    const int quadrante = n / 10, posizione = n % 10;
    switch (Tasto) {
    // Quadrants 1, 4, 5 and 8 lie on the left of the picture with position 1 at the midline, so
    // moving left raises their numbers and lowers those of the other side. 21 crosses to 11, while
    // 18 matches no case and stays.
    case 37: // left
        if (n == 21)
            nuovo = 11;
        else if (n == 31)
            nuovo = 41;
        else if (n == 61)
            nuovo = 51;
        else if (n == 71)
            nuovo = 81;
        else if (in(11, 17) || in(41, 47) || in(51, 55) || in(81, 85))
            nuovo = n + 1;
        else if (in(22, 28) || in(32, 38) || in(62, 66) || in(72, 76))
            nuovo = n - 1;
        break;
    case 39: // right
        if (n == 11)
            nuovo = 21;
        else if (n == 41)
            nuovo = 31;
        else if (n == 51)
            nuovo = 61;
        else if (n == 81)
            nuovo = 71;
        else if (in(12, 18) || in(42, 48) || in(52, 56) || in(82, 86))
            nuovo = n - 1;
        else if (in(21, 27) || in(31, 37) || in(61, 65) || in(71, 75))
            nuovo = n + 1;
        break;
    case 38: { // up
        // Indexed by quadrant, this gives the one above. The rows from the top are 5 and 6, 1 and
        // 2, 4 and 3, 8 and 7, and the top row maps to itself.
        static const int su[9] = {0, 5, 6, 2, 1, 5, 6, 3, 4};
        const int q = quadrante >= 1 && quadrante <= 8 ? su[quadrante] : quadrante;
        // Deciduous rows end at position 6, so 17 cannot go up to quadrant 5, while 37 may go up
        // to 27.
        if (posizione <= 6 || q == 1 || q == 2)
            nuovo = q * 10 + posizione;
        break;
    }
    case 40: { // down
        static const int giu[9] = {0, 4, 3, 7, 8, 1, 2, 7, 8};
        const int q = quadrante >= 1 && quadrante <= 8 ? giu[quadrante] : quadrante;
        if (posizione <= 6 || q == 3 || q == 4)
            nuovo = q * 10 + posizione;
        break;
    }
    default: break;
    }
    const QString testo = QString::number(nuovo);
    if (testo == Dente)
        return false;
    Dente = testo;
    return true;
}

// Finds a reference point x, y for the tooth and derives the crown's centre from it. A text that
// is no number gives quadrant and position 0, which fall to y = 0 and x = W / 2.
CoordinateDente TDisDentiForm::CalcolaCoordinateDente(int Altezza, int Larghezza, int LunghezzaDente,
                                                      int DiametroCorona, int Disposizione, const QString &Dente,
                                                      bool DenteSingolo)
{
    const double H = Altezza, W = Larghezza, L = LunghezzaDente, R = DiametroCorona / 2.0;
    CoordinateDente c;
    const int n = Dente.toInt();
    c.Quadrante = n / 10 % 10;
    c.Posizione = n % 10;
    const int q = c.Quadrante;
    c.VersoY = (q == 3 || q == 4 || q == 7 || q == 8) ? -1 : 1;
    c.VersoX = (q == 2 || q == 3 || q == 6 || q == 7) ? -1 : 1;

    double y = 0;
    const int gruppo = (q == 1 || q == 2)   ? 0
                       : (q == 3 || q == 4) ? 1
                       : (q == 5 || q == 6) ? 2
                       : (q == 7 || q == 8) ? 3
                                            : -1;
    if (gruppo >= 0) {
        // Rows follow Disposizione, columns the quadrant pairs in gruppo, and the values are
        // fractions of the height.
        const double fattori[3][4] = {{0.30, 0.75, 0.05, 0.95}, {0.45, 0.55, 0.15, 0.85}, {0.45, 0.55, 0.05, 0.95}};
        const int riga = Disposizione == 0 ? 0 : Disposizione == 1 ? 1 : 2;
        y = fattori[riga][gruppo] * H;
        // For these two groups the fraction marks the lower edge of the tooth, for the others the
        // upper. With H = 400, L = 72 and Disposizione 2, quadrant 1 gets y = 180 - 72 = 108 and
        // quadrant 3 gets y = 220.
        if (gruppo == 0 || gruppo == 3)
            y -= L;
    }
    const double passo = 0.42 * W / 6.9;
    double x;
    if (q == 2 || q == 3 || q == 6 || q == 7)
        x = 0.54 * W + passo * (c.Posizione - 1);
    else if (q == 1 || q == 4 || q == 5 || q == 8)
        x = 0.46 * W - passo * (c.Posizione - 1);
    else
        x = W / 2;
    // Shifts left by two hundredths of x, cut to whole pixels: with W = 690 tooth 11 starts from
    // 317.4 and ends at 311.4. OttieniDenteSelezionato in the chart frame repeats this step, so
    // both must change together.
    x -= std::trunc(x / 100 * 2);
    if (DenteSingolo) {
        x = W / 2 - R;
        y = H / 2 - 0.2 * L;
    }
    c.CX = x + R / 2;
    // An upper crown sits at the bottom of the tooth's length, a lower one at the top, leaving the
    // roots to point away from the bite. With y = 108, L = 72 and R = 19 an upper centre is at
    // 161.
    c.CY = (DenteSingolo || c.VersoY != 1) ? y + R : y + L - R;
    return c;
}

// ---------------------------------------------------------------- drawing

void TDisDentiForm::moveTo(double x, double y) { superficie_->MoveTo(Pixel(x), Pixel(y)); }
void TDisDentiForm::lineTo(double x, double y) { superficie_->LineTo(Pixel(x), Pixel(y)); }
void TDisDentiForm::rettangolo(double x1, double y1, double x2, double y2)
{
    superficie_->Rectangle(Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2));
}
void TDisDentiForm::ellisse(double x1, double y1, double x2, double y2)
{
    superficie_->Ellipse(Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2));
}

void TDisDentiForm::DisegnaDenti(const QString &Denti, const QString &Simboli, QColor Colore, int LunghezzaDente,
                                 int DiametroCorona, int Disposizione, bool DenteSingolo, bool ConNumeri,
                                 const PrestazioniDenti *Prestazioni)
{
    TRVMImageForm &s = *superficie_;
    // A limit of 0 makes etichetta stop after the number, so other layouts list no services.
    const int limite = (Disposizione == 0 || Disposizione == 1) ? 6 : 0;
    // the items of the styles and symbols, up to the first empty one
    QStringList codici;
    for (int i = 1; i <= 255; ++i) {
        const QString c = VoceElenco(Simboli, i).toUpper();
        if (c.isEmpty())
            break;
        codici << c;
    }
    for (int i = 1; i <= 255; ++i) {
        const QString voce = VoceElenco(Denti, i);
        if (voce.isEmpty())
            break;
        const QString t1 = voce.left(2);
        QString t2 = voce.mid(3, 2);
        // An item may span two teeth: "14+16" gives t1 "14" and t2 "16", the character between
        // them being skipped. A single tooth spans itself.
        if (t2.isEmpty())
            t2 = t1;
        // quadrants are named in rows but never drawn
        if (t1 == QLatin1String("I") || t1 == QLatin1String("II") || t1 == QLatin1String("IV"))
            continue;

        Dente d;
        if (modalita_ == 1) {
            d.W = s.Stampante()->width() / 9;
            d.H = s.Stampante()->height() / 9;
        } else if (const QImage *img = s.Immagine()) {
            d.W = img->width();
            d.H = img->height();
        }
        d.D = DiametroCorona;
        d.L = LunghezzaDente;
        d.R = DiametroCorona / 2.0;
        d.disposizione = Disposizione;
        d.singolo = DenteSingolo;
        d.t2 = t2;
        d.c = CalcolaCoordinateDente(d.H, d.W, LunghezzaDente, DiametroCorona, Disposizione, t1, DenteSingolo);

        // The pen and font outlive this call, so each tooth starts again from the text colour;
        // otherwise the yellow of a selected tooth would pass to the next ones.
        s.Pen1().setColor(ColoriDenti::WindowText);
        s.Font1().Color = ColoriDenti::WindowText;
        // Codes apply in list order and the last pen colour wins: "SE,MA" leaves the pen in
        // BtnFace and the font yellow.
        for (const QString &c : codici) {
            if (c == QLatin1String("SE")) {
                s.Pen1().setColor(ColoriDenti::Yellow);
                s.Font1().Color = ColoriDenti::Yellow;
            } else if (c == QLatin1String("MA")) {
                s.Pen1().setColor(ColoriDenti::BtnFace);
            } else if (c == QLatin1String("OL")) {
                // for the rest of the call, later teeth included
                Colore = ColoriDenti::Green;
            }
        }
        s.Brush().setStyle(Qt::NoBrush);
        contorno(d);
        if (ConNumeri)
            etichetta(d, t1, limite, Simboli, Prestazioni);
        simboli(d, Simboli, Colore);
    }
}

void TDisDentiForm::contorno(const Dente &d)
{
    for (const double r : {d.R, 2 * d.R / 3, d.R / 3})
        ellisse(d.cx() - r, d.cy() - r, d.cx() + r, d.cy() + r);
    // Each diagonal starts just inside the inner ring and ends a little beyond the outer one. For
    // R = 19 the offsets on each axis run from about 4.3 to 14.4 with the factor 1.07.
    const double a = 0.97 * Seno * d.R / 3;
    const double sR = Seno * d.R;
    moveTo(d.cx() - a, d.cy() + a);
    lineTo(d.cx() - 1.07 * sR, d.cy() + 1.07 * sR);
    moveTo(d.cx() + a, d.cy() + a);
    lineTo(d.cx() + 1.06 * sR, d.cy() + 1.06 * sR);
    moveTo(d.cx() - a, d.cy() - a);
    lineTo(d.cx() - 1.09 * sR, d.cy() - 1.09 * sR);
    moveTo(d.cx() + a, d.cy() - a);
    lineTo(d.cx() + 1.07 * sR, d.cy() - 1.07 * sR);
    radici(d);
}

// Chooses the root figures by position: one for 0 to 3 and 5, two for 4, four for 6 and three for
// the rest. Each is an open line that starts and ends at the crown, and verso multiplies the
// offsets, so -1 mirrors them.
void TDisDentiForm::radici(const Dente &d)
{
    // a polyline of (offset in R, ordinate) points
    struct Punto {
        double x; // offset from CX in units of R
        bool corona;
        double k; // crown(k) or depth(k)
    };
    auto polilinea = [&](std::initializer_list<Punto> punti, double verso) {
        bool primo = true;
        for (const Punto &p : punti) {
            const double x = d.cx() + p.x * verso * d.R;
            const double y = p.corona ? d.corona(p.k) : d.profondita(p.k);
            if (primo)
                moveTo(x, y);
            else
                lineTo(x, y);
            primo = false;
        }
    };
    const double sx = d.sx();
    switch (d.c.Posizione) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5: polilinea({{-0.4, true, 0.92}, {-0.4, false, 1}, {0.4, false, 1}, {0.4, true, 0.88}}, 1); break;
    case 4:
        polilinea({{-0.7, true, 0.75}, {-0.7, false, 0.85}, {-0.24, false, 0.85}, {-0.24, true, 0.92}}, sx);
        polilinea({{0.7, true, 0.73}, {0.7, false, 1}, {0.24, false, 1}, {0.24, true, 0.92}}, sx);
        break;
    case 6:
        polilinea({{-0.8, true, 0.6}, {-0.8, false, 0.85}, {-0.45, false, 0.85}, {-0.45, true, 0.88}}, sx);
        polilinea({{-0.45, true, 0.85}, {-0.45, false, 1}, {0, false, 1}, {0, true, 1}}, sx);
        polilinea({{0, true, 1}, {0, false, 0.85}, {0.4, false, 0.85}, {0.4, true, 0.88}}, sx);
        polilinea({{0.4, true, 0.88}, {0.4, false, 0.75}, {0.7, false, 0.75}, {0.7, true, 0.72}}, sx);
        break;
    default:
        polilinea({{-0.7, true, 0.76}, {-0.7, false, 0.85}, {-0.24, false, 0.85}, {-0.24, true, 0.93}}, sx);
        polilinea({{0.7, true, 0.76}, {0.7, false, 0.85}, {0.24, false, 0.85}, {0.24, true, 0.92}}, sx);
        polilinea({{0.24, true, 0.93}, {0.24, false, 1}, {-0.24, false, 1}, {-0.24, true, 0.92}}, sx);
        break;
    }
}

void TDisDentiForm::etichetta(const Dente &d, const QString &t1, int limite, const QString &simboli,
                              const PrestazioniDenti *prestazioni)
{
    TRVMImageForm &s = *superficie_;
    FontTela &f = s.Font1();
    // The font must be set before the text is measured below. Its colour is left alone, as
    // DisegnaDenti has already chosen it.
    f.Name = QStringLiteral("Arial");
    f.Size = 8;
    f.Bold = false;
    const int q = d.c.Quadrante;
    const bool superiore = q == 1 || q == 2 || q == 5 || q == 6;
    const int larghezza = s.TextWidth(t1), altezza = s.TextHeight(t1);
    const double x = d.cx() - larghezza / 2; // NOLINT(bugprone-integer-division): whole pixels, as the text is drawn
    const double y0 = d.cy() + d.R * d.sy();
    s.TextOut(Pixel(x), Pixel(superiore ? y0 : y0 - altezza), t1);

    // the services of the tooth, on a printed page only
    if (modalita_ != 1 || simboli.isEmpty() || limite <= 0 || !prestazioni)
        return;
    // Lower teeth start at row 2 because their number already fills row 1 above y0. With limite 6
    // both arches hold six services, and a seventh is replaced by "Prosegue" on row 7 or 8.
    int p = superiore ? 1 : 2;
    const int fine = superiore ? limite + 1 : limite + 2;
    auto riga = [&](int n) { return superiore ? y0 + n * altezza : y0 - n * altezza; };
    for (const PrestazioneDente &r : *prestazioni) {
        if (r.dente != t1)
            continue;
        if (p < fine) {
            // The quantity is written from 2 up: 3 of "ABC" gives "3 ABC", 1 gives "ABC".
            const QString testo = r.q <= 1 ? r.prest : QString::number(r.q) + QLatin1Char(' ') + r.prest;
            s.TextOut(Pixel(x), Pixel(riga(p)), testo);
            ++p;
        } else {
            s.TextOut(Pixel(x), Pixel(riga(p)), QStringLiteral("Prosegue"));
            break;
        }
    }
}

} // namespace curavel
