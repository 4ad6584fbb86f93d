#pragma once
// "Prezzo unitario scontato": a discounted unit price, computed from the
// current price and a discount percentage when the discount is left, or typed
// directly. The dialog writes nothing: the rows frame reads the discounted
// price after Ok and writes the row itself.
#include <QDialog>
#include <optional>

#include "platform/Importo.h"

class QLineEdit;
class QPushButton;

namespace curavel {

class TInsSconForm : public QDialog {
public:
    TInsSconForm(QWidget *owner, Importo prezzo);

    QLineEdit *EditPrezzoCorrente, *EditPercSconto, *EditImportoScontato;
    QPushButton *ButtonPrezzoCorrente, *ButtonPercSconto, *ButtonImportoScontato;
    QPushButton *ButtonOk, *ButtonCancel;

    // After Ok: the discounted unit price, as the row holds it; none when the
    // field is empty (the row keeps its price).
    std::optional<Importo> ImportoScontato() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void CalcolaSconto();
    void ButtonOkClick();
    // A discount typed and not yet computed (its field not left): Ok computes it first.
    bool scontoDigitato_ = false;
};

} // namespace curavel
