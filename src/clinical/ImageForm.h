#pragma once
// TRVMImageForm: the drawing surface of the dental chart. Every primitive of
// the chart goes through it and lands either on the caller's picture (mode 0,
// read through the caller's cell at every call) or on a half page of its own
// (mode 1), printed as one page titled "Stampa mappa dentale" when its owner
// finishes it. Drawing is pixel-exact and never antialiased, in the canvas
// rules the chart was measured with: rectangles and ellipses leave out their
// right and bottom edge, a line leaves out its last point, text is written
// from its top left corner over the brush (none with a clear brush).
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QVector>
#include <map>
#include <memory>

class QPrinter;

namespace curavel {

// The colours the chart names, fixed whatever the desktop's theme.
namespace ColoriDenti {
inline const QColor BtnFace{240, 240, 240}; // the chart's background
inline const QColor WindowText{0, 0, 0};
inline const QColor Red{255, 0, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Aqua{0, 255, 255};
inline const QColor Yellow{255, 255, 0};
inline const QColor Lime{0, 255, 0};
inline const QColor White{255, 255, 255};
// A colour given as the number the registries store (blue, green, red bytes from the top).
QColor DaNumero(int colore);
} // namespace ColoriDenti

// The font of a canvas: name, size in points (pixels at 96 per inch), bold, colour.
struct FontTela {
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    bool Bold = false;
    QColor Color = ColoriDenti::WindowText;
    QFont Qt() const;
};

// The drawing state of one picture: pen, brush, font and the pen's position.
struct Tela {
    QPen Pen{QColor(0, 0, 0), 1};
    QBrush Brush{QColor(255, 255, 255), Qt::SolidPattern};
    FontTela Font;
    QPoint PenPos;
};

enum class StileRiempimento { Superficie, Bordo };

class TRVMImageForm {
public:
    // mode 0: the picture the cell points to; mode 1: a half page of its own.
    TRVMImageForm(QImage **cellaImmagine, int modalita);
    // An unfinished surface is finished (mode 1: printed).
    ~TRVMImageForm();
    TRVMImageForm(const TRVMImageForm &) = delete;
    TRVMImageForm &operator=(const TRVMImageForm &) = delete;

    int Modalita() const { return modalita_; }
    // The picture drawn on now: the caller's current one, or the own page.
    QImage *Immagine() const;
    // The own half page (mode 1).
    QImage &Image1() { return image1_; }
    // The printer of mode 1, whose page sets the surface's size; null in mode 0.
    QPrinter *Stampante() const { return stampante_.get(); }

    // The pen, font and brush of the canvas chosen at construction.
    QPen &Pen1() { return prima_->Pen; }
    FontTela &Font1() { return prima_->Font; }
    QBrush &Brush() { return prima_->Brush; }
    void SetPen(const QPen &p) { prima_->Pen = p; }
    void SetFont(const FontTela &f) { prima_->Font = f; }
    void SetBrush(const QBrush &b) { prima_->Brush = b; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(const QVector<QPoint> &punti);
    void FloodFill(int x, int y, const QColor &colore, StileRiempimento stile);
    void TextOut(int x, int y, const QString &testo);
    int TextWidth(const QString &testo);
    int TextHeight(const QString &testo);
    QColor GetPixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, const QColor &colore);

    // Mode 1: prints the page once; later calls, and mode 0, do nothing.
    void Concludi();

private:
    Tela &tela();
    void linea(QImage &img, const Tela &t, QPoint a, QPoint b);

    int modalita_;
    QImage **cella_;
    QImage image1_;
    std::unique_ptr<QPrinter> stampante_;
    // one canvas per picture, as each picture keeps its own
    std::map<const QImage *, Tela> tele_;
    Tela *prima_ = nullptr;
    bool concluso_ = false;
};

} // namespace curavel
