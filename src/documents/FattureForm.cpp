/*
 * Runs the window of one document kind, whose descriptor gives the table, the caption, the lock
 * and the places of the stored layout. One query feeds the grid, the header frames and the search
 * frame, and the one grid widget moves between the first page and the search page. Each opening of
 * the list passes through a callback that composes its SELECT from the columns and the active
 * criteria. The constructor builds the widgets and then calls the set-up, which wires the frames,
 * opens the list and leaves the window in consultation. On closing, the edit protocol is asked
 * first, then the layout is stored.
 */
#include "documents/FattureForm.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureRicerche.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/OperazioniTestata.h"
#include "documents/TabellaTesto.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormRegistro.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/PosizioneForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString Uno = QStringLiteral("1");

QFrame *pannello(QWidget *parent, const QString &nome)
{
    auto *f = new QFrame(parent);
    f->setObjectName(nome);
    return f;
}

} // namespace

// Descrittore leaves tipo_ null for an unknown kind; the body goes on building the widgets and
// Inizializzazione, called last, throws. The caller then gets an exception and no window.
TFattureForm::TFattureForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, int tipoDocumento,
                           const QString &professionista)
    : TFormCuravel(owner, rifDataModule), TipoDocumento(tipoDocumento), ProfessionistaDocumenti(professionista),
      tipo_(Descrittore(tipoDocumento))
{
    setObjectName(QStringLiteral("FattureForm"));
    TTabXForm *t = TabX();
    // reads of the list's own: its "Aggiorna" ends no list of a caller (the agenda)
    listaFatture_ = TransazioneLista(this, t->IBDatabase1());
    QueryFatture = new IBQuery(this, t->IBDatabase1(), listaFatture_);
    QueryFatture->setObjectName(QStringLiteral("QueryFatture"));
    // curavel-aree: contesto (the deletion and corrections write where the edit protocol saves)
    QueryAux1 = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    ConfigurazioneEditazione protocollo;
    protocollo.Finestra = this;
    protocollo.Tabella.Database = t->IBDatabase1();
    // curavel-aree: contesto (the edit protocol's writes; on a caller's context a unit of its own)
    protocollo.Tabella.Transazione = t->IBTransaction1();
    // The lock is identified by the kind's blocco together with the document's ID, and blocca is
    // passed on as the protocol gives it.
    protocollo.Lock = [this](const QString &id, bool blocca) {
        return DataModule()->CheckLock(tipo_->blocco, {id}, blocca);
    };
    protocollo.Rileggi = [this](const QString &id) { return comeOra(id); };
    // a new document given up goes as the numbering allows
    protocollo.CancellaChiave = [this](const QString &id) { return annullaNuovo(id); };
    // Worked out at each call and not fixed here, because AperturaAutonoma gets its value after
    // this configuration, from Inizializzazione first of all. Null stands for a window opened on
    // its own.
    protocollo.ContestoDelChiamante = [this] { return AperturaAutonoma ? nullptr : TabX(); };
    protocollo_.Configura(std::move(protocollo));
    // Only created here: Inizializzazione gives it database and options and starts it, so
    // QueryAux2 has no running transaction before then.
    Transazione2 = new TransazionePropria(this, t->IBDatabase1());
    QueryAux2 = new IBQuery(this, t->IBDatabase1(), Transazione2);
    TableTesto = new TTableTesto(this);
    TableTesto->setObjectName(QStringLiteral("TableTesto"));

    // ---- "Pagina 1": the header notebook above the document list
    NotebookFatture = new QStackedWidget(this);
    NotebookFatture->setObjectName(QStringLiteral("NotebookFatture"));
    auto *pagina1 = new QWidget;
    pagina1->setObjectName(QStringLiteral("Pagina 1"));
    NotebookFattureEdit = new QStackedWidget(pagina1);
    NotebookFattureEdit->setObjectName(QStringLiteral("NotebookFattureEdit"));
    // Both frames are made without a parent; the addWidget calls below hand them to the notebook,
    // which then owns them.
    FrameFattureEdit1_1 = new TFrameFattureEdit1(nullptr, rifDataModule);
    FrameFattureEdit2_1 = new TFrameFattureEdit2(nullptr);
    FrameFattureEdit1_1->setObjectName(QStringLiteral("FrameFattureEdit1_1"));
    FrameFattureEdit2_1->setObjectName(QStringLiteral("FrameFattureEdit2_1"));
    NotebookFattureEdit->addWidget(FrameFattureEdit1_1); // "Consultazione"
    NotebookFattureEdit->addWidget(FrameFattureEdit2_1); // "Inserimento"
    PanelFattureGridPagina1 = pannello(pagina1, QStringLiteral("PanelFattureGridPagina1"));
    // postoGriglia0_ and, further down, postoGriglia2_ are the two places of the single document
    // grid: CambiaPagina adds it to the one on the page about to be used.
    postoGriglia0_ = new QVBoxLayout(PanelFattureGridPagina1);
    postoGriglia0_->setContentsMargins(0, 0, 0, 0);
    auto *v1 = new QVBoxLayout(pagina1);
    v1->setContentsMargins(0, 0, 0, 0);
    v1->addWidget(NotebookFattureEdit);
    v1->addWidget(PanelFattureGridPagina1, 1);

    // ---- "Testo": the rows of the document
    auto *paginaTesto = new QWidget;
    paginaTesto->setObjectName(QStringLiteral("Testo"));
    FrameFattureTestoEdit1 = new TFrameFattureTestoEdit(paginaTesto);
    FrameFattureTestoEdit1->setObjectName(QStringLiteral("FrameFattureTestoEdit1"));
    GridTesto = new QTableView(paginaTesto);
    GridTesto->setObjectName(QStringLiteral("GridTesto"));
    GridTesto->setModel(TableTesto);
    // Cells start read-only; CambiaPagina allows editing while the rows page is shown and takes it
    // away on leaving.
    GridTesto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FrameFattureTestoButton1 = new TFrameFattureTestoButton(paginaTesto);
    FrameFattureTestoButton1->setObjectName(QStringLiteral("FrameFattureTestoButton1"));
    auto *v2 = new QVBoxLayout(paginaTesto);
    v2->setContentsMargins(0, 0, 0, 0);
    v2->addWidget(FrameFattureTestoEdit1);
    v2->addWidget(GridTesto, 1);
    v2->addWidget(FrameFattureTestoButton1);

    // ---- "Ricerche": the criteria above the same list
    auto *paginaRicerche = new QWidget;
    paginaRicerche->setObjectName(QStringLiteral("Ricerche"));
    FrameFattureRicerche1 = new TFrameFattureRicerche(paginaRicerche, rifDataModule);
    FrameFattureRicerche1->setObjectName(QStringLiteral("FrameFattureRicerche1"));
    PanelFattureGridRicerche = pannello(paginaRicerche, QStringLiteral("PanelFattureGridRicerche"));
    postoGriglia2_ = new QVBoxLayout(PanelFattureGridRicerche);
    postoGriglia2_->setContentsMargins(0, 0, 0, 0);
    auto *v3 = new QVBoxLayout(paginaRicerche);
    v3->setContentsMargins(0, 0, 0, 0);
    v3->addWidget(FrameFattureRicerche1);
    v3->addWidget(PanelFattureGridRicerche, 1);

    // ---- "Grafica": the estimate's dental chart
    auto *paginaGrafica = new QWidget;
    paginaGrafica->setObjectName(QStringLiteral("Grafica"));
    FrameFattureGrafica1 = pannello(paginaGrafica, QStringLiteral("FrameFattureGrafica1"));
    (new QVBoxLayout(paginaGrafica))->addWidget(FrameFattureGrafica1);

    // The order gives the page numbers used by CambiaPagina and by the double click: 0 is "Pagina
    // 1", 1 "Testo", 2 "Ricerche", 3 "Grafica". Moving a page here means changing those numbers
    // too.
    for (QWidget *p : {pagina1, paginaTesto, paginaRicerche, paginaGrafica})
        NotebookFatture->addWidget(p);

    GridFatture = new TRVMGrid(PanelFattureGridPagina1);
    GridFatture->setObjectName(QStringLiteral("GridFatture"));
    GridFatture->setSelectionBehavior(QAbstractItemView::SelectRows);
    postoGriglia0_->addWidget(GridFatture);

    // ---- the active selection, below every page
    const BarraSelezione barra = CreaBarraSelezione(this, QStringLiteral("ButtonAnnullaSelez"));
    PanelSelezione = barra.pannello;
    EditSelezione = barra.descrizione;
    ButtonAnnullaSelez = barra.annulla;

    auto *v = new QVBoxLayout(this);
    v->addWidget(NotebookFatture, 1);
    v->addWidget(PanelSelezione);
    resize(1200, 700);

    // ---- the popup menus
    PopupMenuFattureEdit1 = new QMenu(this);
    PopupMenuFattureEdit1->setObjectName(QStringLiteral("PopupMenuFattureEdit1"));
    auto voce = [this](const char *nome, const char *testo) {
        QAction *a = PopupMenuFattureEdit1->addAction(QString::fromUtf8(testo));
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    FlagContabilizzato1 = voce("FlagContabilizzato1", "Togli/Setta flag contabilizzato");
    FlagSegnalazione1 = voce("FlagSegnalazione1", "Togli/Setta flag segnalazione");
    FlagBolloVirtuale1 = voce("FlagBolloVirtuale1", "Togli/Setta flag bollo assolto virt.");
    FlagMedicinaLavoro1 = voce("FlagMedicinaLavoro1", "Togli/Setta flag medicina lavoro");
    CambiaConsenso7301 = voce("CambiaConsenso7301", "Cambia consenso 730");
    CambiaTipoPagamento1 = voce("CambiaTipoPagamento1", "Cambia tipo pagamento");
    CambiaCliente1 = voce("CambiaCliente1", "Cambia cliente intestatario fattura");
    EditaAnagraficaCliente1 = voce("EditaAnagraficaCliente1", "Edita anagrafica cliente intestatario fattura");
    PianiTerapieCollegati1 = voce("PianiTerapieCollegati1", "Piani terapie collegati al paziente");
    // Hidden until the set-up has looked at the kind and at the setting that links invoices to
    // therapies.
    PianiTerapieCollegati1->setVisible(false);
    FrameFattureEdit1_1->setContextMenuPolicy(Qt::CustomContextMenu);
    Collega(FrameFattureEdit1_1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuFattureEdit1->popup(FrameFattureEdit1_1->mapToGlobal(p)); });
    PopupMenuFattureTestoEdit = new QMenu(this);
    PopupMenuFattureTestoEdit->setObjectName(QStringLiteral("PopupMenuFattureTestoEdit"));
    InserisciSconto1 = PopupMenuFattureTestoEdit->addAction(QStringLiteral("Inserisci sconto percentuale"));
    InserisciSconto1->setObjectName(QStringLiteral("InserisciSconto1"));
    GridTesto->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the point in the coordinates of its viewport, so the viewport maps it;
    // mapping through the grid would shift the menu by the size of the headers.
    Collega(GridTesto, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuFattureTestoEdit->popup(GridTesto->viewport()->mapToGlobal(p)); });

    // ---- the commands
    TFrameFattureRicerche *r = FrameFattureRicerche1;
    collegaComandi();
    collegaComandiTesto();
    collegaComandiPopup();
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSelezione(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    Collega(ButtonAnnullaSelez, &QPushButton::clicked, this, [this] { AnnullaSelezionePannello(); });
    // A double click chooses the row only when the window was opened as a picker and stands on the
    // search page; in other cases this handler does nothing.
    Collega(GridFatture, &QAbstractItemView::doubleClicked, this, [this] {
        if (ModalitaRitorno && NotebookFatture->currentIndex() == 2)
            Ritorna();
    });

    // Last, because it wires the frames, the grid, the menus and the queries made above and opens
    // the list at once.
    Inizializzazione();
}

