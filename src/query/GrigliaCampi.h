#pragma once
// The field grid of a query: one row per field, with the code that says what
// the row is (Mostra) and the condition written for it. A plain list kept in
// Numero order: the engine reads it, the window shows it through
// TModelloGriglia, and the Paradox work table INTTMP stores it.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <vector>

namespace curavel {

class TabellaParadox;

struct RigaGriglia {
    int Numero = 0;
    QString Nome;
    int Mostra = 1;
    QString Condizione;
    friend bool operator==(const RigaGriglia &, const RigaGriglia &) = default;
};

// Row codes.
namespace Mostra {
inline constexpr int Nascosto = 0; // a field the answer does not show
inline constexpr int Mostrato = 1; // a field the answer shows
inline constexpr int MostratoStorico = 5;
inline constexpr int Comune = 6;       // the common field of a side-by-side query
inline constexpr int TabellaLeft = 9;  // linked table, LEFT JOIN ("CLIENTI = A")
inline constexpr int TabellaRight = 3; // linked table, RIGHT JOIN
inline constexpr int Join = 8;         // join condition ("A.CODICE" = Condizione)
inline constexpr int Blocco = 7;       // lock row; end of a part
inline constexpr int Successiva = 4;   // link of a successive query; end of a part
} // namespace Mostra

// The rows the user may edit (condition, shown or hidden); the others only
// the program changes.
bool RigaModificabile(int mostra);
// A field row (0, 1, 5, 6) and whether the answer shows it.
bool RigaCampo(int mostra);
bool RigaMostrata(int mostra);
bool RigaTabellaCollegata(int mostra);
// The letter of a linked table a row carries: the last of "CLIENTI = A", the
// first of "A.CODICE"; none for the main table's rows and the special rows.
QChar LetteraRiga(const RigaGriglia &r);
// The fill colour of a row code; invalid for the grid's own painting.
QColor ColoreRiga(int mostra);

class TGrigliaCampi {
public:
    // The widths inside (a Firebird name of 31 with a linked table's "A."
    // before it); the Paradox grid and the stored grids hold fewer.
    static constexpr int LunghezzaNome = 33, LunghezzaCondizione = 1024;
    static constexpr int LunghezzaNomeParadox = 27, LunghezzaCondizioneParadox = 255;

    // On for the program's own edits (appending rows, changing special rows).
    bool ModificaInterna = false;

    const std::vector<RigaGriglia> &Righe() const { return righe_; }
    int Conta() const { return int(righe_.size()); }
    const RigaGriglia &Riga(int indice) const { return righe_[size_t(indice)]; }
    int IndiceDiNumero(int numero) const;        // -1 when absent
    int IndiceDiNome(const QString &nome) const; // first exact match, -1 when absent

    // 1 for an empty grid, otherwise the last Numero plus 1.
    int GeneraNumero() const;
    // The identifier of the next linked table: "A." for the first, then the
    // letter after the highest any row carries; empty past "Z.".
    QString ProssimoIdentificatore() const;

    // Program edits (refused unless ModificaInterna is on): a row appended
    // with the next Numero, or any row replaced whole. False when refused.
    bool Aggiungi(const QString &nome, int mostra, const QString &condizione = {});
    bool SostituisciRiga(int indice, const RigaGriglia &riga);
    bool Elimina(int indice);
    void Svuota();
    // Rows as a whole (a stored grid loaded, a program rebuild): sorted on Numero.
    void Imposta(std::vector<RigaGriglia> righe);

    // The user's edits: only Condizione of rows 0/1/5/6 (any row with
    // ModificaInterna), at most LunghezzaCondizione characters.
    bool ImpostaCondizione(int indice, const QString &condizione);
    // Shown/hidden, the window's F3 and its buttons: rows 0/1 only.
    bool ImpostaMostra(int indice, int mostra);

    // The first row whose Nome or Condizione is longer than the widths given,
    // as a message naming the row; empty when every row fits.
    QString VerificaLunghezze(int nome, int condizione) const;

    // The Paradox work table INTTMP: Numero, Nome (27), Mostra, Condizione (255).
    static void CreaTabellaParadox(const QString &percorso);
    // Writes the rows into an open INTTMP table, replacing what it held;
    // a row too long for it is refused by name (ParadoxError), nothing written.
    void ScriviParadox(TabellaParadox &t) const;
    void LeggiParadox(TabellaParadox &t);

    // Tells the model about changes.
    std::function<void()> Cambiata;

private:
    void cambiata()
    {
        if (Cambiata)
            Cambiata();
    }
    std::vector<RigaGriglia> righe_;
};

// The grid as the window shows it: Nome, Mostra (title "M") and Condizione;
// only Condizione is edited, as the grid allows.
class TModelloGriglia : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { ColNome, ColMostra, ColCondizione };
    explicit TModelloGriglia(TGrigliaCampi *griglia, QObject *parent = nullptr);
    TGrigliaCampi *Griglia() const { return g_; }
    // The longest Condizione typed (the Paradox window's grid holds 255).
    int LunghezzaCondizione = TGrigliaCampi::LunghezzaCondizione;
    void Ricarica();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TGrigliaCampi *g_;
    int righe_ = 0; // the rows the view was last told of
};

} // namespace curavel
