#pragma once
// "Sincronizza clienti": copies into CLIENTI the clients of the clinical-chart
// program whose code is missing there. The analysis puts them into a work
// table (BUFFCLI\CLIENTI.DB under the temporary folder, used exclusively);
// the run writes them all in one transaction, or none.
#include <memory>

#include "foundation/FormCuravel.h"

class QLineEdit;
class QPushButton;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TInfoElabForm;
class TabellaParadox;

class TSincCliForm : public TFormCuravel {
    Q_OBJECT
public:
    TSincCliForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TSincCliForm() override;

    void Inizializzazione();
    void ControllaStatus();
    // The clients to copy; throws std::runtime_error with the message of a failure.
    int ComponiBufferClienti(TInfoElabForm &info);
    // Writes the work table's clients; throws with the message that stopped it.
    void RiversaBufferClienti();
    void ButtonSincronizzaClick();

    QLineEdit *EditInfo;
    QPushButton *ButtonSincronizza, *ButtonAggiorna, *ButtonChiudi;
    std::unique_ptr<TabellaParadox> TabBuffer;

private:
    TransazionePropria *TransazionePrivata;
    IBQuery *QueryCliente; // the code looked up in CLIENTI, in the private transaction
    QString cartellaBuffer() const;
    bool clientePresente(const QString &codice);
};

// Starter of ShowSincCliFormX.
void AvviaSincCliForm(int utente, int finestra);

} // namespace curavel
