#pragma once
// The report project of an answer, written in the report library's project
// format (platform/ProgettoReport.h) as a list printed record by record:
// the advanced one (a column per visible field, a totals line, headers,
// title, note, page number) and the simple one (one "Descrizione" column
// over the paged text lines). The list statements:
//
//   LISTA|text                          the project is a record-by-record list
//   PAGINA|VERTICALE or ORIZZONTALE
//   FOGLIO|w|h                          the sheet, millimetres
//   ELENCO|left|top|right|bottom        the table object on the sheet, millimetres
//   CARATTERE|face|points|styles|r,g,b  the table's font; styles letters G bold,
//                                       C italic, S underlined, B struck out, or N
//   RIGA|kind[|condition]               a line of the table: DETTAGLI, TOTALI or
//                                       INTESTAZIONE; the condition names the
//                                       field TipoRiga the records carry
//   CARATTERERIGA|face|points|styles|r,g,b  the font of the line above
//   CELLA|width|S or D|expression[|A]   a cell, width in millimetres, A: the text
//                                       wraps over as many lines as it needs
//   CORNICI|n                           the frames of the line's n columns
//   TESTOLISTA|left|top|right|bottom|expression   a text placed on every page
//
// An expression is a field or variable name, a quoted constant, Fstr$(x,
// "format",1) (a number: "," groups the thousands, each "#" after "." a
// decimal), str$(Page(),2,0) (the page number), joined with "+".
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace curavel {

class TQueryForm;

// The print font with its colour. A colour that stands for the window's text
// colour is printed black, whatever the palette says: the paper is white.
struct FontStampa {
    QString Nome = QStringLiteral("Arial");
    int Punti = 12;
    bool Grassetto = false, Corsivo = false, Sottolineato = false, Barrato = false;
    QColor Colore = Qt::black;
    bool ColoreTestoFinestra = false;
};

// The print font of the options dialog's choice.
FontStampa FontDiStampa(const QFont &q);

// One field of the printed data set, in field order.
struct CampoStampa {
    QString Nome;
    int Tipo = 1;       // the engine's field type code
    int Larghezza = 10; // display width, characters
    bool Visibile = true;
    bool Totale = false;    // carries the totals flag
    int Raggruppamento = 0; // digit grouping: 0 none, 1 two decimals, 2 whole
    int Decimali = 0;       // of a decimal (BCD) field
    // The room its printed texts need (name, values, total) in the print's
    // font, thousandths of a millimetre; 0: two millimetres a display character.
    int Millesimi = 0;
};

struct DescrizioneStampa {
    std::vector<CampoStampa> Campi;
    std::vector<int> Griglia; // the grid's columns in display order: field indices
    bool UnRecord = false;    // the one-record view is printed: no totals line
    bool Orizzontale = false;
    bool NumeraPagine = true;
    bool MemoEstesi = false;
    FontStampa Font;
};

// Whether any visible field carries the totals flag (never in the one-record view).
bool TotaliPresenti(const DescrizioneStampa &d);
// The expression of a column: riga "DETTAGLI" or "TOTALI".
QString FormattazioneCampoReportLSTAvanzato(const CampoStampa &c, const QString &riga);
QString TestoProgettoAvanzato(const DescrizioneStampa &d);
// The visible fields whose data column the advanced project leaves out, as
// wider than the page, in field order.
QStringList ColonneFuoriPagina(const DescrizioneStampa &d);
QString TestoProgettoStandard(const FontStampa &font);

// What the window prints: the answer, or the one-record table in that view.
DescrizioneStampa DescriviStampa(TQueryForm &f, bool orizzontale, const FontStampa &font);

// Project names are compared without regard to case: the existing file of
// that name in any case, else the name as given.
QString FileSenzaMaiuscole(const QString &file);

// The writers of the window: the file (its folder made when missing) is
// replaced; the window's project is then current and of that kind. False
// after a message when the file cannot be written.
bool CreaFileLSTAvanzato(TQueryForm &f, const QString &file, bool orizzontale, const FontStampa &font);
bool CreaFileLSTStandard(TQueryForm &f, const QString &file, const FontStampa &font);

} // namespace curavel
