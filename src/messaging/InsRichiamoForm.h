#pragma once
// The recall dialog of the agenda: after how many months the patient is to be
// recalled, the mobile number the recall goes to and its suggested text. It
// writes nothing: the agenda fills it, reads it back after Ok and writes the
// client and the recall itself.
#include <QString>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace curavel {

class TInsRichiamoForm : public TFormCuravel {
    Q_OBJECT
public:
    TInsRichiamoForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLabel *LabelPaziente, *LabelMedico;
    QRadioButton *RadioMesiRichiamo1, *RadioMesiRichiamo3, *RadioMesiRichiamo6, *RadioMesiRichiamo9,
        *RadioMesiRichiamo12, *RadioMesiRichiamoPersonalizzato;
    QLineEdit *EditPersonalizzato, *EditCellulare;
    QPushButton *ButtonCellulare, *ButtonCompAuto, *ButtonOk, *ButtonCancel;
    QPlainTextEdit *MemoTesto;

    // The description of the appointment's service, for "Comp. auto.".
    QString DescrizioneVisita;

    // Empties the custom months and shows (true) or hides it.
    void AbilitaMesiPersonalizzati(bool abilita);
    // A number the client already has: shown, not to be changed.
    void CellulareDelCliente(const QString &numero);
    // The months of the button chosen; the custom number once Ok has passed.
    int MesiRichiamo() const;

    void ButtonCompAutoClick();
    void ButtonOkClick();

    // The most months a custom number may say, either way: the recall's date
    // must stay a date.
    static constexpr int MassimoMesi = 1200;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The name of the professional whose code the doctor label shows; empty when unknown.
    QString nomeProfessionista() const;
};

// The agenda's opener of the dialog.
void InstallaApritoreInserimentoRichiamo();

} // namespace curavel
