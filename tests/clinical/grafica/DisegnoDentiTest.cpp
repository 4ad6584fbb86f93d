// The dental chart as pictures: the surface's primitives pixel by pixel, the
// tooth numbers' operations as tables, each treatment symbol probed at the
// points its drawing is computed from (a fill inside its sector only, the
// colours of styles and symbols, the implant clearing its column, brackets
// over spans), whole drawings against the reference pictures of this folder
// and the printed page read back from a PDF printer.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "clinical/DisDentiForm.h"
#include "clinical/ImageForm.h"

using namespace curavel;

namespace {

namespace C = ColoriDenti;

int px(double v) { return int(std::nearbyint(v)); }

QImage tela(int w, int h)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(C::BtnFace);
    return i;
}

QColor pixel(const QImage &i, double x, double y) { return QColor(i.pixel(px(x), px(y)) & 0xFFFFFF); }

// One tooth 11 alone, as the services search previews it: 96 x 120, L 44, D 25.
struct Anteprima {
    QImage immagine = tela(96, 120);
    QImage *cella = &immagine;
    // the layout of a single tooth: half a radius left of the middle
    double R = 12.5, L = 44, D = 25;
    double CX = 96 / 2.0 - 12.5 / 2, CY = 120 / 2.0 - 0.2 * 44 + 12.5;
    void disegna(const QString &simboli, QColor colore = C::Red)
    {
        TDisDentiForm d(QStringLiteral("STUDIO"), &cella, 0);
        d.DisegnaDenti(QStringLiteral("11"), simboli, colore, 44, 25, 2, true, false, nullptr);
    }
};

// The fill points of the crown's nine areas.
struct Settore {
    const char *codice;
    double dx, dy; // offsets from the centre in units of R
};
const Settore Settori[] = {{"OC", 0, 0},        {"P1", -0.5, 0},     {"P2", 0.5, 0},
                           {"P3", -5.0 / 6, 0}, {"P4", 5.0 / 6, 0},  {"C1", 0, -0.5},
                           {"C2", 0, 0.5},      {"C3", 0, -5.0 / 6}, {"C4", 0, 5.0 / 6}};

QString cartellaRiferimenti() { return QStringLiteral(CURAVEL_SOURCE_DIR "/tests/clinical/grafica/riferimenti/"); }

// Compares with the reference picture; CURAVEL_RIFERIMENTI=1 writes it anew.
void confronta(const QImage &immagine, const QString &nome)
{
    const QString file = cartellaRiferimenti() + nome + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("CURAVEL_RIFERIMENTI") == 1) {
        QDir().mkpath(cartellaRiferimenti());
        ASSERT_TRUE(immagine.save(file));
        return;
    }
    QImage riferimento(file);
    ASSERT_FALSE(riferimento.isNull()) << file.toStdString();
    riferimento = riferimento.convertToFormat(QImage::Format_RGB32);
    const QImage attuale = immagine.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(attuale.size(), riferimento.size());
    int diversi = 0;
    for (int y = 0; y < attuale.height(); ++y)
        for (int x = 0; x < attuale.width(); ++x)
            if ((attuale.pixel(x, y) & 0xFFFFFF) != (riferimento.pixel(x, y) & 0xFFFFFF))
                ++diversi;
    EXPECT_EQ(diversi, 0) << nome.toStdString();
}

} // namespace

// ---------------------------------------------------------------- tooth numbers