// The professional goes in through the constructor because the set-up run there already opens the
// list with that professional's restriction; a value set afterwards would miss the first read.
TFattureForm *TFattureForm::CreatePerProfessionista(QWidget *owner, TDataModuleCuravelF **rifDataModule,
                                                    int tipoDocumento, const QString &codiceProfessionista)
{
    return new TFattureForm(owner, rifDataModule, tipoDocumento, codiceProfessionista);
}

// The child objects still exist while this body runs and go later, in the base destructor, so
// signals and query are detached while both ends are alive.
TFattureForm::~TFattureForm()
{
    // the grid reads the query until it goes, and the archive may be gone already:
    // the frames no longer follow it
    for (QObject *frame :
         {static_cast<QObject *>(FrameFattureEdit1_1), static_cast<QObject *>(FrameFattureRicerche1)}) {
        disconnect(GridFatture->Modello(), nullptr, frame, nullptr);
        disconnect(GridFatture->selectionModel(), nullptr, frame, nullptr);
    }
    // nothing read on the way out: the archive may be closed or gone, and a
    // failure here (a database error, memory) would end the program
    GridFatture->Modello()->SetQuery(nullptr);
}

void TFattureForm::CaricaIcona() { CaricaIconaCuravel(this); }

// The descriptor holds a pointer to a member of Situazioni(), so the same code picks the number
// meant for this kind's window. Without a kind it gives 0, for which chiudiConEsito stores no
// position.
int TFattureForm::SituazioneForm() const
{
    return tipo_ ? DataModule()->Situazioni().*(tipo_->finestra.situazioneForm) : 0;
}

