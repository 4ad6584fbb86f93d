#pragma once
// A small dialog with two input boxes and OK/Cancel.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {

class TQelIn2Form : public QDialog {
    Q_OBJECT
public:
    explicit TQelIn2Form(QWidget *owner = nullptr);

    QFrame *Bevel1;
    QLabel *Label1;
    QLineEdit *Edit1, *Edit2;
    QPushButton *OKBtn, *CancelBtn;
    // 1 after OK, 2 after Cancel (or Esc), 0 when closed otherwise.
    int Esito = 0;

    void reject() override;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool chiusura_ = false;
};

} // namespace curavel
