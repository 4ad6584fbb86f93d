#pragma once
// The small lists of the linked-tables and visible-fields dialogs: rows of
// values shown read-only in a grid, changed only by the dialogs' commands.
// Over the main archive they live in memory; the Paradox window keeps each
// one also in its Paradox work file under the work folder's "QELQSTO", taken
// through StatoTabella and handed back to EliminaTabella when the dialog ends.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TabelleLavoro.h"
#include "platform/Paradox.h"

class QTableView;
class QWidget;

namespace curavel {

struct ColonnaLista {
    QString Nome;
    TipoCampoParadox Tipo = TipoCampoParadox::Alfa;
    int Lunghezza = 0;  // characters of the Paradox file's text column
    QString Titolo;     // empty: not shown
    int Larghezza = 10; // shown width, in characters
};

class TListaLavoro : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TListaLavoro(std::vector<ColonnaLista> colonne, QObject *parent = nullptr);
    ~TListaLavoro() override;

    // The Paradox file behind the list: `cartella` + `nome`. Asked for its state,
    // created when it is not free, emptied and kept open; the list is written
    // into it after every command. ParadoxError, the file closed, when it cannot
    // be made. `chiavi`: the leading columns of the file's primary index.
    void PreparaFile(const QString &cartella, const QString &nome, int chiavi = 0);
    bool FilePreparato() const { return preparato_; }
    QString PercorsoFile() const { return file_ ? file_->Percorso() : QString(); }
    // Hands the file back: a numbered substitute is deleted, the standard file stays.
    void RilasciaFile();

    int Conta() const { return int(righe_.size()); }
    int Colonna(const QString &nome) const;
    QVariant Valore(int riga, const QString &colonna) const;
    QString Testo(int riga, const QString &colonna) const { return Valore(riga, colonna).toString(); }
    int Intero(int riga, const QString &colonna) const { return Valore(riga, colonna).toInt(); }

    void Svuota();
    void Aggiungi(const std::vector<QVariant> &valori);
    // Every row at once (one change for the grid, however many rows).
    void Riempi(std::vector<std::vector<QVariant>> righe);
    void Imposta(int riga, const QString &colonna, const QVariant &valore);
    // Writes the rows into the file, when there is one.
    void Scrivi();
    // The rows as the file holds them (for checks); none without a file.
    std::vector<std::vector<QVariant>> LeggiFile() const;

    // The fill colour of a row; none for the grid's own painting.
    std::function<QColor(int riga)> Colore;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // A read-only grid over the list, its hidden columns hidden and widths set.
    QTableView *Griglia(QWidget *parent, const QString &nome);

private:
    std::vector<ColonnaLista> colonne_;
    std::vector<std::vector<QVariant>> righe_;
    std::unique_ptr<TabellaLavoro> file_;
    QString nomeStandard_;
    bool preparato_ = false;
};

// The navigator of a grid: first, prior, next, last.
QWidget *Navigatore(QWidget *parent, const QString &nome, QTableView *griglia);

} // namespace curavel