// ---------------------------------------------------------------- set-up

void TFattureForm::Inizializzazione()
{
    // Runs inside the constructor, so the modes reset here can be set afterwards by the way of
    // opening, as SettaPerRicerca does with ModalitaRitorno.
    CaricaIcona();
    AperturaAutonoma = false;
    ModalitaRitorno = false;
    ModalitaBasic = false;
    // The steps below read the descriptor without checking it again, so an unknown kind has to
    // stop here.
    if (!tipo_)
        throw std::invalid_argument("tipo di documento sconosciuto");

    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();
    NomeTabellaTestate = tipo_->Testata();
    // The setting counts for these two kinds; the others keep the false given above even when it
    // is on.
    if (TipoDocumento == TipoFattura || TipoDocumento == TipoPreFattura)
        ModalitaBasic = Impostazione::Attiva(t, Chiave::ModalitaOpBasic);

    // curavel-aree: fine (ended before its database and options are set again)
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->SetDefaultDatabase(t->IBDatabase1());
    // Concurrency makes the reads see the archive as it was when the transaction started; NoWait
    // makes a write that meets another station's change fail at once instead of waiting for it.
    Transazione2->Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();

    // ---- caption, position and grid of the kind
    const bool preventivi = TipoDocumento == TipoPreFattura && tipo_->finestra.titoloPreventivi &&
                            Impostazione::Attiva(t, Chiave::PrefatturePreventivi);
    // The estimates' caption is taken when the kind is the pre-invoice, its descriptor has such a
    // caption and the setting is on. The middle test also keeps a null text from being chosen.
    ImpostaTitolo(QString::fromUtf8(preventivi ? tipo_->finestra.titoloPreventivi : tipo_->finestra.titolo));
    GridFatture->CodiceProgetto = dm->CodiceProgetto;
    GridFatture->Utente = t->GetNumUser();
    GridFatture->Situazione = dm->Situazioni().*(tipo_->finestra.situazioneGriglia);
    GridFatture->NomeTabella = NomeTabellaTestate;
    // curavel-aree: contesto (the window's stored place, read where the other windows' are)
    CaricaPosizione(t->IBTransaction1());
    // Since the statement is composed at opening time, whoever changes the criteria or shows the
    // selection panel has just to call ApriLista; nobody else needs to touch the SQL.
    GridFatture->BeforeOpen = [this] { listaPrimaDiAprire(); };
    GridFatture->AfterOpen = [this] { FrameFattureEdit1_1->FormattaVisualizzazioneCampi(); };
    // Keeps the columns as the user left them before the list goes. It is skipped during the
    // grid's own search, on a query that is not open and while a stored layout is being put back,
    // so that a passing state does not replace the stored one.
    GridFatture->BeforeClose = [this] {
        if (GridFatture->Tag != 1 && QueryFatture->Active() && !GridFatture->RipristinoInCorso())
            GridFatture->SalvaAspettoGriglia();
    };
    // Tag 1 marks the grid's own search until OnFineRicerca sets it back to 0. Meanwhile
    // listaPrimaDiAprire leaves the SQL alone and the layout is not saved.
    GridFatture->OnInizioRicerca = [this] { GridFatture->Tag = 1; };
    GridFatture->OnFineRicerca = [this] { GridFatture->Tag = 0; };
    // Attached after the callbacks above, so that the first opening already finds them in place.
    GridFatture->SetSorgenteDati(QueryFatture);
    GridFatture->TabellaPiccola = true;
    GridFatture->DirectoryBin = t->GetV(ChiaveContesto::BinDir);
    GridFatture->NomeDitta = t->Ditta();
    GridFatture->AbilitaRicerca = true;

    // ---- the frames, each wired before its own set-up
    TFrameFattureEdit1 *e1 = FrameFattureEdit1_1;
    e1->SettaSorgenteFatture(QueryFatture);
    e1->TipoDocumento = TipoDocumento;
    e1->Inizializza();
    e1->CollegaGriglia(GridFatture);
    TFrameFattureEdit2 *e2 = FrameFattureEdit2_1;
    e2->RifTabX = RifTabX;
    e2->RifDataModule = RifDataModule;
    e2->SettaSorgenteFatture(QueryFatture);
    e2->TipoDocumento = TipoDocumento;
    e2->Inizializza();
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    te->RifTabX = RifTabX;
    te->RifDataModule = RifDataModule;
    te->SourceTesto = TableTesto;
    // The addresses are passed and not the values: frame and window share one CaricamentoTesto,
    // the same one the table's insertion check reads below, and one TestoModificato.
    te->RifInserimentoAbilitato = &CaricamentoTesto;
    te->RifTestoModificato = &TestoModificato;
    te->TipoDocumento = TipoDocumento;
    te->CodiceProfessionista = ProfessionistaDocumenti;
    te->Inizializza();
    FrameFattureTestoButton1->RifTabX = RifTabX;
    FrameFattureTestoButton1->RifDataModule = RifDataModule;
    FrameFattureTestoButton1->Inizializza();
    TFrameFattureRicerche *r = FrameFattureRicerche1;
    r->SettaSorgenteFatture(QueryFatture);
    r->TipoDocumento = TipoDocumento;
    r->CodiceProfessionista = ProfessionistaDocumenti;
    r->Inizializza();
    r->CollegaGriglia(GridFatture);
    // rows enter the table only while the rows frame inserts them
    TableTesto->PrimaDellInserimento = [this] { return CaricamentoTesto; };
    // The mark stays until it is cleared, which CambiaPagina does at each change of page.
    TableTesto->DopoModifica = [this] { TestoModificato = true; };

    ApriLista();
    CaricamentoTesto = EliminazioneRighe = BloccoRigheDescrittive = TestoModificato = false;

    // Visibility follows the settings as they are now; a setting changed while the window is open
    // is not seen by these two menu items.
    CambiaConsenso7301->setVisible(Impostazione::Attiva(t, Chiave::AbilitaConsenso730));
    PianiTerapieCollegati1->setVisible(TipoDocumento == TipoFattura &&
                                       Impostazione::Attiva(t, Chiave::CollegamentoFtTerapie));
    TableTesto->Apri(TipoDocumento == TipoPreFattura && ModalitaBasic);

    CambiaPagina(0);
    NotebookFattureEdit->setCurrentIndex(0);
    SettaggioInterfaccia(StatoEdit::Consultazione);
}

