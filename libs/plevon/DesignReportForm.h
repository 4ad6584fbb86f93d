#pragma once
// The designer of the report library: the project file as text, saved on request.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace curavel::plevon {

class TDesignReportForm : public QDialog {
    Q_OBJECT
public:
    // testoIniziale is shown when the file does not exist yet.
    TDesignReportForm(const QString &file, const QString &testoIniziale, QWidget *parent = nullptr);

    QPlainTextEdit *EditProgetto;
    QPushButton *ButtonSalva, *ButtonChiudi;

    bool Salva();

protected:
    void reject() override;

private:
    QString file_;
};

} // namespace curavel::plevon
