#pragma once
// The therapy plans of an invoice's client with the lines of the selected
// plan: one closed plan may be linked to the invoice, or the link removed.
// Nothing is written until "Chiudi confermando associazioni", which writes
// the dialog's state whole (so a link to a plan reopened since is removed).
#include <QString>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TRVMGrid;

class TFatturePianoTerapieForm : public TFormCuravel {
    Q_OBJECT
public:
    TFatturePianoTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento);
    ~TFatturePianoTerapieForm() override;

    QLabel *LabelTerapie, *LabelPrestazioni;
    TRVMGrid *GridTerapie, *GridPrestazioni;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonOk, *ButtonCancel;
    QLineEdit *EditIDTerapia;
    QTimer *TimerPrestazioni;

    // The plan linked in the dialog; empty when none.
    QString PianoCollegato() const { return piano_; }

    void ButtonAssociaClick();
    void ButtonDissociaClick();
    void ButtonOkClick();
    void ButtonCancelClick();
    void EditIDTerapiaChange();
    void TimerPrestazioniTimer();

private:
    IBQuery *QueryTerapie, *QueryPrestazioni;
    void pianoCorrente();
    QString idDocumento_;
    QString piano_;
};

} // namespace curavel
