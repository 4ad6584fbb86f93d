#pragma once
// The one-value input dialog of the query library, which other windows borrow:
// they set its caption, font, prompt and value, may hook the field's exit and
// key presses and the closing, show it modally and read Risultato and Edit1.
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {

class TQelIn1Form : public QDialog {
    Q_OBJECT
public:
    explicit TQelIn1Form(QWidget *owner = nullptr);

    QFrame *Bevel1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *OKBtn, *CancelBtn;
    // 1 after OKBtn, 2 after CancelBtn (or Esc), 0 when closed otherwise.
    int Risultato = 0;

    // The caller's handlers. Edit1KeyDown may set the key to 0 to swallow it.
    // OnClose answers false to keep the dialog open; Risultato already tells
    // which button asked.
    std::function<void()> Edit1Exit;
    std::function<void(int &tasto, Qt::KeyboardModifiers modificatori)> Edit1KeyDown;
    std::function<bool()> OnClose;

    void reject() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void chiudi(int risultato, int esito);
    bool chiusura_ = false;
};

} // namespace curavel