// ---------------------------------------------------------------- the list

void TFattureForm::listaPrimaDiAprire()
{
    // the grid's own search builds its statement from the initial one
    if (GridFatture->Tag == 1)
        return;
    // Emptied at each composition, so that a list opened without criteria does not keep the
    // description of an earlier selection.
    EditSelezione->clear();
    QStringList sql;
    FrameFattureEdit1_1->SQLSelectColonne(sql);
    // isHidden looks at the panel's own state. isVisible would also be false while the window
    // itself is not yet on the screen, and a list opened then would lose its criteria.
    if (!PanelSelezione->isHidden()) {
        QString descrizione;
        FrameFattureRicerche1->AggiungiSQLCriteriDiRicerca(sql, descrizione);
        EditSelezione->setText(descrizione);
    }
    // a literal, not a parameter: the grid runs these lines again as text
    if (TipoDocumento == TipoFatturaProf)
        sql << CriterioProfessionistaDocumenti(*tipo_, ProfessionistaDocumenti);
    // Query and grid get the same lines, so a search started from the grid keeps the active
    // criteria and the professional's restriction.
    QueryFatture->SQL = sql;
    GridFatture->SQLIniziale = sql;
}

// Opens the list again with a freshly composed statement. Without a usable key it is a plain
// opening; with one the grid is asked to open on that document, and if it cannot, Posiziona looks
// for it in the ordinary way. The list is closed first, which gives the layout a chance to be
// saved under the old statement.
void TFattureForm::ApriLista(const QString &suDocumento)
{
    GridFatture->Chiudi();
    QueryFatture->Transaction()->Assicura();
    const std::optional<qint64> chiave = IdDocumento(suDocumento);
    if (!chiave)
        GridFatture->Apri();
    else if (GridFatture->ApriSuChiave(*chiave))
        PosizionaRiga(QueryFatture->RecNo() - 1);
    else
        Posiziona(suDocumento);
}