TEST(NumeriDenti, ElenchiDecodificheEArcate)
{
    EXPECT_EQ(TDisDentiForm("VELDRANO", nullptr, 0).Caption(), "Disegno Elementi Dentali - Ditta: VELDRANO");
    const struct {
        const char *elenco;
        int indice;
        const char *voce;
    } voci[] = {{"11, 12 ,1 3", 1, "11"}, {"11, 12 ,1 3", 2, "12"}, {"11, 12 ,1 3", 3, "13"}, {"11, 12 ,1 3", 4, ""},
                {"11,12", 0, ""},         {"11,,12", 2, ""},        {"11,,12", 3, "12"},      {"", 1, ""},
                {"14-17", 1, "14-17"}};
    for (const auto &v : voci)
        EXPECT_EQ(TDisDentiForm::VoceElenco(v.elenco, v.indice), QString(v.voce)) << v.elenco << " " << v.indice;
    EXPECT_EQ(TDisDentiForm::EliminaSpaziInizialiFinali(" 1 4 - 17 "), "14-17");

    // compared as texts
    const struct {
        const char *dente, *decodificato;
    } denti[] = {{"11", "11"},   {"18", "18"}, {"48", "48"}, {"56", "56"},   {"86", "86"}, {"111", "111"},
                 {"12a", "12a"}, {"I", "I"},   {"IV", "IV"}, {"III", "III"}, {"19", ""},   {"57", ""},
                 {"10", ""},     {"", ""},     {"V", ""},    {"87", ""}};
    for (const auto &d : denti)
        EXPECT_EQ(TDisDentiForm::DecodificaDenteStandard(d.dente), QString(d.decodificato)) << d.dente;

    const struct {
        const char *a, *b;
        bool stessa;
    } arcate[] = {{"14", "17", true}, {"14", "23", true},  {"23", "14", true},  {"31", "47", true},  {"51", "65", true},
                  {"72", "84", true}, {"14", "34", false}, {"24", "31", false}, {"51", "14", false}, {"", "14", false}};
    for (const auto &a : arcate)
        EXPECT_EQ(TDisDentiForm::DentiSuStessaArcata(a.a, a.b), a.stessa) << a.a << " " << a.b;
}

TEST(NumeriDenti, FrecceSpostanoIlDente)
{
    enum { Sx = 37, Su = 38, Dx = 39, Giu = 40 };
    const struct {
        const char *dente;
        int tasto;
        const char *dopo; // same as before: no move
    } casi[] = {
        {"21", Sx, "11"},  {"31", Sx, "41"},  {"61", Sx, "51"},  {"71", Sx, "81"},  {"11", Sx, "12"},
        {"17", Sx, "18"},  {"18", Sx, "18"},  {"45", Sx, "46"},  {"55", Sx, "56"},  {"56", Sx, "56"},
        {"22", Sx, "21"},  {"66", Sx, "65"},  {"11", Dx, "21"},  {"41", Dx, "31"},  {"51", Dx, "61"},
        {"81", Dx, "71"},  {"18", Dx, "17"},  {"27", Dx, "28"},  {"28", Dx, "28"},  {"65", Dx, "66"},
        {"66", Dx, "66"},  {"11", Su, "51"},  {"17", Su, "17"},  {"26", Su, "66"},  {"34", Su, "24"},
        {"48", Su, "18"},  {"74", Su, "34"},  {"83", Su, "43"},  {"53", Su, "53"},  {"11", Giu, "41"},
        {"28", Giu, "38"}, {"33", Giu, "73"}, {"37", Giu, "37"}, {"46", Giu, "86"}, {"55", Giu, "15"},
        {"64", Giu, "24"}, {"77", Giu, "77"}, {"11", 13, "11"},  {"ab", Sx, "ab"},
    };
    for (const auto &c : casi) {
        QString d = c.dente;
        const bool cambiato = TDisDentiForm::SpostaDenteSelezionato(d, c.tasto);
        EXPECT_EQ(d, QString(c.dopo)) << c.dente << " " << c.tasto;
        EXPECT_EQ(cambiato, QString(c.dopo) != c.dente) << c.dente << " " << c.tasto;
    }
}

