/*
 * Draws the chart's primitives pixel by pixel on a QImage. Each drawing call looks up the current
 * picture with Immagine() and that picture's pen, brush, font and pen position with tela(), so
 * nothing is cached between calls if the caller repoints its cell. Thin lines, flood fills and
 * single pixels are written straight into the image, while the other shapes and text use a
 * QPainter that lives for one call. In mode 1 the result goes to the printer through Concludi(),
 * which the destructor also runs.
 */
#include "clinical/ImageForm.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace curavel {

// The low byte is red: 255 gives pure red, 65280 pure green and 16711680 pure blue. Bits above the
// 24th are ignored.
QColor ColoriDenti::DaNumero(int colore) { return QColor(colore & 0xFF, (colore >> 8) & 0xFF, (colore >> 16) & 0xFF); }

// Adding 36, half the divisor, rounds to the nearest pixel: size 8 gives (768 + 36) / 72 = 11,
// size 10 gives 13.
QFont FontTela::Qt() const
{
    QFont f(Name);
    // points at 96 pixels per inch, rounded as the chart's sizes always were
    f.setPixelSize((Size * 96 + 36) / 72);
    f.setBold(Bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

namespace {

// Drops the alpha byte so that colours compare by red, green and blue alone; code that writes
// pixels puts the opaque alpha back.
QRgb rgb(const QColor &c) { return c.rgb() & 0xFFFFFF; }

void prepara(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
}

} // namespace

TRVMImageForm::TRVMImageForm(QImage **cellaImmagine, int modalita) : modalita_(modalita), cella_(cellaImmagine)
{
    if (modalita_ == 1) {
        stampante_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // a page of a printer's usual resolution: the surface is half of it
        stampante_->setResolution(300);
        // the whole sheet: the half page is enlarged onto all of it
        stampante_->setFullPage(true);
        // The floor of 1 keeps the image from being null if the printer reports an empty page.
        image1_ =
            QImage(std::max(1, stampante_->width() / 2), std::max(1, stampante_->height() / 2), QImage::Format_RGB32);
        image1_.fill(ColoriDenti::White);
    }
    // Must come last, since tela() depends on the mode and the cell. The pointer stays valid
    // because a std::map does not move its elements when others are inserted.
    prima_ = &tela();
}

TRVMImageForm::~TRVMImageForm() { Concludi(); }

QImage *TRVMImageForm::Immagine() const
{
    if (modalita_ == 1)
        return const_cast<QImage *>(&image1_);
    return cella_ ? *cella_ : nullptr;
}

Tela &TRVMImageForm::tela()
{
    // a surface without a picture still has its objects
    return tele_[Immagine()];
}

void TRVMImageForm::Concludi()
{
    if (concluso_ || modalita_ != 1)
        return;
    // Set before printing starts, so a begin() that fails is not tried again by the destructor.
    concluso_ = true;
    stampante_->setDocName(QStringLiteral("Stampa mappa dentale"));
    QPainter p;
    if (!p.begin(stampante_.get()))
        return; // no printer: nothing comes out, as with one switched off
    // the whole half page, enlarged proportionally to the page
    const QSize pagina(stampante_->width(), stampante_->height());
    // Halving an odd page size loses a pixel, so the fit may not be exact: a 2481 x 3507 page has
    // a 1240 x 1753 surface, which is enlarged to 2480 x 3507.
    const QSize dimensione = image1_.size().scaled(pagina, Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(0, 0), dimensione), image1_);
    p.end();
}

void TRVMImageForm::MoveTo(int x, int y) { tela().PenPos = QPoint(x, y); }

void TRVMImageForm::linea(QImage &img, const Tela &t, QPoint a, QPoint b)
{
    if (t.Pen.style() == Qt::NoPen)
        return;
    // A flat cap keeps a wide line from extending beyond its two ends.
    if (t.Pen.width() > 1) {
        QPainter p(&img);
        prepara(p);
        QPen pen = t.Pen;
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(a, b);
        return;
    }
    // the last point is left out, so that a polyline draws each joint once
    const QRgb c = rgb(t.Pen.color());
    int x = a.x(), y = a.y();
    // Bresenham's algorithm with dy held negative, so one error term serves every direction. From
    // (0,0) to (3,1) err starts at 2 and the pixels set are (0,0), (1,0) and (2,1). Equal end
    // points draw nothing.
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        // Clipping is per pixel while the walk goes on, so a line that leaves the picture and
        // comes back keeps its exact course.
        if (img.rect().contains(x, y))
            img.setPixel(x, y, c | 0xFF000000u);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TRVMImageForm::LineTo(int x, int y)
{
    Tela &t = tela();
    if (QImage *img = Immagine())
        linea(*img, t, t.PenPos, QPoint(x, y));
    // The position moves even when nothing was drawn, so the next LineTo still starts from the
    // right joint.
    t.PenPos = QPoint(x, y);
}

void TRVMImageForm::Rectangle(int x1, int y1, int x2, int y2)
{
    QImage *img = Immagine();
    if (!img)
        return;
    const Tela &t = tela();
    const int l = std::min(x1, x2), r = std::max(x1, x2), a = std::min(y1, y2), b = std::max(y1, y2);
    if (r - l < 1 || b - a < 1)
        return;
    // Corners may come in any order. Corners (10,10) and (20,15) cover x 10 to 19 and y 10 to 14.
    const QRect area(l, a, r - l, b - a);
    QPainter p(img);
    prepara(p);
    if (t.Brush.style() != Qt::NoBrush)
        p.fillRect(area, t.Brush.color());
    if (t.Pen.style() != Qt::NoPen) {
        // the pen's width inside the rectangle
        const QColor c = t.Pen.color();
        for (int k = 0; k < std::max(1, t.Pen.width()); ++k) {
            // Each pass draws a ring one pixel further in. On a 10 x 5 area with a pen of 4 the
            // rings are 10 x 5, 8 x 3 and 6 x 1, then the loop stops because no height is left.
            const QRect anello = area.adjusted(k, k, -k, -k);
            if (anello.width() < 1 || anello.height() < 1)
                break;
            p.fillRect(QRect(anello.left(), anello.top(), anello.width(), 1), c);
            p.fillRect(QRect(anello.left(), anello.bottom(), anello.width(), 1), c);
            p.fillRect(QRect(anello.left(), anello.top(), 1, anello.height()), c);
            p.fillRect(QRect(anello.right(), anello.top(), 1, anello.height()), c);
        }
    }
}

void TRVMImageForm::Ellipse(int x1, int y1, int x2, int y2)
{
    QImage *img = Immagine();
    if (!img)
        return;
    const Tela &t = tela();
    const int l = std::min(x1, x2), r = std::max(x1, x2), a = std::min(y1, y2), b = std::max(y1, y2);
    if (r - l < 1 || b - a < 1)
        return;
    QPainter p(img);
    prepara(p);
    p.setPen(t.Pen);
    p.setBrush(t.Brush);
    // an aliased outline covers its rectangle's right and bottom edge too
    p.drawEllipse(QRect(l, a, r - l - 1, b - a - 1));
}

void TRVMImageForm::Polygon(const QVector<QPoint> &punti)
{
    QImage *img = Immagine();
    if (!img || punti.isEmpty())
        return;
    const Tela &t = tela();
    QPainter p(img);
    prepara(p);
    p.setPen(t.Pen);
    p.setBrush(t.Brush);
    // The outline is closed from the last point to the first, and self-crossing shapes fill by
    // Qt's default odd-even rule.
    p.drawPolygon(punti.constData(), int(punti.size()));
}

// With Superficie the fill spreads over connected pixels equal to colore; with Bordo it spreads
// until it meets colore. A start point that fails that test leaves the picture untouched.
void TRVMImageForm::FloodFill(int x, int y, const QColor &colore, StileRiempimento stile)
{
    QImage *img = Immagine();
    const Tela &t = tela();
    if (!img || !img->rect().contains(x, y) || t.Brush.style() == Qt::NoBrush)
        return;
    const QRgb confine = rgb(colore), riempimento = rgb(t.Brush.color());
    auto dentro = [&](int px, int py) {
        const QRgb c = img->pixel(px, py) & 0xFFFFFF;
        return stile == StileRiempimento::Superficie ? c == confine : c != confine;
    };
    // the area of that colour already holds the brush's: nothing would change
    if (stile == StileRiempimento::Superficie && confine == riempimento)
        return;
    if (!dentro(x, y))
        return;
    // scanlines of four-connected pixels; a visited map keeps a border fill
    // whose brush is not the border's colour from walking back in
    std::vector<bool> visto(size_t(img->width()) * size_t(img->height()), false);
    auto indice = [&](int px, int py) { return size_t(py) * size_t(img->width()) + size_t(px); };
    std::vector<QPoint> pila{QPoint(x, y)};
    while (!pila.empty()) {
        const QPoint q = pila.back();
        pila.pop_back();
        int px = q.x();
        const int py = q.y();
        // A seed may have been covered by another span after it was pushed, so it is tested again
        // here.
        if (visto[indice(px, py)] || !dentro(px, py))
            continue;
        // Backs up to the left end of the run, so that the single pass to the right covers all of
        // it.
        while (px > 0 && !visto[indice(px - 1, py)] && dentro(px - 1, py))
            --px;
        // These remember whether the previous pixel of the row above or below was fillable, so
        // only the first pixel of each run is pushed. If the row above is open at x 2 to 4 and at
        // 6, the seeds are 2 and 6.
        bool sopra = false, sotto = false;
        for (; px < img->width() && !visto[indice(px, py)] && dentro(px, py); ++px) {
            visto[indice(px, py)] = true;
            img->setPixel(px, py, riempimento | 0xFF000000u);
            for (const int dy : {-1, 1}) {
                const int ny = py + dy;
                bool &segnato = dy < 0 ? sopra : sotto;
                if (ny < 0 || ny >= img->height())
                    continue;
                const bool ok = !visto[indice(px, ny)] && dentro(px, ny);
                if (ok && !segnato)
                    pila.push_back(QPoint(px, ny));
                segnato = ok;
            }
        }
    }
}

void TRVMImageForm::TextOut(int x, int y, const QString &testo)
{
    QImage *img = Immagine();
    if (!img)
        return;
    Tela &t = tela();
    const QFont f = t.Font.Qt();
    const QFontMetrics m(f, img);
    QPainter p(img);
    prepara(p);
    if (t.Brush.style() != Qt::NoBrush)
        p.fillRect(QRect(x, y, m.horizontalAdvance(testo), m.height()), t.Brush.color());
    p.setFont(f);
    p.setPen(t.Font.Color);
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    p.drawText(QPoint(x, y + m.ascent()), testo);
    // Leaves the pen at the end of the text: 30 pixels written from x 10 leave it at 40, with y
    // unchanged.
    t.PenPos = QPoint(x + m.horizontalAdvance(testo), y);
}

int TRVMImageForm::TextWidth(const QString &testo)
{
    QImage *img = Immagine();
    return QFontMetrics(tela().Font.Qt(), img).horizontalAdvance(testo);
}

// The height depends on the font alone and matches the background box that TextOut fills.
int TRVMImageForm::TextHeight(const QString &)
{
    QImage *img = Immagine();
    return QFontMetrics(tela().Font.Qt(), img).height();
}

// Outside the picture, or without one, the result is an invalid QColor, which callers can tell
// from black with isValid().
QColor TRVMImageForm::GetPixelColor(int x, int y) const
{
    const QImage *img = Immagine();
    if (!img || !img->rect().contains(x, y))
        return QColor();
    return QColor(img->pixel(x, y) & 0xFFFFFF);
}

// Ignores points outside the picture and leaves the pen position as it was.
void TRVMImageForm::SetPixelColor(int x, int y, const QColor &colore)
{
    QImage *img = Immagine();
    if (img && img->rect().contains(x, y))
        img->setPixel(x, y, rgb(colore) | 0xFF000000u);
}

} // namespace curavel
