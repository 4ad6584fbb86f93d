#include "patients/ClientiForm.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FinestreCliente.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/RiferimentiClienti.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ComuniClienti.h"
#include "patients/ContabilitaClienti.h"
#include "patients/DataModuleClienti.h"
#include "patients/ElenchiClienti.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "patients/Pagina2Clienti.h"
#include "patients/ProponiCFForm.h"
#include "patients/RClientiAltForm.h"
#include "patients/SchedaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "query/ApriQuery.h"
#include "query/QelIn1Form.h"

namespace curavel {

namespace {

void errore(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Error, mbOK, parent); }
void informazione(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Information, mbOK, parent); }

} // namespace

// ---------------------------------------------------------------- construction

TClientiForm::TClientiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ClientiForm"));
    resize(834, 700);
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setPointSize(8);
    setFont(carattere);

    IBDatabase *db = TabX()->IBDatabase1();
    // the list's reads of its own: each opening sees what is committed, on a
    // caller's context too, whose snapshot the context's transaction keeps
    GridClienti = new TRVMGrid(this);
    GridClienti->setObjectName(QStringLiteral("GridClienti"));
    GridClienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_ = std::make_unique<ListaRegistro>(this, GridClienti, db);
    QueryClienti = lista_->Query();
    QueryClienti->setObjectName(QStringLiteral("QueryClienti"));
    Transazione2 = new TransazionePropria(this, db);
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};

    NotebookPagine = new QStackedWidget(this);
    NotebookPagine->setObjectName(QStringLiteral("NotebookPagine"));
    NotebookPagina1 = new QStackedWidget(NotebookPagine);
    NotebookPagina1->setObjectName(QStringLiteral("NotebookPagina1"));
    FrameClientiPagina1Edit1_1 = new TFrameClientiPagina1Edit1(NotebookPagina1, rifDataModule);
    FrameClientiPagina1Edit2_1 = new TFrameClientiPagina1Edit2(NotebookPagina1, rifDataModule);
    NotebookPagina1->addWidget(FrameClientiPagina1Edit1_1);
    NotebookPagina1->addWidget(FrameClientiPagina1Edit2_1);
    Pagina2 = new TPagina2Clienti(NotebookPagine, rifDataModule);
    NotebookPagine->addWidget(NotebookPagina1);
    NotebookPagine->addWidget(Pagina2);

    // The card scrolls on a small screen, so that the window fits a laptop's
    // and the list keeps its rows.
    auto *scorrimento = new QScrollArea(this);
    scorrimento->setObjectName(QStringLiteral("ScorrimentoPagine"));
    scorrimento->setWidget(NotebookPagine);
    scorrimento->setWidgetResizable(true);
    scorrimento->setFrameShape(QFrame::NoFrame);
    divisore_ = new QSplitter(Qt::Vertical, this);
    divisore_->addWidget(scorrimento);
    divisore_->addWidget(GridClienti);
    divisore_->setStretchFactor(1, 1);
    divisore_->setChildrenCollapsible(false);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(divisore_);

    auto *f1 = FrameClientiPagina1Edit1_1;
    auto *f2 = FrameClientiPagina1Edit2_1;
    Collega(f1->ButtonNuovo, &QPushButton::clicked, this, [this] { Nuovo(); });
    Collega(f1->ButtonEdita, &QPushButton::clicked, this, [this] { Edita(); });
    Collega(f1->ButtonElimina, &QPushButton::clicked, this, [this] { Elimina(); });
    Collega(f1->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(f1->ButtonTerapie, &QPushButton::clicked, this, [this] { Terapie(); });
    Collega(f1->ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(); });
    Collega(f1->ButtonSMS, &QPushButton::clicked, this, [this] { SMS(); });
    Collega(f1->ButtonChiudi, &QPushButton::clicked, this, [this] { Chiudi(); });
    Collega(f1->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(f1->ButtonAggRete, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(f1->ButtonPagina2, &QPushButton::clicked, this, [this] { Pagina2DaConsultazione(); });
    Collega(f1->ButtonProponiCF, &QPushButton::clicked, this, [this] { ProponiCF(); });
    Collega(f2->ButtonMemorizza, &QPushButton::clicked, this, [this] { Memorizzazione(); });
    Collega(f2->ButtonAnnulla, &QPushButton::clicked, this, [this] { Annulla(); });
    Collega(f2->ButtonPagina2, &QPushButton::clicked, this, [this] { Pagina2DaModifica(); });
    Collega(Pagina2, &TPagina2Clienti::Aperta, this, [this] { mostraPagina2(true); });
    Collega(Pagina2, &TPagina2Clienti::Chiusa, this, [this] { mostraPagina2(false); });

    inizializzazione();
}

TClientiForm::~TClientiForm()
{
    // the grid reads the query until it goes: the list lets it go while the
    // card that follows its row is still there
    lista_->Lascia();
    protocollo_.RilasciaBlocco();
    if (datiPropri_) {
        delete *datiPropri_;
        delete datiPropri_;
    }
}

TClientiForm *TClientiForm::CreateDaTabX(QWidget *owner, TTabXForm **rifTabX)
{
    auto **cella = new TDataModuleCuravelF *(new TDataModuleCuravelF(nullptr, rifTabX));
    MostraEsito((*cella)->Apertura());
    auto *f = new TClientiForm(owner, cella);
    f->datiPropri_ = cella;
    f->DataModuleProprio = true;
    return f;
}

int TClientiForm::SituazioneForm() const { return DataModule()->Situazioni().FormClienti; }

// Once, at the size the window opens with: the card as tall as it needs, as
// long as the list keeps about ten rows; the rest to the list.
void TClientiForm::showEvent(QShowEvent *e)
{
    TFormCuravel::showEvent(e);
    if (divisoreSistemato_)
        return;
    divisoreSistemato_ = true;
    const int totale = divisore_->height() - divisore_->handleWidth();
    const int lista = GridClienti->horizontalHeader()->sizeHint().height() +
                      10 * GridClienti->verticalHeader()->defaultSectionSize() + 2 * GridClienti->frameWidth();
    const int scheda = std::max(0, std::min(NotebookPagine->sizeHint().height(), totale - lista));
    divisore_->setSizes({scheda, totale - scheda});
}

int TClientiForm::StatoEditazionePagina2() const { return Pagina2->StatoEditazionePagina2; }

void TClientiForm::inizializzazione()
{
    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();
    ModalitaRitorno = false;
    ImpostaTitolo(QStringLiteral("Gestione clienti"));
    // before anything reads the client table, whose columns the frames take
    colonneNome();
    if (Impostazione::Attiva(t, Chiave::AbilitaArchiviAlt))
        MostraEsito(dm->ConnettiArchivioAlt());

    // page 2: the all-clients mode, its availability and, with Paradox, its tables and frames
    Pagina2->SettaSorgenteClienti(QueryClienti);
    Pagina2->Inizializza();

    FrameClientiPagina1Edit1_1->SettaSorgenteClienti(QueryClienti);
    FrameClientiPagina1Edit1_1->Inizializza();
    FrameClientiPagina1Edit2_1->SettaSorgenteClienti(QueryClienti);
    FrameClientiPagina1Edit2_1->Inizializza();
    // the refresh button: only on the window its entry opens (the starter shows it)
    FrameClientiPagina1Edit1_1->ButtonAggRete->hide();

    Transazione2->Assicura();
    ListaRegistro::Impostazioni lista;
    lista.Tabella = QStringLiteral("CLIENTI");
    lista.Situazione = dm->Situazioni().RVMGridClienti;
    lista.CodiceProgetto = dm->CodiceProgetto;
    lista.Prepara = [](IBQuery &q) { PreparaElencoClienti(q); };
    lista.MostraRiga = [this] { FrameClientiPagina1Edit1_1->AggiornaRecord(); };
    lista_->Configura(t, std::move(lista));
    FrameClientiPagina1Edit1_1->CollegaGriglia(GridClienti);

    // the key row through the data module's routines, each with its message
    ConfigurazioneEditazione protocollo;
    protocollo.Finestra = this;
    // the card's save writes in the context's transaction, or its own on a caller's context
    protocollo.Tabella.Database = TabX()->IBDatabase1();
    // curavel-aree: contesto (the client card's key row and save share the context's writes, a caller's on its context)
    protocollo.Tabella.Transazione = TabX()->IBTransaction1();
    protocollo.Lock = [this](const QString &codice, bool blocca) {
        return DataModule()->CheckLock(Blocco::Clienti, {codice}, blocca);
    };
    protocollo.InserisciChiave = [this](const QString &codice) {
        return Clienti(DataModule()).InserisciChiaveCliente(codice, true, this);
    };
    protocollo.CancellaChiave = [this](const QString &codice) {
        return Clienti(DataModule()).CancellaChiaveCliente(codice, this);
    };
    // the list read again shows the client as committed now; the card saves
    // in the context's transaction, begun again too on a window that owns it,
    // so that the save does not meet as a conflict the client as shown (a
    // window on its caller's context keeps its caller's snapshot)
    protocollo.Rileggi = [this](const QString &codice) {
        riapriLista();
        return Localizza(codice);
    };
    protocollo.ContestoDelChiamante = [this] { return AperturaAutonoma ? nullptr : TabX(); };
    protocollo_.Configura(std::move(protocollo));

    lista_->Apri();
    NotebookPagine->setCurrentIndex(0);
    SettaggioInterfacciaPagina1(StatoEdit::Consultazione);
    CaricaPosizione(QueryClienti->Transaction());
}

// An archive from before the light card lacks the name columns: they are added
// once, in a transaction of their own so that a failure undoes nothing else.
// The list's transaction starts after, and the card's save meets them in a
// transaction begun again by "Edita" (its own on a caller's context): the
// context's transaction, perhaps a caller's with its lists open, is left be.
void TClientiForm::colonneNome()
{
    TTabXForm *t = TabX();
    const struct {
        ColonnaNome colonna;
        const char *mancante, *errore;
    } colonne[] = {
        {ColonnaNome::Cognome, "Campo COGNOME mancante. Verrà aggiunto ora",
         "Errore interno durante l'aggiunta del campo COGNOME"},
        {ColonnaNome::Nome, "Campo NOME mancante. Verrà aggiunto ora",
         "Errore interno durante l'aggiunta del campo NOME"},
    };
    for (const auto &c : colonne) {
        TransazionePropria tr(nullptr, t->IBDatabase1());
        try {
            GuardiaScrittura lettura(&tr, GuardiaScrittura::Fine::Chiudendo);
            const bool presente = ColonnaNomePresente(&tr, c.colonna);
            lettura.Conferma();
            if (presente)
                continue;
            Avviso(QString::fromUtf8(c.mancante), this);
            GuardiaScrittura aggiunta(&tr, GuardiaScrittura::Fine::Chiudendo);
            AggiungiColonnaNome(&tr, c.colonna);
            aggiunta.Conferma();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            errore(QString::fromUtf8(c.errore), this);
        }
    }
}

// ---------------------------------------------------------------- list

void TClientiForm::riapriLista()
{
    GridClienti->Chiudi();
    RiavviaScrittureProprie();
    lista_->Riapri();
}

bool TClientiForm::ListaVuota() const { return lista_->Vuota(); }

QString TClientiForm::CodiceRiga() const { return lista_->Valore(QStringLiteral("CODICE")); }

QString TClientiForm::valoreRiga(const char *colonna) const { return lista_->Valore(QString::fromLatin1(colonna)); }

bool TClientiForm::Localizza(const QString &codice) { return lista_->Localizza(QStringLiteral("CODICE"), codice); }

bool TClientiForm::rilettura(const QString &codice)
{
    RiavviaTransazione(Transazione2);
    const bool c = ClienteEsistente(Transazione2, codice);
    if (!c)
        Avviso(MessaggiEditazione::GiaCancellato, this);
    return c;
}

// ---------------------------------------------------------------- pages

void TClientiForm::SettaggioInterfacciaPagina1(StatoEdit stato)
{
    protocollo_.ImpostaStato(stato);
    auto *f1 = FrameClientiPagina1Edit1_1;
    auto *f2 = FrameClientiPagina1Edit2_1;
    if (stato == StatoEdit::Consultazione) {
        GridClienti->setEnabled(true);
        NotebookPagina1->setCurrentIndex(0);
        f1->AbilitaControlli(true);
        f2->AbilitaControlli(false);
    } else {
        GridClienti->setEnabled(false);
        if (stato == StatoEdit::Inserimento)
            f2->SettaPerInserimento(CodiceCorrente);
        else
            f2->SettaPerEditazione();
        NotebookPagina1->setCurrentIndex(1);
        f1->AbilitaControlli(false);
        f2->AbilitaControlli(true);
        if (isVisible()) {
            if (SchedaLeggera(TabX()))
                f2->EditCognome->setFocus();
            else
                f2->MemoRagSoc->setFocus();
        }
    }
    GridClienti->viewport()->update();
}

void TClientiForm::mostraPagina2(bool visibile)
{
    NotebookPagine->setCurrentIndex(visibile ? 1 : 0);
    GridClienti->setEnabled(!visibile && !protocollo_.InCorso());
    GridClienti->viewport()->update();
}

// ---------------------------------------------------------------- picker methods

void TClientiForm::SettaPerModalitaEsterna(const QString &codice)
{
    if (!codice.isEmpty())
        Localizza(codice);
    ModalitaRitorno = true;
    DisabilitaRefresh();
    FrameClientiPagina1Edit1_1->AbilitaRitorno(true);
}

bool TClientiForm::SettaPerConsultazione(const QString &codice)
{
    ModalitaRitorno = true;
    FrameClientiPagina1Edit1_1->SettaPerConsultazione();
    return Localizza(codice);
}

void TClientiForm::AbilitaRitorno(bool valore)
{
    ModalitaRitorno = true;
    FrameClientiPagina1Edit1_1->AbilitaRitorno(valore);
}

bool TClientiForm::SettaPerEditazione(const QString &codice)
{
    CodiceCorrente = codice;
    if (!Localizza(codice))
        return false;
    ModalitaRitorno = true;
    Edita();
    return true;
}

void TClientiForm::DisabilitaRefresh() { FrameClientiPagina1Edit1_1->DisabilitaRefresh(); }

// ---------------------------------------------------------------- new client

bool TClientiForm::chiudiCodice(TQelIn1Form *dialogo)
{
    if (dialogo->Risultato != 1)
        return true;
    const QString testo = dialogo->Edit1->text();
    auto rifiuta = [&](const char *avviso) { return RifiutaCampo(dialogo->Edit1, QString::fromUtf8(avviso), dialogo); };
    if (testo.isEmpty())
        return rifiuta("Inserire un codice");
    if (!FormatiLibreria().StrToInt(testo))
        return rifiuta("Inserire un codice numerico valido");
    RiavviaTransazione(Transazione2);
    if (ClienteEsistente(Transazione2, testo))
        return rifiuta("Il codice inserito è già in uso");
    return true;
}

void TClientiForm::Nuovo()
{
    MostraEsito(Clienti(DataModule()).NuovoCodiceCliente(CodiceCorrente));
    if (CodiceCorrente.isEmpty())
        return;
    TQelIn1Form dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Inserisci nuovo codice"));
    dialogo.setFont(font());
    dialogo.Label1->setText(QStringLiteral("Impostare un valore:"));
    dialogo.Edit1->setMaxLength(10);
    dialogo.Edit1->setText(CodiceCorrente);
    dialogo.OnClose = [this, &dialogo] {
        bool chiudi = false;
        EseguiComando(&dialogo, [&] { chiudi = chiudiCodice(&dialogo); });
        return chiudi;
    };
    ExecModal(&dialogo);
    if (dialogo.Risultato != 1)
        return;
    CodiceCorrente = dialogo.Edit1->text();
    if (!protocollo_.Nuovo(CodiceCorrente))
        return;
    // no row lock on a new client: nobody else knows its code yet
    SettaggioInterfacciaPagina1(StatoEdit::Inserimento);
}

// ---------------------------------------------------------------- edit, save, cancel

void TClientiForm::Edita()
{
    if (ListaVuota()) {
        informazione(MessaggiEditazione::PremereNuovo, this);
        return;
    }
    CodiceCorrente = CodiceRiga();
    if (!protocollo_.Edita(CodiceCorrente))
        return;
    SettaggioInterfacciaPagina1(StatoEdit::Editazione);
}

bool TClientiForm::Memorizzazione()
{
    // released before the checks; a refused save takes it again, so that
    // nobody changes the client while the edit goes on
    protocollo_.RilasciaBlocco();
    Esito conflitto = true;
    const std::optional<bool> scritto = protocollo_.Salva(
        [this](IBTransaction *tr) {
            return FrameClientiPagina1Edit2_1->Memorizza(CodiceCorrente, protocollo_.Stato(), tr);
        },
        conflitto);
    if (!scritto) {
        // another operator saved the client meanwhile: the card shows it as it is now
        MostraEsito(conflitto, this);
        SettaggioInterfacciaPagina1(protocollo_.Stato());
        return false;
    }
    if (!*scritto) {
        protocollo_.RiprendiBlocco();
        return false;
    }
    protocollo_.Memorizzato();
    lista_->Apri();
    Localizza(CodiceCorrente);
    SettaggioInterfacciaPagina1(StatoEdit::Consultazione);
    if (CodiceRiga() == CodiceCorrente && Pagina2->DaSincronizzare(valoreRiga("INVIATODA"))) {
        Pagina2->CodiceCorrente = CodiceCorrente;
        Pagina2->SincronizzaDatiContabili();
    }
    return true;
}

void TClientiForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier &&
        protocollo_.Stato() != StatoEdit::Consultazione) {
        EseguiComando(this, [this] { Annulla(); });
        return;
    }
    TFormCuravel::keyPressEvent(e);
}