// The document read again by its key as committed now, the rest of the list
// as it is (a list it does not hold, or the document gone, is refreshed); the
// writes' transaction is begun again too, on a window that owns it, so that a
// save does not meet as a conflict the document as shown (on its caller's
// context it keeps its caller's snapshot, as the refresh does).
bool TFattureForm::comeOra(const QString &idDocumento)
{
    RiavviaScrittureProprie();
    const std::optional<qint64> id = IdDocumento(idDocumento);
    // An ID that is no key and a row that cannot be read again both end in a full refresh, which
    // costs more but also drops a document deleted meanwhile.
    if (!id || !GridFatture->RileggiRiga(QStringLiteral("ID"), *id))
        Aggiorna();
    // The answer tells whether the document can be found now, not whether the single reading
    // worked: after a refresh that no longer holds it, the protocol gets false.
    return Posiziona(idDocumento);
}

// Empty when there is no current row: query closed, no records, or position past the end. Callers
// put the result in CodiceCorrente, which can therefore be empty on an empty list.
QString TFattureForm::IdCorrente() const
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty() || QueryFatture->Eof())
        return {};
    return QueryFatture->FieldByName(QStringLiteral("ID")).AsString();
}

// Returns false without moving anything when the ID is no key or the list has no rows. Otherwise
// the result is whether the document was found.
bool TFattureForm::Posiziona(const QString &idDocumento)
{
    const std::optional<qint64> id = IdDocumento(idDocumento);
    if (!id || !QueryFatture->Active() || QueryFatture->IsEmpty())
        return false;
    // by its key whatever the list is sorted on: among the rows read, or the
    // list opened again on it at the cost of reads by the key
    const bool trovato = GridFatture->PosizionaSuChiave(QStringLiteral("ID"), *id);
    // Done also when the key was not found, so that grid and frames show the record the query
    // really stands on. Records count from 1 and grid rows from 0: record 5 is row 4.
    PosizionaRiga(QueryFatture->RecNo() - 1);
    return trovato;
}

