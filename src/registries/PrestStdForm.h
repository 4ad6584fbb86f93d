#pragma once
// The standard services catalogue (PRESTSTD): the services the professionals'
// price lists are built from, with group, costs, prices, times and the dental
// symbols the chart draws. With the setting PrezziFissi "1", PREZZO2 is the
// fixed-price flag and PREZZO3 the professional's net, and changing that net
// brings every price list of the service to it in the same commit.
//
// Frames of the registry pattern: browse (TFramePrestStdEdit1), edit
// (TFramePrestStdEdit2) and search (TFramePrestStdRicerche).
#include "foundation/FormRegistro.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/Importo.h"

class QCheckBox;
class QLabel;
class QTimer;

namespace curavel {

class TPrestStdForm : public TFormRegistro {
    Q_OBJECT
public:
    TPrestStdForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    void Duplica();
    void ScegliSimbolo();
    void RicercaGruppo(QLineEdit *campo);
    // "% Calcolata" of the edit frame from its fields.
    void MostraPercentualeCalcolata();

    TRVMGrid *GridPrestStd;
    bool PrezziFissi = false;
    bool Simboli = false; // ModalitaOpBasic "1"

    QPushButton *ButtonDuplica;
    // browse frame
    QLineEdit *EditDescrizione1, *EditGruppo1, *EditDescrGruppo1, *EditPercStandard1, *EditPercCalcolata1,
        *EditPrezzo31, *EditSimbolo1;
    QCheckBox *CheckPrezzoFisso1;
    QLabel *ImmagineSimbolo1;
    // edit frame
    QLineEdit *EditUltAgg2, *EditDescrizione2, *EditGruppo2, *EditDescrGruppo2, *EditCostoInterno2, *EditPercStandard2,
        *EditPercCalcolata2, *EditPunteggio2, *EditPrezzoBase2, *EditPrezzo12, *EditPrezzo22, *EditPrezzo32,
        *EditNumSedute2, *EditTPersMed2, *EditTPersNonMed2, *EditTempoTot2, *EditSimbolo2;
    QCheckBox *CheckPrezzoFisso2;
    QPushButton *ButtonGruppo2, *ButtonSimbolo2;
    QLabel *ImmagineSimbolo2;
    QTimer *TimerGruppo2;
    // search frame
    QLineEdit *EditCodiceRic, *EditDataRic, *EditDescrizioneRic, *EditGruppoRic;
    QPushButton *ButtonGruppoRic;

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryPrestStd;
    // the window's regions, built in this order
    void creaSchedaConsultazione();
    void creaSchedaEditazione();
    void adattaAImpostazioni();
    void creaSchedaRicerche();
    void collegaSegnali();
    ConfigurazioneRegistro configurazione();
    std::vector<CampoRegistro> campiEditazione();
    std::vector<ControlloRegistro> controlliEditazione();
    bool controlloGruppo();
    bool confermaNettoFisso();
    void criteriRicerca(QStringList &sql, QString &sommario);
    void gruppoModificato();
    void mostraDescrizioneGruppo(const QString &gruppo, QLineEdit *descrizione);
    void cercaCodice();
    bool esiste(const QString &codice);
    void mostraSimboli(QLabel *immagine, const QString &simboli);
    void scambiaPercentuali(bool fisso, QWidget *standard, QWidget *didStandard, QWidget *calcolata,
                            QWidget *didCalcolata);
    bool aggiornaPercentualiListini(IBQuery *q);
    std::vector<std::pair<QLineEdit *, QString>> importi1_;
    Importo prezzo3Caricato_;
    bool ricalcola_ = false;
    QWidget *didPercStandard1_ = nullptr, *didPercCalcolata1_ = nullptr;
    QWidget *didPercStandard2_ = nullptr, *didPercCalcolata2_ = nullptr;
    // captions and fields the settings hide or rename
    QWidget *didPrezzo21_ = nullptr, *didPrezzo22_ = nullptr, *didSimbolo1_ = nullptr;
    QLineEdit *prezzo21_ = nullptr;
    QPushButton *didPrezzo31_ = nullptr, *didPrezzo32_ = nullptr;
};

// Starter of ShowPrestStdFormX.
void AvviaPrestStdForm(int utente, int finestra);

// The look-up request over the standard services catalogue, returning the
// chosen service's code.
RichiestaRicercaRVM RicercaPrestazioniStandard(const TDataModuleCuravelF *dm);

} // namespace curavel