void TClientiForm::Annulla()
{
    protocollo_.Annulla();
    SettaggioInterfacciaPagina1(StatoEdit::Consultazione);
    if (ModalitaRitorno)
        chiudiConEsito(mrCancel);
}

// ---------------------------------------------------------------- deletion

void TClientiForm::Elimina()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    CodiceCorrente = CodiceRiga();
    const QString codice = CodiceCorrente;
    if (!rilettura(codice))
        return;
    // a client still named by any table of the areas stays
    RiavviaTransazione(Transazione2);
    if (const auto r = ClienteRiferito(TabX(), Transazione2, codice)) {
        Avviso(AvvisoClienteRiferito(*r), this);
        return;
    }
    {
        // only to learn that nobody is editing the client
        const BloccoRiga prova = BloccoDi(DataModule(), Blocco::Clienti, {codice});
        if (!prova)
            return;
    }
    // the accounting record's account: refused with movements; without, the
    // operator's Yes deletes it only once the client is gone
    const ControlloContoCliente controllo = Pagina2->ControlloEliminazioneCliente(codice);
    if (!controllo.Consentito)
        return;
    if (!Conferma(MessaggiEditazione::DomandaEliminazione, this))
        return;
    // asked again as committed now: another workstation may have booked or
    // invoiced the client while the question was shown
    RiavviaTransazione(Transazione2);
    if (const auto r = ClienteRiferito(TabX(), Transazione2, codice)) {
        Avviso(AvvisoClienteRiferito(*r), this);
        return;
    }
    const QVariant seguente = lista_->ChiaveSeguente(QStringLiteral("CODICE"));
    // curavel-aree: contesto (a client's write joins an open unit of the caller, else commits at once)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        EliminaCliente(tr, codice);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(MessaggiEditazione::ErroreEliminazione, this);
        return;
    }
    lista_->Apri();
    Localizza(seguente.toString());
    Pagina2->EliminaDaContabilita(codice, controllo);
}