// Moves the grid and then has both header and search frames read the record again, so the three
// agree on the current document. A row below zero, such as record 0 less 1, becomes the first row.
void TFattureForm::PosizionaRiga(int riga)
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty())
        return;
    // The namespace is needed: inside the class the bare name finds this method, which hides the
    // free function with the grid parameter.
    curavel::PosizionaRiga(GridFatture, std::max(0, riga));
    FrameFattureEdit1_1->AggiornaRecord();
    FrameFattureRicerche1->AggiornaRecord();
}

// ---------------------------------------------------------------- pages and states

void TFattureForm::abilitaFrame(bool valore)
{
    FrameFattureEdit1_1->AbilitaControlli(valore);
    FrameFattureEdit2_1->AbilitaControlli(valore);
    FrameFattureTestoEdit1->AbilitaControlli(valore);
    FrameFattureTestoButton1->AbilitaControlli(valore);
    FrameFattureRicerche1->AbilitaControlli(valore);
    // A plain panel without AbilitaControlli, so it is enabled as a whole widget.
    FrameFattureGrafica1->setEnabled(valore);
}

// Switches the frames of all the pages off and then on again just those of the page shown, so that
// hidden controls do not answer. Page 0 comes back with the consultation frame; the insertion
// frame waits for SettaggioInterfaccia. TestoModificato is cleared here, so a caller that still
// needs it has to read it before changing page.
void TFattureForm::CambiaPagina(int pagina)
{
    TestoModificato = false;
    abilitaFrame(false);
    // 1 while the rows page is shown and 0 on the others; case 1 below sets it again.
    TagTableTesto = 0;
    GridTesto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NotebookFatture->setCurrentIndex(pagina);
    switch (pagina) {
    case 0:
        FrameFattureEdit1_1->AbilitaControlli(true);
        FrameFattureEdit1_1->Assesta();
        // Adding the grid to this layout takes it out of the search page. It is the same widget on
        // the same query, so the current document and the columns come along.
        postoGriglia0_->addWidget(GridFatture);
        break;
    case 1:
        GridTesto->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
        FrameFattureTestoEdit1->AbilitaControlli(true);
        FrameFattureTestoEdit1->PersonalizzaGridTesto(GridTesto);
        FrameFattureTestoButton1->AbilitaControlli(true);
        TagTableTesto = 1;
        break;
    case 2:
        FrameFattureRicerche1->AbilitaControlli(true);
        FrameFattureRicerche1->Assesta();
        // The opposite move: the first page's panel stays empty until CambiaPagina(0) brings the
        // grid back.
        postoGriglia2_->addWidget(GridFatture);
        break;
    case 3: FrameFattureGrafica1->setEnabled(true); break;
    default: break;
    }
}

// Brings protocol, header frames and grid to one state. CodiceCorrente must be set before the
// call, since it goes to the protocol ahead of the state and, on insertion, to the frame too. Both
// header frames go off first, then the one for the state comes on; the grid is disabled while
// inserting or editing, so that the user cannot move to another document under an open edit.
void TFattureForm::SettaggioInterfaccia(StatoEdit stato)
{
    protocollo_.ImpostaCodice(CodiceCorrente);
    protocollo_.ImpostaStato(stato);
    FrameFattureEdit1_1->AbilitaControlli(false);
    FrameFattureEdit2_1->AbilitaControlli(false);
    switch (stato) {
    case StatoEdit::Consultazione:
        GridFatture->setEnabled(true);
        NotebookFattureEdit->setCurrentIndex(0);
        FrameFattureEdit1_1->AbilitaControlli(true);
        FrameFattureEdit1_1->Assesta();
        break;
    case StatoEdit::Inserimento:
        FrameFattureEdit2_1->SettaPerInserimento(CodiceCorrente);
        // Written after SettaPerInserimento has prepared the fields, so that the client the window
        // is bound to is what remains in the box.
        if (!ClienteImpostato.isEmpty())
            FrameFattureEdit2_1->EditCodiceCliente->setText(ClienteImpostato);
        GridFatture->setEnabled(false);
        NotebookFattureEdit->setCurrentIndex(1);
        FrameFattureEdit2_1->AbilitaControlli(true);
        // Comes after the frame is enabled and its page is current, because a disabled or hidden
        // field does not take the focus.
        if (TipoDocumento == TipoPreFattura && ModalitaBasic)
            FrameFattureEdit2_1->EditDurataPiano->setFocus();
        break;
    case StatoEdit::Editazione:
        FrameFattureEdit2_1->SettaPerEditazione();
        GridFatture->setEnabled(false);
        NotebookFattureEdit->setCurrentIndex(1);
        FrameFattureEdit2_1->AbilitaControlli(true);
        break;
    }
    // The rows are drawn on the viewport; an update asked of the view itself would not repaint
    // them.
    GridFatture->viewport()->update();
}

