#pragma once
// The colour codes of the practice (COLORI): a one-character code, the colour
// painted and a description. Other windows open it as a picker: positioned on
// the code they hold, it answers mrOk with the chosen row current in QueryColori.
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"

class QPushButton;
class QTableView;

namespace curavel {

class IBQuery;

// The list as the grid paints it: the colour's name on a cell of that colour.
class TModelloColori : public TModelloQuery {
public:
    using TModelloQuery::TModelloQuery;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The sixteen named colours the codes use: the name of a colour value, empty
// for any other value.
QString NomeColore(int valore);

class TColoriForm : public TFormCuravel {
    Q_OBJECT
public:
    TColoriForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TColoriForm() override;

    void Inizializzazione();
    // Picker mode: the list positioned on the code (exact match) when it is not empty.
    void SettaPerRicerca(const QString &codice);
    bool ModalitaRitorno() const { return modalitaRitorno_; }

    IBQuery *QueryColori;
    TModelloColori *SourceColori;
    QTableView *GridColori;
    QPushButton *ButtonRitorna, *ButtonChiudi;

protected:
    int SituazioneForm() const override;

private:
    void apriLista();
    void ritorna();
    bool modalitaRitorno_ = false;
};

} // namespace curavel
