#pragma once
// The question of the appointment invoicing when the client already has a
// document on the appointment's day: load it, make a new one, or give up.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace curavel {

class TDlgFattForm : public QDialog {
public:
    explicit TDlgFattForm(QWidget *owner = nullptr);

    QLabel *LabelDlgFatt;
    QPushButton *ButtonGeneraNuovo, *ButtonCaricaPresente, *ButtonAnnulla;

    // "NUOVA", "CARICA", or "ANNULLA" (also when the window is closed otherwise).
    QString Risultato = QStringLiteral("ANNULLA");
};

} // namespace curavel