// ---------------------------------------------------------------- searches

void TClientiForm::Ricerche()
{
    // cancelling the grid's search reopens the list: the operator stays on his client
    const QString prima = CodiceRiga();
    GridClienti->AnnullaRicerca();
    Localizza(prima);
    TDataModuleCuravelF *dm = DataModule();
    TTabXForm *t = TabX();
    if (!Impostazione::Attiva(t, Chiave::AbilitaArchiviAlt)) {
        const RichiestaRicercaRVM r = RicercaClienti(dm, ListaVuota() ? QString() : CodiceRiga());
        const QString risposta = EseguiRicercaRVM(t->GetNumUser(), this, r.Testo());
        if (risposta.isEmpty())
            return;
        // the search reads what is committed: the list too, for a client
        // another workstation added or changed since it was read
        riapriLista();
        if (!Localizza(EstraiElementoW(risposta, 1, QLatin1Char(';'))))
            Localizza(prima);
        return;
    }
    TRClientiAltForm ricerca(this, RifDataModule);
    if (ExecModal(&ricerca) != mrOk)
        return;
    if (Impostazione::Testo(t, Chiave::ModalitaRicercaClienti) == "S" ||
        ricerca.ArchivioScelto() == TRClientiAltForm::Corrente) {
        riapriLista();
        if (!Localizza(ricerca.CodiceScelto()))
            Localizza(prima);
        return;
    }
    const QString origine = ricerca.CodiceScelto();
    // the copy reads the next code itself
    if (!MostraEsito(Clienti(dm).RibaltamentoPazienteDaDittaAlt(origine, CodiceCorrente)))
        return;
    // the copy was committed on its own: the list read again shows it
    riapriLista();
    Localizza(CodiceCorrente);
}