TEST(NumeriDenti, CoordinateNelleTreDisposizioni)
{
    // H 500, W 1000, L 90, D 50: step 0.42 * 1000 / 6.9
    const double S = 420 / 6.9;
    auto x = [](double v) { return v - std::trunc(v / 100 * 2); };
    const struct {
        int disposizione;
        const char *dente;
        double cx, cy;
        int vx, vy;
    } casi[] = {
        {2, "11", x(460) + 12.5, 0.45 * 500 - 90 + 90 - 25, 1, 1},
        {2, "23", x(540 + 2 * S) + 12.5, 0.45 * 500 - 25, -1, 1},
        {2, "36", x(540 + 5 * S) + 12.5, 0.55 * 500 + 25, -1, -1},
        {2, "48", x(460 - 7 * S) + 12.5, 0.55 * 500 + 25, 1, -1},
        {2, "55", x(460 - 4 * S) + 12.5, 0.05 * 500 + 90 - 25, 1, 1},
        {2, "72", x(540 + S) + 12.5, 0.95 * 500 - 90 + 25, -1, -1},
        {0, "11", x(460) + 12.5, 0.30 * 500 - 25, 1, 1},
        {0, "41", x(460) + 12.5, 0.75 * 500 + 25, 1, -1},
        {0, "61", x(540) + 12.5, 0.05 * 500 + 65, -1, 1},
        {1, "31", x(540) + 12.5, 0.55 * 500 + 25, -1, -1},
        {1, "51", x(460) + 12.5, 0.15 * 500 + 65, 1, 1},
        {1, "81", x(460) + 12.5, 0.85 * 500 - 90 + 25, 1, -1},
    };
    for (const auto &c : casi) {
        const CoordinateDente k =
            TDisDentiForm::CalcolaCoordinateDente(500, 1000, 90, 50, c.disposizione, c.dente, false);
        EXPECT_NEAR(k.CX, c.cx, 1e-9) << c.dente << " " << c.disposizione;
        EXPECT_NEAR(k.CY, c.cy, 1e-9) << c.dente << " " << c.disposizione;
        EXPECT_EQ(k.VersoX, c.vx) << c.dente;
        EXPECT_EQ(k.VersoY, c.vy) << c.dente;
    }
    // alone: half a radius left of the middle, whatever the quadrant
    const CoordinateDente solo = TDisDentiForm::CalcolaCoordinateDente(500, 1000, 90, 50, 2, "36", true);
    EXPECT_DOUBLE_EQ(solo.CX, 500 - 12.5);
    EXPECT_DOUBLE_EQ(solo.CY, 250 - 18 + 25);
    EXPECT_EQ(TDisDentiForm::Pixel(2.5), 2);
    EXPECT_EQ(TDisDentiForm::Pixel(3.5), 4);
    EXPECT_EQ(TDisDentiForm::Pixel(-2.5), -2);
}

// ---------------------------------------------------------------- the surface

TEST(Superficie, PrimitiveAlPixel)
{
    QImage a = tela(40, 30);
    QImage *cella = &a;
    TRVMImageForm s(&cella, 0);
    s.Pen1().setColor(C::Red);
    s.Brush().setColor(C::Yellow);
    // a rectangle leaves out its right and bottom edge
    s.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(pixel(a, 2, 2), C::Red);
    EXPECT_EQ(pixel(a, 7, 5), C::Red);
    EXPECT_EQ(pixel(a, 8, 5), C::BtnFace);
    EXPECT_EQ(pixel(a, 7, 6), C::BtnFace);
    EXPECT_EQ(pixel(a, 4, 4), C::Yellow);
    // a line leaves out its last point
    s.MoveTo(10, 10);
    s.LineTo(15, 10);
    EXPECT_EQ(pixel(a, 10, 10), C::Red);
    EXPECT_EQ(pixel(a, 14, 10), C::Red);
    EXPECT_EQ(pixel(a, 15, 10), C::BtnFace);
    // a surface fill takes the area of the colour under the point, bounded by others
    s.Brush().setColor(C::Aqua);
    s.FloodFill(4, 4, s.GetPixelColor(4, 4), StileRiempimento::Superficie);
    EXPECT_EQ(pixel(a, 3, 3), C::Aqua);
    EXPECT_EQ(pixel(a, 2, 2), C::Red);
    EXPECT_EQ(pixel(a, 20, 20), C::BtnFace);
    // a border fill stops at the colour given
    s.Brush().setColor(C::Lime);
    s.FloodFill(20, 20, C::Red, StileRiempimento::Bordo);
    EXPECT_EQ(pixel(a, 20, 20), C::Lime);
    EXPECT_EQ(pixel(a, 3, 3), C::Aqua);
    EXPECT_EQ(pixel(a, 14, 10), C::Red);
    s.SetPixelColor(30, 25, C::Green);
    EXPECT_EQ(s.GetPixelColor(30, 25), C::Green);
}

