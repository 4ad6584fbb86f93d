#pragma once
// Free-text search over the rows a grid shows: the first field whose text
// contains the searched text, record after record, column after column. One
// routine for every grid: the data grid over a query of the archives and a
// plain table view over a Paradox table of the accounting program.
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace curavel {

class TRVMGrid;
class TabellaParadox;

// What the search needs of a grid besides its view.
struct GrigliaRicercaGenerica {
    enum class Genere { Testo, Memo, Esclusa };
    QTableView *vista = nullptr;
    std::function<bool()> attiva;              // a source with rows to search
    std::function<int()> totale;               // rows of the source, for the count label
    std::function<Genere(int colonna)> genere; // how a column of the model is searched
};

// modo "INIZIALE" asks the text and starts from the first record; "SUCCESSIVA"
// goes on after the selected column of the current record. contatore and
// colonna are the caller's, kept between calls. True when a field was found.
bool RicercaDatoGenerico(const GrigliaRicercaGenerica &griglia, QString &testo, QLabel *totale, QLabel *record,
                         QPlainTextEdit *memo, const QString &modo, int &contatore, int &colonna, bool cercaMemo);

// The data grid over its query.
bool RicercaDatoGenerico(TRVMGrid *griglia, QString &testo, QLabel *totale, QLabel *record, QPlainTextEdit *memo,
                         const QString &modo, int &contatore, int &colonna, bool cercaMemo);

// A table view over a ModelloParadox of the table: text, number, date and time
// fields are searched, memo fields with cercaMemo, the others never.
bool RicercaDatoGenerico(QTableView *griglia, TabellaParadox *tabella, QString &testo, QLabel *totale, QLabel *record,
                         QPlainTextEdit *memo, const QString &modo, int &contatore, int &colonna, bool cercaMemo);

} // namespace curavel
