#pragma once
// The header of one document of any of the five kinds, on the edit page of
// the document form: date and number (through their dialog), client,
// professional and main service decoded as they are typed, flags, payment
// and collection reference, the totals block of the document's VAT mode,
// the 730 consent, the classifications and, for estimates in basic mode, the
// plan data. The frame never inserts a document: it fills one that the data
// module inserted and numbered. Saving checks the fields, writes the header
// with one bound UPDATE, recomputes the totals, checks the stamp duty and
// carries a new date or number to the internal documents of a mother; the
// automatic text rows and the stamp's removal are asked for after.
#include <QFrame>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "foundation/KitForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "platform/Esito.h"
#include "platform/Importo.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TTabXForm;
struct TestataDocumento;

class TFrameFattureEdit2 : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFattureEdit2(QWidget *parent = nullptr);
    ~TFrameFattureEdit2() override;

    // ---- references the owner sets before Inizializza
    TTabXForm **RifTabX = nullptr;
    TDataModuleCuravelF **RifDataModule = nullptr;
    // The owner's document query: its current row is the document edited.
    void SettaSorgenteFatture(IBQuery *query) { SourceFatture = query; }
    int TipoDocumento = 0;

    // ---- what the owner calls
    void Inizializza();
    void SettaPerInserimento(const QString &id);
    void SettaPerEditazione();
    // stato: inserting or editing. The header, the automatic rows, the
    // totals, the stamp duty and the internal documents' date and number are
    // one unit of work in tr (the edit protocol's, Salva), committed once:
    // true when all of it is, nothing of it written otherwise. A save that
    // meets another operator's change (an update conflict) is rolled back
    // whole and its IBError thrown, for the window to show the document as
    // it is now. A new document whose save failed is given up as the
    // numbering allows (DocumentoRinunciato).
    bool Memorizza(const QString &id, StatoEdit stato, IBTransaction *tr);
    // The last Memorizza failed on a new document and gave it up: it went.
    bool DocumentoRinunciato = false;
    // After a Memorizza that wrote: the stamp duty's removal, when the
    // document fell below its minimum, asked now (no write waits on the
    // operator) and, answered Yes, written with the totals as a unit of work
    // of its own in tr.
    void RimozioneBollo(const QString &id, IBTransaction *tr);
    // Called once the checks passed, right before the first write: the
    // window lets go of the document's lock (a write on the row itself) as
    // late as it can, so that nobody else writes the row in between.
    std::function<void()> PrimaDiScrivere;
    void AbilitaControlli(bool valore);
    // False, after the warning, when another document of the table has that date and number.
    bool VerificaRegolaritaDataNumeroDoc(const QString &data, const QString &numero, const QString &id);
    void MostraNascondiControlli();

    // ---- after the save
    // After a Memorizza that wrote, with nothing of its unit pending: the
    // automatic rows it found due (the service's and the stamp's, asked for
    // now; the special communication, told now) written with the totals and
    // the stamp duty as a unit of work of their own in tr, all or none, a
    // conflict told once; then RimozioneBollo.
    void CompletaSalvataggio(const QString &id, IBTransaction *tr);
    // Called right before the operator is asked or told something after a
    // save: the tests look at the archive there.
    std::function<void()> PrimaDiChiedere;

    // ---- the decodings of the typed codes (the timers run them)
    void DecodificaCliente();
    void DecodificaProfessionista();
    void DecodificaPrestazione();

    // ---- caption buttons with an action
    void RicercaCliente();
    void RicercaProfessionista();
    void RicercaPrestazione();
    void EditaCliente();
    void EditaProfessionista();
    void CambioDataNumero();
    void RicercaClassificazione(int n);
    void RadioPagamentoClick();
    void EditTipoIvaChange();

    // ---- derived state
    QString TabellaTestata;
    std::array<bool, 3> ClassificazioneAttiva{};
    bool ModalitaOpBasic = false;
    bool RifIncassoAbilitato = false;
    QString RifIncassoDefNoBollo, RifIncassoDefBollo;

    // ---- controls
    QPushButton *ButtonDataDocumento, *ButtonNFTProf, *ButtonID, *ButtonCodiceCliente, *ButtonEditaCliente,
        *ButtonCodiceProfessionista, *ButtonEditaProfessionista, *ButtonCodicePrestazione;
    QLineEdit *EditDataDocumento, *EditNDocumento, *EditNFTProf, *EditID, *EditCodiceCliente, *EditCodiceProfessionista,
        *EditCodicePrestazione;
    QLabel *StaticRagSocC, *StaticIndirizzoC, *StaticCapC, *StaticCittaC, *StaticProvC, *StaticPIC, *StaticCFC;
    QLabel *StaticTitoloP, *StaticIscrOMP, *StaticRagSocP, *StaticSpecialitaP;
    QLabel *StaticDescrPrestaz1, *StaticDescrPrestaz2;
    QCheckBox *CheckMedicinaLavoro, *CheckContabilizzato, *CheckSegnalazione, *CheckStampato, *CheckBolloVirtuale,
        *CheckInibizioneBollo;
    QFrame *PanelStampato;
    TGruppoRadio *RadioPagamento;
    QFrame *PanelRifIncasso;
    QLabel *LabelRifIncasso;
    QComboBox *ComboRifIncasso, *ComboCodRifIncasso;
    TGruppoRadio *RadioConsenso730;
    QLabel *LabelAvvisoConsenso730;
    std::array<QPushButton *, 3> ButtonClassFT{};
    std::array<QComboBox *, 3> ComboClassFT{}, ComboClassFTCodice{};
    QLineEdit *EditTipoFatt, *EditTipoIva;
    QFrame *PanelTipoIva, *PanelT0, *PanelT1, *PanelT2;
    QPushButton *ButtonValBolloT0, *ButtonTotaleImportiT0;
    QLineEdit *EditValBolloT0, *EditTotaleImportiT0;
    QLineEdit *EditTotImportiT1, *EditAliquotaT1, *EditImportoIVAT1, *EditValBolloT1, *EditTotaleFatturaT1;
    QPushButton *ButtonAliquotaT1, *ButtonValBolloT1;
    std::array<QLineEdit *, 3> EditAliquotaT2{}, EditImponibileT2{}, EditImpostaT2{};
    QLineEdit *EditValBolloT2, *EditTotaleFatturaT2;
    QPushButton *ButtonValBolloT2;
    QFrame *PanelModalitaOpBasic;
    QLineEdit *EditTotPrezzoBase, *EditDurataPiano, *EditPeriodControlli;
    QComboBox *ComboStatoDocumento;
    QPlainTextEdit *MemoNote;
    QFrame *PanelPulsantiC;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonTesto, *ButtonGeneroReferto, *ButtonRipartizioni,
        *ButtonScadenze, *ButtonMappaDentale;

    QTimer *TimerCliente, *TimerProfessionista, *TimerPrestazione;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *SourceFatture = nullptr;
    IBQuery *QueryDecod;
    TransazionePropria *Letture; // read committed: the look-ups and the combos' lists
    TransazionePropria *Transazione2;
    // the frame's regions, built in Tab order
    void creaIntestazione();
    void creaSoggetti();
    void creaSpunte();
    void creaPagamento();
    void creaClassificazioni();
    void creaPannelliIva();
    void creaPannelloT0();
    void creaPannelloT1();
    void creaPannelloT2();
    void creaPannelloBasic();
    void creaPulsanti();
    void disponi();
    void disponiSoggetti(QGridLayout *g, int &r);
    void creaQuery();

    TTabXForm *tabX() const { return *RifTabX; }
    TDataModuleCuravelF *dataModule() const { return *RifDataModule; }
    QString impostazione(const QString &nome) const;
    // The stamp field of the document's VAT mode; null for another mode.
    QLineEdit *campoBollo() const;
    int tipoIva() const;
    bool bolloPresente() const;
    void scegliRifIncasso(const QString &codice);
    void svuota();
    // A field that must be empty or an amount: false after the warning that
    // names its caption, with the focus on it (and the field emptied when asked).
    bool controllaImporto(QLineEdit *campo, const QString &didascalia, bool percentuale);
    // The header as the fields hold it, to be written.
    TestataDocumento testata() const;
    // In a unit of work: the totals when due, then the stamp duty (its removal left to ask).
    Esito totaliEBollo(const QString &id, bool totaliDovuti, IBTransaction *tr);
    // The automatic rows still due of those asked for, the totals and the stamp duty.
    Esito scriviTesti(const QString &id, bool prestazione, bool timbro, bool comSpe, IBTransaction *tr);
    void propagaInterne(IBTransaction *tr);
    // the combos of the i-th classification (from 0), read as committed now
    void caricaClassificazione(int i);
    bool uscitaCodice(QObject *o);
    void totaliT1(bool daAliquota);
    void totaleT2();

    // values at edit start
    QString dataIniziale_, numeroIniziale_, bolloIniziale_;
    // the stamp's removal the last save left to ask (RimozioneBollo)
    QString domandaBollo_;
    // the automatic rows the last save found due (CompletaSalvataggio)
    bool prestazioneDovuta_ = false, timbroDovuto_ = false;
    bool segnalazioneIniziale_ = false;
    Importo totaleImportiIniziale_;
    bool inUscita_ = false;
};

} // namespace curavel