// The cell is read at every call; the pen named at construction stays the first picture's.
TEST(Superficie, CellaLettaAOgniChiamata)
{
    QImage a = tela(20, 20), b = tela(20, 20);
    QImage *cella = &a;
    TRVMImageForm s(&cella, 0);
    s.Pen1().setColor(C::Red);
    s.MoveTo(0, 5);
    s.LineTo(10, 5);
    EXPECT_EQ(pixel(a, 3, 5), C::Red);
    cella = &b;
    s.MoveTo(0, 8);
    s.LineTo(10, 8);
    EXPECT_EQ(pixel(a, 3, 8), C::BtnFace);
    // the new picture's own pen: the default black
    EXPECT_EQ(pixel(b, 3, 8), C::WindowText);
    EXPECT_EQ(s.Pen1().color(), C::Red);
}

TEST(Superficie, TestoSulPennelloOTrasparente)
{
    QImage a = tela(60, 20);
    QImage *cella = &a;
    TRVMImageForm s(&cella, 0);
    s.Brush().setColor(C::Yellow);
    s.Brush().setStyle(Qt::SolidPattern);
    s.TextOut(2, 2, "--");
    EXPECT_EQ(pixel(a, 2, 2), C::Yellow);
    s.Brush().setStyle(Qt::NoBrush);
    s.TextOut(30, 2, "--");
    EXPECT_EQ(pixel(a, 30, 2), C::BtnFace);
    int scuri = 0;
    for (int y = 2; y < 2 + s.TextHeight("--"); ++y)
        for (int x = 30; x < 30 + s.TextWidth("--"); ++x)
            scuri += pixel(a, x, y) == C::WindowText;
    EXPECT_GT(scuri, 0);
}

// ---------------------------------------------------------------- one tooth

// Each fill colours its own point and none of the other eight areas.
TEST(Simboli, RiempimentiSoloNelProprioSettore)
{
    for (const Settore &s : Settori) {
        SCOPED_TRACE(s.codice);
        Anteprima a;
        a.disegna(s.codice);
        for (const Settore &t : Settori) {
            const QColor atteso = &t == &s ? C::Red : C::BtnFace;
            EXPECT_EQ(pixel(a.immagine, a.CX + t.dx * a.R, a.CY + t.dy * a.R), atteso) << t.codice;
        }
        // outside the crown nothing changes
        EXPECT_EQ(pixel(a.immagine, 2, 2), C::BtnFace);
    }
    // two fills, and a repeated one, together
    Anteprima a;
    a.disegna("OC,P1,OC");
    EXPECT_EQ(pixel(a.immagine, a.CX, a.CY), C::Red);
    EXPECT_EQ(pixel(a.immagine, a.CX - a.R / 2, a.CY), C::Red);
    EXPECT_EQ(pixel(a.immagine, a.CX + a.R / 2, a.CY), C::BtnFace);
}

