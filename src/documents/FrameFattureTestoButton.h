#pragma once
// The button bar of the document rows page. Every button is handled by the
// document form; the frame only enables them.
#include <QFrame>

class QPushButton;

namespace curavel {

class TDataModuleCuravelF;
class TTabXForm;

class TFrameFattureTestoButton : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFattureTestoButton(QWidget *parent = nullptr);

    TTabXForm **RifTabX = nullptr;
    TDataModuleCuravelF **RifDataModule = nullptr;

    void Inizializza() {}
    void ControlliSoloRigheDescrittive() {}
    void AbilitaControlli(bool valore);
    // Every button but Chiudi, which stays enabled.
    void ControlliSolaLettura(bool valore);

    QPushButton *ButtonMemorizza, *ButtonNuovo, *ButtonInserisci, *ButtonAnnulla, *ButtonElimina, *ButtonAzzeraTutto,
        *ButtonFrasi, *ButtonChiudi, *ButtonAggiungiTimbro;

private:
    QPushButton *pulsanti_[9];
};

} // namespace curavel
