#include "documents/TimbMulForm.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>

#include "document_data/TipiDocumento.h"
#include "documents/FrameTimbMulEdit1.h"
#include "documents/FrameTimbMulEdit2.h"
#include "documents/FrameTimbMulRicerche.h"
#include "documents/OperazioniTimbri.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

const QString Temporaneo = QStringLiteral("0");

constexpr int NumeroMedici = MediciTimbro;
constexpr int NumeroRighe = RigheTimbro;

const Importo Cento = Importo::DaInteri(100);
const Importo UnTerzo = Importo::DaDecimillesimi(333300);

QString n(int i) { return QString::number(i); }

void errore(const QString &testo, QWidget *finestra) { MessageDlg(testo, TipoMsg::Error, mbOK, finestra); }

QWidget *pannello(QWidget *parent, const QString &nome, QVBoxLayout *&posto)
{
    auto *p = new QWidget(parent);
    p->setObjectName(nome);
    posto = new QVBoxLayout(p);
    posto->setContentsMargins(0, 0, 0, 0);
    return p;
}

} // namespace

TTimbMulForm::TTimbMulForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento,
                           int tipoDocumento)
    : TFormCuravel(owner, rifDataModule), IdDocumento(idDocumento), TipoDocumento(tipoDocumento)
{
    setObjectName(QStringLiteral("TimbMulForm"));
    setWindowTitle(QStringLiteral("Timbi multipli"));

    // ---- "Pagina 1": the browse or edit frame above the list
    NotebookTimbMul = new QStackedWidget(this);
    NotebookTimbMul->setObjectName(QStringLiteral("NotebookTimbMul"));
    auto *pagina1 = new QWidget;
    pagina1->setObjectName(QStringLiteral("Pagina 1"));
    NotebookEdit = new QStackedWidget(pagina1);
    NotebookEdit->setObjectName(QStringLiteral("NotebookEdit"));
    FrameTimbMulEdit1_1 = new TFrameTimbMulEdit1(nullptr, rifDataModule);
    FrameTimbMulEdit1_1->setObjectName(QStringLiteral("FrameTimbMulEdit1_1"));
    FrameTimbMulEdit2_1 = new TFrameTimbMulEdit2(nullptr, rifDataModule);
    FrameTimbMulEdit2_1->setObjectName(QStringLiteral("FrameTimbMulEdit2_1"));
    NotebookEdit->addWidget(FrameTimbMulEdit1_1); // "Consultazione"
    NotebookEdit->addWidget(FrameTimbMulEdit2_1); // "Inserimento"
    QWidget *griglia0 = pannello(pagina1, QStringLiteral("PanelGridPagina1"), postoGriglia0_);
    auto *v1 = new QVBoxLayout(pagina1);
    v1->setContentsMargins(0, 0, 0, 0);
    v1->addWidget(NotebookEdit);
    v1->addWidget(griglia0, 1);

    // ---- "Ricerche": the criteria above the same list
    auto *paginaRicerche = new QWidget;
    paginaRicerche->setObjectName(QStringLiteral("Ricerche"));
    FrameTimbMulRicerche1 = new TFrameTimbMulRicerche(paginaRicerche);
    FrameTimbMulRicerche1->setObjectName(QStringLiteral("FrameTimbMulRicerche1"));
    QWidget *griglia1 = pannello(paginaRicerche, QStringLiteral("PanelGridRicerche"), postoGriglia1_);
    auto *v2 = new QVBoxLayout(paginaRicerche);
    v2->setContentsMargins(0, 0, 0, 0);
    v2->addWidget(FrameTimbMulRicerche1);
    v2->addWidget(griglia1, 1);
    NotebookTimbMul->addWidget(pagina1);
    NotebookTimbMul->addWidget(paginaRicerche);

    GridTimbMul = new TRVMGrid(griglia0);
    GridTimbMul->setObjectName(QStringLiteral("GridTimbMul"));
    GridTimbMul->setSelectionBehavior(QAbstractItemView::SelectRows);
    postoGriglia0_->addWidget(GridTimbMul);
    // the list's reads of its own: each opening sees what is committed, on a
    // caller's context too (the document's rows), whose snapshot the
    // context's transaction keeps
    lista_ = std::make_unique<ListaRegistro>(this, GridTimbMul, TabX()->IBDatabase1());
    QueryTimbMul = lista_->Query();
    QueryTimbMul->setObjectName(QStringLiteral("QueryTimbMul"));

    // ---- the active selection, below every page
    const BarraSelezione barra = CreaBarraSelezione(this, QStringLiteral("ButtonAnnullaSelez"));
    PanelSelezione = barra.pannello;
    EditSelezione = barra.descrizione;
    ButtonAnnullaSelez = barra.annulla;

    auto *v = new QVBoxLayout(this);
    v->addWidget(NotebookTimbMul, 1);
    v->addWidget(PanelSelezione);
    resize(900, 760);

    // ---- the browse frame's popup
    PopupMenuTimbMul = new QMenu(this);
    PopupMenuTimbMul->setObjectName(QStringLiteral("PopupMenuTimbMul"));
    InseriscitimbrotemporaneopersonalizzatoCodice01 =
        PopupMenuTimbMul->addAction(QStringLiteral("Inserisci timbro temporaneo personalizzato (Codice: 0)"));
    FrameTimbMulEdit1_1->setContextMenuPolicy(Qt::CustomContextMenu);
    Collega(FrameTimbMulEdit1_1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuTimbMul->popup(FrameTimbMulEdit1_1->mapToGlobal(p)); });

    // ---- the commands
    TFrameTimbMulEdit1 *e1 = FrameTimbMulEdit1_1;
    TFrameTimbMulEdit2 *e2 = FrameTimbMulEdit2_1;
    TFrameTimbMulRicerche *r = FrameTimbMulRicerche1;
    Collega(e1->ButtonNuovo, &QPushButton::clicked, this, [this] { Nuovo(); });
    Collega(e1->ButtonEdit, &QPushButton::clicked, this, [this] { EditX(); });
    Collega(e1->ButtonElimina, &QPushButton::clicked, this, [this] { Elimina(); });
    Collega(e1->ButtonRicerche, &QPushButton::clicked, this, [this] { CambiaPagina(1); });
    Collega(e1->ButtonVerifica, &QPushButton::clicked, this, [this] { Verifica(); });
    Collega(e1->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(e1->ButtonChiudi, &QPushButton::clicked, this, [this] { Chiudi(); });
    Collega(e2->ButtonMemorizza, &QPushButton::clicked, this, [this] { Memorizzazione(); });
    Collega(e2->ButtonAnnulla, &QPushButton::clicked, this, [this] { Annulla(); });
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSelezione(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] { RitornaRicerche(); });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    Collega(ButtonAnnullaSelez, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    Collega(InseriscitimbrotemporaneopersonalizzatoCodice01, &QAction::triggered, this,
            [this] { InserisciTimbroTemporaneo(); });

    Inizializzazione();
}