TEST(Simboli, StiliDelContornoEColori)
{
    // the outer circle crosses the vertical through the centre at CY - R
    auto bordo = [](Anteprima &a) { return pixel(a.immagine, a.CX, a.CY - a.R); };
    Anteprima nero;
    nero.disegna("");
    EXPECT_EQ(bordo(nero), C::WindowText);
    Anteprima giallo;
    giallo.disegna("SE");
    EXPECT_EQ(bordo(giallo), C::Yellow);
    // an outline in the background colour: a fill is not bounded by it
    Anteprima sfondo;
    sfondo.disegna("MA,C1");
    EXPECT_EQ(pixel(sfondo.immagine, 2, 2), C::Red);
    EXPECT_EQ(pixel(sfondo.immagine, sfondo.CX, sfondo.CY), C::Red);
    // "OL" turns the symbols green, also of the teeth after it in the same call
    QImage i = tela(600, 300);
    QImage *cella = &i;
    {
        TDisDentiForm d("STUDIO", &cella, 0);
        d.DisegnaDenti("11", "OL,OC", C::Red, 54, 33, 2, false, true, nullptr);
        d.DisegnaDenti("21", "OC", C::Red, 54, 33, 2, false, true, nullptr);
        d.DisegnaDenti("12,13", "OL,OC", C::Red, 54, 33, 2, false, false, nullptr);
    }
    for (const char *dente : {"11", "12", "13"}) {
        const CoordinateDente k = TDisDentiForm::CalcolaCoordinateDente(300, 600, 54, 33, 2, dente, false);
        EXPECT_EQ(pixel(i, k.CX, k.CY), C::Green) << dente;
    }
    const CoordinateDente k21 = TDisDentiForm::CalcolaCoordinateDente(300, 600, 54, 33, 2, "21", false);
    EXPECT_EQ(pixel(i, k21.CX, k21.CY), C::Red);
}

TEST(Simboli, ImpiantoCancellaLaColonna)
{
    Anteprima a;
    a.disegna("OC,C4,IM");
    // the crown's outline and fills are gone; the implant stands in aqua
    EXPECT_EQ(pixel(a.immagine, a.CX - a.R / 2, a.CY), C::BtnFace);
    EXPECT_EQ(pixel(a.immagine, a.CX - 0.8 * a.R, a.CY + 0.8 * a.R), C::BtnFace);
    EXPECT_EQ(pixel(a.immagine, a.CX + 0.9 * a.R, a.CY), C::BtnFace);
    EXPECT_EQ(pixel(a.immagine, a.CX, a.CY), C::Red);
    // the implant reaches the root tip
    EXPECT_EQ(pixel(a.immagine, a.CX, a.CY - (a.L - a.R) + 1), C::Red);
    // a symbol after it is drawn over the implant
    Anteprima b;
    b.disegna("IM,ES");
    const double xl = b.CX - b.R - b.D / 12, xr = b.CX + b.R + b.D / 12;
    const double yt = b.CY - b.R - 0.04 * b.L, yb = b.CY + b.R + 0.04 * b.L;
    EXPECT_EQ(pixel(b.immagine, xl + (xr - xl) / 4, yt + (yb - yt) / 4), C::Red);
}

TEST(Simboli, PonteSuUnoSpazioESuUnDente)
{
    QImage i = tela(800, 400);
    QImage *cella = &i;
    {
        TDisDentiForm d("STUDIO", &cella, 0);
        d.DisegnaDenti("14-17", "PF", C::Aqua, 72, 44, 2, false, true, nullptr);
        d.DisegnaDenti("35", "PM", C::Aqua, 72, 44, 2, false, true, nullptr);
    }
    const CoordinateDente a = TDisDentiForm::CalcolaCoordinateDente(400, 800, 72, 44, 2, "14", false);
    const CoordinateDente b = TDisDentiForm::CalcolaCoordinateDente(400, 800, 72, 44, 2, "17", false);
    const double R = 22, yb = a.CY + (R + 44 / 6.0);
    // from the outer edge of the first tooth to the far edge of the second, a tick at the first
    ASSERT_GT(a.CX, b.CX);
    EXPECT_EQ(pixel(i, (a.CX + b.CX) / 2, yb), C::Aqua);
    EXPECT_EQ(pixel(i, b.CX - R + 1, yb), C::Aqua);
    EXPECT_EQ(pixel(i, b.CX - R - 3, yb), C::BtnFace);
    EXPECT_EQ(pixel(i, a.CX + R, yb - 2), C::Aqua);
    // one tooth: from its left edge to its right edge, above the lower crown
    const CoordinateDente c = TDisDentiForm::CalcolaCoordinateDente(400, 800, 72, 44, 2, "35", false);
    const double yc = c.CY + (R + 44 / 4.0) * -1;
    EXPECT_EQ(pixel(i, c.CX - R, yc), C::Aqua);
    EXPECT_EQ(pixel(i, c.CX, yc), C::Aqua);
    EXPECT_EQ(pixel(i, c.CX + R - 1, yc), C::Aqua);
    EXPECT_EQ(pixel(i, c.CX + R + 3, yc), C::BtnFace);
}

