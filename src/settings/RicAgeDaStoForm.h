#pragma once
// "Ricostruzione agenda da storico": the agenda history rows of a date range
// for one agenda professional, previewed in a grid, and the walk over them.
// The window only reads the history: the walk changes neither the agenda nor
// the history.
#include <QString>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TransazionePropria;
class TInfoElabForm;
class TRVMGrid;
class TSelettoreData;

class TRicAgeDaStoForm : public TFormCuravel {
    Q_OBJECT
public:
    TRicAgeDaStoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRicAgeDaStoForm() override;

    TSelettoreData *EditDataInizio, *EditDataFine;
    QPushButton *ButtonDataInizio, *ButtonDataFine, *ButtonProfessionista;
    QLineEdit *EditProfessionista, *StaticProfessionista;
    QTimer *TimerProfessionista;
    QLabel *LabelTotRecord;
    TRVMGrid *GridAnteprima;
    QPlainTextEdit *MemoRiepilogo;
    QPushButton *ButtonAnteprima, *ButtonElabora, *ButtonChiudi;
    // The progress window of the walk while it runs; null otherwise.
    TInfoElabForm *InfoElab = nullptr;

    void Inizializzazione();
    void ButtonProfessionistaClick();
    void EditProfessionistaChange();
    void TimerProfessionistaTimer();
    void ButtonAnteprimaClick();
    void ButtonElaboraClick();
    void ButtonChiudiClick() { close(); }

protected:
    int SituazioneForm() const override;

private:
    IBQuery *QueryAnteprima;
    TransazionePropria *transazioneAnteprima_; // read committed
};

// Starter of ShowRicAgeDaStoFormX: only when the agenda keeps its history.
void AvviaRicAgeDaStoForm(int utente, int finestra);

} // namespace curavel
