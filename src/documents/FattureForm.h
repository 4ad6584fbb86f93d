#pragma once
// The one window of the five document kinds: the header browse and edit
// frames above the document list, the rows page, the search page and the
// chart page, the selection panel, and the states browsing / inserting /
// editing. It is opened modeless by the five entries, modally by the agenda
// on the invoice it has just made, and modally as a picker of documents.
// Its widgets, lists and transaction are its own: its buttons, grids and
// popup items are reached by their object names; its commands run from them.
#include <QString>
#include <memory>
#include <optional>

#include "documents/OperazioniTestata.h"
#include "foundation/FormCuravel.h"
#include "foundation/ProtocolloEditazione.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TFrameFattureEdit1;
class TFrameFattureEdit2;
class TFrameFattureRicerche;
class TFrameFattureTestoButton;
class TFrameFattureTestoEdit;
class TRVMGrid;
class TTableTesto;
class GraficaDocumento;
struct DescrittoreDocumento;

class TFattureForm : public TFormCuravel {
    Q_OBJECT
public:
    // The window of one kind (0 to 4) on the caller's data module.
    TFattureForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, int tipoDocumento,
                 const QString &professionista = QString());
    // Kind 4: the documents of one professional.
    static TFattureForm *CreatePerProfessionista(QWidget *owner, TDataModuleCuravelF **rifDataModule, int tipoDocumento,
                                                 const QString &codiceProfessionista);
    ~TFattureForm() override;

    // Picker: the search page on the document (the first one when the ID is
    // empty); Ritorna closes with mrOk and the chosen ID is IdCorrente().
    void SettaPerRicerca(const QString &idDocumento);
    // Opened by the agenda on the document it has just made.
    void SettaPerVisDaAgenda(const QString &idDocumento);
    // The window restricted to one client of the clinical-chart program.
    void ImpostaClienteDaBrimo(const QString &codiceCliente);

    // The list on the document with that ID; false when it is not listed.
    bool Posiziona(const QString &idDocumento);
    // The ID of the document on which the list stands; empty on an empty list.
    QString IdCorrente() const;
    const DescrittoreDocumento *Tipo() const { return tipo_; }
    StatoEdit StatoEditazione() const { return protocollo_.Stato(); }
    // The document being inserted or edited (the last one, once browsing again).
    QString CodiceEditazione() const { return protocollo_.Codice(); }
    // Pages, as the notebook's tabs change them: 0 "Pagina 1", 1 "Testo", 2 "Ricerche", 3 "Grafica".
    void CambiaPagina(int pagina);
    // Before a print: a document paid by bank receipt (RiBa) without due
    // dates in the accounting program is warned about; an unreadable table
    // raises an error naming it.
    void ControlloScadenzeRiba();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;
    int SituazioneForm() const override;