TEST(Simboli, QuadrantiEElementiVuoti)
{
    QImage i = tela(600, 300), vuota = tela(600, 300);
    QImage *cella = &i;
    {
        TDisDentiForm d("STUDIO", &cella, 0);
        d.DisegnaDenti("I,II,III,IV", "OC", C::Red, 54, 33, 2, false, true, nullptr);
    }
    EXPECT_EQ(i, vuota);
    {
        TDisDentiForm d("STUDIO", &cella, 0);
        d.DisegnaDenti("III,11,,12", "OC", C::Red, 54, 33, 2, false, true, nullptr);
    }
    const CoordinateDente k11 = TDisDentiForm::CalcolaCoordinateDente(300, 600, 54, 33, 2, "11", false);
    const CoordinateDente k12 = TDisDentiForm::CalcolaCoordinateDente(300, 600, 54, 33, 2, "12", false);
    EXPECT_EQ(pixel(i, k11.CX, k11.CY), C::Red);
    EXPECT_EQ(pixel(i, k12.CX, k12.CY), C::BtnFace);
}

// Every symbol on its own tooth, against the reference pictures.
TEST(Simboli, OgniCodiceComeRiferimento)
{
    const char *const codici[] = {"",   "C1", "C2", "C3", "C4", "P1", "P2", "P3", "P4", "OC", "ES", "CF", "RX", "CP",
                                  "PE", "TC", "CA", "IM", "CH", "AP", "PF", "PM", "PG", "CE", "PD", "SE", "MA"};
    QImage foglio(96 * 9, 120 * 3, QImage::Format_RGB32);
    foglio.fill(Qt::white);
    QPainter p(&foglio);
    int n = 0;
    for (const char *c : codici) {
        Anteprima a;
        a.disegna(c);
        p.drawImage(QPoint(96 * (n % 9), 120 * (n / 9)), a.immagine);
        ++n;
    }
    p.end();
    confronta(foglio, "simboli");
    // the roots of each position, upper and lower, with their root canals
    QImage bocca = tela(900, 500);
    QImage *cella = &bocca;
    {
        TDisDentiForm d("STUDIO", &cella, 0);
        for (int q = 1; q <= 4; ++q)
            for (int pos = 1; pos <= 8; ++pos)
                d.DisegnaDenti(QString::number(q * 10 + pos), q % 2 ? "CA" : "", C::Red, 90, 50, 2, false, true,
                               nullptr);
    }
    confronta(bocca, "radici");
}

// ---------------------------------------------------------------- the printed page

