#pragma once
// The column layout of a plain grid (a table view over a TModelloQuery, with no
// sort of its own) in STOASP1: order, widths, titles, colours and visibility.
class QTableView;

namespace curavel {

class IBDatabase;

// Stores the layout when it differs from the stored one; only while the
// grid's query is open. Database errors reach the caller (IBError).
void SalvaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia);
// Applies the stored layout to the open query's columns; faulty rows are skipped.
void CaricaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia);

} // namespace curavel
