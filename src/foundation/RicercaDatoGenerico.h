#pragma once
// Free-text search over the rows a grid shows: the first field whose text
// contains the searched text, record after record, column after column.
#include <QString>

class QLabel;
class QPlainTextEdit;

namespace curavel {

class TRVMGrid;

// modo "INIZIALE" asks the text and starts from the first record; "SUCCESSIVA"
// goes on after the selected column of the current record. contatore and
// colonna are the caller's, kept between calls. True when a field was found.
bool RicercaDatoGenerico(TRVMGrid *griglia, QString &testo, QLabel *totale, QLabel *record, QPlainTextEdit *memo,
                         const QString &modo, int &contatore, int &colonna, bool cercaMemo);

} // namespace curavel
