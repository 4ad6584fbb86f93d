/*
 * Keeps the rows of a dialog's read-only grid as a table model, with an optional Paradox file that
 * mirrors them. Rows live in righe_, each resized to one value per column; changes are made in
 * memory and announced to the views, and the file follows when Scrivi is called. PreparaFile must
 * come first for the file to take part: until it sets preparato_, Scrivi and LeggiFile leave the
 * file alone. RilasciaFile, which the destructor runs too, closes the file and hands it back.
 * Navigatore builds a row of buttons that moves a grid's current row through its model.
 */
#include "query/ListeLavoro.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "foundation/KitForm.h"

namespace curavel {

TListaLavoro::TListaLavoro(std::vector<ColonnaLista> colonne, QObject *parent)
    : QAbstractTableModel(parent), colonne_(std::move(colonne))
{
}

TListaLavoro::~TListaLavoro() { RilasciaFile(); }

void TListaLavoro::PreparaFile(const QString &cartella, const QString &nome, int chiavi)
{
    // Folder and name are taken at the first call and ignored by later ones. nomeStandard_ keeps
    // the name asked for, because file_->Nome can become that of a numbered substitute.
    if (!file_) {
        file_ = std::make_unique<TabellaLavoro>();
        file_->Cartella = cartella;
        file_->Nome = nome;
        nomeStandard_ = nome;
    }
    try {
        // a free table (the standard one or a numbered one) comes back open and empty
        if (StatoTabella(*file_) != StatoEsisteLibera && !file_->Tabella.Aperta()) {
            QDir().mkpath(file_->Cartella);
            std::vector<CampoParadox> campi;
            // A length is passed just for text columns; the other types get 0 whatever Lunghezza
            // says.
            for (const ColonnaLista &c : colonne_)
                campi.push_back({c.Nome, c.Tipo, c.Tipo == TipoCampoParadox::Alfa ? c.Lunghezza : 0});
            TabellaParadox::Crea(file_->Percorso(), campi, chiavi);
            if (!file_->Tabella.ApriEsclusivaSeLibera(file_->Percorso()))
                throw ParadoxOccupata(QStringLiteral("La tabella %1 è in uso").arg(file_->Percorso()));
        }
        // Set before Scrivi, which returns at once while it is false and would leave the file
        // without the list's rows.
        preparato_ = true;
        Scrivi();
    } catch (const ParadoxError &) {
        // Once closed, a later Scrivi finds the table not open and returns instead of writing.
        file_->Tabella.Chiudi();
        throw;
    }
}

void TListaLavoro::RilasciaFile()
{
    // After a first release preparato_ is false, so the destructor's call does nothing more.
    if (!file_ || !preparato_)
        return;
    try {
        file_->Tabella.Chiudi();
        EliminaTabella(*file_, nomeStandard_);
    } catch (const ParadoxError &) {
        // a substitute that cannot be deleted now is emptied by the next dialog that takes it
    }
    // Back to the standard name, so that the next PreparaFile asks for that file first and not for
    // the substitute.
    file_->Nome = nomeStandard_;
    preparato_ = false;
}

int TListaLavoro::Colonna(const QString &nome) const
{
    // Case is ignored and the first match wins; with -1, Valore gives an invalid value and Imposta
    // does nothing.
    for (size_t i = 0; i < colonne_.size(); ++i)
        if (colonne_[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TListaLavoro::Valore(int riga, const QString &colonna) const
{
    const int c = Colonna(colonna);
    if (riga < 0 || riga >= Conta() || c < 0)
        return {};
    return righe_[size_t(riga)][size_t(c)];
}

void TListaLavoro::Svuota()
{
    beginResetModel();
    righe_.clear();
    endResetModel();
}

void TListaLavoro::Aggiungi(const std::vector<QVariant> &valori)
{
    std::vector<QVariant> riga = valori;
    // Short rows are filled with invalid values and long ones cut: data() indexes a row by column
    // without checking its length.
    riga.resize(colonne_.size());
    // The new row's index is the count before the insertion: with 3 rows, first and last are both
    // 3.
    beginInsertRows({}, Conta(), Conta());
    righe_.push_back(std::move(riga));
    endInsertRows();
}

void TListaLavoro::Riempi(std::vector<std::vector<QVariant>> righe)
{
    for (auto &r : righe)
        r.resize(colonne_.size());
    beginResetModel();
    righe_ = std::move(righe);
    endResetModel();
}

void TListaLavoro::Imposta(int riga, const QString &colonna, const QVariant &valore)
{
    const int c = Colonna(colonna);
    if (riga < 0 || riga >= Conta() || c < 0)
        return;
    righe_[size_t(riga)][size_t(c)] = valore;
    // The whole row is announced, not one cell, since Colore works by row and a single value can
    // change the fill of all its cells.
    emit dataChanged(index(riga, 0), index(riga, columnCount() - 1));
}

void TListaLavoro::Scrivi()
{
    if (!file_ || !preparato_ || !file_->Tabella.Aperta())
        return;
    TabellaParadox &t = file_->Tabella;
    TabellaParadox::SessioneScrittura sessione(t);
    t.Svuota();
    for (const auto &riga : righe_) {
        t.Append();
        for (size_t c = 0; c < colonne_.size(); ++c)
            t.SetValore(colonne_[c].Nome, riga[c]);
        t.Post();
    }
    sessione.Conferma();
}

std::vector<std::vector<QVariant>> TListaLavoro::LeggiFile() const
{
    std::vector<std::vector<QVariant>> out;
    if (!file_ || !preparato_)
        return out;
    // the dialog holds its file exclusively: read through its own table
    TabellaParadox &t = file_->Tabella;
    // The list stays unchanged, but the cursor of the file's table moves and is left at the end.
    t.Aggiorna();
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<QVariant> riga;
        for (const ColonnaLista &c : colonne_)
            riga.push_back(t.Valore(c.Nome));
        out.push_back(std::move(riga));
    }
    return out;
}

int TListaLavoro::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Conta(); }
int TListaLavoro::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(colonne_.size()); }

QVariant TListaLavoro::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Conta())
        return {};
    switch (role) {
    case Qt::DisplayRole: return righe_[size_t(index.row())][size_t(index.column())];
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const QColor c = Colore ? Colore(index.row()) : QColor();
        if (!c.isValid())
            return {};
        // Black text goes with a filled row, so that it stays readable whatever the palette;
        // without a fill both roles return nothing and the view uses its own colours.
        return role == Qt::BackgroundRole ? QVariant(c) : QVariant(QColor(Qt::black));
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignTop);
    default: return {};
    }
}

