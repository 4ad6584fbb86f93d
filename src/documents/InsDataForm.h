#pragma once
// The date of a new invoice when the appointment's day comes before the last
// invoice of the archive: a date from the last invoice's on.
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace curavel {

class TEditData;

class TInsDataForm : public QDialog {
public:
    // ultimaData: the last invoice's date as text; oggi: the workstation's day.
    TInsDataForm(QWidget *owner, const QString &ultimaData, const QDate &oggi = QDate::currentDate());

    QLabel *LabelUltimaDataFattura;
    TEditData *EditDataFattura;
    QPushButton *ButtonOk, *ButtonCancel;

    // The date typed, once the dialog ended with Ok.
    QDate DataFattura() const;

private:
    void ButtonOkClick();
    QDate ultima_;
};

} // namespace curavel
