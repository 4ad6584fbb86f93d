// The treatment symbols drawn on a tooth of the chart, each on top of what
// is already there: sector fills of the crown, crowns, extractions, root
// work, implants, brackets of bridges over a span and the question mark.
#include <QImage>
#include <QPrinter>
#include <QVector>

#include "clinical/DisDentiDente.h"
#include "clinical/DisDentiForm.h"
#include "clinical/ImageForm.h"

namespace curavel {

// Codes are drawn in list order, so a later symbol covers an earlier one where they overlap. The
// walk ends at the first empty item or after 255, so a gap hides what follows it: with OC, an
// empty item and P1, only OC is drawn.
void TDisDentiForm::simboli(const Dente &d, const QString &simboli, const QColor &colore)
{
    // a list empty from the start still sets the colours once
    for (int i = 1; i <= 255; ++i) {
        const QString codice = VoceElenco(simboli, i).toUpper();
        if (codice.isEmpty() && i > 1)
            break;
        simbolo(d, codice, colore);
        if (codice.isEmpty())
            break;
    }
}

// Sets brush and pen on the shared surface, then at most one branch draws; an unknown or empty
// code draws nothing but leaves the colours set. canalare and ponte use the pen and brush as they
// find them, so this setup has to come first.
void TDisDentiForm::simbolo(const Dente &d, const QString &codice, const QColor &colore)
{
    TRVMImageForm &s = *superficie_;
    s.Brush().setStyle(Qt::SolidPattern);
    s.Brush().setColor(colore);
    s.Pen1().setColor(colore);
    s.Pen1().setWidth(1);
    // Offsets multiplied by sx or sy turn over when the factor is negative; those without a factor
    // keep the same side of the screen for each tooth.
    const double R = d.R, D = d.D, L = d.L, cx = d.cx(), cy = d.cy(), sx = d.sx(), sy = d.sy();
    // the box of the crown
    const double xl = cx - R - D / 12, xr = cx + R + D / 12, yt = cy - R - 0.04 * L, yb = cy + R + 0.04 * L;
    // The colour found at the seed point is handed to FloodFill, so the call also suits a sector
    // already coloured by an earlier symbol. The seed has to fall inside the intended sector, or
    // another area is filled.
    auto riempi = [&](double x, double y) {
        const int px = Pixel(x), py = Pixel(y);
        s.FloodFill(px, py, s.GetPixelColor(px, py), StileRiempimento::Superficie);
    };
    auto triangolo = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        s.Polygon({QPoint(Pixel(x1), Pixel(y1)), QPoint(Pixel(x2), Pixel(y2)), QPoint(Pixel(x3), Pixel(y3))});
    };