QVariant TListaLavoro::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && size_t(section) < colonne_.size())
        return colonne_[size_t(section)].Titolo;
    return QAbstractTableModel::headerData(section, o, role);
}

QTableView *TListaLavoro::Griglia(QWidget *parent, const QString &nome)
{
    auto *g = new QTableView(parent);
    g->setObjectName(nome);
    g->setModel(this);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
    const int carattere = g->fontMetrics().averageCharWidth();
    for (size_t c = 0; c < colonne_.size(); ++c) {
        g->setColumnHidden(int(c), colonne_[c].Titolo.isEmpty());
        // Characters become pixels plus a margin: 10 characters of 7 pixels give 82.
        g->setColumnWidth(int(c), colonne_[c].Larghezza * carattere + 12);
    }
    return g;
}

QWidget *Navigatore(QWidget *parent, const QString &nome, QTableView *griglia)
{
    auto *n = new QWidget(parent);
    n->setObjectName(nome);
    auto *l = new QHBoxLayout(n);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const struct {
        const char *nome, *testo;
        int dove; // 0 first, 1 prior, 2 next, 3 last
    } pulsanti[] = {{"nbFirst", "|<", 0}, {"nbPrior", "<", 1}, {"nbNext", ">", 2}, {"nbLast", ">|", 3}};
    for (const auto &p : pulsanti) {
        QPushButton *b = Pulsante(n, QString::fromLatin1(p.nome), QString::fromLatin1(p.testo));
        b->setFixedWidth(28);
        l->addWidget(b);
        const int dove = p.dove;
        // The grid is the connection's context object, so the connection ends with it and the
        // captured pointer is not used afterwards.
        QObject::connect(b, &QPushButton::clicked, griglia, [griglia, dove] {
            QAbstractItemModel *m = griglia->model();
            const int n = m->rowCount();
            if (n == 0)
                return;
            // Without a current row the moves count from row 0. Both ends are clamped: with 5
            // rows, next on row 4 gives min(4, 5) = 4.
            const int ora = griglia->currentIndex().isValid() ? griglia->currentIndex().row() : 0;
            const int riga = dove == 0   ? 0
                             : dove == 1 ? std::max(0, ora - 1)
                             : dove == 2 ? std::min(n - 1, ora + 1)
                                         : n - 1;
            // The current cell goes to the first visible column, since the leading ones may be
            // hidden.
            int colonna = 0;
            while (colonna < m->columnCount() && griglia->isColumnHidden(colonna))
                ++colonna;
            griglia->setCurrentIndex(m->index(riga, colonna));
        });
    }
    l->addStretch();
    return n;
}

} // namespace curavel
