#pragma once
// "Invio SMS": one free text to one mobile number through the gateway, from
// the clients registry. The window stays open after a send, so that the same
// message can go again or be changed; every send that reaches the gateway is
// logged with its verdict.
#include <QString>

#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class TSMSSingoloForm : public TFormCuravel {
    Q_OBJECT
public:
    // The number is cleaned as the gateway wants it; the text starts as SingoloSMS.
    TSMSSingoloForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &numeroCellulare);

    QPushButton *ButtonNumero, *ButtonTesto;
    QLineEdit *EditNumero;
    QPlainTextEdit *MemoTesto;
    QLabel *LabelCaratteri;
    QPushButton *ButtonInvia, *ButtonChiudi;

    // The most characters of one SMS.
    static constexpr int MassimoCaratteri = 160;

    // The memo's text with its line breaks as CR LF, as it is counted, sent and logged.
    QString Testo() const;
    // The characters of the text, a line break counting two.
    int Caratteri() const;

    void ButtonInviaClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool PuoChiudere() override;
    void showEvent(QShowEvent *e) override;

private:
    void aggiornaContatore();
    // While the gateway answers, neither a second send nor closing.
    bool invioInCorso_ = false;
};

// Installs the clients registry's opener of the window.
void InstallaApritoreSMSSingolo();

} // namespace curavel
