#pragma once
// The picker of one dental symbol: 24 two-letter codes drawn as the dental
// chart draws them. The standard services append the chosen code to a
// service's symbol list.
#include <QDialog>
#include <QString>

class QPushButton;

namespace curavel {

struct SimboloDentale {
    const char *codice;
    const char *significato;
};
// The vocabulary, three rows of eight, in the order of the window.
extern const SimboloDentale SimboliDentali[24];

class TSimboloForm : public QDialog {
    Q_OBJECT
public:
    explicit TSimboloForm(QWidget *owner);

    // The chosen code; empty when nothing was chosen.
    QString Scelto() const { return scelto_; }
    QPushButton *Pulsante(const QString &codice) const;
    QPushButton *ButtonAnnulla;

private:
    void scegli(int indice);
    QString scelto_;
};

} // namespace curavel