// ---------------------------------------------------------------- other windows

void TClientiForm::Terapie()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    const QString codice = CodiceRiga();
    if (!rilettura(codice))
        return;
    TerapieCliente()(this, RifDataModule, codice);
}

void TClientiForm::Stampa()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    // the query builder over CLIENTI: the data grid's own opener, installed by the query library
    auto &gestore = GestoreQueryGriglia();
    if (!gestore.Disponibile(this))
        return;
    TTabXForm *t = TabX();
    TRichiestaQueryGriglia r;
    r.Database = t->IBDatabase1();
    // curavel-aree: contesto (the query tool reads the list's table in the context's snapshot)
    r.Transazione = t->IBTransaction1();
    r.Tabella = QStringLiteral("CLIENTI");
    r.DirectoryBin = t->GetV(ChiaveContesto::BinDir);
    r.DirectoryLavoro = t->GetV(ChiaveContesto::TabTempDir);
    r.NomeDitta = t->Ditta();
    r.Modo = 0;
    // the query library's own INI and no user, as its plain entry opens it
    r.FileIni = IniQueryPredefinito;
    r.Utente = 0;
    gestore(r);
}

void TClientiForm::SMS()
{
    if (ListaVuota()) {
        Avviso(QStringLiteral("Nessun cliente selezionato"), this);
        return;
    }
    QString numero = valoreRiga("CELLRICHIAMIEAVVISI");
    if (numero.isEmpty())
        numero = valoreRiga("TELCEL");
    SMSSingolo()(this, RifDataModule, numero);
}

