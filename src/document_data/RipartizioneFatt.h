#pragma once
// The fee split of a document: how its amount is divided among professionals,
// one record per internal document to make. The data module fills it from a
// document and turns it into internal documents; the split dialog edits it in
// a grid through the table model below. A record's position gives the
// ordinal of its internal document. A decimal that was never given reads as 0.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

struct RecordRipartizione {
    QString CodiceProfessionista; // 10
    QString RagSoc;               // 64, shown only
    curavel::Importo Percentuale; // share of the document's TOTALEIMPORTI, in percent
    curavel::Importo Importo;
    QString CodicePrestazione; // 10
    curavel::Importo PercentualePrestazione;
    curavel::Importo AliquotaIva;
    int NRiga = 0; // the row the record came from, 0 when none
};

using TabellaRipartizione = std::vector<RecordRipartizione>;

// The split's fields in their order, as the grid shows them.
class TModelloRipartizione : public QAbstractTableModel {
public:
    enum Colonna {
        ColCodiceProfessionista,
        ColRagSoc,
        ColPercentuale,
        ColImporto,
        ColCodicePrestazione,
        ColPercentualePrestazione,
        ColAliquotaIva,
        ColNRiga,
        NumeroColonne
    };

    // The table stays the caller's; it must outlive the model.
    explicit TModelloRipartizione(TabellaRipartizione *tabella, QObject *parent = nullptr);

    // After the table was refilled outside the model.
    void Ricarica();
    // A new empty record at the end; its row.
    int Aggiungi();
    void Elimina(int riga);
    // The sum of the records' amounts.
    curavel::Importo TotaleImporti() const;

    static QString NomeCampo(int colonna);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Codes cut to their columns' width; decimals typed in the library's
    // formats ("1.000,00", "1000,00", "12,5"), an empty cell as 0; anything
    // else is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    TabellaRipartizione *t_;
};

} // namespace curavel
