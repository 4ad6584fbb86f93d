#pragma once
// Report projects: the model, its reader and its writer, and the data of one
// print. Below the areas, so that whoever prepares a print (the report
// library, the query library) reads and writes the same projects; drawing
// them is the report library's. The file format is described in
// ProgettoReport.cpp.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Esito.h"
#include "platform/Importo.h"

namespace curavel {

// The data of one print, as read from the temporary tables.
struct DatiReport {
    struct Colonna {
        QString nome;
        bool numerica = false;
        int decimali = 0; // for the totals of a numeric column
    };
    std::vector<Colonna> colonne;                     // of the rows table
    std::vector<std::vector<QString>> righe;          // texts in the library's formats
    std::vector<std::vector<Importo>> numeri;         // numeric value of each cell (0 for text), for the totals
    std::vector<std::pair<QString, QString>> testata; // field and text of the head row of page 1
    // Every head row by its NPAGINA, and the NPAGINA of each row (0 when absent).
    std::vector<std::pair<int, std::vector<std::pair<QString, QString>>>> testatePagine;
    std::vector<int> pagine;
    int IndiceColonna(const QString &nome) const;
    QString ValoreTestata(const QString &campo) const;
    // The head row of one page (page 1's when that page has none).
    const std::vector<std::pair<QString, QString>> &TestataPagina(int pagina) const;
};

struct ProgettoReport {
    struct Colonna {
        QString campo, intestazione;
        int larghezza = 10; // relative width
        bool destra = false;
        QString condizione; // head field that must be set for the column to print
        bool aCapo = false; // a text too long for the column goes on over more lines of its row
    };
    struct Intestazione {
        QString testo;            // with {FIELD} taken from the page's head row
        QChar stile = 'N';        // T title, G bold, N normal
        QChar allineamento = 'S'; // S left, C centre, D right
    };
    struct Evidenza {
        QString campo, valore; // rows whose field holds the value are shaded
        QStringList colonne;   // only these cells; empty: the whole row
    };
    // The look of the rows whose field holds a value (a line's kind).
    struct StileRiga {
        QString campo, valore;
        QString stili;       // letters: G bold, C italic, T larger, L rule over the cells
        QStringList colonne; // only these cells; empty: the whole row
    };
    // A text or frame placed on every page of a form whose condition holds.
    struct Elemento {
        bool riquadro = false;                           // a frame (a rule when its height is 0) instead of a text
        double x = 0, y = 0, larghezza = 0, altezza = 0; // millimetres in the printable area
        QString testo;                                   // with {FIELD} from the page's head row
        QChar stile = 'N';                               // T title, G bold, N normal, P small
        QChar allineamento = 'S';
        QString condizione;
    };
    struct Area {
        double x = 0, y = 0, larghezza = 0, altezza = 0;
        QString condizione;
    };
    QString titolo;
    std::vector<std::pair<QString, QString>> testate; // field, label
    std::vector<Intestazione> intestazioni;
    std::vector<Colonna> colonne;
    std::vector<std::pair<QString, QString>> totali; // field, label
    std::vector<Evidenza> evidenze;
    QString nota, etichettaNota; // rows with this field set print it as a block of text
    bool saltoPagina = false;    // each NPAGINA on pages of its own
    bool orizzontale = false;
    bool griglia = false; // a line under every row
    std::vector<StileRiga> stiliRiga;
    // A form: one page per head row, drawn only by its elements and its table.
    bool modulo = false;
    std::vector<Elemento> elementi;
    std::optional<Area> tabella; // where the page's rows go; none: no table
    // A label sheet: each row of the rows table one label, drawn by the elements.
    struct Foglio {
        int colonne = 1, righe = 1;                                  // labels across and down a page
        double larghezza = 0, altezza = 0, spazioX = 0, spazioY = 0; // millimetres
    };
    std::optional<Foglio> etichette;

    // Reads a project; fails telling the line and the reason when the text
    // does not follow the format.
    static Esito Leggi(const QString &testo, ProgettoReport &progetto);
    // The plain tabular layout of every column of the rows table but the keys.
    static ProgettoReport Predefinito(const DatiReport &dati);
    // The project as text, in the file format.
    QString Testo() const;
    // Goes through when every field it names exists in the data; else tells the one missing.
    Esito Compatibile(const DatiReport &dati) const;
};

// Whether a condition holds for a head row: terms joined by "&", each FIELD
// (set and not 0), !FIELD (empty or 0) or FIELD op value with op one of
// = <> > < >= <=, numbers compared as numbers. An empty condition holds.
bool VerificaCondizione(const QString &condizione, const std::vector<std::pair<QString, QString>> &testata);
// Whether a condition is written by those rules.
bool CondizioneValida(const QString &condizione);

} // namespace curavel
