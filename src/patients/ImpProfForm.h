#pragma once
// "Impostazioni professionisti": the accounts of the chart (for standard and
// occupational medicine) and the description prefixes from which a
// professional's accounting profile opens his accounts; eight global settings.
#include <vector>

#include "foundation/FormCuravel.h"
#include "platform/Paradox.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class TImpProfForm : public TFormCuravel {
    Q_OBJECT
public:
    TImpProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TImpProfForm() override;

    // One setting: its key, the caption of its button, its field; an account
    // has its description beside it, its timer and its warning.
    struct Impostazione {
        QString chiave, didascalia;
        QLineEdit *campo = nullptr;
        QPushButton *pulsante = nullptr;
        QLineEdit *descrizione = nullptr; // null for a prefix
        QTimer *timer = nullptr;
        QString avviso;
    };
    std::vector<Impostazione> Impostazioni;
    QPushButton *ButtonOk, *ButtonCancel;
    TabellaParadox TabPConti;

    void Inizializzazione();
    void CaricaDati();
    bool ControllaDati();
    bool SalvaDati();
    bool RicercaConto(QString &codice);
    bool DecodificaConto(const QString &codice, QString &descrizione);
    // The field of a setting by its key.
    QLineEdit *Campo(const QString &chiave) const;

protected:
    int SituazioneForm() const override;
};

// Starter of ShowImpProfFormX.
void AvviaImpProfForm(int utente, int finestra);

} // namespace curavel
