#pragma once
// The agenda profiles (PROFAPP): one row per agenda professional, with the
// name the agenda shows, the slot length of sheet generation, a
// classification, the physiotherapy flag and the link to the invoicing
// professional (PROFESS). A registry window of its own, and opened modally by
// the professionals registry on one professional (ApriDaProfess, through
// ProfiloAgendaProfessionista() of src/foundation/FinestreRegistri.h).
#include "foundation/FormRegistro.h"

class QCheckBox;
class QComboBox;
class QTimer;

namespace curavel {

class TProfAppForm : public TFormRegistro {
    Q_OBJECT
public:
    TProfAppForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    // Positions on the profile linked to the invoicing professional, or offers to create one.
    void ApriDaProfess(const QString &codiceProfessionista);
    void EditaProfessionista();
    void RicercaCollegamento();

    TRVMGrid *GridProfApp;
    QPushButton *ButtonEditaProfess;
    // browse frame
    QLineEdit *EditDescrizione1, *EditTempo1, *EditClassificazione1, *EditCollegamento1;
    QCheckBox *CheckFisioterapia1;
    QLineEdit *EditTitolo1, *EditRagSoc1, *EditIscrOM1, *EditSpecialita1;
    QTimer *TimerDecodifica1;
    // edit frame
    QLineEdit *EditDescrizione2, *EditTempo2, *EditCollegamento2;
    QComboBox *ComboClassificazione2;
    QCheckBox *CheckFisioterapia2;
    QPushButton *ButtonCollegamento2;
    QLineEdit *EditTitolo2, *EditRagSoc2, *EditIscrOM2, *EditSpecialita2;
    QTimer *TimerDecodifica2;
    // search frame
    QLineEdit *EditCodiceRic, *EditDescrizioneRic, *EditCodiceRicCorr, *EditDescrizioneRicCorr;

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryProfApp;
    void decodifica(const QString &codice, QLineEdit *titolo, QLineEdit *ragSoc, QLineEdit *iscrOM,
                    QLineEdit *specialita);
    bool esistonoRighe(bool (*lettura)(IBDatabase *, IBTransaction *, const QString &), const QString &codice);
    QString collegamento1_;
};

// Starter of ShowProfAppFormX.
void AvviaProfAppForm(int utente, int finestra);

} // namespace curavel