TTimbMulForm::~TTimbMulForm()
{
    // the grid reads the query until it goes: the frames no longer follow it
    for (QObject *frame :
         {static_cast<QObject *>(FrameTimbMulEdit1_1), static_cast<QObject *>(FrameTimbMulRicerche1)}) {
        disconnect(GridTimbMul->Modello(), nullptr, frame, nullptr);
        disconnect(GridTimbMul->selectionModel(), nullptr, frame, nullptr);
    }
    // the list lets the query go, reading nothing
    lista_->Lascia();
}

void TTimbMulForm::CaricaIcona() { CaricaIconaCuravel(this); }

int TTimbMulForm::SituazioneForm() const { return DataModule()->Situazioni().FormTimbMul; }

// ---------------------------------------------------------------- set-up

void TTimbMulForm::Inizializzazione()
{
    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();

    // 1. icon and queries
    CaricaIcona();
    ConfigurazioneEditazione protocollo;
    protocollo.Finestra = this;
    // curavel-aree: contesto (the presets' key row and save share the context's writes, a caller's on its context)
    protocollo.Tabella = TabellaEditazioneTimbri(t->IBDatabase1(), t->IBTransaction1());
    protocollo.Lock = [dm](const QString &codice, bool blocca) {
        return dm->CheckLock(Blocco::TimbMul, {codice}, blocca);
    };
    // the list read again shows the preset as committed now; the frame saves
    // in the context's transaction, begun again too on a window that owns it,
    // so that the save does not meet as a conflict the preset as shown (a
    // window on its caller's context keeps its caller's snapshot)
    protocollo.Rileggi = [this](const QString &codice) {
        GridTimbMul->Chiudi();
        RiavviaScrittureProprie();
        lista_->Riapri();
        return Localizza(codice);
    };
    protocollo.ContestoDelChiamante = [this] { return AperturaAutonoma ? nullptr : TabX(); };
    protocollo_.Configura(std::move(protocollo));

    // 2. the grid
    ListaRegistro::Impostazioni lista;
    lista.Tabella = protocollo_.Configurazione().Tabella.Tabella;
    lista.Situazione = dm->Situazioni().RVMGridTimbMul;
    lista.CodiceProgetto = dm->CodiceProgetto;
    lista.Prepara = [this](IBQuery &q) { listaPrimaDiAprire(q); };
    lista.MostraRiga = [this] {
        FrameTimbMulEdit1_1->AggiornaRecord();
        FrameTimbMulRicerche1->AggiornaRecord();
    };
    lista_->Configura(t, std::move(lista));

    // 3. the frames
    FrameTimbMulEdit1_1->SettaSorgenteTimbMul(QueryTimbMul);
    FrameTimbMulEdit1_1->Inizializza();
    FrameTimbMulEdit1_1->CollegaGriglia(GridTimbMul);
    FrameTimbMulEdit2_1->SettaSorgenteTimbMul(QueryTimbMul);
    FrameTimbMulEdit2_1->Inizializza();
    FrameTimbMulRicerche1->SettaSorgenteTimbMul(QueryTimbMul);
    FrameTimbMulRicerche1->Inizializza();
    FrameTimbMulRicerche1->CollegaGriglia(GridTimbMul);
    FrameTimbMulRicerche1->AbilitaControlli(true);

    // 4. the temporary preset emptied; a failure has shown its error and the window opens anyway
    LiberaTimbMul0();

    // 5. the list; the temporary preset heading it is opened for editing at once
    ApriLista();
    SettaggioInterfaccia(StatoEdit::Consultazione);
    if (!ListaVuota() && CodiceRiga() == Temporaneo)
        EditX();

    // 6. the document's professional as doctor 1 of a preset opened now
    if (const DescrittoreDocumento *d = Descrittore(TipoDocumento)) {
        QString professionista;
        if (const std::optional<qint64> id = curavel::IdDocumento(IdDocumento)) {
            // curavel-aree: contesto (the document is read where its unsaved rows are)
            if (const auto documento = LeggiDocumentoDelTimbro(t->IBDatabase1(), t->IBTransaction1(), *d, *id))
                professionista = documento->professionista;
        }
        FrameTimbMulEdit2_1->EditMedico[0]->setText(professionista);
    }

    // 7. first page, stored position
    CambiaPagina(0);
    // curavel-aree: contesto (the position read in the snapshot the window opened in)
    CaricaPosizione(t->IBTransaction1());
}