// ---------------------------------------------------------------- fiscal code

void TClientiForm::ProponiCF()
{
    if (ListaVuota()) {
        informazione(MessaggiEditazione::PremereNuovo, this);
        return;
    }
    CodiceCorrente = CodiceRiga();
    const QString codice = CodiceCorrente;
    BloccoRiga blocco = BloccoDi(DataModule(), Blocco::Clienti, {codice});
    if (!blocco)
        return;
    TProponiCFForm dialogo(this, RifDataModule);
    try {
        dialogo.VerificaCodiciCatastali();
    } catch (const ErroreProponiCF &e) {
        Avviso(e.Messaggio(), this);
        bool caricati = false;
        try {
            caricati = dialogo.AggiornaCodiciCatastali();
        } catch (const ErroreProponiCF &e2) {
            Avviso(e2.Messaggio(), this);
        }
        if (!caricati)
            return;
    }
    dialogo.MemoRagSoc->setPlainText(valoreRiga("RAGSOC"));
    dialogo.EditCognome->setText(valoreRiga("COGNOME"));
    dialogo.EditNome->setText(valoreRiga("NOME"));
    if (dialogo.EditCognome->text().isEmpty() && dialogo.EditNome->text().isEmpty() &&
        !dialogo.MemoRagSoc->toPlainText().isEmpty())
        dialogo.SuddividiNominativo();
    dialogo.ComboSesso->setCurrentIndex(std::max(0, dialogo.ComboSesso->findText(valoreRiga("SESSO"))));
    const IBField &nascita = QueryClienti->FieldByName(QStringLiteral("DATANASCITA"));
    dialogo.EditDataNascita->setText(nascita.IsNull() ? QString() : FormatiLibreria().DateToStr(nascita.AsDate()));
    dialogo.EditLuogoNascita->setText(valoreRiga("LUOGONASCITA"));
    dialogo.EditProvincia->setText(valoreRiga("PROVINCIADINASCITA"));
    dialogo.EditCF->setText(valoreRiga("CF"));
    try {
        dialogo.ProponiCF();
    } catch (const std::exception &) {
        // the operator completes the data in the dialog
    }
    if (ExecModal(&dialogo) != mrOk)
        return;
    DatiFiscaliCliente dati;
    dati.ragioneSociale = dialogo.MemoRagSoc->toPlainText().replace('\n', QStringLiteral("\r\n"));
    dati.cognome = dialogo.EditCognome->text();
    dati.nome = dialogo.EditNome->text();
    dati.sesso = dialogo.ComboSesso->currentText();
    dati.nascita = FormatiLibreria().StrToDate(dialogo.EditDataNascita->text());
    dati.luogoNascita = dialogo.EditLuogoNascita->text();
    dati.provinciaNascita = dialogo.EditProvincia->text();
    dati.codiceFiscale = dialogo.EditCF->text();
    blocco.Rilascia();

    // curavel-aree: contesto (a client's write joins an open unit of the caller, else commits at once)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        ScriviDatiFiscali(tr, codice, dati);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore("Errore interno durante il salvataggio delle modifiche\r\n" + e.Messaggio(), this);
        return;
    }
    lista_->Apri();
    Localizza(codice);
}

