/*
 * Shows the practice's machines and, beneath them, the services linked to the current one. The
 * constructor builds the widgets, fills the configuration and gives it to Configura, then loads
 * the links for the first time. A change of row closes the lower grid and restarts a timer, whose
 * tick calls ApriPrestazioni to read the links of the row current by then. The two link buttons
 * check the state, write through scrivi in the transaction of QueryAux1, then reload the list and
 * choose the row to stand on.
 */
#include "registries/MacchinForm.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "registries/OperazioniMacchine.h"
#include "registries/PrestStdForm.h"

namespace curavel {

namespace {

const QString AvvisoMacchine =
    QStringLiteral("Attenzione: impostare un valore numerico valido per \"N° Macc. Dotaz.\"");
const QString AvvisoVuota = MessaggiEditazione::TabellaVuota;
const QString AvvisoCancellato = MessaggiEditazione::GiaCancellato;

// Runs the write and commits it; rolled back, with the error, when refused.
// A lost connection is the command's to tell (the window must be opened again).
bool scrivi(IBTransaction *tr, const std::function<void()> &scrittura, const QString &errore, QWidget *parent)
{
    try {
        // An IBError from scrittura skips Conferma, and the guard is destroyed before the handler
        // runs, so the error message is never open while the guard still holds the transaction.
        GuardiaScrittura g(tr);
        scrittura();
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        MessageDlg(errore, TipoMsg::Error, mbOK, parent);
        return false;
    }
}

} // namespace

TMacchinForm::TMacchinForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("MacchinForm"))
{
    // both lists keep their rows within a laptop's screen
    resize(720, 680);
    QueryMacchin = QueryLista();
    QueryMacchin->setObjectName(QStringLiteral("QueryMacchin"));
    GridMacchin = Griglia();

    EditDescrizione1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Descrizione"),
                                 QStringLiteral("EditDescrizione1"), QStringLiteral("DESCRIZIONE"));
    EditNumeroMacchine1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("N° Macc. Dotaz."),
                                    QStringLiteral("EditNumeroMacchine1"), QStringLiteral("NUMEROMACCHINEINDOTAZ"));
    EditDescrizione2 = CampoTestoEditazione(QStringLiteral("Descrizione"), QStringLiteral("EditDescrizione2"),
                                            QStringLiteral("DESCRIZIONE"), 40);
    EditNumeroMacchine2 = Campo(FrameEditazione(), QStringLiteral("EditNumeroMacchine2"), 9);
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonNumeroMacchine"),
                                    QStringLiteral("N° Macc. Dotaz."), EditNumeroMacchine2),
                 EditNumeroMacchine2);

    // the linked services, under the machines
    TTabXForm *t = TabX();
    // read as committed now, the links this window just wrote among them
    QueryPrestazioni = new IBQuery(this, t->IBDatabase1(), TransazioneLista(this, t->IBDatabase1()));
    QueryPrestazioni->setObjectName(QStringLiteral("QueryPrestazioni"));
    GridPrestazioni = new TRVMGrid(this);
    GridPrestazioni->setObjectName(QStringLiteral("GridPrestazioni"));
    // The grid's own search and sorting are off: the rows keep the order of the SELECT, by service
    // code.
    GridPrestazioni->AbilitaRicerca = false;
    GridPrestazioni->AbilitaOrdinamento = false;
    GridPrestazioni->SetSorgenteDati(QueryPrestazioni);
    TimerPrestazioni = TimerDigitazione(this, QStringLiteral("TimerPrestazioni"));
    Collega(TimerPrestazioni, &QTimer::timeout, this, [this] { ApriPrestazioni(); });
    ButtonNuovaPrestazione = Pulsante(this, QStringLiteral("ButtonNuovaPrestazione"), QStringLiteral("&1. Nuovo"));
    ButtonEliminaPrestazione =
        Pulsante(this, QStringLiteral("ButtonEliminaPrestazione"), QStringLiteral("&2. Elimina"));
    Collega(ButtonNuovaPrestazione, &QPushButton::clicked, this, [this] { NuovaPrestazione(); });
    Collega(ButtonEliminaPrestazione, &QPushButton::clicked, this, [this] { EliminaPrestazione(); });
    // The cast gives null unless the window's layout is a vertical box; the grid and the buttons
    // are placed only inside this block.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) {
        v->addWidget(Etichetta(this, QStringLiteral("LabelPrestazioni"), QStringLiteral("Prestazioni collegate:")));
        // the machines, with their fields, take twice the room of their services
        v->setStretchFactor(Notebook(), 2);
        v->addWidget(GridPrestazioni, 1);
        auto *pulsanti = new QHBoxLayout;
        pulsanti->addWidget(ButtonNuovaPrestazione);
        pulsanti->addWidget(ButtonEliminaPrestazione);
        pulsanti->addStretch(1);
        v->addLayout(pulsanti);
    }

    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione macchine");
    c.Tabella = QStringLiteral("MACCHIN");
    c.SituazioneForm = dm->Situazioni().FormMacchin;
    c.SituazioneGriglia = dm->Situazioni().RVMGridMacchin;
    c.CalcolaCodice = [this] { return MassimoPiuUno(); };
    // The key is the same Blocco::Macchin with the code that EliminaPrestazione tries, so its
    // trial meets a lock taken here for the machine.
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Macchin, {codice}, blocca); };
    c.Esiste = [dm](const QString &codice) { return dm->VerificaEsistenza(Blocco::Macchin, {codice}); };
    c.Campi = {CampoIntero(EditNumeroMacchine2, QStringLiteral("NUMEROMACCHINEINDOTAZ"))};
    // The bounds are the whole 32-bit range, so this rule puts no lower limit at zero: a negative
    // number passes it.
    c.Controlli = {ControlloNumero(
        EditNumeroMacchine2,
        RegolaNumero::Intero(QStringLiteral("N° Macc. Dotaz."), INT32_MIN, INT32_MAX).ConAvviso(AvvisoMacchine))};
    // a machine's links go with it: a later machine given the same code starts with none
    c.CancellazioneCollegata = EliminaPrestazioniMacchina;
    c.PulsanteAggiorna = true;
    c.SenzaRicerche = true;
    // The configuration is moved away here and must be complete by now. ApriPrestazioni comes
    // after because it asks CodiceRiga for the current machine.
    Configura(std::move(c));
    ApriPrestazioni();
}

void TMacchinForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice", 60},
                   {"DESCRIZIONE", "Descrizione", 240},
                   {"NUMEROMACCHINEINDOTAZ", "N° Macc. Dotaz.", 110}});
}

// Lets the base form show the machine first, then deals with its links. QueryPrestazioni is null
// until the constructor creates it, so an earlier call must not touch the lower grid or the timer.
void TMacchinForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // moving through the machines reloads the links once, when the moving stops
    if (QueryPrestazioni) {
        // The links of the machine just left disappear at once instead of standing under the new
        // one during the wait. Starting a running QTimer begins its interval again, so five quick
        // moves end in one reading.
        GridPrestazioni->Chiudi();
        TimerPrestazioni->start();
    }
}

void TMacchinForm::ApriPrestazioni()
{
    // A direct call, from the constructor or after a write, cancels a tick still pending, which
    // would read the same list a second time.
    TimerPrestazioni->stop();
    const QString macchina = CodiceRiga();
    GridPrestazioni->Chiudi();
    // Without a current machine the code is empty and the query is prepared to find nothing, so
    // the grid opens with its titles and no rows.
    PreparaPrestazioniMacchina(*QueryPrestazioni, macchina);
    try {
        QueryPrestazioni->Transaction()->Assicura();
        GridPrestazioni->Apri();
        // The titles go by position: 0 and 1 are the two columns of the SELECT in
        // PreparaPrestazioniMacchina, so a change of their order there must be repeated here.
        TModelloQuery *m = GridPrestazioni->Modello();
        m->ImpostaTitolo(0, QStringLiteral("Codice"));
        m->ImpostaTitolo(1, QStringLiteral("Descrizione"));
        GridPrestazioni->setColumnWidth(1, 300);
    } catch (const IBError &e) {
        // the links stay unlisted; the next move tries again
        qWarning().noquote() << "Macchine: prestazioni collegate non lette:" << e.Messaggio();
    }
}

// The page number is ignored and the editing state decides. In Inserimento the grid and both
// buttons are off; in Consultazione they are on; in any other state the links can still be looked
// through but not changed.
void TMacchinForm::DopoCambioPagina(int)
{
    const StatoEdit stato = StatoEditazione();
    GridPrestazioni->setEnabled(stato != StatoEdit::Inserimento);
    AbilitaControlli(stato == StatoEdit::Consultazione);
}

void TMacchinForm::AbilitaControlli(bool abilita)
{
    ButtonNuovaPrestazione->setEnabled(abilita);
    ButtonEliminaPrestazione->setEnabled(abilita);
}

// An empty result covers a closed query, a list without rows and a position past the end. Active
// is tested first, so the other two are asked only of an open query. EliminaPrestazione takes the
// empty code as nothing to unlink.
QString TMacchinForm::prestazioneCorrente() const
{
    if (!QueryPrestazioni->Active() || QueryPrestazioni->IsEmpty() || QueryPrestazioni->Eof())
        return {};
    return QueryPrestazioni->FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
}

