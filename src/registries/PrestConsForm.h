#pragma once
// The register of recommended services (PRESTAZCONSIGLIATE): who recommended
// which service to which patient, to be carried out by which doctor and in
// which company. The table lives in its own archive (IBDatabase3), shared by
// the companies, or in the main archive when none is set. The destination
// company is chosen first and frozen once a patient or recommended doctor is
// given; patients, doctors and services are searched as they are typed and
// checked in the destination company's archive.
#include <map>

#include "foundation/FormRegistro.h"

class QLabel;
class QTimer;

namespace curavel {

class TEditData;

class TPrestConsForm : public TFormRegistro {
    Q_OBJECT
public:
    TPrestConsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TPrestConsForm() override;

    TRVMGrid *GridPrestCons;
    // page "Consultazione"
    QPushButton *ButtonInserimento, *ButtonChiudiConsultazione;
    // browse frame
    QLineEdit *EditOperatore1, *EditNomeOperatore1;
    // edit frame
    QLineEdit *EditId2, *EditOperatore2, *EditNomeOperatore2, *EditDitta2;
    QComboBox *ComboDittaDestinazione;
    QLineEdit *EditCodiceMedicoConsigliato, *EditNomeMedicoConsigliato, *EditCodicePrestazConsigliata,
        *EditCodicePaziente, *EditNomePaziente, *EditCodiceMedicoInserimento, *EditNomeMedicoInserimento;
    TEditData *EditDataInserimento;
    QLineEdit *EditTipoRifInserimento, *EditDataRifInserimento, *EditNumeroRifInserimento;
    QPushButton *ButtonCodMedico;
    QLineEdit *EditCodiceMedicoEsecuzione, *EditTipoRifEsecuzione, *EditDataRifEsecuzione, *EditNumeroRifEsecuzione;
    TEditData *EditDataCons;
    QLineEdit *EditCodiceCollegamento; // hidden: the recommended doctor's invoicing professional
    QPushButton *ButtonRibalta;
    TRVMGrid *GridRicerca, *GridClientiAlt;
    QLabel *PanelCorrenti, *PanelAlternativi;
    QTimer *TimerClienti, *TimerMedIns, *TimerMedCons, *TimerPrestaz;

    // What GridRicerca lists.
    enum class Ricerca { Nessuna, Clienti, MedIns, MedCons, Prestaz };
    Ricerca RicercaCorrente() const { return ricerca_; }

    // The destination list is open only while recommended doctor and patient are empty.
    void CongelamentoDitta();
    // Hides the second company's clients (or shows them when it is enabled).
    void VisualizzazioneGriglie(bool nascondi);
    void AbilitaControlli(bool abilita);
    // The destination is the second company (item 1).
    bool DestinazioneAlternativa() const;
    // Runs the search of a timer now (what the timer does once the typing stops).
    void Cerca(Ricerca r);
    void Ribalta();
    void CodMedico();

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    void DopoCambioPagina(int pagina) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryPrestCons;
    // search area
    IBQuery *QueryRicerca, *QueryClientiAlt;
    // the window's regions, built in this order
    void apriArchivi();
    void creaPaginaConsultazione();
    void creaSchedaConsultazione();
    void creaSchedaEditazione();
    void creaDittaDestinazione();
    void creaAreaRicerca();
    void collegaSegnali();
    ConfigurazioneRegistro configurazione();
    std::vector<CampoRegistro> campiEditazione();
    QString nuovoId();
    void dittaCambiata();
    IBDatabase *archivioDestinazione() const;
    void caricaUtenti();
    QString nomeUtente(const QString &numero) const;
    void prendiDaRicerca(QLineEdit *campo);
    void doppioClicRicerca();
    void doppioClicAlternativi();
    void offriRibaltamento(const QString &codice);
    void evidenziaDitta();
    bool controlloPaziente();
    bool controlloMedico(QLineEdit *codice, QLineEdit *nome, const QString &avvisoVuoto, const QString &avvisoMancante,
                         bool collegamento);
    bool controlloPrestazione();
    bool controlloDate();

    Ricerca ricerca_ = Ricerca::Nessuna;
    bool alternativa_ = false; // AbilitaArchiviAlt
    QString collegamento_;     // the linked professional found by the last check
    std::map<QString, QString> utenti_;
    // the search lists' transactions, one per archive, read committed
    std::map<IBDatabase *, TransazionePropria *> liste_;
    TransazionePropria *lista(IBDatabase *archivio);
};

// Starter of ShowPrestConsFormX.
void AvviaPrestConsForm(int utente, int finestra);

} // namespace curavel
