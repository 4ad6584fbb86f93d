#pragma once
// The confirmation of block clearing: the operator types the practice's
// password; a wrong one keeps the dialog open.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {

class TElAppInBloccoForm : public QDialog {
    Q_OBJECT
public:
    // password: the practice's block-clearing password, compared case-sensitively.
    TElAppInBloccoForm(QWidget *owner, const QString &password);

    QLabel *LabelAvviso, *LabelPassword;
    QLineEdit *EditPassword;
    QPushButton *ButtonOk, *ButtonCancel;

private:
    void ok();
    QString password_;
};

} // namespace curavel