// ---------------------------------------------------------------- the list

void TTimbMulForm::listaPrimaDiAprire(IBQuery &q)
{
    EditSelezione->clear();
    // the criteria are lines that begin "AND("
    QStringList sql = ElencoTimbri();
    if (!PanelSelezione->isHidden()) {
        QString descrizione;
        FrameTimbMulRicerche1->AggiungiSQLCriteriDiRicerca(sql, descrizione);
        EditSelezione->setText(descrizione);
    }
    q.SQL = sql;
}

void TTimbMulForm::ApriLista() { lista_->Apri(); }

bool TTimbMulForm::ListaVuota() const { return lista_->Vuota(); }

QString TTimbMulForm::CodiceRiga() const { return lista_->Valore(QStringLiteral("CODICE")); }

bool TTimbMulForm::Localizza(const QString &codice) { return lista_->Localizza(QStringLiteral("CODICE"), codice); }

bool TTimbMulForm::rigaPresente(const QString &codice)
{
    try {
        // as committed now: the save that took it away ran in a transaction of its own
        IBTransaction *lista = QueryTimbMul->Transaction();
        lista->Assicura();
        return TimbroPresente(TabX()->IBDatabase1(), lista, codice);
    } catch (const IBError &) {
        // unread: taken as there, so no second key row is written; the frame told the failed save
        return true;
    }
}

