#pragma once
// "Inserimento nuova prestazione collegata": one linked-service rule, a
// professional, his main service and the service it brings along, with an
// optional percentage and text. The codes are decoded 400 ms after the last
// keystroke; "Ok" checks them in order and closes with mrOk, the caller
// reading the five fields and writing the rule.
#include "foundation/FormCuravel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace curavel {

class TNPrCollForm : public TFormCuravel {
    Q_OBJECT
public:
    TNPrCollForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLineEdit *EditCodiceProfessionista, *EditCodicePrestPrincipale, *EditCodicePrestCollegata, *EditPercentuale;
    QPlainTextEdit *StaticRagSocProfessionista, *MemoTestoAlternativo;
    QLineEdit *StaticDescr1PrestPrincipale, *StaticDescr2PrestPrincipale, *StaticDescr1PrestCollegata,
        *StaticDescr2PrestCollegata;
    QPushButton *ButtonCodiceProfessionista, *ButtonCodicePrestPrincipale, *ButtonCodicePrestCollegata,
        *ButtonPercentuale, *ButtonTestoAlternativo, *ButtonOk, *ButtonCancel;
    QTimer *TimerCodiceProfessionista, *TimerCodicePrestPrincipale, *TimerPrestCollegata;

    void ButtonCodiceProfessionistaClick();
    void ButtonCodicePrestPrincipaleClick();
    void ButtonCodicePrestCollegataClick();
    void TimerCodiceProfessionistaTimer();
    void TimerCodicePrestPrincipaleTimer();
    void TimerPrestCollegataTimer();
    void ButtonOkClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    // The two descriptions of a professional's service; false when none.
    bool decodificaPrestazione(const QString &servizio, QLineEdit *descr1, QLineEdit *descr2);
    void ricercaPrestazione(QLineEdit *campo, bool delProfessionista);
};

} // namespace curavel
