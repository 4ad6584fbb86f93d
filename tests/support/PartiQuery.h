#pragma once
// The query window as the tests reach it: its widgets by their object names
// (Parte), its two grids, the field grid's model, the answer as the grid
// shows it and as its engine reads it.
#include <QAbstractItemModel>
#include <QTableView>

#include "Parti.h"
#include "foundation/ModelloQuery.h"
#include "query/GrigliaCampi.h"
#include "query/MotoreQuery.h"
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

// The engine's answer, every row fetched, each as its values joined by "|" in
// the library's formats (a binary value as its bytes); "(chiusa)" when no
// answer is open.
inline QStringList RigheMotore(TMotoreQuery &m)
{
    if (!m.RispostaAperta())
        return {QStringLiteral("(chiusa)")};
    QStringList out;
    const int righe = m.ContaRisposta(), colonne = int(m.NomiCampiRisposta().size());
    for (int r = 0; r < righe; ++r) {
        QStringList riga;
        for (int c = 0; c < colonne; ++c) {
            const QVariant v = m.ValoreRisposta(r, c);
            riga << (v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                         : TModelloQuery::Testo(v));
        }
        out << riga.join('|');
    }
    return out;
}

} // namespace curavel::test