// Looks for the service by code and falls back on the given row when the code is empty or not
// found. RecNo counts from 1 and the grid from 0: a service found at record 4 is row 3.
void TMacchinForm::posizionaPrestazione(const QString &codice, int riga)
{
    if (!codice.isEmpty() && QueryPrestazioni->Locate({QStringLiteral("CODICEPRESTAZIONE")}, {codice}))
        riga = QueryPrestazioni->RecNo() - 1;
    PosizionaRiga(GridPrestazioni, riga);
}

void TMacchinForm::NuovaPrestazione()
{
    if (ListaVuota()) {
        Avviso(AvvisoVuota, this);
        return;
    }
    // Read once, before the search window opens: the look-up and the insert below both use this
    // code, whatever becomes of the current row meanwhile.
    const QString macchina = CodiceRiga();
    const QString risposta = EseguiRicercaRVM(TabX()->NumUser(), this, RicercaPrestazioniStandard(DataModule()).Testo(),
                                              MancanzaLibreria::Errore);
    if (risposta.isEmpty())
        return;
    const QString prestazione = EstraiElementoW(risposta, 1, QLatin1Char(';'));
    if (prestazione.isEmpty())
        return;
    // a failed read is the command's error, told as the engine tells it
    RiavviaTransazione(Transazione2());
    // A link already there ends in a warning with nothing written.
    if (PrestazioneCollegata(Transazione2(), macchina, prestazione)) {
        Avviso(QStringLiteral("Attenzione: la prestazione scelta è già collegata alla macchina corrente"), this);
        return;
    }
    // CollegaPrestazione only issues the insert on this transaction; scrivi ends the same one, so
    // both must be given the same pointer.
    IBTransaction *tr = QueryAux1()->Transaction();
    const auto collega = [&] { CollegaPrestazione(tr, macchina, prestazione); };
    if (!scrivi(tr, collega, QStringLiteral("Errore interno: impossibile aggiungere la prestazione"), this))
        return;
    // The list must be read again before the new link can be found in it. Row 0 is the fallback if
    // the code is not there.
    ApriPrestazioni();
    posizionaPrestazione(prestazione, 0);
}

// Goes from the cheapest check to the write: a machine and a service must be current, both must
// still be in the database, the machine must be free, and the operator must agree. Any refusal
// leaves the link as it was.
void TMacchinForm::EliminaPrestazione()
{
    if (ListaVuota()) {
        Avviso(AvvisoVuota, this);
        return;
    }
    const QString prestazione = prestazioneCorrente();
    if (prestazione.isEmpty()) {
        Avviso(QStringLiteral("Nessuna prestazione collegata alla macchina corrente"), this);
        return;
    }
    const QString macchina = CodiceRiga();
    TDataModuleCuravelF *dm = DataModule();
    // a failed read (a lost connection among them) is the command's error,
    // told as such: only rows not found were deleted by another user
    RiavviaTransazione(Transazione2());
    // The machine is looked up only if the link is still there; either one missing gives the same
    // message.
    const bool presenti = PrestazioneCollegata(Transazione2(), macchina, prestazione) &&
                          dm->VerificaEsistenza(Blocco::Macchin, {macchina});
    if (!presenti) {
        Avviso(AvvisoCancellato, this);
        return;
    }
    {
        // only to learn that nobody is editing the machine
        const BloccoRiga prova = BloccoDi(dm, Blocco::Macchin, {macchina});
        // A refused lock ends the command. When granted, prova lives only to the end of this
        // block, so it is gone before the question below waits for the operator.
        if (!prova)
            return;
    }
    if (!Conferma(MessaggiEditazione::DomandaEliminazione, this))
        return;
    // Taken before the reload, which closes the list and loses the position. With record 3
    // unlinked the row kept is 2, where the service that followed it now stands.
    const int riga = QueryPrestazioni->RecNo() - 1;
    IBTransaction *tr = QueryAux1()->Transaction();
    const auto scollega = [&] { ScollegaPrestazione(tr, macchina, prestazione); };
    if (!scrivi(tr, scollega, MessaggiEditazione::ErroreEliminazione, this))
        return;
    ApriPrestazioni();
    // The empty code skips the search, so the kept row is used directly.
    posizionaPrestazione(QString(), riga);
}

// Nothing of the form exists until the starter calls creaForm, which builds it without an owner on
// the data module pointer it receives.
void AvviaMacchinForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TMacchinForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
