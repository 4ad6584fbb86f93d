#pragma once
// A read-only table model over an open IBQuery. Rows come from the query's own
// buffer and are fetched a block at a time as the view scrolls, so a big table
// opens without reading every row. The model also keeps the column order (the
// query's fields can be moved, as the stored layouts require), the titles and
// the colours of columns and titles.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QTableView;

namespace curavel {

class IBQuery;

// The kinds of field that searches and sorts tell apart.
enum class GenereCampo { Testo, Numero, Data, Blob };

class TModelloQuery : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModelloQuery(QObject *parent = nullptr);

    static constexpr int Blocco = 256; // rows fetched at a time

    void SetQuery(IBQuery *q);
    IBQuery *Query() const { return q_; }

    // The query was opened or closed: columns back to the query's field order,
    // default titles and colours, and the first block of rows.
    void Ricarica();
    // The query about to be closed and opened again (its transaction
    // restarting): the views hear of it once, when Ricarica or RicaricaRighe
    // gives them the new rows; until then the model shows no data.
    void Sospendi();
    // The query opened again on a statement of the same fields: the new rows
    // under the same columns, titles and colours, so the views keep their
    // header, widths and hidden columns. A query closed, or with other
    // fields, loads as Ricarica does.
    void RicaricaRighe();

    // Columns, in the current order.
    int CampoDiColonna(int colonna) const;         // index of the query's field, -1 when out of range
    int ColonnaPerNome(const QString &nome) const; // -1 when absent (case-insensitive)
    QString NomeCampo(int colonna) const;
    QString Origine(int colonna) const; // "TABLE.FIELD" in upper case, empty for an expression
    GenereCampo Genere(int colonna) const;
    // Moves the field at `da` to index `a`, the others shifting as a list does.
    void SpostaCampo(int da, int a);

    QString Titolo(int colonna) const;
    void ImpostaTitolo(int colonna, const QString &titolo);
    // Readable titles by field name (UTF-8); fields the query lacks are skipped.
    // Until the next Ricarica, so a window gives them each time its list opens.
    using TitoloCampo = std::pair<const char *, const char *>;
    void ImpostaTitoli(std::span<const TitoloCampo> titoli);
    QColor Colore(int colonna) const; // invalid: the grid's own colour
    void ImpostaColore(int colonna, const QColor &colore);
    QColor ColoreTitolo(int colonna) const;
    void ImpostaColoreTitolo(int colonna, const QColor &colore);
    void AzzeraColoriTitoli();
    // The background of a whole row, asked row by row (an invalid colour
    // leaves the column's or the grid's own); repaints at once.
    void ImpostaColoreRiga(std::function<QColor(int riga)> colore);
    // A column that holds stored colour values ($00BBGGRR) shows each row's
    // colour in place of the number; until the next Ricarica.
    void ImpostaColonnaColori(int colonna);
    bool ColonnaColori(int colonna) const;
    int LarghezzaNascosta(int colonna) const;
    void ImpostaLarghezzaNascosta(int colonna, int larghezza);

    // Display text of a value in the library's formats.
    static QString Testo(const QVariant &v);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A list opened on a row in its middle (IBQuery::SQLPrecedenti): whether
    // rows before the first one shown may still come, and up to `righe` of
    // them put above it; answers how many came. The rows shown keep their
    // places in the views (their numbers grow).
    bool HaPrecedenti() const;
    // The query's row `riga` changed in place (read again): the views repaint it.
    void RigaCambiata(int riga);
    int PrelevaPrecedenti(int righe = Blocco);

    // Every row the query has still to give read at once, under the busy
    // cursor: Ctrl+End in any plain view over the model (through proxies
    // too) reads them before the view moves, so it lands on the last row
    // and not on the last one read so far.
    void PrelevaTutte();
    // The rows up to `riga` read (a view makes a row current only once it has
    // it); false when the query has no such row. The free PrelevaFino.
    bool PrelevaFino(int riga);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Colonna {
        int campo = 0;
        QString titolo;
        QColor colore, coloreTitolo;
        bool colori = false;
        int larghezzaNascosta = 64;
    };
    IBQuery *q_ = nullptr;
    std::vector<Colonna> colonne_;
    QStringList campi_; // the query's fields the columns were made from
    std::function<QColor(int)> coloreRiga_;
    int righe_ = 0;
    bool sospeso_ = false; // between Sospendi and the reload that ends it
    bool valida(int colonna) const { return colonna >= 0 && colonna < int(colonne_.size()); }
};

// The one loop that reads a model up to a row: any item model's rows up to
// `riga` fetched as its views fetch them (canFetchMore and fetchMore at its
// root); false when the model has no such row.
bool PrelevaFino(QAbstractItemModel *modello, int riga);

// Display formats of a query's fields, kept on the query itself so that its
// grid and the frames that show its current row read the same: the fields
// named are amounts shown with the thousands separator and that many
// decimals. They last as long as the query, across reopenings.
void ImpostaFormatoImporto(IBQuery *q, const QStringList &campi, int decimali);
// The fields named are times shown as hours and minutes ("hh:nn").
void ImpostaFormatoOra(IBQuery *q, const QStringList &campi);
// The display text of a value of the query's field: its format, or Testo.
QString TestoCampo(const IBQuery *q, const QString &campo, const QVariant &v);

// Column helpers shared by the grids: widths and visibility that survive hiding,
// a field moved with its width, and the base widths of a freshly opened query.
int LarghezzaColonna(const QTableView *vista, int colonna);
void ImpostaLarghezzaColonna(QTableView *vista, int colonna, int larghezza);
void ImpostaVisibileColonna(QTableView *vista, int colonna, bool visibile);
void SpostaColonna(QTableView *vista, int da, int a);
// The narrowest width that shows a column's title and the usual value of its
// kind whole: a date, a time, a number, a code or a text of its length (up to 30).
int LarghezzaMinimaColonna(const QTableView *vista, int colonna);
// The row `riga` of a view over a TModelloQuery (its last row when the list
// is shorter) made current, in the view's column, and its query moved to it;
// false on an empty list or a negative row.
bool PosizionaRiga(QTableView *vista, int riga);
// Every column as wide as LarghezzaMinimaColonna.
void LarghezzeBase(QTableView *vista);
// The columns narrower than LarghezzaMinimaColonna widened to it: after a
// window gave its titles and widths, before a stored layout, which wins.
void AllargaColonneStrette(QTableView *vista);

// Colour values as the layout tables hold them ($00BBGGRR); 0 stands for "none".
QColor DaValoreColore(int valore);
int AValoreColore(const QColor &colore);

} // namespace curavel
