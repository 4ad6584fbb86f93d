#pragma once
// The browse side of the document window: the header of the document on
// which the window's grid stands, read only, with its client, professional,
// service, collection reference and classifications decoded into
// descriptions, the controls each kind and setting shows, and the browse
// page's buttons, whose clicks the window handles. It also writes the column
// list of the window's document query and the display of its amounts, so
// that this frame, the grid and the edit frame read the same columns.
#include <QFrame>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>

class QAbstractItemView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class SeguiGriglia;
class TransazionePropria;
class TDBEditData;
class TDataModuleCuravelF;
class TTabXForm;
struct DescrittoreDocumento;

class TFrameFattureEdit1 : public QFrame {
    Q_OBJECT
public:
    TFrameFattureEdit1(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    // ---- set by the window before Inizializza
    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    void SettaSorgenteFatture(IBQuery *query) { SourceFatture = query; } // the window's document query
    int TipoDocumento = 0;                                               // 0 to 4

    // One-time set-up: the kind's tables, what the settings show, the lists
    // of collection references and classifications.
    void Inizializza();
    void AbilitaControlli(bool valore);
    // Appends the SELECT, FROM and base WHERE of the document query; every
    // further condition is a line that begins "AND(".
    void SQLSelectColonne(QStringList &sql) const;
    // The amounts of the document query shown with thousands and two decimals.
    void FormattaVisualizzazioneCampi();

    // Follows a grid over SourceFatture: its moves and the reopenings of its
    // model show the current document, as SeguiGriglia paces them.
    void CollegaGriglia(QAbstractItemView *griglia);
    // Shows the query's current row (everything empty on a closed or empty query).
    void AggiornaRecord();
    // The current document shown when a showing is due (the frame back in sight).
    void Assesta();

    // "&2. Consulta cl." and "&4. Consulta pr.": the registry on the current
    // document's code, read only, modal.
    void ConsultaCliente();
    void ConsultaProfessionista();

    // The timers' decodings.
    void DecodificaCliente();
    void DecodificaProfessionista();
    void DecodificaPrestazione();

    // ---- state derived by Inizializza
    const DescrittoreDocumento *Tipo() const { return tipo_; }
    std::array<bool, 3> ClassFT{};
    bool ModalitaOpBasic = false;
    bool AbilitaRifIncasso = false;

    // ---- data-aware, read only
    TDBEditData *EditDataDocumento;
    QLineEdit *EditNDocumento, *EditNFTProf, *EditID, *EditCodiceCliente, *EditCodiceProfessionista,
        *EditCodicePrestazione, *EditTipoFatt, *EditTipoIva, *EditRifIncasso;
    QCheckBox *CheckMedicinaLavoro, *CheckContabilizzato, *CheckSegnalazione, *CheckBolloVirtuale, *CheckStampato,
        *CheckInibizioneBollo;
    QGroupBox *RadioPagamento, *RadioConsenso730;
    QButtonGroup *GruppoPagamento, *GruppoConsenso730;
    QLabel *LabelTipoFatt, *LabelTipoIva;
    std::array<QLineEdit *, 3> EditClassFT{};
    std::array<QPushButton *, 3> ButtonClassFT{};
    std::array<QLineEdit *, 3> StaticClassFT{};
    // totals: one panel per VAT mode inside PanelTipoIva
    QFrame *PanelTipoIva, *PanelT0, *PanelT1, *PanelT2;
    QLineEdit *EditValBolloT0, *EditTotaleImportiT0;
    QLineEdit *EditTotImportiT1, *EditAliquotaT1, *EditImportoIVAT1, *EditValBolloT1, *EditTotaleFatturaT1;
    std::array<QLineEdit *, 3> EditAliquotaT2{}, EditImponibileT2{}, EditImpostaT2{};
    QLineEdit *EditValBolloT2, *EditTotaleFatturaT2;
    // kind 1 in basic mode
    QFrame *PanelModalitaOpBasic;
    QLineEdit *EditTotPrezzoBase, *EditStatoDocumento, *EditDurataPiano, *EditPeriodControlli;
    QPlainTextEdit *MemoNote;

    // ---- decoded texts
    QLineEdit *StaticRagSocC, *StaticIndirizzoC, *StaticCapC, *StaticCittaC, *StaticProvC, *StaticPIC, *StaticCFC;
    QLineEdit *StaticTitoloP, *StaticIscrOMP, *StaticRagSocP, *StaticSpecialitaP;
    QLineEdit *StaticDescrPrestaz1, *StaticDescrPrestaz2;
    QFrame *PanelRifIncasso;
    QLabel *LabelRifIncasso;
    QLineEdit *StaticRifIncasso;
    // hidden look-up lists: codes and descriptions at the same positions
    QComboBox *ComboCodRifIncasso, *ComboDescrRifIncasso;
    std::array<QComboBox *, 3> ComboClassFTCodice{}, ComboClassFTDescrizione{};

    // ---- buttons (the window handles all but the two of its own)
    QFrame *PanelPulsantiC;
    QPushButton *ButtonRicerche, *ButtonNuovo, *ButtonElimina, *ButtonEdit, *ButtonChiudi, *ButtonStampa,
        *ButtonVisualizza, *ButtonAggiorna, *ButtonNuovoPers, *ButtonPreFatture, *ButtonRitornaBrimo;
    QPushButton *ButtonTesto, *ButtonGeneroReferto, *ButtonRipartizioni, *ButtonScadenze, *ButtonMappaDentale;
    QPushButton *ButtonConsultaCliente, *ButtonConsultaProfessionista;
    QPushButton *ButtonDataDocumento, *ButtonNFTProf, *ButtonID, *ButtonCodiceCliente, *ButtonCodiceProfessionista,
        *ButtonCodicePrestazione;

    QTimer *TimerCliente, *TimerProfessionista, *TimerPrestazione;

private:
    IBQuery *SourceFatture = nullptr;
    SeguiGriglia *segui_ = nullptr;
    IBQuery *QueryDecod;
    TransazionePropria *Letture; // read committed: the look-ups and the combos' lists
    // the frame's regions, built in Tab order
    void creaCampiTestata();
    void creaDecodifiche();
    void creaSpunteEOpzioni();
    void creaClassificazioni();
    void creaPannelliTotali();
    void creaPannelloBasic();
    void creaPulsanti();
    void disponi();
    void collegaSegnali();

    // The change handlers of the data-aware controls.
    void riavvia(QTimer *timer, std::initializer_list<QLineEdit *> caselle);
    void documentoCambiato();
    void tipoIvaCambiato();
    void pagamentoCambiato();
    void rifIncassoCambiato();
    void classificazioneCambiata(int i);
    QString valore(const char *colonna) const;
    bool rigaCorrente() const;

    const DescrittoreDocumento *tipo_ = nullptr;
};

} // namespace curavel
