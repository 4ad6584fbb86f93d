#pragma once
// The fee calculator: price, the professional's net and the facility's
// percentage, each computed from the other two. Only price and percentage go
// back to the caller; the net is never handed back.
#include <QDialog>
#include <optional>

#include "platform/Importo.h"

class QLineEdit;
class QPushButton;

namespace curavel {

class TCalcPrProForm : public QDialog {
    Q_OBJECT
public:
    // Opens on the row's price and percentage (empty when missing); the net starts empty.
    TCalcPrProForm(QWidget *owner, std::optional<Importo> prezzo, std::optional<Importo> percentuale);

    // "&Calcola": a value below 0.01 (or not a number) counts as missing.
    void Calcola();
    // "Ok": price and percentage as typed checked as the list takes them
    // (numbers, two decimals, the percentage from 0 to 100), the
    // calculation, the values computed checked again, then mrOk.
    void Conferma();

    // After mrOk: the confirmed values (empty when the field was left empty).
    std::optional<Importo> Prezzo() const { return prezzo_; }
    std::optional<Importo> Percentuale() const { return percentuale_; }

    QLineEdit *EditPrezzo, *EditCostoNetto, *EditPercentuale;
    QPushButton *ButtonPrezzo, *ButtonCostoNetto, *ButtonPercentuale, *ButtonCalcola, *ButtonOk, *ButtonCancel;

private:
    std::optional<Importo> prezzo_, percentuale_;
};

} // namespace curavel
