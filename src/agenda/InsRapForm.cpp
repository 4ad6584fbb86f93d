/*
 * Edits one agenda appointment through a row of fields, above a page of search grids that follows
 * the field in focus. Typing restarts a timer, the timeout reopens the query behind the grid, and
 * the row taken from the grid is copied back into the fields. campoFocus_ holds the widget in
 * focus and decides which page is shown and whether clients are searched by name or by code.
 * ButtonRiportaClick checks the fields and SalvaModifiche writes them. The ways of closing meet in
 * done, which stops the timers and stores the grid layouts.
 */
#include "agenda/InsRapForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/Infortunistica.h"
#include "agenda/InserimentoRapido.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/GrigliaSemplice.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/DataModuleClienti.h"
#include "patients/RClientiAltForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QLabel *valore(QWidget *parent, const QString &nome)
{
    QLabel *l = Etichetta(parent, nome, QString());
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

// Whole rows, one at a time: the code that takes a service or a client looks at the row of the
// current index and ignores the column. The model must be set here, because collegaSegnali later
// connects to the selection model that setModel creates.
QTableView *griglia(QWidget *parent, const QString &nome, TModelloQuery *modello)
{
    auto *g = new QTableView(parent);
    g->setObjectName(nome);
    g->setModel(modello);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// Read-only look: the window's background, out of the tab order.
void soloLettura(QLineEdit *e)
{
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    e->setFocusPolicy(Qt::ClickFocus);
}

// The caption over one archive's half of the two-archive page.
QLabel *testataArchivio(QWidget *pagina, const QString &nome, const QString &testo)
{
    QLabel *l = Etichetta(pagina, nome, testo);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Panel);
    return l;
}

// Owned by the form by hand: deleted before the transactions they use.
IBQuery *nuovaQuery(const QString &nome, IBDatabase *db, IBTransaction *tr)
{
    auto *q = new IBQuery(nullptr, db, tr);
    q->setObjectName(nome);
    return q;
}

// Each entry is at once a field name of the clients queries and a part of the labels' object
// names. The position counts too: creaDettagliClienti pairs it with its captions, and
// mostraDettagli fills the labels in the same order.
const char *const CampiDettaglioClienti[6] = {"CODICE", "CF", "RAGSOC", "DATANASCITA", "INDIRIZZO", "CITTA"};

} // namespace

