#pragma once
// The table editor of the look-up library: the rows of a small table in an
// editable table, "Nuovo" adds a row, "Elimina" drops the current one, "Salva"
// writes every change in one transaction. The primary key identifies the rows,
// so its columns are always shown.
#include <QDialog>
#include <QVariant>
#include <utility>
#include <vector>

#include "ComuneTorvik.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace curavel {
class IBDatabase;
}

namespace curavel::torvik {

class TRVMForm : public QDialog {
    Q_OBJECT
public:
    // campi: the editable columns of the request with their labels.
    TRVMForm(QWidget *parent, IBDatabase *dati, IBDatabase *impostazioni, int utente, const StrutturaTabella &struttura,
             CodiciRVM codici, const std::vector<std::pair<QString, QString>> &campi);

    QTableView *Tabella;
    QPushButton *ButtonNuovo, *ButtonElimina, *ButtonSalva, *ButtonChiudi;

    // Reads the rows again; unsaved changes are dropped.
    void Carica();
    // Writes the changes; false (after telling the user) when nothing was written.
    bool Salva();
    bool Modificato() const { return modificato_; }
    QStandardItemModel *Modello() const { return modello_; }
    void SalvaPosizione();

    void reject() override;

private:
    QVariant valoreCella(int riga, int colonna) const;
    void segnaModificata(int riga);

    IBDatabase *dati_, *impostazioni_;
    int utente_;
    const StrutturaTabella &struttura_;
    CodiciRVM codici_;
    QStringList colonne_;           // shown, key columns first when the request lacks them
    std::vector<int> tipi_, scale_; // SQL type and scale of each column
    QStandardItemModel *modello_;
    std::vector<QVariantList> eliminate_; // keys of the rows dropped since the last reading
    bool modificato_ = false;
    bool caricamento_ = false;
};

} // namespace curavel::torvik
