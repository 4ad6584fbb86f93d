#pragma once
// "Ricerca codice cliente": the operator types part of a name and reads the
// code and main data of the matching clients. It writes nothing.
#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TRVMGrid;

class TRicCodForm : public TFormCuravel {
    Q_OBJECT
public:
    TRicCodForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRicCodForm() override;

    void Inizializzazione();
    // Opens the list on the typed text (the timer's tick).
    void ApriQuery();

    QLineEdit *EditNominativo;
    TRVMGrid *GridRicCod;
    QTimer *TimerRicCod;
    QLabel *LabelCodice, *LabelRagSoc, *LabelDataNascita, *LabelIndirizzo, *LabelCitta;
    QPushButton *ButtonChiudi;

protected:
    int SituazioneForm() const override;

private:
    IBQuery *QueryRicCod;
    void mostraRiga();
};

// Starter of ShowRicCodFormX.
void AvviaRicCodForm(int utente, int finestra);

} // namespace curavel