    // The sector seeds lie on the two axes of the crown, at 1/2 or 5/6 of the radius from the
    // centre: with R = 12, P1 starts at cx - 6 and P3 at cx - 10. No sx or sy is applied, so P1 is
    // left of the centre on the screen for each tooth.
    if (codice == QLatin1String("OC"))
        riempi(cx, cy);
    else if (codice == QLatin1String("P1"))
        riempi(cx - R / 2, cy);
    else if (codice == QLatin1String("P2"))
        riempi(cx + R / 2, cy);
    else if (codice == QLatin1String("P3"))
        riempi(cx - 5 * R / 6, cy);
    else if (codice == QLatin1String("P4"))
        riempi(cx + 5 * R / 6, cy);
    else if (codice == QLatin1String("C1"))
        riempi(cx, cy - R / 2);
    else if (codice == QLatin1String("C2"))
        riempi(cx, cy + R / 2);
    else if (codice == QLatin1String("C3"))
        riempi(cx, cy - 5 * R / 6);
    else if (codice == QLatin1String("C4"))
        riempi(cx, cy + 5 * R / 6);
    else if (codice == QLatin1String("CF")) {
        // Without a brush the rectangle is only a frame, and sectors already filled inside it
        // remain visible.
        s.Brush().setStyle(Qt::NoBrush);
        rettangolo(cx - R - D / 12, cy - R - 0.04 * L, cx + R + D / 8, cy + R + 0.06 * L);
        s.Brush().setStyle(Qt::SolidPattern);
    } else if (codice == QLatin1String("ES")) {
        s.Pen1().setWidth(2);
        moveTo(xl, yt);
        lineTo(xr, yb);
        moveTo(xl, yb);
        lineTo(xr, yt);
        s.Pen1().setWidth(1);
    } else if (codice == QLatin1String("CP")) {
        triangolo(xl, yt, xl, cy - 5 * R / 6, cx - 5 * R / 6, yt);
        triangolo(xl, yb, xl, cy + 5 * R / 6, cx - 5 * R / 6, yb);
        triangolo(xr, yb, xr, cy + 5 * R / 6, cx + 5 * R / 6, yb);
        triangolo(xr, yt, xr, cy - 5 * R / 6, cx + 5 * R / 6, yt);
    } else if (codice == QLatin1String("RX"))
        rettangolo(cx - R - D / 12, d.profondita(1), cx - R + D / 6, cy - (R + 0.38 * L) * sy);
    else if (codice == QLatin1String("PE")) {
        // The base lies just inside the crown's edge and the tip beyond it: with R = 12, L = 70
        // and sy = 1 the tip is at cy - 22.
        const double y = cy - (R - 0.04 * L) * sy;
        triangolo(cx - 0.45 * R * sx, y, cx + 0.45 * R * sx, y, cx, cy - (R + L / 7.0) * sy);
    } else if (codice == QLatin1String("IM")) {
        // the whole column of the tooth is cleared first
        s.Pen1().setColor(ColoriDenti::BtnFace);
        s.Brush().setColor(ColoriDenti::BtnFace);
        rettangolo(cx - R, cy + R * sy, cx + R, cy + (R - 1.02 * L) * sy);
        s.Pen1().setColor(colore);
        s.Brush().setColor(colore);
        rettangolo(cx - D / 6, cy + (R + 0.04 * L) * sy, cx + 5 * D / 24, d.profondita(1));
    } else if (codice == QLatin1String("TC"))
        ellisse(cx - 5 * D / 24, d.profondita(1), cx + 5 * D / 24, cy + (R - 1.2 * L) * sy);
    else if (codice == QLatin1String("CH")) {
        // Three blocks in a row with gaps between them: with R = 12 and D = 24 they cover -14 to
        // -6, -4 to 4 and 6 to 14 from cx.
        const double y1 = cy + (R - 1.04 * L) * sy, y2 = cy + (R - 1.08 * L) * sy;
        rettangolo(cx - R - D / 12, y1, cx - R + D / 4, y2);
        rettangolo(cx - R + D / 3, y1, cx - R + 2 * D / 3, y2);
        rettangolo(cx - R + 3 * D / 4, y1, cx - R + 13 * D / 12, y2);
    } else if (codice == QLatin1String("AP")) {
        s.Brush().setStyle(Qt::NoBrush);
        rettangolo(cx - R - D / 60, cy - (R + 0.616 * L) * sy, cx + R + D / 60, cy - (R + 0.13 * L) * sy);
        s.Brush().setStyle(Qt::SolidPattern);
    } else if (codice == QLatin1String("CA"))
        canalare(d);
    else if (codice == QLatin1String("PF"))
        ponte(d, cy + (R + D / 6) * sy);
    else if (codice == QLatin1String("PM"))
        ponte(d, cy + (R + D / 4) * sy);
    else if (codice == QLatin1String("CE")) {
        s.Pen1().setWidth(2);
        s.Brush().setStyle(Qt::NoBrush);
        const double r = 1.08 * R;
        ellisse(cx - r, cy - r, cx + r, cy + r);
        s.Pen1().setWidth(1);
    } else if (codice == QLatin1String("PD"))
        puntoDiDomanda(d, colore);
}