// ---------------------------------------------------------------- pages and states

void TTimbMulForm::CambiaPagina(int pagina)
{
    NotebookTimbMul->setCurrentIndex(pagina);
    (pagina == 0 ? postoGriglia0_ : postoGriglia1_)->addWidget(GridTimbMul);
}

void TTimbMulForm::SettaggioInterfaccia(StatoEdit stato)
{
    protocollo_.ImpostaStato(stato);
    FrameTimbMulEdit1_1->AbilitaControlli(false);
    FrameTimbMulEdit2_1->AbilitaControlli(false);
    switch (stato) {
    case StatoEdit::Consultazione:
        GridTimbMul->setEnabled(true);
        NotebookEdit->setCurrentIndex(0);
        FrameTimbMulEdit1_1->AbilitaControlli(true);
        break;
    case StatoEdit::Inserimento:
        FrameTimbMulEdit2_1->SettaPerInserimento(protocollo_.Codice());
        GridTimbMul->setEnabled(false);
        NotebookEdit->setCurrentIndex(1);
        FrameTimbMulEdit2_1->AbilitaControlli(true);
        break;
    case StatoEdit::Editazione:
        FrameTimbMulEdit2_1->SettaPerEditazione();
        GridTimbMul->setEnabled(false);
        NotebookEdit->setCurrentIndex(1);
        FrameTimbMulEdit2_1->AbilitaControlli(true);
        break;
    }
    GridTimbMul->viewport()->update();
}

// ---------------------------------------------------------------- browse frame

void TTimbMulForm::Nuovo()
{
    QString codice;
    try {
        codice = TabX()->ValoreGeneratore(QStringLiteral("CODICETIMBMULCOUNTER"));
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(MessaggiEditazione::ErroreInserimento, this);
        return;
    }
    if (!protocollo_.Nuovo(codice))
        return;
    rigaChiaveDaRiscrivere_ = false;
    // the list is not reopened: the bare key row never shows in it
    SettaggioInterfaccia(StatoEdit::Inserimento);
}

void TTimbMulForm::EditX()
{
    if (ListaVuota()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    if (!protocollo_.Edita(CodiceRiga()))
        return;
    SettaggioInterfaccia(StatoEdit::Editazione);
}

void TTimbMulForm::Elimina()
{
    if (ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, this);
        return;
    }
    const QString codice = CodiceRiga();
    protocollo_.ImpostaCodice(codice);
    {
        // only to learn that nobody is editing the preset
        TDataModuleCuravelF *dm = DataModule();
        const BloccoRiga prova = BloccoDi(dm, Blocco::TimbMul, {codice});
        if (!prova)
            return;
    }
    if (MessageDlg(MessaggiEditazione::DomandaEliminazione, TipoMsg::Confirmation, mbYesNo, this) == mrNo)
        return;
    const QVariant seguente = lista_->ChiaveSeguente(QStringLiteral("CODICE"));
    // curavel-aree: contesto (a preset's write joins an open unit of the caller, else commits at once)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        EliminaTimbro(TabX()->IBDatabase1(), tr, codice);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(MessaggiEditazione::ErroreEliminazione, this);
        return;
    }
    ApriLista();
    Localizza(seguente.toString());
}

