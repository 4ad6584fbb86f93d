#pragma once
// The data grid's search dialog on one column: search text (or a date range),
// search type, upper-case comparison, order of the result, and the search on
// every column ("Generica"). The grid creates it for each search and connects
// its handlers.
#include <QDialog>
#include <functional>

#include "foundation/EditData.h"
#include "foundation/KitForm.h"

class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QButtonGroup;

namespace curavel {

class TRRVMGridForm : public QDialog {
    Q_OBJECT
public:
    explicit TRRVMGridForm(QWidget *owner = nullptr);

    QLabel *Label1, *Label2;
    QLineEdit *EditStringa;
    TGruppoRadio *EditTipoRicerca; // ">=", "LIKE %%", "LIKE %"
    QCheckBox *EditUpper;
    TGruppoRadio *EditOrdinamento; // "No", "Cresc.", "Decres."
    TEditData *EditData1, *EditData2;
    QPushButton *ButtonAggRete;
    QCheckBox *EditGenerica;
    QPushButton *ButtonEsegui;

    // Handlers connected by the grid.
    std::function<void()> OnCambioStringa;  // the search text changed
    std::function<bool(int tasto)> OnTasto; // Enter/Esc in the search and date boxes; true consumes
    std::function<void()> OnAggiungi;       // "&+"
    std::function<void()> OnEsegui;         // "Esegui"
    std::function<void()> OnCambioGenerica; // "Generica" toggled

    // Typing in the search box reacts (off while "Generica" is checked).
    bool ReagisceAlTesto = true;
    QString CaptionSalvata;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace curavel
