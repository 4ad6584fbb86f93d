#pragma once
// The practice's machines (MACCHIN) and, below them, the standard services
// the current machine performs (MACPRES), linked and unlinked with their own
// two buttons. Codes are the highest plus one.
#include "foundation/FormRegistro.h"

class QTimer;

namespace curavel {

class TMacchinForm : public TFormRegistro {
    Q_OBJECT
public:
    TMacchinForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    TRVMGrid *GridMacchin;
    // browse frame
    QLineEdit *EditDescrizione1, *EditNumeroMacchine1;
    // edit frame
    QLineEdit *EditDescrizione2, *EditNumeroMacchine2;
    TRVMGrid *GridPrestazioni;
    QTimer *TimerPrestazioni;
    QPushButton *ButtonNuovaPrestazione, *ButtonEliminaPrestazione;

    // The two link buttons.
    void AbilitaControlli(bool abilita);
    void NuovaPrestazione();
    void EliminaPrestazione();
    // Opens the linked list on the current machine (the timer's tick).
    void ApriPrestazioni();

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoCambioPagina(int pagina) override;

private:
    IBQuery *QueryMacchin;
    // linked services
    IBQuery *QueryPrestazioni = nullptr;
    QString prestazioneCorrente() const;
    void posizionaPrestazione(const QString &codice, int riga);
};

// Starter of ShowMacchinFormX.
void AvviaMacchinForm(int utente, int finestra);

} // namespace curavel
