#pragma once
// The stored column layouts of grids (STOASP1): reading the rows of one grid,
// telling whether a grid's columns differ from them, and applying them to a
// table view over a TModelloQuery. Shared by the data grid and the plain grids.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QTableView;

namespace curavel {

class IBDatabase;

struct TRigaAspetto {
    QString nomeCampo;
    int larghezza = 0;
    int posizione = 0;
    QString nomeColonna;
    QVariant ordinamento; // null: not sorted
    int visibile = 1;
    int colore = 0;
    QString origine;
};

// The three lines that select the rows of one grid.
QStringList RigheChiaveAspetto(int situazione, int utente, int progetto);

// "SELECT * FROM" the table (its name written as given), the key lines, and
// "ORDER BY Posizione" when asked. Runs in its own transaction.
std::vector<TRigaAspetto> LeggiRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente,
                                            int progetto, bool ordinate);

// The stored rows differ from the view's columns: another number of rows, or a
// row at position i with another field name, position or width than column i.
bool AspettoDiverso(const QTableView *vista, const std::vector<TRigaAspetto> &righe);

// First pass: each row's field moves to its position. Second pass: the field's
// column takes width, title, colour and visibility. Rows naming a field the
// query no longer has, or a position out of range, are skipped. A colour 0
// gives the grid's own colour back when `coloreZeroAzzera`, else leaves it.
void ApplicaRigheAspetto(QTableView *vista, const std::vector<TRigaAspetto> &righe, bool coloreZeroAzzera);

// The one writer of a grid's layout: the stored rows of the grid replaced by
// one row per column of the view (over a TModelloQuery), in a private
// transaction. ordinamento gives a column's sort mark (null for none); texts
// are cut to their columns, titles to lunghezzaTitolo. tabellaSQL is written
// as given.
void ScriviRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente, int progetto,
                        QTableView *vista, const std::function<QVariant(int)> &ordinamento = {},
                        int lunghezzaTitolo = 80);

} // namespace curavel
