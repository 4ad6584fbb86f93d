#pragma once
// "Gestione clienti": the registry of clients. One grid of all clients under
// two pages: page 1 the personal data (browse and edit frames), page 2 the
// client's record in the accounting program (TPagina2Clienti). A window of its
// own (ShowClientiFormX), and the one client picker of the system: other
// windows create it, position it with one picker method, show it modally and
// read the current row (valoreRiga) after mrOk, which only Ritorna gives.
//
// Not a TFormRegistro: its card is two ready frames with their own save and
// checks, its second page is the accounting record, a new code comes from the
// one-value dialog with its close check, and its searches are the look-up
// library or the two-archive search. It keeps the same mechanisms: the
// registry's list (ListaRegistro), the edit protocol, the command wrapper and
// the dialogs service.
#include <QString>
#include <memory>

#include "foundation/FormCuravel.h"
#include "foundation/ListaRegistro.h"
#include "foundation/ProtocolloEditazione.h"

class QStackedWidget;

class QSplitter;
class QKeyEvent;
class QShowEvent;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TFrameClientiPagina1Edit1;
class TFrameClientiPagina1Edit2;
class TPagina2Clienti;
class TQelIn1Form;
class TRVMGrid;

class TClientiForm : public TFormCuravel {
    Q_OBJECT
public:
    // On the caller's data module.
    TClientiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    // On a private data module over the caller's context object (a caller in
    // the middle of an edit); the window frees it, the caller the window.
    static TClientiForm *CreateDaTabX(QWidget *owner, TTabXForm **rifTabX);
    ~TClientiForm() override;

    // ---- components
    TRVMGrid *GridClienti;
    QStackedWidget *NotebookPagine;  // 0 "Pagina 1", 1 "Pagina 2"
    QStackedWidget *NotebookPagina1; // 0 "Consultazione", 1 "Inserimento"
    TFrameClientiPagina1Edit1 *FrameClientiPagina1Edit1_1;
    TFrameClientiPagina1Edit2 *FrameClientiPagina1Edit2_1;
    TPagina2Clienti *Pagina2; // object name NotebookPagina2

    // ---- state
    QString CodiceCorrente;
    StatoEdit StatoEditazione() const { return protocollo_.Stato(); }
    bool ModalitaRitorno = false;
    bool DataModuleProprio = false;
    int StatoEditazionePagina2() const;

    // ---- picker methods (after creation, before the modal showing)
    void SettaPerModalitaEsterna(const QString &codice);
    bool SettaPerConsultazione(const QString &codice);
    void AbilitaRitorno(bool valore);
    bool SettaPerEditazione(const QString &codice);
    void DisabilitaRefresh();

    // ---- operations
    void SettaggioInterfacciaPagina1(StatoEdit stato);
    bool Memorizzazione();
    bool VaiADatiContabili();
    bool AttivaCollegamentiContabilita();
    // Puts the list on the client; false when it is not there.
    bool Localizza(const QString &codice);
    bool ListaVuota() const;
    QString CodiceRiga() const;
    // A column of the list's current row; empty on an empty list.
    QString valoreRiga(const char *colonna) const;

    // ---- commands (the buttons run them)
    void Nuovo();
    void Edita();
    void Annulla();
    void Elimina();
    void Ricerche();
    void Terapie();
    void Stampa();
    void SMS();
    void Ritorna();
    void Aggiorna();
    void Chiudi();
    void ProponiCF();
    void Pagina2DaConsultazione();
    void Pagina2DaModifica();

protected:
    // Esc while a client is edited or added offers what "Annulla" does.
    void keyPressEvent(QKeyEvent *e) override;
    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;
    int SituazioneForm() const override;
    void showEvent(QShowEvent *e) override;

private:
    // The windows read the list's row through valoreRiga.
    std::unique_ptr<ListaRegistro> lista_; // SELECT * FROM CLIENTI, main archive
    IBQuery *QueryClienti;                 // the list's query
    TransazionePropria *Transazione2;      // fresh re-reads
    void inizializzazione();
    void colonneNome();
    // The list read again as committed now (its transaction restarted), and on
    // a window that owns its context the context's transaction, the card's
    // writes', begun again too.
    void riapriLista();
    // The client read afresh (Transazione2 restarted); false after the warning when gone.
    bool rilettura(const QString &codice);
    bool chiudiCodice(TQelIn1Form *dialogo);
    void chiudiConEsito(int esito);
    void mostraPagina2(bool visibile);

    ProtocolloEditazione protocollo_;
    TDataModuleCuravelF **datiPropri_ = nullptr;
    QSplitter *divisore_ = nullptr;
    bool divisoreSistemato_ = false;
};

// Starter of ShowClientiFormX.
void AvviaClientiForm(int utente, int finestra);

} // namespace curavel
