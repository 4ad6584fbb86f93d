#pragma once
// The query window as the tests reach it: its widgets by their object names
// (Parte), its two grids, the field grid's model and the answer as the grid
// shows it.
#include <QAbstractItemModel>
#include <QTableView>

#include "Parti.h"
#include "query/GrigliaCampi.h"
#include "query/QueryForm.h"

namespace curavel::test {

// The window's two grids by their names: the field grid and the answer's.
inline QTableView *GrigliaCampi(const TQueryForm &f) { return Parte<QTableView>(f, "DBGrid1"); }
inline QTableView *GrigliaRisposta(const TQueryForm &f) { return Parte<QTableView>(f, "DBGrid2"); }
// The field grid's model, where a condition is typed.
inline TModelloGriglia *ModelloCampi(const TQueryForm &f)
{
    return static_cast<TModelloGriglia *>(GrigliaCampi(f)->model());
}
inline TModelloGriglia *ModelloCampi(const TQueryForm *f) { return ModelloCampi(*f); }
// The text of an answer cell as the grid shows it.
inline QString TestoMostrato(const TQueryForm &f, int riga, int campo)
{
    QAbstractItemModel *m = GrigliaRisposta(f)->model();
    return m->index(riga, campo).data().toString();
}
inline QString TestoMostrato(const TQueryForm *f, int riga, int campo) { return TestoMostrato(*f, riga, campo); }

} // namespace curavel::test
