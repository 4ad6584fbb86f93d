#pragma once
// The edit page of the stamp presets: up to three doctors with their stamp
// flag and up to seven services, each with its quantity, the doctors' shares,
// unit price and VAT rate. It helps to fill a preset (doctor and service
// look-ups, default shares, the even split, prices from the doctors' price
// lists) and writes it back with one UPDATE. It checks only that the doctors
// exist and that the numeric fields hold numbers: whether a preset suits a
// document is the preset form's business.
#include <QFrame>
#include <QString>
#include <array>

#include "documents/OperazioniTimbri.h"
#include "foundation/ProtocolloEditazione.h"
#include "platform/Importo.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TTabXForm;

class TFrameTimbMulEdit2 : public QFrame {
    Q_OBJECT
public:
    static constexpr int NumeroMedici = MediciTimbro;
    static constexpr int NumeroRighe = RigheTimbro;

    TFrameTimbMulEdit2(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    // The preset form's list, positioned on the preset that SettaPerEditazione shows.
    void SettaSorgenteTimbMul(IBQuery *query) { SourceTimbMul = query; }

    // ---- what the preset form calls
    void Inizializza();
    void SettaPerInserimento(const QString &codice);
    void SettaPerEditazione();
    // Checks and writes a new or an edited preset, in tr (the edit protocol's, Salva), which it ends.
    bool Memorizza(const QString &codice, StatoEdit stato, IBTransaction *tr);
    void AbilitaControlli(bool valore);

    // ---- used inside the frame; rows 1..7, doctors 1..3
    bool DecodificaProfess(const QString &codice, QString &ragSoc);
    bool RicercaPrestazione(int riga);
    bool VerificaPrestazioneStd(int riga);
    void AgganciaPrestazione(int riga);
    void AssegnaRipartizione(int riga);
    // The row's price from the doctors' price lists, -1 when none is found;
    // false when the operator cancelled the price question (prezzo untouched).
    bool EstraiDatiPrestazione(int riga, Importo &prezzo);
    void AgganciaPrezzo(int riga);
    void RipartisciPercentuali(int riga);
    void AssegnaPercentuali(int riga);
    void RicercaMedico(int medico);
    void DecodificaMedico(int medico);

    // ---- controls (index 0 is doctor 1, row 1)
    QLineEdit *EditCodice, *EditTitolo;
    std::array<QLineEdit *, NumeroMedici> EditMedico, StaticMedico;
    std::array<QCheckBox *, NumeroMedici> CheckMedico, CheckTimbro;
    std::array<QTimer *, NumeroMedici> TimerMedico;
    std::array<QPushButton *, NumeroMedici> ButtonMedico;
    std::array<QLineEdit *, NumeroRighe> EditPrestazione, EditQtP, EditPrezzoP, EditPercIvaP;
    std::array<std::array<QLineEdit *, NumeroMedici>, NumeroRighe> EditPercP;
    std::array<QPushButton *, NumeroRighe> ButtonPrestazione;
    QPushButton *ButtonRipartisci, *ButtonTitolo, *ButtonMemorizza, *ButtonAnnulla;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *SourceTimbMul = nullptr;
    // The frame's own no-wait snapshot of the price-list, catalogue and
    // professionals' reads, restarted before each of them.
    TransazionePropria *Transazione2;
    IBQuery *QueryDecod;
    TTabXForm *tabX() const { return *RifTabX; }
    Importo numero(const QLineEdit *campo) const;
    std::array<Importo, NumeroMedici> quote(int riga) const;
    // The doctors' codes as stored: every apostrophe as "´".
    QString medico(int j) const;
    QString prestazione(int riga) const;
    // PRESTAZ of a doctor and service, read in the restarted Transazione2.
    bool leggiListino(const QString &medico, const QString &prestazione, Importo *prezzo);
    void riavviaTransazione2();
    // The row of the field (service, quantity, shares or price) that has the focus; 0 for none.
    int rigaDelFuoco() const;
    void uscitaMedico(int j);
    void uscitaPrestazione(int riga);
    bool uscita_ = false;
};

} // namespace curavel
