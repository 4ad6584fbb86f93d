#pragma once
// The stored column layouts of grids (STOASP1): reading the rows of one grid,
// telling whether a grid's columns differ from them, and applying them to a
// table view over a TModelloQuery. Shared by the data grid and the plain grids.
// The data grid reads what it needs of the store (its options, its layout
// rows, the primary key that orders it) in one go and keeps it while its
// window lives: TImpostazioniGriglia.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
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
// "ORDER BY Posizione" when asked. Runs in its own read-only transaction.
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
// as given. Answers the rows as stored, in position order (none when the view
// has no TModelloQuery).
std::vector<TRigaAspetto> ScriviRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente,
                                             int progetto, QTableView *vista,
                                             const std::function<QVariant(int)> &ordinamento = {},
                                             int lunghezzaTitolo = 80);

// The stored rows of one grid deleted, in a private transaction.
void CancellaRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente, int progetto);

// A user's grid options (SETGRID): colour values (0: the grid's own) and the
// two search switches, as stored.
struct TOpzioniGriglia {
    bool presenti = false; // the user has a row
    int coloreRecord = 0, coloreIndicizzati = 0, coloreOrdinato = 0;
    int timerRicerca = 0, ricercaSempre = 0;
};

// Where one data grid keeps its settings. tabellaChiave names the table whose
// primary key orders the grid when no stored sort does (empty: none), on
// databaseChiave (the grid's query's database).
struct TChiaveImpostazioni {
    IBDatabase *database = nullptr;
    QString tabellaAspetto, tabellaOpzioni; // written as given
    int situazione = 0, utente = 0, progetto = 0;
    IBDatabase *databaseChiave = nullptr;
    QString tabellaChiave;
    bool operator==(const TChiaveImpostazioni &) const = default;
};

// The settings of one data grid, read on first need in ONE read-only
// transaction (read committed, read): the user's options, the layout rows in
// position order and, when the rows hold no sort mark and the table lives in
// the same database, the table's primary key. Kept until the grid (its window)
// goes or the place changes; the grid's writes of its layout go through here
// and keep the copy equal to the store.
class TImpostazioniGriglia {
public:
    // The settings for that place: read now when not held for it.
    void Carica(const TChiaveImpostazioni &chiave);
    bool Caricate() const { return caricate_; }

    const TOpzioniGriglia &Opzioni() const { return opzioni_; }
    const std::vector<TRigaAspetto> &Righe() const { return righe_; }
    // The primary key's field names in key order, as the catalogue holds them;
    // read in a read-only transaction of its own when the first reading left it out.
    QStringList ChiavePrimaria();

    // The layout written (ScriviRigheAspetto) and kept as written.
    void ScriviAspetto(QTableView *vista, const std::function<QVariant(int)> &ordinamento, int lunghezzaTitolo);
    // The layout deleted (CancellaRigheAspetto): no rows kept.
    void CancellaAspetto();
    // Someone else may have changed the store (the personalisation dialog):
    // the next Carica reads again.
    void Dimentica() { caricate_ = false; }

private:
    TChiaveImpostazioni chiave_;
    bool caricate_ = false;
    TOpzioniGriglia opzioni_;
    std::vector<TRigaAspetto> righe_;
    std::optional<QStringList> chiavePrimaria_;
};

} // namespace curavel
