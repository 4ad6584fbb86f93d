#pragma once
// "Personalizzazioni": where the installation's archives and folders are and
// which links are on: ten company parameters of the users database for the
// current user and company, read on opening and all written on "Ok". It opens
// with the main archive missing or wrong, since it is where that is repaired;
// its position is then neither restored nor saved.
#include "foundation/FormCuravel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace curavel {

class TGruppoRadio;

class TPersonalForm : public TFormCuravel {
    Q_OBJECT
public:
    TPersonalForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QTabBar *TabsetPersonal;
    QStackedWidget *NotebookPersonal;
    QLineEdit *EditArchivioCuravel, *EditContabDir, *EditBinDir, *EditTempDir, *EditLavoroDirCuravelOld,
        *EditVintrelOld, *EditArchivioQuarloFB;
    QPushButton *ButtonArchivioCuravel, *ButtonContabDir, *ButtonBinDir, *ButtonTempDir, *ButtonLavoroDirCuravelOld,
        *ButtonVintrelOld, *ButtonArchivioQuarloFB;
    QCheckBox *CheckAttivaContabilita, *CheckAttivaRadiografie;
    TGruppoRadio *RadioStandardContabilita;
    QPushButton *ButtonOk, *ButtonCancel;

    void Inizializzazione();
    void CaricaDati();
    bool ControllaDati();
    bool SalvaDati();
    void AbilitaControlliPercorsi(bool abilita);
    void NotebookPersonalPageChanged();
    void ButtonOkClick();
    // The file choice of buttons 1, 6 and 7; the folder choice of buttons 2 to 5.
    void SceltaArchivio(QLineEdit *campo);
    void SceltaCartella(QLineEdit *campo);

protected:
    // the position goes through the main archive: kept only while it is connected
    int SituazioneForm() const override;
};

// Starter of ShowPersonalFormX: no archive check.
void AvviaPersonalForm(int utente, int finestra);

} // namespace curavel
