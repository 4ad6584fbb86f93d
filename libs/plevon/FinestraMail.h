#pragma once
// The report library's mail window: the recipients, subject and text that the
// request proposes, editable, and the PDF attached; "&Invia" sends through the
// SMTP server of the settings and closes the window only once the server has
// accepted the message.
#include <QDialog>

#include "platform/Posta.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel::plevon {

class TFinestraMail : public QDialog {
    Q_OBJECT
public:
    TFinestraMail(const ServerPosta &server, const MessaggioPosta &messaggio, QWidget *parent = nullptr);

    QLineEdit *EditDestinatari, *EditOggetto;
    QPlainTextEdit *MemoCorpo;
    QLabel *LabelAllegato;
    QPushButton *ButtonInvia, *ButtonAnnulla;

    // Checks the addresses and sends; true once the server accepted the message.
    bool Invia();

private:
    ServerPosta server_;
    MessaggioPosta messaggio_;
};

} // namespace curavel::plevon