TInsRapForm::TInsRapForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &colonna,
                         const QString &idScheda, const QString &ora, const QString &stanza)
    : QDialog(owner), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX), idScheda_(idScheda.trimmed()),
      ora_(ora.trimmed()), stanza_(stanza.trimmed()), colonna_(colonna)
{
    // The data module reference is already dereferenced in the initializer list, so it must point
    // to a live module. The widgets and queries come first, since Inizializzazione fills them.
    costruisci();
    EseguiComando(this, [this] { Inizializzazione(); });
    // Connected after Inizializzazione has filled the fields, so that loading the stored
    // appointment does not start a search.
    Collega(EditPrestaz, &QLineEdit::textChanged, this, [this] { TimerPrestazioni->start(); });
    for (QLineEdit *e : {EditCodiceCliente, EditCognomeNome})
        Collega(e, &QLineEdit::textChanged, this, [this] {
            // A fiscal code search lasts until one of the two client fields changes; from then on
            // the typed text rules again.
            ricercaCF_.clear();
            TimerClienti->start();
        });
    // The filter reaches the widgets that exist now. One created later would miss the focus
    // tracking and the Enter, arrow, F5 and F6 handling of eventFilter unless it gets the filter
    // too.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

TInsRapForm::~TInsRapForm()
{
    // A timeout after this point would reopen a query that is about to be deleted.
    TimerPrestazioni->stop();
    TimerClienti->stop();
    // the models and the queries go before the transactions they use
    for (TModelloQuery *m : {ModelloPrestazioni, ModelloClientiCli, ModelloClientiCli2_1, ModelloClientiCli2_2})
        m->SetQuery(nullptr);
    // Three queries for four models, because QueryClientiCli feeds two of them. They and
    // Transazione2 were created without an owner, so they are deleted here by hand.
    for (IBQuery *q : {QueryPrestazioni, QueryClientiCli, QueryClientiCli2_2})
        delete q;
    delete Transazione2;
}

void TInsRapForm::costruisci()
{
    // The order of the steps matters: the pages hand the models to their grids, creaDati gives the
    // models their queries and creates the timers, and collegaSegnali connects to the timers and
    // to the grids' selection models.
    setObjectName(QStringLiteral("InsRapForm"));
    setWindowTitle(QStringLiteral("Inserimento rapido appuntamento"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *v = new QVBoxLayout(this);
    creaCampi(v);

    // ---- the search pages
    NotebookGriglie = new QStackedWidget(this);
    NotebookGriglie->setObjectName("NotebookGriglie");
    v->addWidget(NotebookGriglie, 1);

    ModelloPrestazioni = new TModelloQuery(this);
    ModelloClientiCli = new TModelloQuery(this);
    ModelloClientiCli2_1 = new TModelloQuery(this);
    ModelloClientiCli2_2 = new TModelloQuery(this);

    creaPaginaPrestazioni();
    NotebookGriglie->addWidget(PaginaPrestazioni);
    creaPaginaClienti();
    NotebookGriglie->addWidget(PaginaClienti);
    creaPaginaClienti2();
    NotebookGriglie->addWidget(PaginaClienti2);

    creaRigaPulsanti(v);
    resize(900, 520);

    creaDati();
    collegaSegnali();
}

// The fields in one row, captions above them.
void TInsRapForm::creaCampi(QVBoxLayout *v)
{
    auto *campi = new QGridLayout;
    v->addLayout(campi);
    int col = 0;
    // Puts a caption in row 0 and its field in row 1 of the same column. col advances in the last
    // statement, so the fields appear from left to right in the order of the calls; a weight of 0
    // keeps a column narrow.
    auto colonna = [&](QWidget *testata, QLineEdit *e, int peso) {
        campi->addWidget(testata, 0, col);
        campi->addWidget(e, 1, col);
        campi->setColumnStretch(col++, peso);
    };
    ButtonOra = Pulsante(this, "ButtonOra", "&Ora");
    EditOra = CampoSolaLettura(this, "EditOra");
    colonna(ButtonOra, EditOra, 1);
    LabelStanza = Etichetta(this, "LabelStanza", "St");
    EditStanza = CampoSolaLettura(this, "EditStanza");
    colonna(LabelStanza, EditStanza, 0);
    // captions that only lead to their field (metti, wired in collegaSegnali)
    ButtonPrestaz = PulsanteDidascalia(this, "ButtonPrestaz", "Prestaz.");
    EditPrestaz = Campo(this, "EditPrestaz", 10);
    colonna(ButtonPrestaz, EditPrestaz, 2);
    ButtonPC = PulsanteDidascalia(this, "ButtonPC", "PC");
    EditPC = Campo(this, "EditPC", 2);
    colonna(ButtonPC, EditPC, 0);
    ButtonCodiceCliente = PulsanteDidascalia(this, "ButtonCodiceCliente", "Cliente");
    EditCodiceCliente = Campo(this, "EditCodiceCliente", 10);
    colonna(ButtonCodiceCliente, EditCodiceCliente, 2);
    LabelIncompleti = Etichetta(this, "LabelIncompleti", "I");
    EditIncompleti = CampoSolaLettura(this, "EditIncompleti");
    colonna(LabelIncompleti, EditIncompleti, 0);
    ButtonCognomeNome = PulsanteDidascalia(this, "ButtonCognomeNome", "Cognome Nome");
    EditCognomeNome = Campo(this, "EditCognomeNome", 64);
    colonna(ButtonCognomeNome, EditCognomeNome, 4);
    ButtonNote = PulsanteDidascalia(this, "ButtonNote", "Note");
    EditNote = Campo(this, "EditNote", 40);
    colonna(ButtonNote, EditNote, 4);
    ButtonNote1 = PulsanteDidascalia(this, "ButtonNote1", "Note 1");
    EditNote1 = Campo(this, "EditNote1", 40);
    colonna(ButtonNote1, EditNote1, 3);
    LabelTelefono = Etichetta(this, "LabelTelefono", "Telefono");
    // no typing limit here: decoded telephones may be longer, and the save asks to shorten them
    EditTelefono = Campo(this, "EditTelefono");
    // Reached by mouse and skipped by Tab, which goes on from the notes.
    EditTelefono->setFocusPolicy(Qt::ClickFocus);
    colonna(LabelTelefono, EditTelefono, 3);
    for (QLineEdit *e : {EditOra, EditStanza, EditPC, EditIncompleti})
        e->setMaximumWidth(60);
}

// The services' page: the current service, the accident-claim box, the services grid.
void TInsRapForm::creaPaginaPrestazioni()
{
    PaginaPrestazioni = new QWidget;
    PaginaPrestazioni->setObjectName("PaginaPrestazioni");
    auto *pv = new QVBoxLayout(PaginaPrestazioni);
    auto *dett = new QHBoxLayout;
    dett->addWidget(Etichetta(PaginaPrestazioni, "LabelCodicePrestazione", "Codice:"));
    StaticCodicePrestazione = valore(PaginaPrestazioni, "StaticCodicePrestazione");
    dett->addWidget(StaticCodicePrestazione, 1);
    dett->addWidget(Etichetta(PaginaPrestazioni, "LabelDescrizionePrestazione", "Descrizione:"));
    StaticDescrizionePrestazione = valore(PaginaPrestazioni, "StaticDescrizionePrestazione");
    dett->addWidget(StaticDescrizionePrestazione, 4);
    dett->addWidget(Etichetta(PaginaPrestazioni, "LabelPrezzoPrestazione", "Prezzo:"));
    StaticPrezzoPrestazione = valore(PaginaPrestazioni, "StaticPrezzoPrestazione");
    dett->addWidget(StaticPrezzoPrestazione, 1);
    pv->addLayout(dett);

    creaGruppoInfortunistica();
    pv->addWidget(GroupInfortunistica);

    GridPrestazioni = griglia(PaginaPrestazioni, "GridPrestazioni", ModelloPrestazioni);
    pv->addWidget(GridPrestazioni, 1);
}

void TInsRapForm::creaGruppoInfortunistica()
{
    GroupInfortunistica = new QGroupBox(" Infortunistica ", PaginaPrestazioni);
    GroupInfortunistica->setObjectName("GroupInfortunistica");
    auto *gh = new QHBoxLayout(GroupInfortunistica);
    auto *ciclo = new QVBoxLayout;
    ButtonNCicloTerapia = Pulsante(GroupInfortunistica, "ButtonNCicloTerapia", "N° &ciclo ter.");
    EditNCicloTerapia = CampoSolaLettura(GroupInfortunistica, "EditNCicloTerapia");
    ciclo->addWidget(ButtonNCicloTerapia);
    ciclo->addWidget(EditNCicloTerapia);
    gh->addLayout(ciclo);
    PanelInfortunistica = new QFrame(GroupInfortunistica);
    PanelInfortunistica->setObjectName("PanelInfortunistica");
    auto *pg = new QGridLayout(PanelInfortunistica);
    pg->setContentsMargins(0, 0, 0, 0);
    LabelNomeInfortunistica = Etichetta(PanelInfortunistica, "LabelNomeInfortunistica", "Nome infortunistica");
    ComboNomeInfortunistica = new QComboBox(PanelInfortunistica);
    ComboNomeInfortunistica->setObjectName("ComboNomeInfortunistica");
    // A hidden list parallel to ComboNomeInfortunistica: entry i holds the code of the agency at
    // entry i there. The two must be filled together and in the same order, or
    // ComboNomeInfortunisticaSelect would write another agency's code.
    ComboInf = new QComboBox(PanelInfortunistica);
    ComboInf->setObjectName("ComboInf");
    ComboInf->hide();
    LabelInf = Etichetta(PanelInfortunistica, "LabelInf", "Inf.");
    EditInf = Campo(PanelInfortunistica, "EditInf", 3);
    LabelValorePrestazione = Etichetta(PanelInfortunistica, "LabelValorePrestazione", "Valore prestaz.");
    EditValorePrestazione = Campo(PanelInfortunistica, "EditValorePrestazione");
    pg->addWidget(LabelNomeInfortunistica, 0, 0);
    pg->addWidget(ComboNomeInfortunistica, 1, 0);
    pg->addWidget(LabelInf, 0, 1);
    pg->addWidget(EditInf, 1, 1);
    pg->addWidget(LabelValorePrestazione, 0, 2);
    pg->addWidget(EditValorePrestazione, 1, 2);
    auto spunta = [&](const QString &nome, const QString &testo, int r, int c) {
        auto *b = new QCheckBox(testo, PanelInfortunistica);
        b->setObjectName(nome);
        pg->addWidget(b, r, c);
        return b;
    };
    CheckEffettuata = spunta("CheckEffettuata", "Effettuata", 0, 3);
    CheckFatturata = spunta("CheckFatturata", "Fatturata", 1, 3);
    CheckIncassata = spunta("CheckIncassata", "Incassata", 0, 4);
    CheckChiusa = spunta("CheckChiusa", "Chiusa (liquidata provvigione a infortunistica)", 1, 4);
    gh->addWidget(PanelInfortunistica, 1);
    // Both start hidden for different reasons. Inizializzazione shows the group when the insurance
    // option is on, while EditNCicloTerapiaChange shows the panel as long as the appointment has a
    // cycle number.
    PanelInfortunistica->hide();
    GroupInfortunistica->hide();
}

// The current client's data above a clients grid.
QGridLayout *TInsRapForm::creaDettagliClienti(QWidget *pagina, int quale, QPushButton *&cf, const QString &nomeCF)
{
    auto *g = new QGridLayout;
    const char *titoli[6] = {"Codice:", nullptr, "Rag. Soc.", "Data nascita", "Indirizzo", "Città"};
    // quale is 0 for the single page, 1 for the left half and 2 for the right half of the
    // two-archive page. The suffix keeps the object names apart: StaticCODICE, StaticCODICE2_1,
    // StaticCODICE2_2.
    const QString suffisso = quale == 0 ? QString() : QStringLiteral("2_%1").arg(quale);
    for (int i = 0; i < 6; ++i) {
        QWidget *testata;
        // The caption at position 1 is the fiscal code button, which is why titoli has no text
        // there. It goes back through cf because each caller stores it in a variable of its own.
        if (i == 1) {
            cf = Pulsante(pagina, nomeCF, "C&F");
            testata = cf;
        } else {
            testata =
                Etichetta(pagina, QStringLiteral("Label%1%2").arg(QLatin1String(CampiDettaglioClienti[i]), suffisso),
                          QString::fromUtf8(titoli[i]));
        }
        dettagliClienti_[quale][i] =
            valore(pagina, QStringLiteral("Static%1%2").arg(QLatin1String(CampiDettaglioClienti[i]), suffisso));
        // Three captions to a line, each with its value below. For i = 4, INDIRIZZO, the caption
        // lands in row (4 / 3) * 2 = 2, column 4 % 3 = 1, and the value in row 3 of the same
        // column.
        g->addWidget(testata, (i / 3) * 2, i % 3);
        g->addWidget(dettagliClienti_[quale][i], (i / 3) * 2 + 1, i % 3);
    }
    return g;
}

void TInsRapForm::creaPaginaClienti()
{
    PaginaClienti = new QWidget;
    PaginaClienti->setObjectName("PaginaClienti");
    auto *pv = new QVBoxLayout(PaginaClienti);
    pv->addLayout(creaDettagliClienti(PaginaClienti, 0, ButtonCF, "ButtonCF"));
    GridClientiCli = griglia(PaginaClienti, "GridClientiCli", ModelloClientiCli);
    pv->addWidget(GridClientiCli, 1);
}

// The clients of both archives side by side: current on the left, alternative on the right.
void TInsRapForm::creaPaginaClienti2()
{
    PaginaClienti2 = new QWidget;
    PaginaClienti2->setObjectName("PaginaClienti2");
    auto *ph = new QHBoxLayout(PaginaClienti2);
    auto *sx = new QVBoxLayout;
    PanelCorrenti = testataArchivio(PaginaClienti2, "PanelCorrenti", "Correnti");
    sx->addWidget(PanelCorrenti);
    QPushButton *nessuno = nullptr;
    sx->addLayout(creaDettagliClienti(PaginaClienti2, 1, ButtonCF2, "ButtonCF2"));
    GridClientiCli2_1 = griglia(PaginaClienti2, "GridClientiCli2_1", ModelloClientiCli2_1);
    sx->addWidget(GridClientiCli2_1, 1);
    auto *dx = new QVBoxLayout;
    PanelAlternativi = testataArchivio(PaginaClienti2, "PanelAlternativi", "Alternativi");
    dx->addWidget(PanelAlternativi);
    // The shared builder makes a button for this half too; it is received in a local variable and
    // then hidden.
    dx->addLayout(creaDettagliClienti(PaginaClienti2, 2, nessuno, "ButtonCFAlternativi"));
    // the alternative archive has no fiscal-code search
    nessuno->hide();
    GridClientiCli2_2 = griglia(PaginaClienti2, "GridClientiCli2_2", ModelloClientiCli2_2);
    dx->addWidget(GridClientiCli2_2, 1);
    ph->addLayout(sx, 1);
    ph->addLayout(dx, 1);
}

void TInsRapForm::creaRigaPulsanti(QVBoxLayout *v)
{
    auto *basso = new QHBoxLayout;
    LabelF5 = Etichetta(this, "LabelF5", "F5: edita cliente");
    LabelF6 = Etichetta(this, "LabelF6", "F6: creazione rapida cliente");
    ButtonModalitaRicerca = Pulsante(this, "ButtonModalitaRicerca", "Ric. Mult.");
    ButtonModalitaRicerca->hide();
    ButtonAnnulla = Pulsante(this, "ButtonAnnulla", "&Annulla");
    ButtonRiporta = Pulsante(this, "ButtonRiporta", "&Riporta");
    basso->addWidget(LabelF5);
    basso->addSpacing(16);
    basso->addWidget(LabelF6);
    basso->addStretch();
    basso->addWidget(ButtonModalitaRicerca);
    basso->addWidget(ButtonAnnulla);
    basso->addWidget(ButtonRiporta);
    v->addLayout(basso);
}

// The queries under the grids' models, and the typing timers.
void TInsRapForm::creaDati()
{
    TTabXForm *tx = TabX();
    Transazione2 = new TransazionePropria(nullptr, tx->IBDatabase1());
    Transazione2->setObjectName("Transazione2");
    // Concurrency reads a snapshot fixed when the transaction starts, so
    // VerificaCorrettezzaCliente restarts it before reading. NoWait makes a lock conflict come
    // back as an error at once instead of blocking the window.
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // the lists read what is committed when they open: a client the registry
    // has just saved (F5, F6), in a transaction of its own, among them
    TransazionePropria *liste = TransazioneLista(this, tx->IBDatabase1());
    QueryPrestazioni = nuovaQuery("QueryPrestazioni", tx->IBDatabase1(), liste);
    QueryClientiCli = nuovaQuery("QueryClientiCli", tx->IBDatabase1(), liste);
    // Kept in a member, unlike the transaction of the other two lists, because apriClientiAlt
    // restarts it before each search.
    listaClientiAlt_ = TransazioneLista(this, tx->IBDatabase2());
    QueryClientiCli2_2 = nuovaQuery("QueryClientiCli2_2", tx->IBDatabase2(), listaClientiAlt_);
    ModelloPrestazioni->SetQuery(QueryPrestazioni);
    // The single grid and the left grid of the two-archive page show the same query through two
    // models. The query has one cursor, so the row picked in a grid is known from the grid's
    // current index, not from the query.
    ModelloClientiCli->SetQuery(QueryClientiCli);
    ModelloClientiCli2_1->SetQuery(QueryClientiCli);
    ModelloClientiCli2_2->SetQuery(QueryClientiCli2_2);
    TimerPrestazioni = TimerDigitazione(this, "TimerPrestazioni");
    TimerClienti = TimerDigitazione(this, "TimerClienti");
}

void TInsRapForm::collegaSegnali()
{
    Collega(ButtonOra, &QPushButton::clicked, this, &TInsRapForm::ButtonOraClick);
    Collega(ButtonNCicloTerapia, &QPushButton::clicked, this, &TInsRapForm::ButtonNCicloTerapiaClick);
    Collega(ButtonModalitaRicerca, &QPushButton::clicked, this, &TInsRapForm::ButtonModalitaRicercaClick);
    Collega(ButtonCF, &QPushButton::clicked, this, &TInsRapForm::ButtonCFClick);
    Collega(ButtonCF2, &QPushButton::clicked, this, &TInsRapForm::ButtonCFClick);
    Collega(ButtonRiporta, &QPushButton::clicked, this, &TInsRapForm::ButtonRiportaClick);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Collega(TimerPrestazioni, &QTimer::timeout, this, &TInsRapForm::TimerPrestazioniTimer);
    Collega(TimerClienti, &QTimer::timeout, this, &TInsRapForm::TimerClientiTimer);
    // activated comes from the user's choice and not from setCurrentIndex, so
    // selezionaInfortunistica calls the handler itself.
    Collega(ComboNomeInfortunistica, qOverload<int>(&QComboBox::activated), this,
            [this] { ComboNomeInfortunisticaSelect(); });
    // This connection is made before Inizializzazione loads the appointment, on purpose unlike the
    // typing timers: loading a stored cycle number must show the insurance panel.
    Collega(EditNCicloTerapia, &QLineEdit::textChanged, this, &TInsRapForm::EditNCicloTerapiaChange);
    const std::pair<QPushButton *, QLineEdit *> verso[] = {
        {ButtonPrestaz, EditPrestaz},         {ButtonPC, EditPC},     {ButtonCodiceCliente, EditCodiceCliente},
        {ButtonCognomeNome, EditCognomeNome}, {ButtonNote, EditNote}, {ButtonNote1, EditNote1}};
    // The init capture copies the pointer under the same name, because a structured binding cannot
    // be captured directly before C++20.
    for (auto [b, e] : verso)
        Collega(b, &QPushButton::clicked, this, [this, e = e] { metti(e); });
    Collega(GridPrestazioni, &QTableView::doubleClicked, this, [this] { prendiPrestazione(); });
    for (QTableView *g : {GridClientiCli, GridClientiCli2_1})
        Collega(g, &QTableView::doubleClicked, this, [this, g] { prendiCliente(g); });
    // The alternative archive has a handler of its own: its client must first be copied into the
    // current archive before the fields can hold its code.
    Collega(GridClientiCli2_2, &QTableView::doubleClicked, this, &TInsRapForm::GridClientiCli2_2DblClick);
    for (QTableView *g : {GridPrestazioni, GridClientiCli, GridClientiCli2_1, GridClientiCli2_2})
        Collega(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostraDettagli(); });
}

bool TInsRapForm::attivo(Chiave chiave) const { return Impostazione::Attiva(TabX(), chiave); }

void TInsRapForm::CaricaIcona()
{
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
}

// Reads the options that shape the window, fills the agencies, then loads the stored appointment.
// When the time passed in cannot be read or no row is found, it returns early with the fields
// empty and nuovo_ still true.
void TInsRapForm::Inizializzazione()
{
    CaricaIcona();
    TTabXForm *tx = TabX();
    alternativo_ = attivo(Chiave::AbilitaArchiviAlt);
    modalitaRicerca_ = Impostazione::Testo(tx, Chiave::ModalitaRicercaClienti);
    // Stays true unless the row loaded below already has a service, a client code and a name.
    // SalvaModifiche uses it to choose between StoNuovo and StoEdita.
    nuovo_ = true;

    const bool coloriSt = attivo(Chiave::AttivaColoriSuSt);
    const bool note1 = attivo(Chiave::AbilitaNote1);
    const bool telDecodificato = attivo(Chiave::TelefonoDecodificato);

    if (attivo(Chiave::CollInfortunistica)) {
        GroupInfortunistica->show();
        // The blank entry 0 in both lists stands for no agency. It differs from index -1, which
        // means that the list shows nothing, and SalvaModifiche treats the two differently.
        ComboNomeInfortunistica->addItem(QString());
        ComboInf->addItem(QString());
        // curavel-aree: contesto (the agencies' combo loaded in the snapshot the appointment's save writes in)
        for (const AgenziaInfortunistica &a : AgenzieInfortunistica(tx->IBDatabase1(), tx->IBTransaction1())) {
            ComboNomeInfortunistica->addItem(a.descrizione);
            ComboInf->addItem(a.codice);
        }
        if (attivo(Chiave::AbilitaCodiceInf))
            soloLettura(EditInf);
    }
    // Adding the first entry to an empty combo box makes it current; -1 takes that choice back
    // until the appointment is read.
    ComboNomeInfortunistica->setCurrentIndex(-1);
    ButtonNote1->setVisible(note1);
    EditNote1->setVisible(note1);
    if (telDecodificato) {
        LabelTelefono->setText(QStringLiteral("Tel.-Info"));
        soloLettura(EditTelefono);
    }
    // The button names the mode a click would switch to, not the one in force: with "M", the
    // search in both archives, it reads "Ric. Sing.".
    ButtonModalitaRicerca->setText(modalitaRicerca_ == QLatin1String("M") ? QStringLiteral("Ric. Sing.")
                                                                          : QStringLiteral("Ric. Mult."));

    // The time comes in as text and is the key of the row together with idScheda_ and stanza_; its
    // seconds are dropped in the lookup below.
    const auto ora = FormatiLibreria().StrToTime(ora_);
    if (!ora)
        return;
    // curavel-aree: contesto (the appointment read in the agenda's writes, where its save writes it)
    const auto r = LeggiRigaInserimentoRapido(tx->IBDatabase1(), tx->IBTransaction1(), idScheda_,
                                              QTime(ora->hour(), ora->minute()), stanza_, coloriSt);
    if (!r)
        return;
    EditOra->setText(r->ora.toString(QStringLiteral("hh:mm")));
    EditStanza->setText(r->stanza);
    EditPrestaz->setText(r->codicePrestazione);
    EditPC->setText(r->tipoPrestazione);
    EditCodiceCliente->setText(r->codiceCliente);
    EditIncompleti->setText(r->datiIncompleti ? QStringLiteral("*") : QString());
    EditCognomeNome->setText(r->cognomeNome);
    // This pair records the client last loaded or taken, whose code and name belong together.
    // prendiCodiceDigitato compares the typed code with it, and apriClienti uses it to keep that
    // client current in a name search.
    codicePreso_ = r->codiceCliente;
    nomePreso_ = r->cognomeNome;
    EditNote->setText(r->note);
    if (note1)
        EditNote1->setText(r->note1);
    EditInf->setText(r->inf);
    codiceCollegamento_ = r->codiceCollegamento;
    // The change handler shows the panel here but takes no agency from a client, since the clients
    // query is still closed; the agency stored with the appointment is selected just below.
    EditNCicloTerapia->setText(r->numeroCicloTerapia);
    nomeInfortunisticaLetto_ = r->nomeInfortunistica;
    // With AbilitaCodiceInf on, this also replaces the text of EditInf set above with the code
    // from the agency list.
    selezionaInfortunistica(nomeInfortunisticaLetto_);
    // the stored value with its point, as the field is written back
    EditValorePrestazione->setText(r->valorePrestazione ? r->valorePrestazione->Formatta(2) : QString());
    CheckEffettuata->setChecked(r->effettuata);
    CheckFatturata->setChecked(r->fatturata);
    CheckIncassata->setChecked(r->incassata);
    CheckChiusa->setChecked(r->chiusa);
    // The decoded text is for display: SalvaModifiche leaves TEL out in this mode, so the cut to
    // 30 characters does not reach the stored telephone.
    if (telDecodificato) {
        QString tel;
        Clienti(DM()).DecodificaTelefonoNote(EditCodiceCliente->text(), tel);
        EditTelefono->setText(tel.left(30));
    } else {
        EditTelefono->setText(r->tel);
    }
    // The three fields must be filled together; a row with a service and no client still counts as
    // new.
    if (!EditPrestaz->text().isEmpty() && !EditCodiceCliente->text().isEmpty() && !EditCognomeNome->text().isEmpty())
        nuovo_ = false;
}

void TInsRapForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (mostrato_)
        return;
    // showEvent can come again when the window is hidden and shown once more; the flag keeps the
    // first positioning and the first search from running twice.
    mostrato_ = true;
    CentraSulloSchermo(this, parentWidget());
    EseguiComando(this, [this] { FormShow(); });
}

// Chooses the starting field from the agenda column the window was called on; ricerca is 0 for the
// services page and 1 for the clients page. TEL, for instance, starts on the notes with the
// clients listed, and COGNOMENOME starts on the client code when F10ForzaRicCodCli is on. A column
// not named here starts on the service.
void TInsRapForm::FormShow()
{
    const QString c = colonna_.trimmed().toUpper();
    const bool forza = attivo(Chiave::F10ForzaRicCodCli);
    QWidget *destinazione = EditPrestaz;
    int ricerca = 0;
    if (c == "TIPOPRESTAZIONE") {
        destinazione = EditPC;
    } else if (c == "CODICECLIENTE") {
        destinazione = EditCodiceCliente;
        ricerca = 1;
    } else if (c == "COGNOMENOME") {
        destinazione = forza ? EditCodiceCliente : EditCognomeNome;
        ricerca = 1;
    } else if (c == "DATIINCOMPLETI") {
        if (forza) {
            destinazione = EditCodiceCliente;
            ricerca = 1;
        }
    } else if (c == "NOTE" || c == "TEL") {
        destinazione = EditNote;
        ricerca = 1;
    } else if (c == "NOTE1") {
        destinazione = EditNote1->isHidden() ? static_cast<QWidget *>(EditNote) : EditNote1;
        ricerca = 1;
    }
    // the search is the table's, not the one the field would start on entering
    campoFocus_ = destinazione;
    // campoFocus_ already holds the destination, so the FocusIn raised here makes metti return
    // before it starts a search of its own.
    destinazione->setFocus();
    coloraTestate();
    SettaRicerca(ricerca);
}

// The focus changes seen by eventFilter and the clicks on the caption buttons pass through here,
// which keeps campoFocus_, the yellow captions and the visible page in step.
void TInsRapForm::metti(QWidget *w)
{
    // A typed code is settled before campoFocus_ changes, because the search it may run reads
    // campoFocus_ to decide between code and name.
    if (campoFocus_ == EditCodiceCliente && w != EditCodiceCliente)
        prendiCodiceDigitato();
    w->setFocus();
    // setFocus may raise FocusIn, which enters this method again through eventFilter and does the
    // work there. The outer call then finds campoFocus_ already equal to w and stops, so the
    // search does not run twice.
    if (w == campoFocus_)
        return;
    campoFocus_ = w;
    coloraTestate();
    // Fields such as PC and the notes match neither branch and leave the current page as it is.
    if (w == EditPrestaz)
        SettaRicerca(0);
    else if (w == EditCodiceCliente || w == EditCognomeNome)
        SettaRicerca(1);
}

bool TInsRapForm::alternativoMultiplo() const { return alternativo_ && modalitaRicerca_ == QLatin1String("M"); }

// The grid of current clients the user is working in. The keyboard, the layouts and the
// positioning go through it, so they follow the search mode.
QTableView *TInsRapForm::grigliaClienti() const { return alternativoMultiplo() ? GridClientiCli2_1 : GridClientiCli; }

// Runs the search for a page and then shows it: 0 is the services, any other value the clients.
// The button that switches the mode appears on the clients pages and only when the alternative
// archives are enabled.
void TInsRapForm::SettaRicerca(int modalita)
{
    if (modalita == 0) {
        apriPrestazioni();
        NotebookGriglie->setCurrentWidget(PaginaPrestazioni);
        ButtonModalitaRicerca->hide();
        return;
    }
    apriClienti();
    NotebookGriglie->setCurrentWidget(PaginaClienti);
    ButtonModalitaRicerca->setVisible(alternativo_);
    // In multiple mode the alternative archive is searched as well and its page replaces the
    // single one chosen just above.
    if (alternativoMultiplo()) {
        apriClientiAlt();
        NotebookGriglie->setCurrentWidget(PaginaClienti2);
    }
}

void TInsRapForm::caricaLayout(QTableView *g, int situazione)
{
    try {
        CaricaLayoutGriglia(TabX()->IBDatabase1(), TabX()->GetNumUser(), DM()->CodiceProgetto, situazione, g);
    } catch (const IBError &e) {
        // a layout that cannot be read leaves the grid as it opened
        qWarning().noquote() << "Aspetto di una griglia della finestra" << objectName()
                             << "non letto:" << e.Messaggio();
    }
}

void TInsRapForm::chiudi(IBQuery *q, QTableView *g, int situazione)
{
    // Before the first search there is neither a layout to store nor a query to close.
    if (!q->Active())
        return;
    try {
        SalvaLayoutGriglia(TabX()->IBDatabase1(), TabX()->GetNumUser(), DM()->CodiceProgetto, situazione, g);
    } catch (const IBError &e) {
        // losing a column layout is no reason to stop the search
        qWarning().noquote() << "Aspetto di una griglia della finestra" << objectName()
                             << "non salvato:" << e.Messaggio();
    }
    q->Close();
    // A query may feed more than one model, as QueryClientiCli does, and each of them has to
    // notice that its rows are gone.
    for (TModelloQuery *m : {ModelloPrestazioni, ModelloClientiCli, ModelloClientiCli2_1, ModelloClientiCli2_2})
        if (m->Query() == q)
            m->Ricarica();
}

// Makes the query's current record the current row of the grid. With no rows it leaves the grid
// without a selection.
void TInsRapForm::posiziona(QTableView *g, IBQuery *q)
{
    auto *m = static_cast<TModelloQuery *>(g->model());
    if (!q->Active() || q->IsEmpty())
        return;
    // RecNo counts from 1 and the model's rows from 0, so record 251 is row 250. The rows up to it
    // are fetched first, because the model has no valid index for a row it has not loaded.
    const int riga = q->RecNo() - 1;
    m->PrelevaFino(riga);
    g->setCurrentIndex(m->index(riga, 0));
}

// The reverse of posiziona: moves the query's cursor to the grid's current row, or to the first
// row when the grid has none. False means there is no row to read, so callers test it before they
// use FieldByName.
bool TInsRapForm::rigaCorrente(QTableView *g, IBQuery *q)
{
    if (!q->Active() || q->IsEmpty())
        return false;
    const QModelIndex i = g->currentIndex();
    return q->MoveTo(i.isValid() ? i.row() : 0);
}

void TInsRapForm::apriPrestazioni()
{
    IBQuery *q = QueryPrestazioni;
    // The layout is saved and the query closed before its text and parameters change. After the
    // new opening the model is reloaded first, then the layout is applied to its columns, and the
    // current row is set last.
    chiudi(q, GridPrestazioni, DM()->Situazioni().GridInsRapPrestazioni);
    PreparaPrestazioniInserimentoRapido(*q, codiceCollegamento_, EditPrestaz->text());
    // prices read as amounts, as everywhere else
    ImpostaFormatoImporto(q, {QStringLiteral("PREZZOUNITARIO")}, 2);
    q->Open();
    ModelloPrestazioni->Ricarica();
    caricaLayout(GridPrestazioni, DM()->Situazioni().GridInsRapPrestazioni);
    posiziona(GridPrestazioni, q);
    mostraDettagli();
}

void TInsRapForm::apriClienti()
{
    IBQuery *q = QueryClientiCli;
    // The same order as in apriPrestazioni, with the layout taken from the clients grid of the
    // current mode.
    chiudi(q, grigliaClienti(), DM()->Situazioni().GridInsRapClienti);
    RicercaClientiRapida r;
    // The search goes by name only when the name field has the focus. From the code field, the
    // notes or a grid it goes by code, even if the name field holds text.
    r.perNome = campoFocus_ == EditCognomeNome;
    r.codiceFiscale = ricercaCF_;
    r.codice = EditCodiceCliente->text();
    r.nome = EditCognomeNome->text();
    PreparaClientiInserimentoRapido(*q, r);
    q->Open();
    // a name search starting on the client the fields hold keeps that client
    // current, among the others whose names hold its name
    if (r.perNome && !codicePreso_.isEmpty() && r.codice == codicePreso_ && r.nome == nomePreso_)
        q->Locate({QStringLiteral("CODICE")}, {ApostrofoInAcuto(codicePreso_)});
    // Both models are reloaded whichever page is visible, since they show the same query and the
    // hidden one would keep rows of the previous search.
    ModelloClientiCli->Ricarica();
    ModelloClientiCli2_1->Ricarica();
    caricaLayout(grigliaClienti(), DM()->Situazioni().GridInsRapClienti);
    posiziona(GridClientiCli, q);
    posiziona(GridClientiCli2_1, q);
    // Called outright as well as on a change of row: with an empty result posiziona selects
    // nothing, and the labels would go on showing the previous client.
    mostraDettagli();
}

void TInsRapForm::apriClientiAlt()
{
    IBQuery *q = QueryClientiCli2_2;
    IBDatabase *db = TabX()->IBDatabase2();
    // With the alternative archives disabled or their database not connected, the right grid is
    // left as it is and the search of the current archive is unaffected.
    if (!alternativo_ || !db->Connected())
        return;
    chiudi(q, GridClientiCli2_2, DM()->Situazioni().GridInsRapClienti2);
    // A new transaction lets the list see what has been committed since the last search. It comes
    // after chiudi, because the query must not be open on the transaction being restarted.
    RiavviaTransazione(listaClientiAlt_);
    RicercaClientiRapida r;
    r.perNome = campoFocus_ == EditCognomeNome;
    r.corrente = false;
    r.codice = EditCodiceCliente->text();
    r.nome = EditCognomeNome->text();
    PreparaClientiInserimentoRapido(*q, r);
    q->Open();
    ModelloClientiCli2_2->Ricarica();
    caricaLayout(GridClientiCli2_2, DM()->Situazioni().GridInsRapClienti2);
    posiziona(GridClientiCli2_2, q);
    mostraDettagli();
}

void TInsRapForm::TimerPrestazioniTimer()
{
    // Stopping first also serves the direct call made when Enter is pressed with a search pending:
    // the same search does not run again a moment later.
    TimerPrestazioni->stop();
    apriPrestazioni();
}

void TInsRapForm::TimerClientiTimer()
{
    TimerClienti->stop();
    apriClienti();
    // The right grid is searched on the same text, so the two halves of the page keep answering
    // the same question.
    if (alternativoMultiplo())
        apriClientiAlt();
}

void TInsRapForm::mostraDettagli()
{
    // read from the grid's row without moving the cursor: two grids share the clients query
    auto valoreGriglia = [](QTableView *g, IBQuery *q, const char *campo) {
        if (!q->Active() || q->IsEmpty())
            return QString();
        // A field the query does not have gives an empty label, as does a query that is closed or
        // has no rows. Without a current row the first one is shown, the same choice rigaCorrente
        // makes.
        const int i = q->IndiceCampo(QString::fromLatin1(campo));
        const QModelIndex riga = g->currentIndex();
        return i < 0 ? QString()
                     : TestoCampo(q, QString::fromLatin1(campo), q->ValoreRiga(riga.isValid() ? riga.row() : 0, i));
    };
    StaticCodicePrestazione->setText(valoreGriglia(GridPrestazioni, QueryPrestazioni, "CODICEPRESTAZIONE"));
    StaticDescrizionePrestazione->setText(valoreGriglia(GridPrestazioni, QueryPrestazioni, "DESCRIZIONE1"));
    StaticPrezzoPrestazione->setText(valoreGriglia(GridPrestazioni, QueryPrestazioni, "PREZZOUNITARIO"));
    const std::pair<QTableView *, IBQuery *> griglie[3] = {{GridClientiCli, QueryClientiCli},
                                                           {GridClientiCli2_1, QueryClientiCli},
                                                           {GridClientiCli2_2, QueryClientiCli2_2}};
    // p is the number creaDettagliClienti received as quale, so the order of griglie must stay
    // single page, left half, right half.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 6; ++i)
            dettagliClienti_[p][i]->setText(
                AcutoInApostrofo(valoreGriglia(griglie[p].first, griglie[p].second, CampiDettaglioClienti[i])));
}

void TInsRapForm::coloraTestate()
{
    // A caption turns yellow while its grid holds the focus and goes back to the window's button
    // colour otherwise, so the user sees which archive the keyboard acts on.
    for (auto [testata, g] :
         {std::pair{PanelCorrenti, GridClientiCli2_1}, std::pair{PanelAlternativi, GridClientiCli2_2}}) {
        QPalette p = testata->palette();
        p.setColor(QPalette::Window, campoFocus_ == g ? QColor(Qt::yellow) : palette().color(QPalette::Button));
        testata->setPalette(p);
    }
}

// Setting the text restarts the typing timer, so the services list soon reopens on the code just
// taken.
void TInsRapForm::prendiPrestazione()
{
    if (rigaCorrente(GridPrestazioni, QueryPrestazioni))
        EditPrestaz->setText(QueryPrestazioni->FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString());
}

// CaricaCliente reads the client under the query's cursor, so the cursor must first be moved to
// the row of the grid in question.
void TInsRapForm::prendiCliente(QTableView *g)
{
    if (rigaCorrente(g, QueryClientiCli))
        CaricaCliente();
}

// The arrows of the client fields move the list, whose highlighted row Enter takes.
void TInsRapForm::scorriClienti(int passo)
{
    // A search still waiting for its timer is run now, so that the arrows move through the clients
    // of the text on screen and not through the previous list.
    if (TimerClienti->isActive())
        TimerClientiTimer();
    QTableView *g = grigliaClienti();
    auto *m = static_cast<TModelloQuery *>(g->model());
    if (!QueryClientiCli->Active() || QueryClientiCli->IsEmpty())
        return;
    const QModelIndex i = g->currentIndex();
    // The row is held at 0 before fetching and at the last row after it, when rowCount includes
    // the rows just loaded. From row 3, a step of -10 gives row 0; from row 95 of 100, a step of
    // 10 asks for row 105 and ends on 99.
    int riga = std::max(0, (i.isValid() ? i.row() : 0) + passo);
    m->PrelevaFino(riga);
    riga = std::min(riga, m->rowCount() - 1);
    g->setCurrentIndex(m->index(riga, i.isValid() ? i.column() : 0));
    g->scrollTo(g->currentIndex());
    mostraDettagli();
}

// Copies the client under the query's cursor into the fields and replaces what the previous client
// had brought into the notes. Callers position the cursor first; on a closed query or past the end
// nothing changes.
void TInsRapForm::CaricaCliente()
{
    IBQuery *q = QueryClientiCli;
    if (!q->Active() || q->Eof())
        return;
    auto s = [q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsString(); };
    // read everything first: the fields' changes restart the clients search
    const QString codice = s("CODICE");
    const QString ragSoc = s("RAGSOC");
    const bool incompleto = s("DATIINCOMPLETI") == QLatin1String("1");
    const QString class1 = s("CLASSIFICAZIONE1"), class2 = s("CLASSIFICAZIONE2");
    const QString infortunistica = s("NOMEINFORTUNISTICA");

    EditCodiceCliente->setText(codice);
    EditCognomeNome->setText(AcutoInApostrofo(ragSoc));
    // The name is recorded as the field shows it, after the conversion of its apostrophes, so that
    // apriClienti can compare it with the field's text.
    codicePreso_ = codice;
    nomePreso_ = EditCognomeNome->text();
    EditIncompleti->setText(incompleto ? QStringLiteral("*") : QString());
    QString tel;
    Clienti(DM()).DecodificaTelefonoNote(codice, tel);
    if (attivo(Chiave::TelefonoDecodificato))
        tel = tel.left(30);
    // Outside the decoded mode a longer telephone is shown whole, and ButtonRiportaClick asks the
    // user to shorten it before saving.
    EditTelefono->setText(tel);
    // the previous client's texts go before this client's come
    if (!noteDaCliente_.isEmpty() && EditNote->text().startsWith(noteDaCliente_))
        EditNote->setText(EditNote->text().mid(noteDaCliente_.size()));
    noteDaCliente_.clear();
    // The second note is cleared only while it still is the text brought by the previous client;
    // once the user has changed it, it stays.
    if (!note1DaCliente_.isEmpty() && EditNote1->text() == note1DaCliente_)
        EditNote1->clear();
    note1DaCliente_.clear();
    // The classification goes in front of the note and is remembered with its space. With "AB" the
    // note "call back" becomes "AB call back"; when a client with "CD" follows, the remembered "AB
    // " is cut off and the note becomes "CD call back".
    if (attivo(Chiave::OpzioneInfortunistica) && !class1.isEmpty()) {
        noteDaCliente_ = class1 + QLatin1Char(' ');
        EditNote->setText(noteDaCliente_ + EditNote->text());
    }

    QString note1;
    // For both classifications "1" carries over the code as it stands and "2" its decoded
    // description; any other value carries over nothing.
    const QString riporta1 = Impostazione::Testo(TabX(), Chiave::RiportaClass1InAge);
    if (riporta1 == QLatin1String("1")) {
        note1 = class1.trimmed();
    } else if (riporta1 == QLatin1String("2")) {
        Clienti(DM()).DecodificaDescr1ClCli(1, class1, note1);
        note1 = note1.trimmed();
    }
    QString testo2;
    const QString riporta2 = Impostazione::Testo(TabX(), Chiave::RiportaClass2InAge);
    if (riporta2 == QLatin1String("1"))
        testo2 = class2.trimmed();
    else if (riporta2 == QLatin1String("2"))
        Clienti(DM()).DecodificaDescr1ClCli(2, class2.trimmed(), testo2);
    // The two parts are joined with a space, and the second stands alone when the first is empty:
    // "AB" and "Gold" give "AB Gold", nothing and "Gold" give "Gold".
    if (riporta2 == QLatin1String("1") || riporta2 == QLatin1String("2"))
        note1 = note1.isEmpty() ? testo2 : note1 + QLatin1Char(' ') + testo2;
    // 40 is the length EditNote1 was created with. Cutting here keeps note1DaCliente_ equal to the
    // field's text, which the comparison for the next client relies on.
    note1 = note1.left(40);
    if (!note1.isEmpty()) {
        EditNote1->setText(note1);
        note1DaCliente_ = note1;
    }

    // The client's agency is proposed only when none is chosen yet, at index -1 or 0. isHidden is
    // used because isVisible would be false for these widgets while the clients page covers the
    // services page.
    if (!GroupInfortunistica->isHidden() && !PanelInfortunistica->isHidden() &&
        ComboNomeInfortunistica->currentIndex() <= 0)
        selezionaInfortunistica(infortunistica);
}

void TInsRapForm::selezionaInfortunistica(const QString &nome)
{
    // A name missing from the list gives index -1, which leaves the combo without a choice;
    // nomeInfortunisticaLetto_ then lets the save recognize the case.
    ComboNomeInfortunistica->setCurrentIndex(ComboNomeInfortunistica->findText(nome, Qt::MatchExactly));
    ComboNomeInfortunisticaSelect();
}

void TInsRapForm::ComboNomeInfortunisticaSelect()
{
    if (!attivo(Chiave::AbilitaCodiceInf))
        return;
    const int i = ComboNomeInfortunistica->currentIndex();
    // The same index in both lists gives the agency's code; with no agency selected the code is
    // emptied. With AbilitaCodiceInf off the method has already returned and the code typed by
    // hand stays.
    EditInf->setText(i >= 0 && i < ComboInf->count() ? ComboInf->itemText(i) : QString());
}

void TInsRapForm::EditNCicloTerapiaChange()
{
    const bool mostra = !EditNCicloTerapia->text().isEmpty();
    // Read before setVisible, which would make the panel look as if it had been open already. The
    // agency is proposed only at the moment the panel appears, not at later changes of the number.
    const bool appena = mostra && PanelInfortunistica->isHidden();
    PanelInfortunistica->setVisible(mostra);
    if (appena && QueryClientiCli->Active() && ComboNomeInfortunistica->currentIndex() <= 0 &&
        rigaCorrente(grigliaClienti(), QueryClientiCli))
        selezionaInfortunistica(QueryClientiCli->FieldByName(QStringLiteral("NOMEINFORTUNISTICA")).AsString());
}

// Asks for the therapy cycle number, starting from the one on screen. If there is none and a
// client is set, it proposes the client's highest number plus one: after cycle 4 the box opens
// with 5, and with no earlier cycle it opens blank.
void TInsRapForm::ButtonNCicloTerapiaClick()
{
    QString proposta = EditNCicloTerapia->text();
    if (proposta.isEmpty() && !EditCodiceCliente->text().isEmpty()) {
        IBDatabase *db = TabX()->IBDatabase1();
        LetturaIsolata lettura(db);
        if (const auto ultimo =
                UltimoCicloTerapia(db, &lettura.Transazione(), ApostrofoInAcuto(EditCodiceCliente->text())))
            proposta = FormatiLibreria().FormatFloat(double(*ultimo + 1), 0);
    }
    if (!InputQuery(QStringLiteral("N° ciclo terapia"), QStringLiteral("Inserire un valore"), proposta, this))
        return;
    const QString t = proposta.trimmed();
    // A blank answer removes the cycle: clearing the field hides the insurance panel through its
    // change handler, and the save then writes NULL.
    if (t.isEmpty()) {
        EditNCicloTerapia->clear();
        return;
    }
    // NUMEROCICLOTERAPIA is an INTEGER
    const LetturaNumero n =
        LeggiNumeroDigitato(t, RegolaNumero::Intero(QStringLiteral("N° ciclo terapia"), INT32_MIN, INT32_MAX)
                                   .ConAvviso(QStringLiteral("Indicare un valore numerico valido")));
    if (!n.Valida()) {
        Avviso(n.avviso, this);
        return;
    }
    // The field gets the number that was read, written without decimals, and not the text as
    // typed.
    EditNCicloTerapia->setText(n.valore->Formatta(0));
}

void TInsRapForm::ButtonOraClick()
{
    if (!attivo(Chiave::AbBloccoAge))
        return;
    QString testo = EditOra->text();
    if (!InputQuery(QStringLiteral("Cambio ora"), QStringLiteral("inserire la nuova ora"), testo, this))
        return;
    const auto t = FormatiLibreria().StrToTime(testo.trimmed());
    if (!t) {
        Avviso(QStringLiteral("Attenzione: specificare un'orario valido"), this);
        return;
    }
    // The time is rewritten as hh:mm, the form Inizializzazione uses too, because SalvaModifiche
    // recognizes a change of time by comparing the texts.
    const QString nuova = t->toString(QStringLiteral("hh:mm"));
    if (VerificaCambioOra(nuova))
        EditOra->setText(nuova);
}

// True when the text is a time and no appointment occupies it for the same idScheda_ and room. It
// is asked when the new time is typed and again at the save, since the slot may be taken in
// between.
bool TInsRapForm::VerificaCambioOra(const QString &ora)
{
    const auto t = FormatiLibreria().StrToTime(ora.trimmed());
    if (!t)
        return false;
    if (Agenda(DM()).VerificaEsistenzaRecordAgeRig(idScheda_, ora, stanza_)) {
        Avviso(QStringLiteral("Attenzione: esiste già un appuntamento alle ") + ora +
                   QStringLiteral(" per il professionista corrente nella ") + QStringLiteral("stanza indicata"),
               this);
        return false;
    }
    return true;
}

// True when the code and the name belong to the same client. The transaction is restarted so that
// the check sees clients committed after the previous one.
bool TInsRapForm::VerificaCorrettezzaCliente(const QString &codice, const QString &nome)
{
    RiavviaTransazione(Transazione2);
    return ClienteConNome(TabX()->IBDatabase1(), Transazione2, ApostrofoInAcuto(codice), ApostrofoInAcuto(nome));
}

void TInsRapForm::ButtonModalitaRicercaClick()
{
    const QString nuova = modalitaRicerca_ == QLatin1String("M") ? QStringLiteral("S") : QStringLiteral("M");
    // The mode is written to the settings, so the next opening of the window starts from it.
    Impostazione::Scrivi(TabX(), Chiave::ModalitaRicercaClienti, nuova);
    modalitaRicerca_ = nuova;
    ButtonModalitaRicerca->setText(nuova == QLatin1String("M") ? QStringLiteral("Ric. Sing.")
                                                               : QStringLiteral("Ric. Mult."));
    SettaRicerca(1);
}

// Searches the current clients by fiscal code. The code is kept in ricercaCF_ and not in a field,
// so the two client fields hold their text.
void TInsRapForm::ButtonCFClick()
{
    QString testo;
    if (!InputQuery(QStringLiteral("Ricerca per codice fiscale"), QStringLiteral("Codice fiscale:"), testo, this))
        return;
    if (testo.trimmed().isEmpty()) {
        Avviso(QStringLiteral("Indicare un codice fiscale"), this);
        return;
    }
    ricercaCF_ = ApostrofoInAcuto(testo.trimmed().toUpper());
    // Set before setFocus so that metti finds nothing to change and does not start a search. It
    // also takes the focus away from the name field, which would make apriClienti search by name.
    campoFocus_ = EditCodiceCliente;
    EditCodiceCliente->setFocus();
    coloraTestate();
    apriClienti();
}

// Opens the clients registry on the code in the field. False means it was closed without a choice,
// and codice is then left untouched.
bool TInsRapForm::EditaCliente(QString &codice)
{
    RichiestaRegistroClienti r;
    r.codice = ApostrofoInAcuto(EditCodiceCliente->text());
    ClienteScelto scelto;
    if (!RegistroClienti()(this, RifDataModule, r, scelto))
        return false;
    codice = scelto.codice;
    return true;
}

// Opens the registry on a new client, with the name and telephone already typed here, and returns
// the code it was given.
bool TInsRapForm::InserimentoRapidoCliente(QString &codice, const QString &nome, const QString &telefono)
{
    RichiestaRegistroClienti r;
    r.nuovo = true;
    r.nome = nome;
    r.telefono = telefono;
    ClienteScelto scelto;
    if (!RegistroClienti()(this, RifDataModule, r, scelto))
        return false;
    codice = scelto.codice;
    return true;
}

// A code typed and not taken: the client of exactly that code taken, as Enter
// would, when the focus leaves the code field or "Riporta" is pressed from it,
// so that the code is never saved beside another client's name, or none.
void TInsRapForm::prendiCodiceDigitato()
{
    const QString codice = EditCodiceCliente->text().trimmed();
    // A code equal to the one last taken needs no work, which also makes the method cheap to call
    // at every departure from the field.
    if (codice.isEmpty() || codice == codicePreso_)
        return;
    // The query must hold the answer to the code now in the field, so a search still waiting for
    // its timer runs first.
    if (TimerClienti->isActive())
        TimerClientiTimer();
    IBQuery *q = QueryClientiCli;
    // When the code is not found the fields stay as typed, and the checks in ButtonRiportaClick
    // decide what happens to them.
    if (!q->Active() || !q->Locate({QStringLiteral("CODICE")}, {ApostrofoInAcuto(codice)}, true))
        return;
    posiziona(grigliaClienti(), q);
    CaricaCliente();
}

void TInsRapForm::dopoRegistro(const QString &codice)
{
    // Both fields are emptied so that the reopened list is not searched by the text typed before
    // the registry was opened. If the client is found, CaricaCliente fills them again.
    EditCodiceCliente->clear();
    EditCognomeNome->clear();
    apriClienti();
    if (QueryClientiCli->Locate({QStringLiteral("CODICE")}, {codice})) {
        posiziona(grigliaClienti(), QueryClientiCli);
        CaricaCliente();
    }
}

// Copies the chosen client from the alternative archive into the current one, after the user
// agrees, and then takes it like any other. codice is its code there and nuovo the one it has
// here.
void TInsRapForm::GridClientiCli2_2DblClick()
{
    if (!rigaCorrente(GridClientiCli2_2, QueryClientiCli2_2))
        return;
    const QString codice = QueryClientiCli2_2->FieldByName(QStringLiteral("CODICE")).AsString();
    if (!ChiediRibaltamento(Clienti(DM()).DomandaRibaltamentoPazienteDaDittaAlt(codice), this))
        return;
    QString nuovo;
    if (!MostraEsito(Clienti(DM()).RibaltamentoPazienteDaDittaAlt(codice, nuovo)))
        return;
    // The focus moves to the left half, where the copied client is looked for. With a grid in
    // campoFocus_, apriClienti searches by code.
    campoFocus_ = GridClientiCli2_1;
    GridClientiCli2_1->setFocus();
    coloraTestate();
    apriClienti();
    if (QueryClientiCli->Locate({QStringLiteral("CODICE")}, {nuovo})) {
        posiziona(grigliaClienti(), QueryClientiCli);
        CaricaCliente();
    }
}

// Checks the fields in order and stops at the first that fails. Missing data leaves the window
// open for correction, while an unknown service, an unknown client or a name that does not match
// its code offers to close without saving. The window closes with mrOk only after SalvaModifiche
// has succeeded.
void TInsRapForm::ButtonRiportaClick()
{
    // Alt+R leaves the focus where it was
    if (campoFocus_ == EditCodiceCliente)
        prendiCodiceDigitato();
    const QString prestazione = EditPrestaz->text();
    const QString codice = EditCodiceCliente->text();
    const QString nome = EditCognomeNome->text();
    // A service of "." skips the two completeness checks and nothing more: it must still exist
    // among the services below.
    if (attivo(Chiave::DatiCompletiF10) && prestazione != QLatin1String(".")) {
        if (prestazione.isEmpty()) {
            Avviso(QStringLiteral("Attenzione: è obbligatorio assegnare una prestazione"), this);
            return;
        }
        if (codice.isEmpty() && !attivo(Chiave::AggancioCliNonPresF10)) {
            Avviso(QStringLiteral("Attenzione: è obbligatorio assegnare un cliente completo di codice"), this);
            return;
        }
    }
    // An empty service or client code is not looked up. Whether it may be empty at all was settled
    // by the completeness checks above.
    if (!prestazione.isEmpty() &&
        !DM()->VerificaEsistenza(Blocco::Prestaz, {codiceCollegamento_, ApostrofoInAcuto(prestazione)})) {
        if (Conferma(QStringLiteral("Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?"), this))
            done(mrCancel);
        return;
    }
    if (!codice.isEmpty() && !DM()->VerificaEsistenza(Blocco::Clienti, {ApostrofoInAcuto(codice)})) {
        if (Conferma(QStringLiteral("Attenzione: codice cliente inesistente.\r\nChiudo senza aggiornare?"), this))
            done(mrCancel);
        return;
    }
    // The code exists at this point, but the name may have been edited after the client was taken;
    // the pair is checked so that the appointment does not join one client's code to another's
    // name.
    if (!codice.isEmpty() && !VerificaCorrettezzaCliente(codice, nome)) {
        const QString q = QStringLiteral("\"");
        const QString testo = QStringLiteral("Attenzione\rNon è presente in anagrafica questo cliente:\rCodice \t\t") +
                              q + codice + q + QStringLiteral("\r") + QStringLiteral("Nominativo ") +
                              QStringLiteral("\t") + q + nome + q + QStringLiteral("\r\r") +
                              QStringLiteral("Chiudo senza aggiornare?");
        if (Conferma(testo, this))
            done(mrCancel);
        return;
    }
    if (EditTelefono->text().size() > 30) {
        RifiutaCampo(EditTelefono,
                     QStringLiteral("Attenzione: accorciare il testo nel campo ") + LabelTelefono->text() +
                         QStringLiteral(" (max 30 caratteri)"),
                     this);
        return;
    }
    if (SalvaModifiche())
        done(mrOk);
}

// Gathers the columns to write and saves the appointment together with its history entry. True
// means it was written. Columns left out of the list keep their stored value, which several
// branches below rely on.
bool TInsRapForm::SalvaModifiche()
{
    // VALOREPRESTAZIONE is NUMERIC(15,2): the value as the whole text reads, with its cents
    std::optional<Importo> valore;
    if (!VerificaCampoNumero(EditValorePrestazione,
                             RegolaNumero::Colonna(QStringLiteral("Valore prestaz."), 15, 2)
                                 .ConAvviso(QStringLiteral("Indicare un valore numerico valido")),
                             this, &valore))
        return false;
    // ora_ is the time the appointment had when the window opened. Without it the row cannot be
    // identified, so nothing is written.
    const auto oraPassata = FormatiLibreria().StrToTime(ora_);
    if (!oraPassata)
        return false;
    const QString oraIniziale = oraPassata->toString(QStringLiteral("hh:mm"));
    const QString oraNuova = EditOra->text();
    // Both texts are in the hh:mm form, so they differ only when the time does.
    const bool cambioOra = oraNuova != oraIniziale;
    if (cambioOra && !VerificaCambioOra(oraNuova))
        return false;

    TDataModuleCuravelF *dm = DM();
    TTabXForm *tx = TabX();
    const quint8 operazione = nuovo_ ? TDataModuleAgenda::StoNuovo : TDataModuleAgenda::StoEdita;

    const QString prestazione = ApostrofoInAcuto(EditPrestaz->text());
    const QString note = ApostrofoInAcuto(EditNote->text());
    // For a radiological service the note gets "--" at its end unless it already contains it:
    // "left knee" becomes "left knee--", and saving again adds nothing. A note containing "##" is
    // left out of this handling.
    bool radiografia = false;
    if (!prestazione.isEmpty() &&
        tx->CaricaParametro(QStringLiteral("Attiva gestione radiografie")) == QLatin1String("Si") &&
        !note.contains(QStringLiteral("##")))
        radiografia = Agenda(dm).VerificaPrestazioneRadiologica(prestazione);

    ValoriAppuntamento v;
    // Inside this method the lambda hides the member function of the same name: here metti adds a
    // column and its value to the list and has nothing to do with the focus.
    const auto metti = [&v](const char *colonna, const QVariant &valore) {
        v.push_back({QString::fromLatin1(colonna), valore, {}});
    };
    if (cambioOra)
        metti("ORA", *FormatiLibreria().StrToTime(oraNuova));
    metti("CODICEPRESTAZIONE", TestoONull(prestazione));
    metti("CODICECLIENTE", TestoONull(ApostrofoInAcuto(EditCodiceCliente->text())));
    metti("TIPOPRESTAZIONE", TestoONull(ApostrofoInAcuto(EditPC->text())));
    if (radiografia)
        metti("NOTE", note.contains(QStringLiteral("--")) ? note : note + QStringLiteral("--"));
    else
        metti("NOTE", TestoONull(note));
    // with the second note hidden the field was never loaded: the stored one stays
    if (attivo(Chiave::AbilitaNote1))
        metti("NOTE1", TestoONull(ApostrofoInAcuto(EditNote1->text())));
    metti("OPERATORE", tx->GetNumUser());
    metti("DATAULTIMAMODIFICA", QDate::currentDate());
    metti("COGNOMENOME", TestoONull(ApostrofoInAcuto(EditCognomeNome->text())));
    // In the decoded mode the field shows composed text and not the stored telephone, so TEL is
    // left out and keeps its value.
    if (!attivo(Chiave::TelefonoDecodificato))
        metti("TEL", TestoONull(ApostrofoInAcuto(EditTelefono->text())));
    const auto ciclo = FormatiLibreria().StrToInt(EditNCicloTerapia->text());
    // An empty number becomes NULL, which takes the row out of the insurance interrogations.
    metti("NUMEROCICLOTERAPIA", ciclo ? QVariant(*ciclo) : QVariant());
    // an insurer name the list cannot show is kept as it is stored
    const int infortunistica = ComboNomeInfortunistica->currentIndex();
    // An index above 0 writes the name, and index 0 writes NULL. Index -1 writes NULL when no name
    // was stored, and leaves the column out when the stored name is missing from the list.
    if (infortunistica >= 0 || nomeInfortunisticaLetto_.isEmpty())
        metti("NOMEINFORTUNISTICA",
              TestoONull(infortunistica > 0 ? ApostrofoInAcuto(ComboNomeInfortunistica->currentText()) : QString()));
    metti("INF", TestoONull(ApostrofoInAcuto(EditInf->text())));
    // An empty field is stored as NULL and not as zero.
    metti("VALOREPRESTAZIONE", valore ? QVariant::fromValue(*valore) : QVariant());
    metti("EFFETTUATA", CheckEffettuata->isChecked() ? 1 : 0);
    metti("FATTURATA", CheckFatturata->isChecked() ? 1 : 0);
    metti("INCASSATA", CheckIncassata->isChecked() ? 1 : 0);
    metti("CHIUSA", CheckChiusa->isChecked() ? 1 : 0);
    // The row is looked for under its original time, ora_, because it still has that time until
    // this write; the new one travels separately. When the time changes, the last operation passed
    // is StoCambioOra in place of the plain new or edit.
    const Esito esito =
        Agenda(dm).ScriviAppuntamentoConStorico({idScheda_, ora_, stanza_}, v, operazione, oraNuova,
                                                cambioOra ? quint8(TDataModuleAgenda::StoCambioOra) : operazione,
                                                QStringLiteral("Errore interno durante il salvataggio dei dati"), true);
    // this dialog's read of the row is older than the other workstation's
    // change: a second try would fail the same way
    conteso_ = !esito && esito.Testo() == RigaContesa;
    const bool fatto = MostraEsito(esito, this);
    // The message has been shown, so the window closes itself here and the false returned keeps
    // ButtonRiportaClick from closing it again with mrOk. After any other failure it stays open
    // with the fields as typed.
    if (conteso_)
        done(mrCancel);
    return fatto;
}

// Stops the searches and stores the column layout of each list that was opened. The queries stay
// open until the destructor.
void TInsRapForm::FormClose()
{
    TimerPrestazioni->stop();
    TimerClienti->stop();
    TTabXForm *tx = TabX();
    const std::tuple<IBQuery *, QTableView *, int> griglie[] = {
        {QueryPrestazioni, GridPrestazioni, DM()->Situazioni().GridInsRapPrestazioni},
        {QueryClientiCli, grigliaClienti(), DM()->Situazioni().GridInsRapClienti},
        {QueryClientiCli2_2, GridClientiCli2_2, DM()->Situazioni().GridInsRapClienti2}};
    for (auto [q, g, situazione] : griglie) {
        if (!q->Active())
            continue;
        // One try for each grid, so that a layout that cannot be saved does not cost the others
        // theirs.
        try {
            SalvaLayoutGriglia(tx->IBDatabase1(), tx->GetNumUser(), DM()->CodiceProgetto, situazione, g);
        } catch (const IBError &e) {
            // the dialog closes anyway; the layout is stored at the next close
            qWarning().noquote() << "Aspetto di una griglia della finestra" << objectName()
                                 << "non salvato:" << e.Messaggio();
        }
    }
}

void TInsRapForm::done(int esito)
{
    // done can be reached more than once for one closing, for instance from a contested save; the
    // flag makes FormClose run the first time only.
    if (!chiuso_) {
        chiuso_ = true;
        FormClose();
    }
    // Escape and the window's close box cancel like "&Annulla"
    QDialog::done(esito == QDialog::Rejected ? int(mrCancel) : esito);
}

// Gives the window its keyboard and focus rules, as it sees the events of the child widgets before
// they do. Returning true stops an event there, and the rest continue to the normal handling.
bool TInsRapForm::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    switch (e->type()) {
    // Labels, widgets without a focus policy and widgets of other windows are left out, so that
    // campoFocus_ holds a place where the user can really work.
    case QEvent::FocusIn:
        if (w && w != this && w->window() == this && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel *>(w))
            EseguiComando(this, [&] { metti(w); });
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((o == EditCodiceCliente || o == EditCognomeNome) &&
            (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
             k->key() == Qt::Key_PageDown)) {
            // A page is the number of rows that fit in the grid: a viewport of 300 pixels with
            // rows of 30 gives 10. The inner max avoids a division by zero and the outer one makes
            // the step at least one row.
            const int pagina = std::max(1, grigliaClienti()->viewport()->height() /
                                               std::max(1, grigliaClienti()->verticalHeader()->defaultSectionSize()));
            const int passo = k->key() == Qt::Key_Up       ? -1
                              : k->key() == Qt::Key_Down   ? 1
                              : k->key() == Qt::Key_PageUp ? -pagina
                                                           : pagina;
            EseguiComando(this, [&] { scorriClienti(passo); });
            return true;
        }
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        // Enter takes the highlighted service, after running a search that is still pending, so
        // that the row matches the text just typed. The key stops here; otherwise the dialog could
        // press its default button.
        if (o == EditPrestaz) {
            EseguiComando(this, [&] {
                if (TimerPrestazioni->isActive())
                    TimerPrestazioniTimer();
                prendiPrestazione();
            });
            return true;
        }
        // The same as for the service, on the clients grid of the current mode.
        if (o == EditCodiceCliente || o == EditCognomeNome) {
            EseguiComando(this, [&] {
                if (TimerClienti->isActive())
                    TimerClientiTimer();
                prendiCliente(grigliaClienti());
            });
            return true;
        }
        // the grids act when Enter is released
        if (o == GridPrestazioni || o == GridClientiCli || o == GridClientiCli2_1)
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(e);
        // A key held down sends repeated release events too; dropping them makes one press of
        // Enter, F5 or F6 act once.
        if (k->isAutoRepeat())
            break;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == GridPrestazioni) {
                EseguiComando(this, [&] { prendiPrestazione(); });
                return true;
            }
            if (o == GridClientiCli || o == GridClientiCli2_1) {
                EseguiComando(this, [&] { prendiCliente(static_cast<QTableView *>(o)); });
                return true;
            }
            break;
        }
        // F5 and F6 work from any widget of the window. When the registry returns a client,
        // dopoRegistro looks it up in the list and takes it.
        if (k->key() == Qt::Key_F5 || k->key() == Qt::Key_F6) {
            EseguiComando(this, [&] {
                QString codice;
                const bool scelto = k->key() == Qt::Key_F5 ? EditaCliente(codice)
                                                           : InserimentoRapidoCliente(codice, EditCognomeNome->text(),
                                                                                      EditTelefono->text());
                if (scelto)
                    dopoRegistro(codice);
            });
            return true;
        }
        break;
    }
    // A double click on the services page around the grid takes the current service as well; the
    // grid's own double click arrives through its signal.
    case QEvent::MouseButtonDblClick:
        if (o == PaginaPrestazioni)
            EseguiComando(this, [&] { prendiPrestazione(); });
        break;
    default: break;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace curavel