// ---------------------------------------------------------------- ways of opening

void TFattureForm::SettaPerRicerca(const QString &idDocumento)
{
    // Makes the window a picker: from here Ritorna ends it with mrOk and ChiudiRicerche with
    // mrCancel, instead of going back to the first page.
    ModalitaRitorno = true;
    CambiaPagina(2);
    if (!idDocumento.isEmpty())
        Posiziona(idDocumento);
}

// AperturaDaAgenda is set just when a document comes with the call. Together with
// IdDocumentoAgenda it makes the closing look at that invoice's amount, whichever row is current
// by then.
void TFattureForm::SettaPerVisDaAgenda(const QString &idDocumento)
{
    FrameFattureEdit1_1->ButtonAggiorna->hide();
    IdDocumentoAgenda = idDocumento;
    if (!idDocumento.isEmpty()) {
        AperturaDaAgenda = true;
        Posiziona(idDocumento);
    }
}

// Remembers the client for new documents and for AnnullaSelezione, and passes it to the search
// criteria. It does not open the list itself: the restriction shows at the next opening with the
// selection panel shown.
void TFattureForm::ImpostaClienteDaBrimo(const QString &codiceCliente)
{
    ClienteImpostato = codiceCliente;
    FrameFattureRicerche1->ImpostaClienteDaBrimo(codiceCliente);
    FrameFattureEdit1_1->ButtonRitornaBrimo->setVisible(TipoDocumento == TipoPreFattura);
}

// ---------------------------------------------------------------- search page

void TFattureForm::AttivaSelezione()
{
    // The panel goes first, because the composition of the statement adds the criteria only if it
    // is not hidden.
    PanelSelezione->show();
    ApriLista();
}

void TFattureForm::AnnullaSelezione()
{
    // Taken while the old list is still open and has a current row; the new one is then opened on
    // the same document.
    CodiceCorrente = IdCorrente();
    FrameFattureRicerche1->AnnullaCriteriDiRicerca();
    // a window restricted to one client stays on it
    PanelSelezione->setVisible(!ClienteImpostato.isEmpty());
    ApriLista(CodiceCorrente);
}

// With a client imposed, dropping the criteria is followed by a new activation, so the list ends
// on that client's selection and not on a list opened on the former document.
void TFattureForm::AnnullaSelezionePannello()
{
    AnnullaSelezione();
    if (!ClienteImpostato.isEmpty())
        AttivaSelezione();
}

// As a picker it ends with mrOk, otherwise it goes back to the first page with the selection still
// active. An empty list gives a warning and stays, so mrOk comes with a record the caller can
// read.
void TFattureForm::Ritorna()
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty()) {
        Avviso(QStringLiteral("Nessun record trovato"), this);
        return;
    }
    if (ModalitaRitorno) {
        chiudiConEsito(mrOk);
        return;
    }
    CodiceCorrente = IdCorrente();
    CambiaPagina(0);
}

// Unlike Ritorna it gives up the search: a picker ends with mrCancel, while the ordinary window
// drops the criteria and opens the list again before leaving the page.
void TFattureForm::ChiudiRicerche()
{
    if (ModalitaRitorno) {
        chiudiConEsito(mrCancel);
        return;
    }
    AnnullaSelezione();
    CambiaPagina(0);
}

// ---------------------------------------------------------------- closing

void TFattureForm::salvaAspetto()
{
    // During the grid's own search, or with the query closed, the columns are not those of the
    // ordinary list, and the stored layout is left as it is.
    if (GridFatture->Tag == 1 || !QueryFatture->Active())
        return;
    try {
        GridFatture->SalvaAspettoGriglia();
    } catch (const IBError &e) {
        // the window still closes when its layout cannot be stored
        qWarning().noquote() << "Aspetto della griglia della finestra" << objectName()
                             << "non salvato:" << e.Messaggio();
    }
}

