#pragma once
// Page 2 of the client registry as one unit: the view and edit frames of the
// client's accounting record, the accounting code tables they decode with,
// and the page's operations: availability, the copy of the personal data into
// the accounting record, the view and edit states, the save and the removal
// from accounting with its check of the client's ledger account. The registry
// hosts it as its second page and sets the client and its main query.
#include <QStackedWidget>
#include <QString>
#include <memory>

namespace curavel {

class IBQuery;
class TDataModuleCuravelF;
class TFrameClientiPagina2Edit1;
class TFrameClientiPagina2Edit2;
class TTabXForm;
class TabellaParadox;

// What the check of a client's account before a removal decided.
struct ControlloContoCliente {
    bool Consentito = true;    // the removal may go on
    bool Trovato = false;      // the client has an accounting record
    QString Conto;             // the account of that record
    bool EliminaConto = false; // the operator asked to delete the account once the client is removed
};

class TPagina2Clienti : public QStackedWidget {
    Q_OBJECT
public:
    TPagina2Clienti(QWidget *parent, TDataModuleCuravelF **rifDataModule);
    ~TPagina2Clienti() override;

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    // The registry's main query, whose current row is the client being copied.
    void SettaSorgenteClienti(IBQuery *query) { SourceClienti = query; }

    // The client shown on the page.
    QString CodiceCorrente;

    // The accounting code tables, open for the life of the registry.
    std::unique_ptr<TabellaParadox> TabPagamenBDE, TabBancheBDE, TabSpeseInBDE, TabNatGiuBDE, TabPContiBDE;
    TFrameClientiPagina2Edit1 *FrameClientiPagina2Edit1_1;
    TFrameClientiPagina2Edit2 *FrameClientiPagina2Edit2_1;

    bool CollegamentoContabilitaAttivo = false;
    bool CollegamentiAttivati = false;
    bool ContabilizzaTuttiClienti = false;
    int StatoEditazionePagina2 = 0;

    // The registry's start-up for this page: the all-clients mode, the
    // availability, and with Paradox the code tables and both frames.
    void Inizializza();
    bool CheckPagina2();
    // The opening from the main menu with the Firebird accounting archive.
    bool AttivaCollegamentiContabilita();
    // Copies the current row of SourceClienti into the accounting record of CodiceCorrente.
    bool SincronizzaDatiContabili();
    bool VaiADatiContabili();
    // 0 view, 1 insert, 2 edit.
    void SettaggioInterfacciaPagina2(int stato);

    // Whether page 2 may be entered for a client with that INVIATODA, with the
    // registry's messages, in the order of the browse page or of the edit page.
    bool AccessoConsentito(const QString &inviatoDa, bool dallaModifica);
    // Whether a saved client is copied into accounting.
    bool DaSincronizzare(const QString &inviatoDa) const;

    // The deletion of a client on page 1, before its confirmation: the
    // refusal with the Firebird archive outside the main menu, then the check
    // of the account of the client's accounting record.
    ControlloContoCliente ControlloEliminazioneCliente(const QString &codice);
    // The check of an account: refused when it has journal rows; without,
    // the operator says whether to delete it (done by EliminaDaContabilita).
    ControlloContoCliente ControllaConto(const QString &conto);
    // Removes the client's accounting record, then the account the check
    // offered; nothing when the check found no record. False after its message.
    bool EliminaDaContabilita(const QString &codice, const ControlloContoCliente &controllo);

signals:
    // The page is to be shown (after a copy) or left (Chiudi).
    void Aperta();
    void Chiusa();

private:
    // The registry's main query, whose current row is the client being copied.
    IBQuery *SourceClienti = nullptr;
    bool apriTabelle();
    void elimina();
    void chiudi();
    void memorizza();
    void eliminaConto(const QString &conto);
};

} // namespace curavel