// ---------------------------------------------------------------- page 2

void TClientiForm::Pagina2DaConsultazione()
{
    if (ListaVuota()) {
        informazione(MessaggiEditazione::PremereNuovo, this);
        return;
    }
    if (!Pagina2->AccessoConsentito(valoreRiga("INVIATODA"), false))
        return;
    CodiceCorrente = CodiceRiga();
    VaiADatiContabili();
}

void TClientiForm::Pagina2DaModifica()
{
    // the stored value, not the one being typed
    if (!Pagina2->AccessoConsentito(valoreRiga("INVIATODA"), true))
        return;
    if (MessageDlg(QStringLiteral("Attenzione: per passare alla Pagina 2 è necessario salvare prima le modifiche. "
                                  "Procedere?"),
                   TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    if (!Memorizzazione())
        return;
    Edita();
    if (protocollo_.Stato() != StatoEdit::Editazione)
        return;
    VaiADatiContabili();
}

bool TClientiForm::VaiADatiContabili()
{
    Pagina2->CodiceCorrente = CodiceCorrente;
    return Pagina2->VaiADatiContabili();
}

bool TClientiForm::AttivaCollegamentiContabilita() { return Pagina2->AttivaCollegamentiContabilita(); }

// ---------------------------------------------------------------- return, refresh, close

void TClientiForm::Ritorna()
{
    if (ListaVuota()) {
        Avviso(QStringLiteral("Nessun record selezionato"), this);
        return;
    }
    chiudiConEsito(mrOk);
}

void TClientiForm::Aggiorna()
{
    const QString codice = CodiceRiga();
    riapriLista();
    if (!codice.isEmpty())
        Localizza(codice);
}

void TClientiForm::Chiudi()
{
    if (isModal() || ModalitaRitorno)
        chiudiConEsito(mrCancel);
    else
        close();
}

bool TClientiForm::AbbandonaModifiche()
{
    const bool pagina2 = Pagina2->StatoEditazionePagina2 != 0;
    Pagina2->StatoEditazionePagina2 = 0;
    return protocollo_.Abbandona() || pagina2;
}

bool TClientiForm::PuoChiudere()
{
    if (!MostraEsito(protocollo_.PuoChiudere(), this))
        return false;
    if (Pagina2->StatoEditazionePagina2 != 0) {
        Avviso(MessaggiEditazione::Chiusura, this);
        return false;
    }
    lista_->SalvaAspetto(objectName());
    return true;
}

void TClientiForm::chiudiConEsito(int esito)
{
    if (!MostraEsito(protocollo_.PuoChiudere(), this))
        return;
    if (Pagina2->StatoEditazionePagina2 != 0) {
        Avviso(MessaggiEditazione::Chiusura, this);
        return;
    }
    // a picker ends without a close event: layout and position are stored here
    lista_->SalvaAspetto(objectName());
    if (TabX()->IBDatabase1()->Connected()) {
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), SituazioneForm(), DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1());
        } catch (const IBError &e) {
            qWarning().noquote() << "Posizione della finestra" << objectName() << "non salvata:" << e.Messaggio();
        }
    }
    done(esito);
}

// ---------------------------------------------------------------- starter and picker

void AvviaClientiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TClientiForm(nullptr, dm); };
    a.primaDiMostrare = [](TFormCuravel *form) {
        auto *f = static_cast<TClientiForm *>(form);
        f->FrameClientiPagina1Edit1_1->ButtonAggRete->show();
        if (f->Pagina2->CollegamentoContabilitaAttivo && ContabilitaFB(f->TabX()))
            f->AttivaCollegamentiContabilita();
    };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
