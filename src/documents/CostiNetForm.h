#pragma once
// "Costi netti": the facility's percentage of a document row and the net
// cost left to the professional, each computed from the other against the
// row's unit price. The dialog writes nothing: the rows frame reads the
// percentage after Ok and writes the row itself.
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace curavel {

class TCostiNetForm : public QDialog {
public:
    TCostiNetForm(QWidget *owner, double percentuale, double prezzo);

    QLineEdit *EditPercentuale, *EditCostoNetto;
    QPushButton *ButtonPercentuale, *ButtonCostoNetto;
    QPushButton *ButtonOk, *ButtonCancel;

    double Prezzo() const { return prezzo_; }
    // After Ok: the percentage the operator left; none when the field is empty.
    std::optional<double> Percentuale() const;

private:
    void percentualeDigitata();
    void costoDigitato();
    void ButtonOkClick();
    double prezzo_;
};

// A number as the two price dialogs show it: decimal comma, no thousands
// separator, no trailing zeros.
QString TestoNumeroRiga(double valore);
// A typed number; 0 for a text that is not one.
double NumeroDigitato(const QString &testo);

} // namespace curavel