void TFattureForm::chiudiConEsito(int esito)
{
    // a picker ends without a close event: layout and position are stored here
    salvaAspetto();
    // A number of 0 means no place to store the position for this kind, and without a connection
    // the writing is not even tried.
    const int situazione = SituazioneForm();
    if (situazione > 0 && TabX()->IBDatabase1()->Connected()) {
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), situazione, DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1());
        } catch (const IBError &e) {
            qWarning().noquote() << "Posizione della finestra" << objectName() << "non salvata:" << e.Messaggio();
        }
    }
    // Reached also when layout or position could not be stored for a database error: those are
    // just logged, and the picker's answer still gets to the caller.
    done(esito);
}

// Tells whether the invoice the agenda opened is still without an amount, and warns if so. It
// answers false for a window opened in other ways, for an ID that is no key and when the setting
// excludes this check.
bool TFattureForm::fatturaAgendaSenzaImporto()
{
    if (!AperturaDaAgenda || IdDocumentoAgenda.isEmpty() ||
        Impostazione::Attiva(TabX(), Chiave::EscludiBloccoFattDaAge0))
        return false;
    const std::optional<qint64> id = IdDocumento(IdDocumentoAgenda);
    if (!id)
        return false;
    // in a snapshot of its own: the agenda's invoicing commits in a
    // transaction of its own, after the agenda's snapshot began
    LetturaIsolata lettura(TabX()->IBDatabase1());
    const std::optional<TotaleDocumento> documento =
        LeggiTotaleDocumento(TabX()->IBDatabase1(), &lettura.Transazione(), *tipo_, *id);
    bool senzaImporto = false;
    QString testo;
    // A hundred ten-thousandths are 0.01, and the comparison is strict: a total of 0.00 holds the
    // window, 0.01 lets it close. A document that is no longer found does not count as one without
    // amount.
    if (documento && documento->totale < Importo::DaDecimillesimi(100)) {
        senzaImporto = true;
        testo = "Attenzione: la fattura n° " + documento->numero + " del " +
                FormatiLibreria().DateToStr(documento->data) + " generata dall'" + "agenda è senza importo";
    }
    if (senzaImporto)
        Avviso(testo, this);
    return senzaImporto;
}

bool TFattureForm::AbbandonaModifiche() { return protocollo_.Abbandona(); }

// The checks go from the one that may refuse for an open edit to the one on the agenda's invoice;
// the layout is stored last, when nothing here can refuse the closing any more.
bool TFattureForm::PuoChiudere()
{
    // a new document would stay numbered and without rows
    if (!MostraEsito(protocollo_.PuoChiudere(), this))
        return false;
    // a close is no command: a failed read is reported here, and does not hold the window
    bool senzaImporto = false;
    EseguiComando(this, [&] { senzaImporto = fatturaAgendaSenzaImporto(); });
    if (senzaImporto)
        return false;
    salvaAspetto();
    return true;
}

// ---------------------------------------------------------------- starters

namespace {

// Common start of the kinds that need no question beforehand. The lambda holds its own copy of the
// kind, so it does not depend on this call's variables when the form is created.
void avvia(int utente, int finestra, int tipo)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    a.creaForm = [tipo](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TFattureForm(nullptr, dm, tipo); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace

void AvviaFattureForm(int utente, int finestra) { avvia(utente, finestra, TipoFattura); }
void AvviaPreFattureForm(int utente, int finestra) { avvia(utente, finestra, TipoPreFattura); }
void AvviaFatture2Form(int utente, int finestra) { avvia(utente, finestra, TipoFattura2); }
void AvviaFatture3Form(int utente, int finestra) { avvia(utente, finestra, TipoFattura3); }

// The professional must be known before the form exists, because the form reads its list while
// being built. The choice is therefore made in primaDelForm, and anything but mrOk there answers
// false.
void AvviaFattureProfForm(int utente, int finestra)
{
    // Both lambdas hold this string: the first writes the chosen code, the second reads it when
    // creating the form. Shared ownership keeps it alive for as long as either of them exists.
    auto professionista = std::make_shared<QString>();
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    a.primaDelForm = [professionista](TDataModuleCuravelF **dm) {
        // The dialog is freed on both ways out; the code is copied from its field before that
        // happens.
        std::unique_ptr<TSelPrFtForm> scelta(new TSelPrFtForm(nullptr, dm));
        if (ExecModal(scelta.get()) != mrOk)
            return false;
        *professionista = scelta->EditCodiceProfessionista->text();
        return true;
    };
    a.creaForm = [professionista](TDataModuleCuravelF **dm) -> TFormCuravel * {
        return TFattureForm::CreatePerProfessionista(nullptr, dm, TipoFatturaProf, *professionista);
    };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