void TTimbMulForm::Verifica()
{
    if (ListaVuota()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    if (VerificaDatiInseriti())
        MessageDlg(QStringLiteral("Dati inseriti correttamente"), TipoMsg::Information, mbOK, this);
}

void TTimbMulForm::Ritorna()
{
    if (ListaVuota()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    if (VerificaDatiInseriti())
        chiudiConEsito(mrOk);
}

void TTimbMulForm::Chiudi() { chiudiConEsito(mrCancel); }

// ---------------------------------------------------------------- edit frame

bool TTimbMulForm::Memorizzazione()
{
    // released first: a refused save goes on without the lock
    protocollo_.RilasciaBlocco();
    const QString codice = protocollo_.Codice();
    const StatoEdit stato = protocollo_.Stato();
    Esito conflitto = true;
    const std::optional<bool> scritto = protocollo_.Salva(
        [&](IBTransaction *tr) {
            // an UPDATE without its row would store nothing and still succeed:
            // the row is written again in the save's own unit of work
            if (stato == StatoEdit::Inserimento && rigaChiaveDaRiscrivere_) {
                TabellaEditazione tabella = protocollo_.Configurazione().Tabella;
                tabella.Transazione = tr;
                try {
                    ScriviRigaChiave(tabella, codice);
                } catch (const IBError &e) {
                    if (e.ServerNonRaggiungibile() || e.ConflittoLock())
                        throw;
                    MessageDlg(MessaggiEditazione::ErroreMemorizzazione, TipoMsg::Error, mbOK, this);
                    return false;
                }
            }
            return FrameTimbMulEdit2_1->Memorizza(codice, stato, tr);
        },
        conflitto);
    if (!scritto) {
        // another operator saved the preset meanwhile: shown as it is now
        MostraEsito(conflitto, this);
        SettaggioInterfaccia(protocollo_.Stato());
        return false;
    }
    if (!*scritto) {
        if (stato == StatoEdit::Inserimento) {
            rigaChiaveDaRiscrivere_ = !rigaPresente(codice);
            if (rigaChiaveDaRiscrivere_)
                protocollo_.RigaChiaveAndata();
        }
        return false;
    }
    protocollo_.Memorizzato();
    rigaChiaveDaRiscrivere_ = false;
    ApriLista();
    Localizza(codice);
    SettaggioInterfaccia(StatoEdit::Consultazione);
    return true;
}

void TTimbMulForm::Annulla()
{
    protocollo_.Annulla();
    rigaChiaveDaRiscrivere_ = false;
    SettaggioInterfaccia(StatoEdit::Consultazione);
}

// ---------------------------------------------------------------- search page

void TTimbMulForm::AttivaSelezione()
{
    PanelSelezione->show();
    ApriLista();
}

void TTimbMulForm::AnnullaSelezione()
{
    const QString codice = CodiceRiga();
    FrameTimbMulRicerche1->AnnullaCriteriDiRicerca();
    PanelSelezione->hide();
    ApriLista();
    if (!codice.isEmpty())
        Localizza(codice);
}

void TTimbMulForm::RitornaRicerche()
{
    if (ListaVuota()) {
        Avviso(QStringLiteral("Nessun record trovato"), this);
        return;
    }
    protocollo_.ImpostaCodice(CodiceRiga());
    CambiaPagina(0);
}

void TTimbMulForm::ChiudiRicerche()
{
    AnnullaSelezione();
    CambiaPagina(0);
}

// ---------------------------------------------------------------- the temporary preset

void TTimbMulForm::InserisciTimbroTemporaneo()
{
    // the browse frame's item: nothing while a preset is open
    if (protocollo_.InCorso())
        return;
    TTabXForm *t = TabX();
    // what every workstation has committed
    if (TimbroConfermato(t->IBDatabase1(), Temporaneo)) {
        Avviso(QStringLiteral("Attenzione: timbro temporaneo personalizzato già esistente"), this);
        return;
    }
    // curavel-aree: contesto (a preset's write joins an open unit of the caller, else commits at once)
    IBTransaction *tr = t->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        InserisciTimbro(t->IBDatabase1(), tr, Temporaneo, QStringLiteral("Temporaneo personalizzato"));
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the statement is in "Errore.sql" already
        errore(QStringLiteral("Errore interno durante l'inserimento del record"), this);
        return;
    }
    protocollo_.ImpostaCodice(Temporaneo);
    ApriLista();
    Localizza(Temporaneo);
}

bool TTimbMulForm::LiberaTimbMul0()
{
    // curavel-aree: contesto (a preset's write joins an open unit of the caller, else commits at once)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        SvuotaTimbro(TabX()->IBDatabase1(), tr, Temporaneo);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(QStringLiteral("Errore interno durante l'azzeramento del timbro 0"), this);
        return false;
    }
}