private:
    // The acceptance of an estimate reads and writes through the list and the
    // second transaction, restarted for a fresh snapshot.
    friend void AccettaPreventivoBrimo(TFattureForm *form);

    void Inizializzazione();
    // The rows' description takes the width the other columns leave in sight.
    void adattaDescrizione();
    // Browsing, inserting the document CodiceCorrente, editing the current one.
    void SettaggioInterfaccia(StatoEdit stato);
    void CaricaIcona();

    // The document list closed and opened again (its SQL is rebuilt on
    // opening), on the document `suDocumento` when given: whatever the list
    // is sorted on, it is not read from its start first.
    void ApriLista(const QString &suDocumento = {});
    // The edit's row read again as committed now (the edit protocol's Rileggi).
    bool comeOra(const QString &idDocumento);
    bool annullaNuovo(const QString &id);
    // The list on the row at that position (the last one past the end).
    void PosizionaRiga(int riga);

    // ---- the header page's commands
    // A new document of the VAT mode, numbered at once; the window then inserts it.
    void Nuovo(int tipoIva);
    void NuovoPers();
    void Edita();
    void Elimina();
    void Aggiorna();
    // Saves the header being inserted or edited; false when the edit frame refused.
    bool Memorizzazione();
    void Annulla();
    void TestoDaEditazione();
    void GeneraReferto();
    void Ripartizioni();
    void PreFatture();
    // The payment schedule of the current document, under its lock.
    void GestioneScadenze();
    // "&Visualizza" (the print form shown) and "&Stampa" (printed after the copies asked).
    void StampaDocumento(bool anteprima);
    // Kind 4: the professional's own number of the document and its internal
    // documents; true when it was changed.
    bool GestisciNFTProf();
    void ControlloPrestazioniConsigliate(const QString &idDocumento);
    void CheckPianiTerapie();

    // ---- the rows page ("Testo") and the chart page ("Grafica")
    // Opens the rows of the current document, under its lock when nobody else holds it.
    void VaiAlTesto();
    // Stores the rows (lock released around the store); false when nothing
    // was changed or the store failed.
    bool MemorizzazioneTesto();
    // "Ch&iudi": stores, adds the linked services, checks internal documents
    // and stamp duty, and goes back to the list.
    void ChiudiTesto();
    void AnnullaTesto();
    // The stored rows again, on a page as it opened: reading the heading
    // sets the rate per row, the open page frees the fields again.
    void ricaricaTesto();
    void EliminaRiga();
    void AzzeraTutto();
    void Frasi();
    // "Aggiungi &Timbro": a stamp preset written into the rows.
    void AggiungiTimbro();
    // The rows page's popup: a percentage discount row.
    void InserisciScontoPercentuale();
    void VaiAGrafica();
    void ChiudiGrafica();

    // ---- the browse frame's popup: corrections of a stored document
    // Toggles PUNTEGGIO, FLAG3, BOLLOVIRTUALE or FLAG2 (FLAG2 on the internal documents too).
    void CambiaFlag(const QString &colonna);
    void CambiaTipoPagamento();
    void CambiaCliente();
    void EditaAnagraficaCliente();
    void CambiaConsenso730();
    void PianiTerapieCollegati();

    // ---- the search page's buttons
    void AttivaSelezione();
    void AnnullaSelezione();
    void AnnullaSelezionePannello();
    void Ritorna();
    void ChiudiRicerche();

    // ---- state
    int TipoDocumento;
    QString NomeTabellaTestate;
    QString ProfessionistaDocumenti;
    QString CodiceCorrente;
    bool TestoModificato = false, CaricamentoTesto = false, EliminazioneRighe = false, BloccoRigheDescrittive = false;
    // Set on a page change to the rows page: the rows' amounts follow their edits.
    int TagTableTesto = 0;
    bool ModalitaBasic = false, ModalitaRitorno = false, AperturaDaAgenda = false;
    QString IdDocumentoAgenda, ClienteImpostato;

    // ---- components
    QStackedWidget *NotebookFatture, *NotebookFattureEdit;
    TFrameFattureEdit1 *FrameFattureEdit1_1;
    TFrameFattureEdit2 *FrameFattureEdit2_1;
    TRVMGrid *GridFatture;
    QFrame *PanelFattureGridPagina1, *PanelFattureGridRicerche;
    TFrameFattureTestoEdit *FrameFattureTestoEdit1;
    QTableView *GridTesto;
    TFrameFattureTestoButton *FrameFattureTestoButton1;
    TFrameFattureRicerche *FrameFattureRicerche1;
    QFrame *FrameFattureGrafica1;
    QWidget *PanelSelezione;
    QLineEdit *EditSelezione;
    QPushButton *ButtonAnnullaSelez;
    IBQuery *QueryFatture, *QueryAux1, *QueryAux2;
    TransazionePropria *listaFatture_; // the list's, read committed
    TransazionePropria *Transazione2;
    TTableTesto *TableTesto;
    QMenu *PopupMenuFattureEdit1, *PopupMenuFattureTestoEdit;
    QAction *FlagContabilizzato1, *FlagSegnalazione1, *FlagBolloVirtuale1, *FlagMedicinaLavoro1, *CambiaConsenso7301,
        *CambiaTipoPagamento1, *CambiaCliente1, *EditaAnagraficaCliente1, *PianiTerapieCollegati1, *InserisciSconto1;
    // The chart page's frame, when the clinical records installed it.
    std::unique_ptr<GraficaDocumento> FrameFattureGrafica;

    void listaPrimaDiAprire();
    void salvaAspetto();
    void chiudiConEsito(int esito);
    bool fatturaAgendaSenzaImporto();
    void abilitaFrame(bool valore);

    // The document completed and checked before a print; false at the first refusal.
    bool completaDocumento();
    // The document read again in a fresh snapshot; none when another user
    // deleted it.
    std::optional<DocumentoRiletto> rileggiDocumento(qint64 id);
    void stampa(bool anteprima);
    // the header, rows and search frames' buttons to this window's commands
    void collegaComandi();
    // the rows page's and the chart page's buttons (TestoFatture.cpp)
    void collegaComandiTesto();
    // The rows and chart pages' way in: the document read again and its lock
    // taken; false (warned) when it is gone. motivo: the read-only reason in
    // the page's words (empty: editable), tipoFatt: its TIPOFATT.
    bool entraNelDocumento(bool grafica, QString &motivo, QString &tipoFatt);
    // The rows stored as they are (SalvaTesto), the document held again after.
    bool salvaTesto();
    // The rows page's save as one unit of work of the edit protocol (Lavoro),
    // with the internal documents' check (Memorizza) when interne; another
    // operator's change met is told once and shows the rows as they are now.
    bool scriviTesto(bool interne);
    // Leaving the rows, before a print: the stamp duty checked and, when
    // due, written with the totals as a unit of work; false after the warning.
    bool verificaBollo();
    // "A&zzera tutto" on a document split among professionals: its internal
    // documents deleted and the document made STD UNO, committed at once.
    bool singolo(const QVariant &data, const QString &numero);
    // The rows limited to descriptive ones on a document split among professionals.
    void righeDescrittive(const QString &tipoFatt);
    // the popup menu's items (ComandiPopupFatture.cpp)
    void collegaComandiPopup();
    // The common write of the popup's corrections, one unit of work of the
    // edit protocol (Lavoro), committed; another operator's change met is
    // told plainly, the list read again; on failure Errore.sql and the
    // error. After it the list is on the document and the confirmation is
    // shown. False when the write failed.
    bool scriviDocumento(const CorrezioneDocumento &correzione, const QString &conferma);
    // Empty list: warns with the text and answers false.
    bool documentoPresente(const QString &avviso);
    // The refusals of a correction after the empty list: a posted document, an internal one.
    bool correggibile(bool controllaContabilizzato, bool controllaInterna);
    QString campoCorrente(const char *colonna) const;
    // The document lock of the kind on the document.
    BloccoRiga bloccaDocumento(const QString &id, bool silenzioso = false);

    const DescrittoreDocumento *tipo_ = nullptr;
    // the header's edit: the document lock held while it is edited
    ProtocolloEditazione protocollo_;
    // the document lock held while its rows or its chart are open
    BloccoRiga bloccoTesto_;
    QVBoxLayout *postoGriglia0_ = nullptr, *postoGriglia2_ = nullptr;
};

// The five starters of the entries.
void AvviaFattureForm(int utente, int finestra);
void AvviaPreFattureForm(int utente, int finestra);
void AvviaFatture2Form(int utente, int finestra);
void AvviaFatture3Form(int utente, int finestra);
void AvviaFattureProfForm(int utente, int finestra);

} // namespace curavel
