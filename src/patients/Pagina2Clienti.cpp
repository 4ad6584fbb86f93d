/*
 * Runs a two-frame page, one to consult and one to edit, over a client's accounting record, which
 * lives either in Paradox tables or in a Firebird archive; ContabilitaFB picks the branch at each
 * access. Inizializza establishes whether the accounting link works, AccessoConsentito guards the
 * entry, and VaiADatiContabili copies the registry data across before showing the page. Removal
 * has two steps: a check fills a ControlloContoCliente, then EliminaDaContabilita acts on it. The
 * five code tables are owned here and shared by both frames.
 */
#include "patients/Pagina2Clienti.h"

#include <QLineEdit>
#include <QPushButton>

#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ContabilitaClienti.h"
#include "patients/FrameClientiPagina2Edit1.h"
#include "patients/FrameClientiPagina2Edit2.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

// The data module must already exist, because its RifTabX is read in the initialiser list.
TPagina2Clienti::TPagina2Clienti(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QStackedWidget(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX),
      TabPagamenBDE(std::make_unique<TabellaParadox>()), TabBancheBDE(std::make_unique<TabellaParadox>()),
      TabSpeseInBDE(std::make_unique<TabellaParadox>()), TabNatGiuBDE(std::make_unique<TabellaParadox>()),
      TabPContiBDE(std::make_unique<TabellaParadox>())
{
    setObjectName(QStringLiteral("NotebookPagina2"));
    FrameClientiPagina2Edit1_1 = new TFrameClientiPagina2Edit1(this, rifDataModule);
    FrameClientiPagina2Edit2_1 = new TFrameClientiPagina2Edit2(this, rifDataModule);
    addWidget(FrameClientiPagina2Edit1_1);
    addWidget(FrameClientiPagina2Edit2_1);
    auto *f1 = FrameClientiPagina2Edit1_1;
    auto *f2 = FrameClientiPagina2Edit2_1;
    // The frames only borrow these pointers. Both work on the same table objects, as do the
    // account check and removal below, so no code may count on a table's position being left where
    // it put it. The tables are still closed at this point; apriTabelle opens them.
    f1->SourcePagamen = f2->SourcePagamen = TabPagamenBDE.get();
    f1->SourceBanche = f2->SourceBanche = TabBancheBDE.get();
    f1->SourceSpeseIn = f2->SourceSpeseIn = TabSpeseInBDE.get();
    f1->SourceNatGiu = f2->SourceNatGiu = TabNatGiuBDE.get();
    f1->SourcePConti = f2->SourcePConti = TabPContiBDE.get();

    Collega(f1->ButtonEdita, &QPushButton::clicked, this, [this] { SettaggioInterfacciaPagina2(2); });
    Collega(f1->ButtonElimina, &QPushButton::clicked, this, &TPagina2Clienti::elimina);
    Collega(f1->ButtonChiudi, &QPushButton::clicked, this, &TPagina2Clienti::chiudi);
    Collega(f2->ButtonMemorizza, &QPushButton::clicked, this, &TPagina2Clienti::memorizza);
    Collega(f2->ButtonAnnulla, &QPushButton::clicked, this, [this] { SettaggioInterfacciaPagina2(0); });
}

TPagina2Clienti::~TPagina2Clienti() = default;

// ---------------------------------------------------------------- start-up

void TPagina2Clienti::Inizializza()
{
    TTabXForm *t = *RifTabX;
    // One active setting among the three is enough. The flag then makes the client's own inviatoDa
    // value irrelevant in the entry and synchronisation tests.
    ContabilizzaTuttiClienti = false;
    for (Chiave chiave : {Chiave::ContTuttiCliFT, Chiave::ContTuttiCliFT2, Chiave::ContTuttiCliFTPROF})
        ContabilizzaTuttiClienti = ContabilizzaTuttiClienti || Impostazione::Attiva(t, chiave);
    CollegamentoContabilitaAttivo = CheckPagina2();
    // with the Firebird archive the code tables open only for an opening from the main menu
    if (CollegamentoContabilitaAttivo && !ContabilitaFB(t)) {
        apriTabelle();
        FrameClientiPagina2Edit1_1->Inizializza();
        FrameClientiPagina2Edit2_1->Inizializza();
    }
}

// Tests the link by using it: the Paradox client table is opened in a throwaway object, the
// Firebird archive gets a trial access. A failure is shown and returns false, which leaves the
// whole page switched off; only an unreachable server is passed on to the caller.
bool TPagina2Clienti::CheckPagina2()
{
    TTabXForm *t = *RifTabX;
    if (t->GetV(ChiaveContesto::AttivaContabilita) != "Si")
        return false;
    if (!ContabilitaFB(t)) {
        try {
            TabellaParadox tab;
            tab.Apri(PercorsoClientiContabilita(t));
        } catch (const std::exception &) {
            Avviso(QStringLiteral("Attenzione: Problema con l'apertura della tabella Clienti della contabilita!"),
                   this);
            return false;
        }
        return true;
    }
    try {
        // Thrown so that a missing connection ends in the handler below, like a failed trial.
        if (!t->IBDatabase5()->Connected())
            throw IBError(QStringLiteral("Archivio della contabilità non connesso"), 0, {});
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        t->IBTransaction5()->Assicura();
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        ProvaClientiContabilitaFB(t->IBTransaction5());
    } catch (const std::exception &e) {
        if (ServerNonRaggiungibile(e))
            throw; // the window's command wrapper says it
        Avviso(QStringLiteral("Attenzione: Problema con l'apertura dei Clienti della contabilita!"), this);
        return false;
    }
    return true;
}

bool TPagina2Clienti::apriTabelle()
{
    TTabXForm *t = *RifTabX;
    const struct {
        TabellaParadox *tabella;
        const char *relativa, *file, *errore;
    } tabelle[] = {
        {TabPagamenBDE.get(), "INITAB\\PAGAMENT", "PAGAMENT.DB",
         "Errore durante la connessione all'archivio dei pagamenti"},
        {TabBancheBDE.get(), "INITAB\\BANCHE", "BANCHE.DB", "Errore durante la connessione all'archivio delle banche"},
        {TabSpeseInBDE.get(), "INITAB\\SPESEIN", "SPESEIN.DB",
         "Errore durante la connessione all'archivio delle spese incasso"},
        {TabNatGiuBDE.get(), "INITAB\\NATGIU", "NATGIU.DB",
         "Errore durante la connessione all'archivio delle nature giuridiche"},
        {TabPContiBDE.get(), "PCONTI", "PCONTI.DB", "Errore durante la connessione all'archivio dei conti"},
    };
    bool tutte = true;
    // Each table has its own try, so one that fails does not keep the others from opening. The
    // operator gets one message per failed table, and the result is true only if all five opened.
    for (const auto &x : tabelle) {
        try {
            x.tabella->Apri(PercorsoContabilita(t, QString::fromLatin1(x.relativa), QString::fromLatin1(x.file)));
        } catch (const std::exception &) {
            MessageDlg(QString::fromUtf8(x.errore), TipoMsg::Error, mbOK, this);
            tutte = false;
        }
    }
    return tutte;
}

// Raises the flag that, with Firebird, both the entry test and the deletion check require. The
// flag stays up even if a table fails to open; the result tells the caller about that. The frames
// are initialised after the tables because they fill their lists from them.
bool TPagina2Clienti::AttivaCollegamentiContabilita()
{
    CollegamentiAttivati = true;
    const bool aperte = apriTabelle();
    FrameClientiPagina2Edit1_1->Inizializza();
    FrameClientiPagina2Edit2_1->Inizializza();
    return aperte;
}

// ---------------------------------------------------------------- entering the page

bool TPagina2Clienti::AccessoConsentito(const QString &inviatoDa, bool dallaModifica)
{
    const auto nonConsentita = [this] {
        Avviso(QStringLiteral("Operazione non consentita"), this);
        return false;
    };
    if (!CollegamentoContabilitaAttivo)
        return nonConsentita();
    // With Paradox any way in will do, since Inizializza has already opened the tables; with
    // Firebird AttivaCollegamentiContabilita must have run first.
    const bool menuPrincipale = !ContabilitaFB(*RifTabX) || CollegamentiAttivati;
    const bool inviato = ContabilizzaTuttiClienti || inviatoDa == "0";
    // The order decides which message appears. Coming from the edit, a client that does not
    // qualify is refused here, before the main menu is considered; otherwise the main menu message
    // comes first.
    if (dallaModifica && !inviato)
        return nonConsentita();
    if (!menuPrincipale) {
        Avviso(QStringLiteral("Questa sezione è utilizzabile solo se si accede all'anagrafica clienti dal menu "
                              "principale"),
               this);
        return false;
    }
    if (!inviato)
        return nonConsentita();
    return true;
}

// The entry rule without its messages and without the main menu condition, so a client may need
// synchronising even where the page itself cannot be entered.
bool TPagina2Clienti::DaSincronizzare(const QString &inviatoDa) const
{
    return CollegamentoContabilitaAttivo && (ContabilizzaTuttiClienti || inviatoDa == "0");
}

bool TPagina2Clienti::SincronizzaDatiContabili()
{
    TTabXForm *t = *RifTabX;
    // The code comes from CodiceCorrente and the other values from the current row of
    // SourceClienti. Nothing here compares the two, so the caller must keep them on the same
    // client.
    const QString codice = CodiceCorrente;
    IBQuery *sorgente = SourceClienti;
    const bool riga = sorgente && sorgente->Active() && !sorgente->IsEmpty();
    auto v = [&](const char *colonna) {
        return riga ? sorgente->FieldByName(QString::fromLatin1(colonna)).AsString() : QString();
    };
    // The values are matched to the members by position, and all are strings, so two swapped
    // entries would compile without a complaint.
    const AnagraficaContabileCliente a{codice,      v("RAGSOC"), v("PI"),        v("CF"),       v("INDIRIZZO"),
                                       v("CAP"),    v("CITTA"),  v("PROVINCIA"), v("TELEFONO"), v("TELAB"),
                                       v("TELFAX"), v("NOTE"),   v("COGNOME"),   v("NOME")};
    const QString errore = "Errore interno durante l'aggiornamento dei dati del cliente " + codice +
                           " nell'anagrafica della contabilità:\r\n";

    if (!ContabilitaFB(t)) {
        TabellaParadox tab;
        try {
            tab.Apri(PercorsoClientiContabilita(t));
            // An existing record is edited and a missing one appended. The code is written only on
            // an append, because the record found already carries it as its key.
            if (tab.FindKey({codice})) {
                tab.Edit();
            } else {
                tab.Append();
                tab.SetValore(QStringLiteral("Codice"), codice);
            }
            // texts leaving the system get their apostrophes back
            tab.SetValore(QStringLiteral("RagSoc"), AcutoInApostrofo(a.RagSoc));
            tab.SetValore(QStringLiteral("Pi"), a.Pi);
            tab.SetValore(QStringLiteral("Cf"), a.Cf);
            tab.SetValore(QStringLiteral("Indirizzo"), AcutoInApostrofo(a.Indirizzo));
            tab.SetValore(QStringLiteral("Cap"), a.Cap);
            tab.SetValore(QStringLiteral("Citta"), AcutoInApostrofo(a.Citta));
            tab.SetValore(QStringLiteral("Provincia"), a.Provincia);
            tab.SetValore(QStringLiteral("Telefono1"), AcutoInApostrofo(a.Telefono));
            tab.SetValore(QStringLiteral("Telefono2"), AcutoInApostrofo(a.TelAb));
            tab.SetValore(QStringLiteral("Fax"), AcutoInApostrofo(a.TelFax));
            tab.SetValore(QStringLiteral("Note"), AcutoInApostrofo(a.Note));
            tab.Post();
            return true;
        } catch (const std::exception &e) {
            // Drops the edit or append in progress, so an error halfway through the fields does
            // not leave a partly filled record waiting to be posted.
            tab.Cancel();
            Avviso(errore + TestoErrore(e), this);
            return false;
        }
    }

    try {
        // a snapshot older than another workstation's change of the record
        // would refuse the update: the write is a unit of its own
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        UnitaDiLavoro lavoro(t->IBTransaction5(), true);
        GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
        ScriviAnagraficaContabileFB(lavoro.Transazione(), a);
        // Has to follow the write: an exception above skips it, and the guard goes out of scope
        // unconfirmed.
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        Avviso(errore + e.Messaggio(), this);
        return false;
    }
}

// The page opens only after the registry data has reached the accounting archive, so the consult
// frame loads a record that exists and is up to date. On failure the message has already been
// shown and the state does not change.
bool TPagina2Clienti::VaiADatiContabili()
{
    if (!SincronizzaDatiContabili())
        return false;
    emit Aperta();
    SettaggioInterfacciaPagina2(0);
    return true;
}

// State 0 consults, 1 inserts, and any other value edits; the edit button passes 2. CodiceCorrente
// must be set beforehand, since each branch loads its frame from it. At the end only the controls
// of the visible frame are enabled.
void TPagina2Clienti::SettaggioInterfacciaPagina2(int stato)
{
    StatoEditazionePagina2 = stato;
    auto *f1 = FrameClientiPagina2Edit1_1;
    auto *f2 = FrameClientiPagina2Edit2_1;
    switch (stato) {
    case 0:
        f1->CaricaConsultazione(CodiceCorrente);
        setCurrentWidget(f1);
        break;
    case 1:
        f2->SettaPerInserimento(CodiceCorrente);
        setCurrentWidget(f2);
        break;
    default:
        f2->SettaPerEditazione(CodiceCorrente);
        setCurrentWidget(f2);
        break;
    }
    f1->AbilitaControlli(stato == 0);
    f2->AbilitaControlli(stato != 0);
}

// ---------------------------------------------------------------- buttons

void TPagina2Clienti::memorizza()
{
    // A failed save stays in the edit state with what was typed; a successful one returns to
    // consulting, which reads the record again.
    if (FrameClientiPagina2Edit2_1->Memorizza(CodiceCorrente))
        SettaggioInterfacciaPagina2(0);
}

void TPagina2Clienti::chiudi() { emit Chiusa(); }

// Each step can stop the removal, and nothing is deleted before the last: the lock probe, the
// account check, the confirmation, then the deletion. The account is the one shown in the consult
// frame, and an empty one skips the account check.
void TPagina2Clienti::elimina()
{
    TDataModuleCuravelF *dm = *RifDataModule;
    const QString codice = CodiceCorrente;
    {
        // only a probe: nobody else may be editing the client
        BloccoRiga blocco = BloccoDi(dm, Blocco::Clienti, {codice});
        if (!blocco)
            return;
    }
    ControlloContoCliente controllo;
    const QString conto = FrameClientiPagina2Edit1_1->EditConto->text();
    if (!conto.isEmpty())
        controllo = ControllaConto(conto);
    if (!controllo.Consentito)
        return;
    // The client is on screen, so it counts as found. Without this EliminaDaContabilita would
    // return true with nothing deleted, and the page would close as if it had worked.
    controllo.Trovato = true;
    // a No here keeps the account too: it goes only with the client
    if (!Conferma(QStringLiteral("Eliminare il cliente dalla contabilità?"), this))
        return;
    if (EliminaDaContabilita(codice, controllo))
        chiudi();
}

// ---------------------------------------------------------------- removal

ControlloContoCliente TPagina2Clienti::ControllaConto(const QString &conto)
{
    // Only decides and asks; nothing is deleted here. An account that is empty or absent from the
    // chart leaves nothing to remove, one with movements forbids the deletion, and one without
    // movements is put to the operator, whose answer goes into EliminaConto. Trovato is left to
    // the callers.
    ControlloContoCliente c;
    c.Conto = conto;
    QString campo = QStringLiteral("Codice");
    if (conto.isEmpty() || !DecodificaTabBDE(campo, TabPContiBDE.get(), conto))
        return c;
    TabellaParadox movimenti;
    movimenti.Apri(PercorsoContabilita(*RifTabX, QStringLiteral("PNOTA\\PNOTAMOV"), QStringLiteral("PNOTAMOV.DB")));
    movimenti.SetIndice(QStringLiteral("Conto"), {QStringLiteral("Conto")});
    // The same account at both ends narrows the table to its own movements, so the count below
    // concerns this account alone. The range works on the index set just before.
    movimenti.SetRange({conto}, {conto});
    if (movimenti.RecordCount() > 0) {
        Avviso(QStringLiteral("Attenzione: il cliente non si può eliminare perché associato ad un conto con movimenti"),
               this);
        c.Consentito = false;
        return c;
    }
    c.EliminaConto =
        MessageDlg(
            QStringLiteral("Attenzione: il cliente è associato ad un conto senza movimenti. Elimino tale conto?"),
            TipoMsg::Warning, mbYesNo, this) == mrYes;
    return c;
}

// Does the same check without relying on the page: the account is read from the client's
// accounting record instead of the screen. With Firebird the main menu condition comes first,
// ahead of the test for an active link. If the link is off or no record can be read, the result
// goes back with Trovato as constructed.
ControlloContoCliente TPagina2Clienti::ControlloEliminazioneCliente(const QString &codice)
{
    ControlloContoCliente c;
    TTabXForm *t = *RifTabX;
    if (ContabilitaFB(t) && !CollegamentiAttivati) {
        Avviso(QStringLiteral("L'eliminazione è consentita solo se si accede all'anagrafica clienti dal menu "
                              "principale"),
               this);
        c.Consentito = false;
        return c;
    }
    if (!CollegamentoContabilitaAttivo)
        return c;
    DatiContabiliCliente dati;
    if (!LeggiDatiContabili(t, codice, dati))
        return c;
    if (!dati.Conto.isEmpty())
        c = ControllaConto(dati.Conto);
    // Set after the check because the assignment above replaces the whole result, Trovato
    // included.
    c.Trovato = true;
    c.Conto = dati.Conto;
    return c;
}

bool TPagina2Clienti::EliminaDaContabilita(const QString &codice, const ControlloContoCliente &controllo)
{
    // Having nothing to delete counts as success, so the caller can carry on. A forbidden deletion
    // returns true here as well, so the caller must look at Consentito itself, as elimina does.
    if (!controllo.Trovato || !controllo.Consentito)
        return true;
    TTabXForm *t = *RifTabX;
    const QString errore = QStringLiteral("Impossibile eliminare il cliente dall'anagrafica della contabilità");
    if (!ContabilitaFB(t)) {
        try {
            TabellaParadox tab;
            tab.Apri(PercorsoClientiContabilita(t));
            // only the client's own record; one already gone is nothing to delete
            if (tab.FindKey({codice}))
                tab.Delete();
        } catch (const std::exception &) {
            Avviso(errore, this);
            return false;
        }
    } else {
        try {
            // curavel-aree: contesto (the accounting archive has one transaction, the context's)
            UnitaDiLavoro lavoro(t->IBTransaction5(), true);
            GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
            EliminaClienteContabilitaFB(lavoro.Transazione(), codice);
            g.Conferma();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            Avviso(errore + "\r\n" + e.Messaggio(), this);
            return false;
        }
    }
    // Reached only once the client's record is out of the way, since every failure above has
    // already left the method. An error on the account is reported by eliminaConto and does not
    // change the result.
    if (controllo.EliminaConto)
        eliminaConto(controllo.Conto);
    return true;
}

void TPagina2Clienti::eliminaConto(const QString &conto)
{
    try {
        // the layer deletes by key under the table's lock, over what others wrote meanwhile
        TabellaParadox *p = TabPContiBDE.get();
        // Refreshed before the search, so that an account another workstation has already removed
        // is simply not found and nothing happens.
        p->Aggiorna();
        if (p->FindKey({conto}))
            p->Delete();
    } catch (const std::exception &e) {
        Avviso("Errore durante l'eliminazione del conto " + conto + ":\r\n" + TestoErrore(e), this);
    }
}

} // namespace curavel
