#pragma once
// The general working hours of a day (OraInizioDefault, OraFineDefault) and
// the agenda options dialog (AbBloccoAge, AbStoricoAge): global keys, written
// at once on "Ok".
#include "foundation/FormCuravel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace curavel {

class TOrarioLForm : public TFormCuravel {
    Q_OBJECT
public:
    TOrarioLForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLineEdit *EditOraInizio, *EditOraFine;
    QPushButton *ButtonOraInizio, *ButtonOraFine, *ButtonOk, *ButtonCancel;

    void Inizializzazione();
    void ButtonOkClick();

protected:
    // its position is kept, never read back: it opens centred
    int SituazioneForm() const override;
};

class TOpzAgeForm : public TFormCuravel {
    Q_OBJECT
public:
    TOpzAgeForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QCheckBox *CheckAbBloccoAge, *CheckAbStoricoAge;
    QPushButton *ButtonOk, *ButtonCancel;

    void ButtonOkClick();
};

// Starter of ShowOrarioLFormX.
void AvviaOrarioLForm(int utente, int finestra);

} // namespace curavel