TEST(Stampa, UnaPaginaLettaDaUnaStampantePDF)
{
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/mappa.pdf";
    {
        TDisDentiForm d("STUDIO", nullptr, 1);
        QPrinter *stampante = d.Superficie().Stampante();
        ASSERT_NE(stampante, nullptr);
        stampante->setOutputFormat(QPrinter::PdfFormat);
        stampante->setOutputFileName(pdf);
        EXPECT_EQ(d.Superficie().Image1().width(), stampante->width() / 2);
        EXPECT_EQ(d.Superficie().Image1().height(), stampante->height() / 2);
        d.DisegnaDenti("11", "OC", C::Red, 150, 120, 0, false, true, nullptr);
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString testo = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(testo.contains(QRegularExpression("Title:\\s+Stampa mappa dentale"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QRegularExpression("Pages:\\s+1\\b"))) << testo.toStdString();
    // the page read back: the red crown where the half page put it, enlarged twice
    QProcess rendi;
    rendi.start("pdftoppm", {"-png", "-r", "75", "-singlefile", pdf, dir.path() + "/pagina"});
    ASSERT_TRUE(rendi.waitForFinished(60000));
    const QImage pagina(dir.path() + "/pagina.png");
    ASSERT_FALSE(pagina.isNull());
    QPrinter riferimento(QPrinter::HighResolution);
    riferimento.setResolution(300);
    riferimento.setFullPage(true);
    const CoordinateDente k = TDisDentiForm::CalcolaCoordinateDente(riferimento.height() / 9, riferimento.width() / 9,
                                                                    150, 120, 0, "11", false);
    // 300 dots per inch drawn at half size, read at 75: one pixel of the page per two of the half page
    const double scala = 2.0 * 75 / 300;
    // the page's colours come back through the PDF's colour conversion: within a step
    auto vicino = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(vicino(pixel(pagina, k.CX * scala, k.CY * scala), C::Red));
    EXPECT_TRUE(vicino(pixel(pagina, 5, pagina.height() - 5), C::White));

    // nothing drawn: still one white page
    const QString vuoto = dir.path() + "/vuoto.pdf";
    {
        TRVMImageForm s(nullptr, 1);
        s.Stampante()->setOutputFormat(QPrinter::PdfFormat);
        s.Stampante()->setOutputFileName(vuoto);
    }
    info.start("pdfinfo", {vuoto});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
}

// The listing of a printed chart: six services a tooth and "Prosegue"; never on screen.
TEST(Stampa, ElencoDellePrestazioniDelDente)
{
    PrestazioniDenti p;
    for (int i = 0; i < 8; ++i)
        p.push_back({"11", i == 0 ? 3 : 1, "S" + QString::number(i)});
    p.push_back({"21", 1, "X"});
    auto righeScritte = [&](TDisDentiForm &d, QImage &img, int W, int H) {
        const CoordinateDente k = TDisDentiForm::CalcolaCoordinateDente(H, W, 60, 40, 0, "11", false);
        const int h = d.Superficie().TextHeight("11");
        QList<int> righe;
        for (int n = 1; n <= 9; ++n) {
            bool scritto = false;
            const int y0 = px(k.CY + 20 + n * h);
            for (int y = y0; y < y0 + h && y < img.height(); ++y)
                for (int x = px(k.CX) - 10; x < px(k.CX) + 60; ++x)
                    scritto = scritto || (img.pixel(x, y) & 0xFFFFFF) == 0;
            if (scritto)
                righe << n;
        }
        return righe;
    };
    {
        TDisDentiForm d("STUDIO", nullptr, 1);
        d.Superficie().Stampante()->setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        d.Superficie().Stampante()->setOutputFileName(dir.path() + "/x.pdf");
        d.DisegnaDenti("11", "OC", C::Red, 60, 40, 0, false, true, &p);
        const int W = d.Superficie().Stampante()->width() / 9, H = d.Superficie().Stampante()->height() / 9;
        // six lines and "Prosegue" on the seventh
        EXPECT_EQ(righeScritte(d, d.Superficie().Image1(), W, H), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        d.Superficie().Concludi();
    }
    {
        QImage i = tela(1200, 900);
        QImage *cella = &i;
        TDisDentiForm d("STUDIO", &cella, 0);
        d.DisegnaDenti("11", "OC", C::Red, 60, 40, 0, false, true, &p);
        EXPECT_TRUE(righeScritte(d, i, 1200, 900).isEmpty());
    }
}
