#pragma once
// "Costi netti": the facility's percentage of a document row and the net
// cost left to the professional, each computed from the other against the
// row's unit price. The dialog writes nothing: the rows frame reads the
// percentage after Ok and writes the row itself.
#include <QDialog>
#include <optional>

#include "platform/Importo.h"

class QLineEdit;
class QPushButton;

namespace curavel {

struct RegolaNumero;

class TCostiNetForm : public QDialog {
public:
    TCostiNetForm(QWidget *owner, Importo percentuale, Importo prezzo);

    QLineEdit *EditPercentuale, *EditCostoNetto;
    QPushButton *ButtonPercentuale, *ButtonCostoNetto;
    QPushButton *ButtonOk, *ButtonCancel;

    Importo Prezzo() const { return prezzo_; }
    // After Ok: the percentage the operator left, as the row holds it; none
    // when the field is empty.
    std::optional<Importo> Percentuale() const;

private:
    void percentualeDigitata();
    void costoDigitato();
    void ButtonOkClick();
    Importo prezzo_;
};

// A number as the two price dialogs show it: decimal comma, no thousands
// separator, no trailing zeros.
QString TestoNumeroRiga(Importo valore);
// A typed number while it is being typed, for the figure computed from it:
// 0 for a text that is not one, none for a number its field cannot hold (no
// figure can be computed from it).
std::optional<Importo> NumeroDigitato(const QString &testo, const RegolaNumero &regola);

} // namespace curavel