// ---------------------------------------------------------------- validation

bool TTimbMulForm::VerificaDatiInseriti()
{
    if (ListaVuota() || QueryTimbMul->Eof())
        return false;

    // the document
    QString tipoFatt, professionista, tipoIva;
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    const std::optional<qint64> id = curavel::IdDocumento(IdDocumento);
    if (d && id) {
        // curavel-aree: contesto (the document is read where its unsaved rows are)
        if (const auto documento = LeggiDocumentoDelTimbro(TabX()->IBDatabase1(), TabX()->IBTransaction1(), *d, *id)) {
            tipoFatt = documento->tipoFatt;
            professionista = documento->professionista;
            tipoIva = documento->tipoIva;
        }
    }

    // the preset as stored; index 0 is doctor 1, row 1
    IBQuery *q = QueryTimbMul;
    auto testo = [q](const QString &colonna) { return q->FieldByName(colonna).AsString(); };
    auto numero = [q](const QString &colonna) { return q->FieldByName(colonna).AsImporto(); };
    std::array<QString, NumeroMedici> medico;
    std::array<QString, NumeroRighe> prestazione;
    std::array<Importo, NumeroRighe> quantita, aliquota;
    std::array<std::array<Importo, NumeroMedici>, NumeroRighe> quota;
    for (int j = 0; j < NumeroMedici; ++j)
        medico[j] = testo("MEDICO" + n(j + 1));
    for (int i = 0; i < NumeroRighe; ++i) {
        const QString r = n(i + 1);
        prestazione[i] = testo("PRESTAZIONE" + r);
        quantita[i] = numero("QTP" + r);
        aliquota[i] = numero("PERCIVAP" + r);
        for (int j = 0; j < NumeroMedici; ++j)
            quota[i][j] = numero("PERCP" + r + "M" + n(j + 1));
    }
    // a share of a cent does not count
    auto conta = [](const Importo &v) { return v > UnCentesimo; };
    auto rifiuta = [this](const QString &testo) {
        Avviso(testo, this);
        return false;
    };

    // 1. doctors
    const int medici = int(std::count_if(medico.begin(), medico.end(), [](const QString &m) { return !m.isEmpty(); }));
    if (medici == 0)
        return rifiuta(QStringLiteral("Nessun medico inserito"));
    const bool multiplo = medici > 1 || tipoFatt == QLatin1String("STD MOLTI");

    // 2. a single doctor is the document's professional
    if (!multiplo)
        for (int j = 0; j < NumeroMedici; ++j)
            if (!medico[j].isEmpty() && medico[j] != professionista)
                return rifiuta("Attenzione: il medico (" + n(j + 1) + ") " +
                               "inserito deve corrispondere al professionista " + "principale della fattura");

    // 3. a share needs its service and its doctor
    for (int i = 0; i < NumeroRighe; ++i)
        for (int j = 0; j < NumeroMedici; ++j)
            if (conta(quota[i][j]) && (prestazione[i].isEmpty() || medico[j].isEmpty()))
                return rifiuta(QStringLiteral(
                    "Attenzione: le percentuali inserite devono avere un riferimento a medico e prestazione"));

    // 4. a service's shares make 100, exactly to the cent; three thirds of 33,33 count as 100
    for (int i = 0; i < NumeroRighe; ++i) {
        if (prestazione[i].isEmpty())
            continue;
        Importo somma = quota[i][0] + quota[i][1] + quota[i][2];
        if (quota[i][0] == UnTerzo && quota[i][1] == UnTerzo && quota[i][2] == UnTerzo)
            somma = Cento;
        if (somma != Cento)
            return rifiuta(QStringLiteral("Attenzione: inserimento percentuali errato"));
    }

    // 5. each doctor with a share has the service in his price list
    TDataModuleCuravelF *dm = DataModule();
    for (int i = 0; i < NumeroRighe; ++i)
        for (int j = 0; j < NumeroMedici; ++j)
            if (conta(quota[i][j]) && !dm->VerificaEsistenza(Blocco::Prestaz, {medico[j], prestazione[i]}))
                return rifiuta("Attenzione: Prestazione " + prestazione[i] + " collegata al professionista " +
                               medico[j] + " non trovata");

    // 6. at most three VAT rates, compared exactly
    std::array<Importo, 3> aliquote{};
    int usate = 0;
    for (int i = 0; i < NumeroRighe; ++i) {
        if (prestazione[i].isEmpty())
            continue;
        int k = 0;
        while (k < usate && aliquote[k] != aliquota[i])
            ++k;
        if (k == int(aliquote.size()))
            return rifiuta(QStringLiteral("Attenzione: troppe aliquote in gioco"));
        aliquote[k] = aliquota[i];
        usate = std::max(usate, k + 1);
    }

    // 7. rates other than 0 only on a document with a rate per row
    if (std::all_of(aliquote.begin(), aliquote.begin() + usate, [](const Importo &a) { return a.Zero(); }))
        usate = 0;
    if ((tipoIva == QLatin1String("0") || tipoIva == QLatin1String("1")) && usate > 0)
        return rifiuta(
            QStringLiteral("Attenzione: Errore di compatibilità tra il Tipo Iva del documento e le aliquote inserite"));

    // 8. every service has its quantity
    for (int i = 0; i < NumeroRighe; ++i)
        if (!prestazione[i].isEmpty() && quantita[i] < UnCentesimo)
            return rifiuta(QStringLiteral("Attenzione: ad ogni prestazione inserita bisogna associare una quantità"));

    // 9. a service on several rows: each doctor's share on one of them only
    for (int i = 0; i < NumeroRighe; ++i) {
        if (prestazione[i].isEmpty())
            continue;
        for (int k = i + 1; k < NumeroRighe; ++k) {
            if (prestazione[k] != prestazione[i])
                continue;
            for (int j = 0; j < NumeroMedici; ++j)
                if (conta(quota[i][j]) && conta(quota[k][j]))
                    return rifiuta(QStringLiteral(
                        "Attenzione: errore di assegnazione percentuali a prestazioni inserite piu volte"));
        }
    }
    return true;
}

// ---------------------------------------------------------------- closing

void TTimbMulForm::chiudiConEsito(int esito)
{
    // ended without a close event: layout and position are stored here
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

bool TTimbMulForm::AbbandonaModifiche() { return protocollo_.Abbandona(); }

bool TTimbMulForm::PuoChiudere()
{
    // a new preset would stay a bare key row, an edited one locked
    if (!MostraEsito(protocollo_.PuoChiudere(), this))
        return false;
    lista_->SalvaAspetto(objectName());
    return true;
}

} // namespace curavel
