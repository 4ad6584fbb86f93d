#pragma once
// The local SQL of the Paradox query window: the tables a statement names
// between double quotation marks (a file of the answer's folder, or a path)
// are read through the Paradox layer into an in-memory SQLite database, the
// names rewritten to them, and the statement run there. Quoted dates written
// 'mm/dd/yyyy' compare as dates; ASCENDING and DESCENDING are read as ASC and
// DESC. A table may also be one held in memory under a name (the computed
// columns of the main archive's answer). The answer is a read-only table model.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

#include "platform/Paradox.h"

namespace curavel {

class TRispostaParadox : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRispostaParadox(QObject *parent = nullptr);
    ~TRispostaParadox() override;

    QStringList SQL;   // the statement as lines
    QString Cartella;  // folder of the tables named without a path

    // Runs SQL; false with the reason when a table cannot be read or the
    // statement is refused (the answer is then closed).
    bool Apri(QString &errore);
    void Chiudi();
    bool Attiva() const { return attiva_; }

    // The tables the statement names, as the paths read (for messages and tests).
    QStringList TabelleLette() const { return tabelle_; }
    const QStringList &NomiCampi() const { return campi_; }
    QVariant Valore(int riga, int colonna) const;
    // Every row of the answer, each with a value for every column.
    const std::vector<std::vector<QVariant>> &Righe() const { return righe_; }
    // The Paradox type of a column read straight from a table's field; for
    // an expression the kind of its first value (Alfa when all are empty).
    TipoCampoParadox TipoColonna(int colonna) const;

    // A table held in memory under `nome`, and the answer made its whole
    // selection ("SELECT *" and "FROM" the name) without running anything.
    void ImpostaTabella(const QString &nome, const QStringList &campi, const std::vector<TipoCampoParadox> &tipi,
                        std::vector<std::vector<QVariant>> righe);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    struct TabellaMemoria {
        QStringList campi;
        std::vector<TipoCampoParadox> tipi;
        std::vector<std::vector<QVariant>> righe;
    };

private:
    bool attiva_ = false;
    QStringList campi_, tabelle_;
    std::vector<QString> tipi_; // declared types of the columns
    std::map<QString, TabellaMemoria> memoria_; // by upper-case name
    std::vector<std::vector<QVariant>> righe_;
};

} // namespace curavel
