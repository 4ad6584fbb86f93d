#pragma once
// "Impostazioni ditta": the practice's own company data and stamp-duty rules,
// ten global keys read on opening and written one at a time on "Ok", each
// committed; the first failure names its key and leaves the window open.
#include <vector>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace curavel {

class IBQuery;
enum class Chiave;

class TDittaForm : public TFormCuravel {
    Q_OBJECT
public:
    TDittaForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QWidget *PanelDitta;
    QLineEdit *EditRagSoc, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditPIVA, *EditCF, *EditMinBollo,
        *EditValBollo;
    QCheckBox *CheckBolloObbligatorio;
    QPushButton *ButtonOk, *ButtonCancel;

    void Inizializzazione();
    void CaricaDati();
    bool ControllaDati();
    bool SalvaDati();
    void ButtonOkClick();

protected:
    int SituazioneForm() const override;

private:
    IBQuery *QueryAux1;
    // The nine edits in reading and writing order, with their keys and the
    // captions their save messages name.
    struct Campo_ {
        Chiave chiave;
        QLineEdit *campo;
        const char *didascalia;
    };
    std::vector<Campo_> campi_;
};

// Starter of ShowDittaFormX.
void AvviaDittaForm(int utente, int finestra);

} // namespace curavel
