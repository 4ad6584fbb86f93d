#pragma once
// TDisDentiForm: draws teeth of the dental chart, each a schematic crown
// (three rings split by four diagonals) with its roots, its number, its
// outline styles and the treatment symbols of its services, through a
// drawing surface on a picture (mode 0) or a printer page (mode 1). Also the
// operations on tooth numbers the chart page uses: list items, decoding a
// row's tooth, arches and the arrow moves of a selected tooth.
//
// Teeth are two-digit FDI numbers, quadrant first (1 upper right, 2 upper
// left, 3 lower left, 4 lower right, 5 to 8 the deciduous ones in the same
// order). Every coordinate is computed as a real and rounded to a pixel with
// halves to the even neighbour.
#include <QColor>
#include <QString>
#include <memory>
#include <vector>

class QImage;

namespace curavel {

class TRVMImageForm;

// One line of the per-tooth listing of a printed chart: the tooth, the
// quantity and the service.
struct PrestazioneDente {
    QString dente;
    int q = 0;
    QString prest;
};
using PrestazioniDenti = std::vector<PrestazioneDente>;

// The layout of one tooth.
struct CoordinateDente {
    int Quadrante = 0, Posizione = 0;
    double CX = 0, CY = 0;
    int VersoX = 1, VersoY = 1;
};

class TDisDentiForm {
public:
    // mode 0: the picture the cell points to; mode 1: a printer page.
    TDisDentiForm(const QString &ditta, QImage **cellaImmagine, int modalita);
    // Frees the surface: in mode 1 this prints the page.
    ~TDisDentiForm();
    TDisDentiForm(const TDisDentiForm &) = delete;
    TDisDentiForm &operator=(const TDisDentiForm &) = delete;

    const QString &Caption() const { return caption_; }
    TRVMImageForm &Superficie() { return *superficie_; }

    // Draws the teeth of the list with the styles and symbols of Simboli.
    void DisegnaDenti(const QString &Denti, const QString &Simboli, QColor Colore, int LunghezzaDente,
                      int DiametroCorona, int Disposizione, bool DenteSingolo, bool ConNumeri,
                      const PrestazioniDenti *Prestazioni);

    // The layout of one tooth in a box of the given height and width.
    static CoordinateDente CalcolaCoordinateDente(int Altezza, int Larghezza, int LunghezzaDente, int DiametroCorona,
                                                  int Disposizione, const QString &Dente, bool DenteSingolo);

    // The item Indice (from 1) of a comma list, blanks removed; empty for 0 or past the end.
    static QString VoceElenco(const QString &Elenco, int Indice);
    // The text without any blank.
    static QString EliminaSpaziInizialiFinali(const QString &Testo);
    // The tooth when it is a permanent or deciduous tooth (compared as text)
    // or a quadrant "I".."IV"; otherwise empty.
    static QString DecodificaDenteStandard(const QString &Dente);
    // The two teeth lie on the same arch of the same dentition.
    static bool DentiSuStessaArcata(const QString &DenteA, const QString &DenteB);
    // Moves a tooth with an arrow key (37 left, 38 up, 39 right, 40 down); true when it changed.
    static bool SpostaDenteSelezionato(QString &Dente, int Tasto);

    // The pixel of a real coordinate, halves to the even neighbour.
    static int Pixel(double v);

private:
    struct Dente;
    void contorno(const Dente &d);
    void radici(const Dente &d);
    void etichetta(const Dente &d, const QString &t1, int limite, const QString &simboli,
                   const PrestazioniDenti *prestazioni);
    void simboli(const Dente &d, const QString &simboli, const QColor &colore);
    void simbolo(const Dente &d, const QString &codice, const QColor &colore);
    void canalare(const Dente &d);
    void ponte(const Dente &d, double yb);
    void puntoDiDomanda(const Dente &d, const QColor &colore);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void rettangolo(double x1, double y1, double x2, double y2);
    void ellisse(double x1, double y1, double x2, double y2);

    QString caption_;
    int modalita_;
    std::unique_ptr<TRVMImageForm> superficie_;
};

} // namespace curavel
