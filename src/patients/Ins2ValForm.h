#pragma once
// Two values typed in one dialog (the bank look-up's ABI and CAB): the caller
// sets the captions, fills the two edits and reads them after mrOk.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace curavel {

class TIns2ValForm : public QDialog {
    Q_OBJECT
public:
    explicit TIns2ValForm(QWidget *owner);
    QPushButton *Button1, *Button2; // captions; a click focuses the edit beside
    QLineEdit *Edit1, *Edit2;
    QPushButton *ButtonOk, *ButtonCancel;
};

} // namespace curavel
