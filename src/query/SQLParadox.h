#pragma once
// The local SQL of the Paradox query window: the tables a statement names
// between double quotation marks (a file of the answer's folder, or a path)
// are read through the Paradox layer into an in-memory SQLite database, the
// names rewritten to them, and the statement run there. Quoted dates written
// 'mm/dd/yyyy' compare as dates. The answer is a read-only table model.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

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

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    bool attiva_ = false;
    QStringList campi_, tabelle_;
    std::vector<std::vector<QVariant>> righe_;
};

} // namespace curavel
