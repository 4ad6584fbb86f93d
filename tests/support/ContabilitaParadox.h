#pragma once
// The accounting program's folder as the tests lay it out: its Paradox tables,
// empty, in their subfolders, and a way to fill them.
#include <QString>
#include <QVariantMap>
#include <vector>

namespace curavel::test {

class ContabilitaParadox {
public:
    // Creates every table under `cartella` (which ends with "/").
    explicit ContabilitaParadox(const QString &cartella);
    const QString &Cartella() const { return cartella_; }

    // The file of a table by the names the program uses ("INITAB\BANCHE", "BANCHE.DB").
    QString Percorso(const QString &relativa, const QString &file) const;
    // Appends rows, each a map of field name to value.
    void Aggiungi(const QString &relativa, const QString &file, const std::vector<QVariantMap> &righe) const;
    // A few rows in every code table, the chart of accounts and the company settings.
    void RigheDiProva() const;
    // The suppliers' tables: an empty FORNITO.DB, DITTE.DB given the code
    // width NumCaratteri (its rows kept) and DITCUST.DB with one row.
    void TabelleFornitori(int numCaratteri, int formattDiffCliFor = 0, int numCarFor = 0) const;

private:
    QString cartella_;
};

} // namespace curavel::test
