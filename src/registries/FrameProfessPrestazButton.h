#pragma once
// The lower part of the professional's price-list page: its eight buttons and
// the hint of F3. The form wires them.
#include <QWidget>

class QLabel;
class QPushButton;

namespace curavel {

class TFrameProfessPrestazButton : public QWidget {
    Q_OBJECT
public:
    explicit TFrameProfessPrestazButton(QWidget *parent);

    void Inizializza() {}
    void AbilitaControlli(bool abilita);
    // Read only: every button but "Ch&iudi" disabled.
    void ControlliSolaLettura(bool solaLettura);

    QPushButton *ButtonMemorizza, *ButtonNuovaRiga, *ButtonElimina, *ButtonAnnulla, *ButtonRiportoGruppo, *ButtonChiudi,
        *ButtonNuovaRigaStd, *ButtonAzzeraTutto;
    QLabel *LabelSuggerimento;
};

} // namespace curavel
