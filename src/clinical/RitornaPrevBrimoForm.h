#pragma once
// Accepting an estimate: its services of the standard list go into the
// clinical chart's services to be done (B_ESEGUITO) as a new cycle of care,
// and the estimate is marked "ACCETTATO", both in one transaction.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QPushButton;

namespace curavel {

class TFattureForm;

// "Accetta preventivo": what to carry over.
class TRitornaPrevBrimoForm : public QDialog {
public:
    enum Scelta { AccettaTutte = 0, AccettaUrgenti = 1, Rimani = 2, Chiudi = 3 };
    explicit TRitornaPrevBrimoForm(QWidget *owner);
    int ItemIndex() const;

    QButtonGroup *RadioTipoScelta;
    QPushButton *ButtonOk, *ButtonCancel;
};

// The browse frame's "Ritorna" of the estimates' window.
void AccettaPreventivoBrimo(TFattureForm *form);

} // namespace curavel