// Draws the root work as one to four rectangles chosen by the tooth's position. Abscissas are
// fractions of R from the centre, and each ordinate comes from corona or profondita as its flag
// says.
void TDisDentiForm::canalare(const Dente &d)
{
    struct Rett {
        double x1;
        bool corona1;
        double k1;
        double x2;
        bool corona2;
        double k2;
    };
    // verso mirrors the whole set: with R = 10, an x1 of -0.7 falls 7 left of the centre for 1 and
    // 7 right of it for -1.
    auto disegna = [&](std::initializer_list<Rett> rr, double verso) {
        for (const Rett &r : rr)
            rettangolo(d.cx() + r.x1 * verso * d.R, r.corona1 ? d.corona(r.k1) : d.profondita(r.k1),
                       d.cx() + r.x2 * verso * d.R, r.corona2 ? d.corona(r.k2) : d.profondita(r.k2));
    };
    const double sx = d.sx();
    switch (d.c.Posizione) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5: disegna({{-0.4, true, 0.92, 0.4, false, 1}}, 1); break;
    case 4: disegna({{-0.7, true, 0.76, -0.24, false, 0.85}, {0.7, true, 0.76, 0.24, false, 1}}, sx); break;
    case 6:
        disegna({{-0.8, true, 0.6, -0.45, false, 0.85},
                 {-0.45, true, 0.85, 0, false, 1},
                 {0, true, 1, 0.4, false, 0.85},
                 {0.4, true, 0.88, 0.7, false, 0.75}},
                sx);
        break;
    default:
        disegna({{-0.7, true, 0.76, -0.24, false, 0.85},
                 {0.7, true, 0.76, 0.24, false, 0.85},
                 {0.24, true, 0.92, -0.24, false, 1}},
                sx);
        break;
    }
}

// PF and PM pass different heights, so the two kinds stay apart on one tooth: with R = 12, D = 24
// and sy = 1 they run at cy + 16 and cy + 18. Only this tooth's end gets an upright; the far end
// of the line is left open.
void TDisDentiForm::ponte(const Dente &d, double yb)
{
    // the second tooth of the span, laid out with the same measures
    const CoordinateDente c2 = CalcolaCoordinateDente(d.H, d.W, d.L, d.D, d.disposizione, d.t2, d.singolo);
    const double cx2 = c2.CX, sy = d.sy(), R = d.R;
    // The line runs from the outer edge of this tooth to the outer edge of the other, so the order
    // of the abscissas decides which edges are used.
    if (d.cx() > cx2) {
        moveTo(d.cx() + R, yb - 4 * sy);
        lineTo(d.cx() + R, yb);
        lineTo(cx2 - R, yb);
    } else {
        moveTo(d.cx() - R, yb - 4 * sy);
        lineTo(d.cx() - R, yb);
        lineTo(cx2 + R, yb);
    }
}

// The brush and font colours are saved and put back, since the surface is shared with other
// drawing; the font's name, size and weight stay as set here.
void TDisDentiForm::puntoDiDomanda(const Dente &d, const QColor &colore)
{
    TRVMImageForm &s = *superficie_;
    FontTela &f = s.Font1();
    f.Name = QStringLiteral("Arial");
    f.Size = modalita_ == 1 ? 12 : 10;
    f.Bold = true;
    const QColor pennello = s.Brush().color(), carattere = f.Color;
    s.Brush().setColor(ColoriDenti::BtnFace);
    f.Color = colore;
    const QString q = QStringLiteral("?");
    const int w = s.TextWidth(q), h = s.TextHeight(q);
    // the height halves the abscissa and the width the ordinate, as the chart was measured
    s.TextOut(Pixel(d.cx() + 1.08 * d.R - h / 2.0), Pixel(d.cy() - 1.3 * d.R * d.sy() - w / 2.0 - 4), q);
    s.Brush().setColor(pennello);
    f.Color = carattere;
}

} // namespace curavel
