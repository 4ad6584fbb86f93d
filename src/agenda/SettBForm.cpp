/*
 * Edits the base week of a professional, shown either as one day's list of slots or as a table of
 * hours by days. Choosing a row in the professionals' grid moves QueryProfApp and changes the
 * hidden EditProfessionista, whose text change reloads the visible page through aggiornaVista. The
 * editing commands then follow one path: check the professional, find the slot, look for a clash,
 * write under a GuardiaScrittura, reload the view and put the cursor back. Grids and writes share
 * IBTransaction1 of TabX(), while the clash checks and the week table's cells are read through
 * Transazione2, which is restarted before each such read. A slot is identified by professional,
 * day, hour and room together, so a change of hour or room also changes what identifies it.
 */
#include "agenda/SettBForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "agenda/ColoriForm.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/OccupazioneStanze.h"
#include "agenda/SettimanaBase.h"
#include "foundation/Avvio.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunProfessionista = QStringLiteral("Nessun professionista selezionato");
const QString NessunOrario = QStringLiteral("Nessun orario presente");
const QString StanzaNonValida = QStringLiteral("Selezionare una stanza valida");
const QString SenzaIntervallo =
    QStringLiteral("Attenzione: il professionista selezionato non ha un intervallo di tempo impostato");
const QString ErroreInserimento = QStringLiteral("Errore interno durante l'inserimento del nuovo orario");
const QString ErroreOrario = QStringLiteral("Errore interno durante l'assegnazione del nuovo orario");

// Slots hold whole minutes.
QTime alMinuto(const QTime &t) { return QTime(t.hour(), t.minute()); }
QString oraTesto(const QTime &t) { return Formati::OraSQL(t); }

// The next time from a base: one interval later (past midnight it wraps),
// then back to a multiple of the interval within the hour.
QTime prossimaOra(const QTime &base, int intervallo)
{
    // From 08:20 with 15 minutes: 08:35, then 5 minutes back to 08:30. The step back is shorter
    // than the interval, so the result moves at least one minute on from the base. The interval
    // must be above zero because of the remainder; both callers test it first.
    const QTime u = alMinuto(base).addSecs(intervallo * 60);
    return u.addSecs(-(u.minute() % intervallo) * 60);
}

QString giaPresente(const QTime &ora, int stanza)
{
    return QStringLiteral("L'orario ") + oraTesto(ora) + QStringLiteral(" è già presente per la stanza ") +
           QString::number(stanza);
}

void informa(const QString &testo) { MessageDlg(testo, TipoMsg::Information, mbOK); }
void errore(const QString &testo) { MessageDlg(testo, TipoMsg::Error, mbOK); }

// A column as wide as its title and the widest text of its format, in the grid's own fonts.
void larghezzaColonna(QTableView *g, int colonna, const QString &campione)
{
    // The title is read from the model, so it must be set before this call, as MostraGiorno does;
    // otherwise the width is fitted to the old title.
    const QString titolo = g->model()->headerData(colonna, Qt::Horizontal).toString();
    const int testo = QFontMetrics(g->font()).horizontalAdvance(campione) + 12;
    const int testata = QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance(titolo) + 16;
    g->setColumnWidth(colonna, std::max(testo, testata));
}

QTableView *griglia(QWidget *padre, const char *nome)
{
    auto *g = new QTableView(padre);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(18);
    return g;
}

// The keys' hints beside a grid.
QVBoxLayout *suggerimenti(QWidget *pagina, const QStringList &righe)
{
    // Created without a parent; it gets one when creaPagine adds it to the page's layout. The
    // final stretch keeps the labels at the top.
    auto *l = new QVBoxLayout;
    for (const QString &r : righe)
        l->addWidget(new QLabel(r, pagina));
    l->addStretch(1);
    return l;
}

} // namespace

// ---------------------------------------------------------------- day list model

QVariant TModelloSettB::data(const QModelIndex &index, int role) const
{
    // Special treatment is for the hour column alone, and the name is compared in capitals so the
    // case of the field name doesn't matter.
    if (!index.isValid() || NomeCampo(index.column()).toUpper() != QLatin1String("ORA"))
        return TModelloQuery::data(index, role);
    const QVariant ora = TModelloQuery::data(index, Qt::EditRole);
    if (role == Qt::DisplayRole)
        return ora.isNull() ? QString() : ora.toTime().toString(QStringLiteral("hh:mm"));
    if (role == Qt::BackgroundRole) {
        // The colour is in another column of the same row, found by name. If the query has no such
        // column the value counts as 0, the same as a slot without a colour.
        const int c = ColonnaPerNome(QStringLiteral("COLORE"));
        const int valore = c >= 0 ? TModelloQuery::data(this->index(index.row(), c), Qt::EditRole).toInt() : 0;
        // An empty QVariant leaves the cell with the grid's normal background. Zero means "no
        // colour" here, as it does in MostraSettimana.
        return valore != 0 ? QVariant(DaValoreColore(valore)) : QVariant();
    }
    return TModelloQuery::data(index, role);
}

// ---------------------------------------------------------------- window

TSettBForm::TSettBForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SettBForm"));
    resize(640, 520);
    // The order matters: the queries must exist before the grids' models take them, and the
    // signals are connected once the combos are filled, so that filling them loads nothing.
    // Inizializzazione comes last because it opens the data and relies on the connected signals.
    creaQuery();

    auto *principale = new QHBoxLayout(this);
    creaProfessionisti(principale);
    auto *destra = new QVBoxLayout;
    principale->addLayout(destra, 1);
    creaScelte(destra);
    creaPagine(destra);
    creaPulsanti(destra);
    collegaSegnali();

    Inizializzazione();
}

void TSettBForm::creaQuery()
{
    IBDatabase *db = TabX()->IBDatabase1();
    // curavel-aree: contesto (the base week's grids read in the context's writes, where each change commits)
    IBTransaction *t1 = TabX()->IBTransaction1();
    Transazione2 = new TransazionePropria(this, db);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    // Concurrency gives a snapshot: the transaction sees the data as it was when it began. That is
    // why riavviaControllo must run before a check. With NoWait a lock conflict fails at once
    // instead of blocking the window.
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // The queries are children of the form, which deletes them; the destructor depends on this
    // order of creation.
    auto query = [&](const char *nome, IBTransaction *t) {
        auto *q = new IBQuery(this, db, t);
        q->setObjectName(QString::fromLatin1(nome));
        return q;
    };
    QueryProfApp = query("QueryProfApp", t1);
    QueryGiorno = query("QueryGiorno", t1);
}

// The professionals' list on the left.
void TSettBForm::creaProfessionisti(QHBoxLayout *principale)
{
    GridProfApp = griglia(this, "GridProfApp");
    GridProfApp->setSelectionBehavior(QAbstractItemView::SelectRows);
    SourceProfApp = new TModelloQuery(this);
    SourceProfApp->SetQuery(QueryProfApp);
    GridProfApp->setModel(SourceProfApp);
    GridProfApp->setFixedWidth(150);
    EditProfessionista = new QLineEdit(this);
    EditProfessionista->setObjectName(QStringLiteral("EditProfessionista"));
    EditProfessionista->hide();
    principale->addWidget(GridProfApp);
}

// The view, the day and the room, above the pages.
void TSettBForm::creaScelte(QVBoxLayout *destra)
{
    auto *sopra = new QHBoxLayout;
    destra->addLayout(sopra);
    RadioModoVisualizzazione = new TGruppoScelta(QStringLiteral(" Visualizzazione "),
                                                 {QStringLiteral("Giorno"), QStringLiteral("Sett.")}, this);
    RadioModoVisualizzazione->setObjectName(QStringLiteral("RadioModoVisualizzazione"));
    sopra->addWidget(RadioModoVisualizzazione);
    auto *scelte = new QGridLayout;
    sopra->addLayout(scelte, 1);
    ComboGiorno = new QComboBox(this);
    ComboGiorno->setObjectName(QStringLiteral("ComboGiorno"));
    // Adding the first item also selects it, so GiornoCorrente gives a day from the start. The
    // items follow CodiciGiorno, the same order as the day columns of the week table.
    for (const char *g : CodiciGiorno)
        ComboGiorno->addItem(QString::fromLatin1(g));
    ButtonGiorno = PulsanteDidascalia(this, QStringLiteral("ButtonGiorno"), QStringLiteral("Giorno"), ComboGiorno);
    ButtonGiornoPrec = Pulsante(this, QStringLiteral("ButtonGiornoPrec"), QStringLiteral("&1. Giorno prec."));
    ButtonGiornoSucc = Pulsante(this, QStringLiteral("ButtonGiornoSucc"), QStringLiteral("&2. Giorno succ."));
    scelte->addWidget(ButtonGiorno, 0, 0);
    scelte->addWidget(ComboGiorno, 0, 1);
    scelte->addWidget(ButtonGiornoPrec, 0, 2);
    scelte->addWidget(ButtonGiornoSucc, 0, 3);
    ComboStanza = new QComboBox(this);
    ComboStanza->setObjectName(QStringLiteral("ComboStanza"));
    // A hidden twin of ComboStanza: the same index gives the description in one and the room's
    // code in the other. Both must be cleared and filled together, or a new slot would get the
    // wrong room.
    ComboCodStanza = new QComboBox(this);
    ComboCodStanza->setObjectName(QStringLiteral("ComboCodStanza"));
    ComboCodStanza->hide();
    ButtonStanza = PulsanteDidascalia(this, QStringLiteral("ButtonStanza"), QStringLiteral("Stanza"), ComboStanza);
    scelte->addWidget(ButtonStanza, 1, 0);
    scelte->addWidget(ComboStanza, 1, 1, 1, 3);
}

// The day's slots and the week's table, each with its keys' hints.
void TSettBForm::creaPagine(QVBoxLayout *destra)
{
    NotebookVista = new QStackedWidget(this);
    NotebookVista->setObjectName(QStringLiteral("NotebookVista"));
    destra->addWidget(NotebookVista, 1);

    PaginaGiorno = new QWidget(NotebookVista);
    PaginaGiorno->setObjectName(QStringLiteral("PaginaGiorno"));
    auto *hg = new QHBoxLayout(PaginaGiorno);
    hg->setContentsMargins(0, 0, 0, 0);
    GridGiorno = griglia(this, "GridGiorno");
    GridGiorno->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridGiorno->setParent(PaginaGiorno);
    SourceGiorno = new TModelloSettB(this);
    SourceGiorno->SetQuery(QueryGiorno);
    GridGiorno->setModel(SourceGiorno);
    hg->addWidget(GridGiorno, 1);
    hg->addLayout(
        suggerimenti(PaginaGiorno, {QStringLiteral("F3 Nuovo come ultimo"), QStringLiteral("orario impostato"),
                                    QStringLiteral("F4 Modifica stanza"), QStringLiteral("F5 Modifica colore"),
                                    QStringLiteral("F6 Modifica orario"), QStringLiteral("F8 +1 minuto"),
                                    QStringLiteral("F9 -1 minuto")}));

    PaginaSett = new QWidget(NotebookVista);
    PaginaSett->setObjectName(QStringLiteral("PaginaSett"));
    auto *hs = new QHBoxLayout(PaginaSett);
    hs->setContentsMargins(0, 0, 0, 0);
    GridSett = griglia(this, "GridSett");
    GridSett->setParent(PaginaSett);
    GridSett->setSelectionBehavior(QAbstractItemView::SelectItems);
    MemTabSett = new QStandardItemModel(0, ColonneSett, this);
    MemTabSett->setObjectName(QStringLiteral("MemTabSett"));
    // The titles must follow the column layout used elsewhere: the hour, then a block of days, a
    // block of colours and a block of colour codes. A day's colour and code are found by the same
    // offset in each block.
    QStringList titoli{QStringLiteral("Ora")};
    for (const char *g : CodiciGiorno)
        titoli << QString::fromLatin1(g);
    for (const char *g : CodiciGiorno)
        titoli << QStringLiteral("Colore") + QString::fromLatin1(g);
    for (const char *g : CodiciGiorno)
        titoli << QStringLiteral("CodColore") + QString::fromLatin1(g);
    MemTabSett->setHorizontalHeaderLabels(titoli);
    GridSett->setModel(MemTabSett);
    hs->addWidget(GridSett, 1);
    hs->addLayout(
        suggerimenti(PaginaSett, {QStringLiteral("F4 Modifica stanza"), QStringLiteral("F5 Modifica colore")}));

    NotebookVista->addWidget(PaginaGiorno);
    NotebookVista->addWidget(PaginaSett);
}

void TSettBForm::creaPulsanti(QVBoxLayout *destra)
{
    auto *pulsanti = new QHBoxLayout;
    destra->addLayout(pulsanti);
    ButtonNuovo = Pulsante(this, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonNuovoPiuUno = Pulsante(this, QStringLiteral("ButtonNuovoPiuUno"), QStringLiteral("N&uovo + 1"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonAzzera = Pulsante(this, QStringLiteral("ButtonAzzera"), QStringLiteral("A&zzera S."));
    ButtonAggAgenda = Pulsante(this, QStringLiteral("ButtonAggAgenda"), QStringLiteral("Agg&. Agenda"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonNuovo, ButtonNuovoPiuUno, ButtonElimina, ButtonAzzera, ButtonAggAgenda})
        pulsanti->addWidget(b);
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonChiudi);
}

void TSettBForm::collegaSegnali()
{
    // setModel gives a view a new selection model, so these two connections are made after the
    // models are set. Setting another model later would leave them tied to the old selection.
    Collega(GridProfApp->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSettBForm::rigaProfAppCambiata);
    Collega(GridGiorno->selectionModel(), &QItemSelectionModel::currentChanged, this, &TSettBForm::rigaGiornoCambiata);
    // The reload for a new professional hangs on this signal; professionistaCambiato sets the text
    // and leaves the rest to it.
    Collega(EditProfessionista, &QLineEdit::textChanged, this, [this] { aggiornaVista(); });
    Collega(RadioModoVisualizzazione, &TGruppoScelta::Cambiato, this, &TSettBForm::modoVisualizzazioneCambiato);
    Collega(ComboGiorno, &QComboBox::currentIndexChanged, this, [this] { giornoScelto(); });
    Collega(ButtonGiornoPrec, &QPushButton::clicked, this, &TSettBForm::GiornoPrecedente);
    Collega(ButtonGiornoSucc, &QPushButton::clicked, this, &TSettBForm::GiornoSuccessivo);
    Collega(ButtonNuovo, &QPushButton::clicked, this, &TSettBForm::Nuovo);
    Collega(ButtonNuovoPiuUno, &QPushButton::clicked, this, &TSettBForm::NuovoPiuUno);
    Collega(ButtonElimina, &QPushButton::clicked, this, &TSettBForm::Elimina);
    Collega(ButtonAzzera, &QPushButton::clicked, this, &TSettBForm::AzzeraSettimana);
    Collega(ButtonAggAgenda, &QPushButton::clicked, this, &TSettBForm::AggiornaAgenda);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
}

// The grid's current row is the current professional.
void TSettBForm::rigaProfAppCambiata(const QModelIndex &i)
{
    // RecNo counts from 1 and rows from 0. When the query already stands on the row nothing is
    // done, which spares a second load of the day or the week.
    if (i.isValid() && QueryProfApp->Active() && QueryProfApp->RecNo() - 1 != i.row()) {
        QueryProfApp->MoveTo(i.row());
        professionistaCambiato();
    }
}

void TSettBForm::rigaGiornoCambiata(const QModelIndex &i)
{
    // slotGiorno and Elimina read the query's current record and not the grid, so the query has to
    // follow the highlighted row.
    if (i.isValid() && QueryGiorno->Active())
        QueryGiorno->MoveTo(i.row());
}

void TSettBForm::modoVisualizzazioneCambiato(int modo)
{
    aggiornaVista();
    if (modo == 0)
        ComboGiorno->setFocus();
}

void TSettBForm::giornoScelto()
{
    // In the week view a change of day loads nothing; aggiornaVista reads the combo again when the
    // day view comes back.
    if (!VistaSettimanale() && !ProfessionistaCorrente().isEmpty())
        MostraGiorno(GiornoCorrente(), ProfessionistaCorrente());
}

TSettBForm::~TSettBForm()
{
    // The queries were created before the models, and QObject deletes children in order of
    // creation. Without this the models would still hold pointers to deleted queries while the
    // form is being torn down.
    SourceProfApp->SetQuery(nullptr);
    SourceGiorno->SetQuery(nullptr);
}

int TSettBForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormSettB : 0; }

void TSettBForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazione settimana base dei professionisti"));
    AperturaAutonoma = false;
    // curavel-aree: contesto (the context's writes begun for the base week's grids and rooms)
    TabX()->IBTransaction1()->Assicura();
    caricaStanze();
    // Closed first, since a new statement is prepared on the same query object. Ricarica follows
    // Open so that titles and column settings apply to the columns just read.
    QueryProfApp->Close();
    PreparaProfiliSettimana(*QueryProfApp);
    QueryProfApp->Open();
    SourceProfApp->Ricarica();
    SourceProfApp->ImpostaTitolo(0, QStringLiteral("Codice"));
    GridProfApp->setColumnHidden(1, true);
    GridProfApp->setColumnWidth(0, 110);
    if (!QueryProfApp->IsEmpty()) {
        GridProfApp->setCurrentIndex(SourceProfApp->index(0, 0));
        QueryProfApp->First();
    }
    // Called directly because rigaProfAppCambiata ignores a row the query already stands on, so
    // selecting the first row need not load anything. With an empty list it still sets the page.
    professionistaCambiato();
    NotebookVista->setCurrentWidget(PaginaGiorno);
    CaricaPosizione();
}

void TSettBForm::caricaStanze()
{
    ComboStanza->clear();
    ComboCodStanza->clear();
    // Index 0 is an empty entry in both combos and means that no room is chosen. Nuovo relies on
    // this when it refuses an index of 0 or less.
    ComboStanza->addItem(QString());
    ComboCodStanza->addItem(QString());
    // curavel-aree: contesto (the rooms' combo loaded in the snapshot the base week is written in)
    for (const StanzaOccupazione &st : StanzeOccupazione(TabX()->IBDatabase1(), TabX()->IBTransaction1())) {
        ComboStanza->addItem(st.descrizione);
        ComboCodStanza->addItem(QString::number(st.codice));
    }
}

QString TSettBForm::ProfessionistaCorrente() const
{
    // An empty result means that there is no current professional. richiediProfessionista,
    // giornoScelto and aggiornaVista all test for it before loading or writing.
    if (!QueryProfApp->Active() || QueryProfApp->IsEmpty())
        return {};
    return QueryProfApp->FieldByName(QStringLiteral("CODICE")).AsString();
}

int TSettBForm::tempoProfessionista() const
{
    // Zero covers both "no professional" and "no interval set"; callers refuse zero and below
    // before computing the next time.
    if (!QueryProfApp->Active() || QueryProfApp->IsEmpty())
        return 0;
    return QueryProfApp->FieldByName(QStringLiteral("TEMPO")).AsInteger();
}

QString TSettBForm::GiornoCorrente() const { return ComboGiorno->currentText(); }

bool TSettBForm::VistaSettimanale() const { return RadioModoVisualizzazione->ItemIndex() == 1; }

void TSettBForm::professionistaCambiato()
{
    // the hidden field follows the list; its change refreshes the view
    const QString codice = ProfessionistaCorrente();
    // setText emits no signal when the text is unchanged, so for the same code the view is
    // refreshed directly. Otherwise the text change does it, and calling both would load twice.
    if (EditProfessionista->text() == codice)
        aggiornaVista();
    else
        EditProfessionista->setText(codice);
}

void TSettBForm::aggiornaVista()
{
    const QString codice = ProfessionistaCorrente();
    // The page is switched before the code is tested, so the chosen view appears even without a
    // professional; its contents are then left alone.
    NotebookVista->setCurrentWidget(VistaSettimanale() ? PaginaSett : PaginaGiorno);
    if (codice.isEmpty())
        return;
    if (VistaSettimanale())
        MostraSettimana(codice);
    else
        MostraGiorno(GiornoCorrente(), codice);
}

void TSettBForm::MostraGiorno(const QString &giorno, const QString &codiceProfessionista)
{
    // The query is closed, given the new day and professional, and opened again. Callers that need
    // a particular row must look for it afterwards, because this leaves the cursor on the first
    // one.
    QueryGiorno->Close();
    QueryGiorno->Transaction()->Assicura();
    PreparaGiornoSettimana(*QueryGiorno, codiceProfessionista, giorno);
    QueryGiorno->Open();
    SourceGiorno->Ricarica();
    SourceGiorno->ImpostaTitolo(0, QStringLiteral("Ora"));
    SourceGiorno->ImpostaTitolo(1, QStringLiteral("St."));
    larghezzaColonna(GridGiorno, 0, QStringLiteral("00:00"));
    larghezzaColonna(GridGiorno, 1, QStringLiteral("00"));
    // Hiding affects the grid alone: the query keeps these values, and the model and slotGiorno
    // read the colour fields by name.
    GridGiorno->setColumnHidden(2, true);
    GridGiorno->setColumnHidden(3, true);
    if (!QueryGiorno->IsEmpty()) {
        GridGiorno->setCurrentIndex(SourceGiorno->index(0, 0));
        QueryGiorno->First();
    }
}

void TSettBForm::MostraSettimana(const QString &codiceProfessionista)
{
    // Removing rows keeps the columns and their titles, which are set once in creaPagine.
    MemTabSett->removeRows(0, MemTabSett->rowCount());
    IBDatabase *db = TabX()->IBDatabase1();
    // curavel-aree: contesto (the context's writes begun for the professional's base week)
    TabX()->IBTransaction1()->Assicura();
    // curavel-aree: contesto (the base week's hours read in the snapshot its changes are written in)
    const std::vector<QTime> ore = OreSettimana(db, TabX()->IBTransaction1(), codiceProfessionista);

    for (const QTime &ora : ore) {
        QList<QStandardItem *> record;
        for (int c = 0; c < ColonneSett; ++c)
            record << new QStandardItem;
        record[ColOra]->setText(ora.toString(QStringLiteral("hh:mm")));
        // The hour is stored as a QTime beside its text, so slotCorrente and vaiACellaSett work on
        // the time itself and don't have to parse "08:30" back.
        record[ColOra]->setData(ora, Qt::UserRole);
        // Restarted for each hour, so every row is read in a fresh snapshot that includes the
        // changes committed so far.
        riavviaControllo();
        const auto celle = RigaSettimana(db, Transazione2, codiceProfessionista, ora);
        for (int g = 0; g < 7; ++g) {
            const auto &c = celle[size_t(g)];
            // A day without a slot at this hour keeps its blank items. slotCorrente recognises
            // such a cell by its missing text and refuses to edit it.
            if (!c)
                continue;
            QStandardItem *cella = record[ColPrimoGiorno + g];
            cella->setData(c->stanza, Qt::DisplayRole);
            record[ColPrimoColore + g]->setData(c->colore, Qt::DisplayRole);
            record[ColPrimoCodColore + g]->setText(c->codiceColore);
            if (const int colore = c->colore.toInt(); colore != 0)
                cella->setBackground(DaValoreColore(colore));
        }
        // The model takes ownership of the items here.
        MemTabSett->appendRow(record);
    }
    larghezzaColonna(GridSett, ColOra, QStringLiteral("00:00"));
    for (int c = ColPrimoGiorno; c < ColPrimoColore; ++c)
        larghezzaColonna(GridSett, c, QStringLiteral("00"));
    // The colour columns are storage for the commands; hidden, they can't be picked with the mouse
    // in place of a day.
    for (int c = ColPrimoColore; c < ColonneSett; ++c)
        GridSett->setColumnHidden(c, true);
    if (MemTabSett->rowCount() > 0)
        GridSett->setCurrentIndex(MemTabSett->index(0, 0));
}

// ---------------------------------------------------------------- shared steps

bool TSettBForm::richiediProfessionista()
{
    if (ProfessionistaCorrente().isEmpty()) {
        Avviso(NessunProfessionista, this);
        return false;
    }
    return true;
}

void TSettBForm::riavviaControllo() { RiavviaTransazione(Transazione2); }

bool TSettBForm::esisteSlot(const QString &giorno, const QTime &ora, int stanza)
{
    // The snapshot is renewed first; an older one would miss slots committed after it began, both
    // by this window through IBTransaction1 and by other users.
    riavviaControllo();
    return EsisteSlotSettimana(TabX()->IBDatabase1(), Transazione2, {ProfessionistaCorrente(), giorno, ora, stanza});
}

bool TSettBForm::aggiornaSlot(const QString &giorno, const Slot &s, ColonnaSlotSettimana colonna,
                              const QVariant &valore, const QString &messaggio)
{
    // curavel-aree: contesto (a base week's slot changed in the context's writes, committed by its guard)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        // s must hold the hour and room as they are stored now, since they identify the row to
        // change; the new value goes in separately. Conferma is reached only if the update threw
        // nothing. For database errors other than an unreachable server, the caller gets false
        // after the message and must not reload as if the change had been made.
        GuardiaScrittura g(tr);
        AggiornaSlotSettimana(TabX()->IBDatabase1(), tr, {ProfessionistaCorrente(), giorno, s.ora, s.stanza}, colonna,
                              valore);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(messaggio);
        return false;
    }
}

bool TSettBForm::inserisci(const QTime &ora, int stanza, const QString &colore)
{
    // curavel-aree: contesto (a base week's slot added in the context's writes, committed by its guard)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        // The slot goes to the day in the combo. No duplicate is looked for here; the three
        // commands that add slots check for one before calling.
        InserisciSlotSettimana(TabX()->IBDatabase1(), tr, {ProfessionistaCorrente(), GiornoCorrente(), ora, stanza},
                               colore);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(ErroreInserimento);
        return false;
    }
    // Outside the try block, so a failure while reloading isn't reported as a failed insertion.
    MostraGiorno(GiornoCorrente(), ProfessionistaCorrente());
    vaiARigaGiorno(ora, stanza);
    return true;
}

void TSettBForm::vaiARigaGiorno(const QTime &ora, int stanza)
{
    if (!QueryGiorno->Active() || QueryGiorno->IsEmpty())
        return;
    // Hour and room are searched together because one hour can have slots in several rooms. If the
    // slot isn't found, the cursor stays where MostraGiorno put it.
    if (!QueryGiorno->Locate({QStringLiteral("ORA"), QStringLiteral("CODICESTANZA")}, {alMinuto(ora), stanza}))
        return;
    const int riga = QueryGiorno->RecNo() - 1;
    // The rows up to this one must be in the model first; index() is invalid for a row the model
    // doesn't hold yet.
    SourceGiorno->PrelevaFino(riga);
    GridGiorno->setCurrentIndex(SourceGiorno->index(riga, 0));
    // setCurrentIndex emits nothing if the row was already current, so the query is moved here as
    // well and doesn't depend on rigaGiornoCambiata.
    QueryGiorno->MoveTo(riga);
}

void TSettBForm::vaiACellaSett(const QTime &ora, int colonna)
{
    // A plain scan of the hours in memory. Without a match, the selection stays on the first cell,
    // set by MostraSettimana.
    for (int r = 0; r < MemTabSett->rowCount(); ++r)
        if (MemTabSett->item(r, ColOra)->data(Qt::UserRole).toTime() == alMinuto(ora)) {
            GridSett->setCurrentIndex(MemTabSett->index(r, colonna));
            return;
        }
}

QString TSettBForm::giornoDiColonna(int colonna) const
{
    // The hour column, the colour columns and -1, the column of an invalid index, all give an
    // empty string. ColPrimoGiorno + 2 gives the third day code.
    return colonna >= ColPrimoGiorno && colonna < ColPrimoColore
               ? QString::fromLatin1(CodiciGiorno[colonna - ColPrimoGiorno])
               : QString();
}

// The current row of the day list.
bool TSettBForm::slotGiorno(Slot &s, const QString &senzaRighe)
{
    // The message comes from the caller, since the same empty list means "no hours" to one command
    // and "choose an hour" to another.
    if (!QueryGiorno->Active() || QueryGiorno->IsEmpty()) {
        Avviso(senzaRighe, this);
        return false;
    }
    s.ora = alMinuto(QueryGiorno->FieldByName(QStringLiteral("ORA")).AsTime());
    s.stanza = QueryGiorno->FieldByName(QStringLiteral("CODICESTANZA")).AsInteger();
    s.colore = QueryGiorno->FieldByName(QStringLiteral("CODCOLORE")).AsString();
    // -1 marks a slot taken from the day list. AssegnaStanza, AssegnaColore and dopoModificaSlot
    // use it to choose the day and the view to reload.
    s.colonnaSett = -1;
    return true;
}

// The slot F4 and F5 work on: the day list's row, or the week table's cell.
bool TSettBForm::slotCorrente(Slot &s)
{
    if (!VistaSettimanale())
        return slotGiorno(s, NessunOrario);
    if (MemTabSett->columnCount() == 0) {
        Avviso(QStringLiteral("Non è stata caricata la scheda del professionista selezionato"), this);
        return false;
    }
    if (MemTabSett->rowCount() == 0) {
        Avviso(QStringLiteral("Nessun orario impostato nella settimana del professionista selezionato"), this);
        return false;
    }
    const QModelIndex i = GridSett->currentIndex();
    // Without a current cell the row falls back to 0, but the column is -1, so the next test stops
    // before the row is used.
    const int riga = i.isValid() ? i.row() : 0;
    if (giornoDiColonna(i.column()).isEmpty()) {
        Avviso(QStringLiteral("Selezionare un giorno"), this);
        return false;
    }
    const QStandardItem *cella = MemTabSett->item(riga, i.column());
    if (!cella || cella->data(Qt::DisplayRole).isNull() || cella->text().isEmpty()) {
        Avviso(
            QStringLiteral("Non sono previsti appuntamenti per il professionista corrente nell'ora selezionata per il "
                           "giorno scelto"),
            this);
        return false;
    }
    s.ora = MemTabSett->item(riga, ColOra)->data(Qt::UserRole).toTime();
    s.stanza = cella->data(Qt::DisplayRole).toInt();
    // The code sits at the same offset as the day: for ColPrimoGiorno + 3 it is read from
    // ColPrimoCodColore + 3.
    s.colore = MemTabSett->item(riga, ColPrimoCodColore + i.column() - ColPrimoGiorno)->text();
    s.colonnaSett = i.column();
    return true;
}

void TSettBForm::dopoModificaSlot(const Slot &s, const QTime &ora, int stanza)
{
    // s still describes the slot before the change, so the new hour and room come in as arguments
    // and are the ones searched for. The reload must come first: it rebuilds the rows and resets
    // the cursor.
    if (s.colonnaSett >= 0) {
        MostraSettimana(ProfessionistaCorrente());
        vaiACellaSett(ora, s.colonnaSett);
        GridSett->setFocus();
    } else {
        MostraGiorno(GiornoCorrente(), ProfessionistaCorrente());
        vaiARigaGiorno(ora, stanza);
        GridGiorno->setFocus();
    }
}

// ---------------------------------------------------------------- views

void TSettBForm::GiornoPrecedente()
{
    // Stops at the first day and doesn't wrap. Changing the index fires giornoScelto, which loads
    // the day, so nothing is loaded here.
    if (ComboGiorno->currentIndex() > 0)
        ComboGiorno->setCurrentIndex(ComboGiorno->currentIndex() - 1);
}

void TSettBForm::GiornoSuccessivo()
{
    if (ComboGiorno->currentIndex() < ComboGiorno->count() - 1)
        ComboGiorno->setCurrentIndex(ComboGiorno->currentIndex() + 1);
}

// ---------------------------------------------------------------- new times

bool TSettBForm::Nuovo()
{
    if (!richiediProfessionista())
        return false;
    const auto stanza = FormatiLibreria().StrToInt(ComboCodStanza->itemText(ComboStanza->currentIndex()));
    // Two conditions: an index of 0 or -1 means no room was chosen, and a code that is no number
    // can't be stored. After this test *stanza can be read.
    if (ComboStanza->currentIndex() <= 0 || !stanza) {
        Avviso(StanzaNonValida, this);
        return false;
    }
    const int tempo = tempoProfessionista();
    if (tempo <= 0) {
        Avviso(SenzaIntervallo, this);
        return false;
    }
    // curavel-aree: contesto (the day's last hour read in the snapshot the new slot is written in)
    QTime base =
        UltimaOraSettimana(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ProfessionistaCorrente(), GiornoCorrente())
            .value_or(QTime());
    // With no hour stored for the day, the base is the starting hour from the settings, or 08:00
    // when none is set.
    if (!base.isValid()) {
        const auto inizio = Impostazione::Ora(TabX(), Chiave::OraInizioDefault);
        base = inizio ? *inizio : QTime(8, 0);
    }
    const QTime ora = prossimaOra(base, tempo);
    // a time already there would fail on the key: say so first
    if (esisteSlot(GiornoCorrente(), ora, int(*stanza))) {
        informa(giaPresente(ora, int(*stanza)));
        return false;
    }
    return inserisci(ora, int(*stanza), QString());
}

bool TSettBForm::NuovoPiuUno()
{
    if (!richiediProfessionista())
        return false;
    const bool righe = QueryGiorno->Active() && !QueryGiorno->IsEmpty();
    const auto scelta = FormatiLibreria().StrToInt(ComboCodStanza->itemText(ComboStanza->currentIndex()));
    // The room in the combo is needed only when the day is empty. With rows present, the
    // highlighted slot supplies room and colour and the combo is ignored.
    if (!righe && (ComboStanza->currentIndex() <= 0 || !scelta)) {
        Avviso(StanzaNonValida, this);
        return false;
    }
    Slot s;
    if (righe) {
        slotGiorno(s, NessunOrario);
        // One minute after the highlighted slot: 08:30 in room 2 gives 08:31 in room 2 with the
        // same colour. QTime wraps, so 23:59 gives 00:00.
        s.ora = s.ora.addSecs(60);
    } else {
        const auto inizio = Impostazione::Ora(TabX(), Chiave::OraInizioDefault);
        s.ora = inizio ? alMinuto(*inizio) : QTime(8, 0);
        // Reading *scelta is allowed here because an empty day without a numeric code has already
        // returned.
        s.stanza = int(*scelta);
    }
    // checked against the day list as last read
    if (righe) {
        const int cOra = QueryGiorno->IndiceCampo(QStringLiteral("ORA"));
        const int cStanza = QueryGiorno->IndiceCampo(QStringLiteral("CODICESTANZA"));
        for (int r = 0; r < QueryGiorno->RecordCount(); ++r)
            if (alMinuto(QueryGiorno->ValoreRiga(r, cOra).toTime()) == s.ora &&
                QueryGiorno->ValoreRiga(r, cStanza).toInt() == s.stanza) {
                informa(giaPresente(s.ora, s.stanza));
                return false;
            }
    }
    return inserisci(s.ora, s.stanza, s.colore);
}

bool TSettBForm::NuovoComeUltimoOrarioImpostato()
{
    if (!richiediProfessionista())
        return false;
    if (!QueryGiorno->Active() || QueryGiorno->IsEmpty()) {
        Avviso(NessunOrario, this);
        return false;
    }
    const int tempo = tempoProfessionista();
    if (tempo <= 0) {
        Avviso(SenzaIntervallo, this);
        return false;
    }
    // curavel-aree: contesto (the day's last slot read in the snapshot the new slot is written in)
    const UltimoSlotSettimana ultimo =
        UltimoSlotDelGiorno(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ProfessionistaCorrente(), GiornoCorrente())
            .value_or(UltimoSlotSettimana());
    // A day without a last slot arrives here as a default value, recognised by its invalid hour.
    if (!ultimo.ora.isValid()) {
        Avviso(QStringLiteral("Impossibile ottenere l'ultimo orario utilizzato"), this);
        return false;
    }
    const QTime ora = prossimaOra(ultimo.ora, tempo);
    // Room and colour come from the last slot stored for the day, whatever row is highlighted and
    // whatever room the combo shows.
    if (esisteSlot(GiornoCorrente(), ora, ultimo.stanza)) {
        informa(giaPresente(ora, ultimo.stanza));
        return false;
    }
    return inserisci(ora, ultimo.stanza, ultimo.colore);
}

// ---------------------------------------------------------------- deleting

bool TSettBForm::Elimina()
{
    if (!richiediProfessionista())
        return false;
    Slot s;
    if (!slotGiorno(s, QStringLiteral("Selezionare un orario")))
        return false;
    // Remembered before the reload, which moves the cursor back to the first row.
    const int posizione = QueryGiorno->RecNo() - 1;
    // Another user may have removed the slot since the list was loaded. Checking first avoids
    // asking for confirmation to delete something already gone.
    if (!esisteSlot(GiornoCorrente(), s.ora, s.stanza)) {
        Avviso(MessaggiEditazione::GiaCancellato, this);
        return false;
    }
    if (!Conferma(MessaggiEditazione::DomandaEliminazione, this))
        return false;
    try {
        // curavel-aree: contesto (a base week's slot deleted in the context's writes, committed by its guard)
        GuardiaScrittura g(TabX()->IBTransaction1());
        // curavel-aree: contesto (the slot's delete joins the guard open on the context's writes)
        EliminaSlotSettimana(TabX()->IBDatabase1(), TabX()->IBTransaction1(),
                             {ProfessionistaCorrente(), GiornoCorrente(), s.ora, s.stanza});
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(MessaggiEditazione::ErroreEliminazione);
        return false;
    }
    MostraGiorno(GiornoCorrente(), ProfessionistaCorrente());
    if (QueryGiorno->Active() && !QueryGiorno->IsEmpty()) {
        // The same position now holds the next slot. If the last of five rows was deleted,
        // position 4 is limited to 3, the new last row.
        const int riga = std::min(posizione, QueryGiorno->RecordCount() - 1);
        SourceGiorno->PrelevaFino(riga);
        GridGiorno->setCurrentIndex(SourceGiorno->index(std::max(0, riga), 0));
        QueryGiorno->MoveTo(std::max(0, riga));
    }
    return true;
}

bool TSettBForm::AzzeraSettimana()
{
    if (!richiediProfessionista())
        return false;
    if (!QueryGiorno->Active() || QueryGiorno->IsEmpty()) {
        Avviso(QStringLiteral("Nessun orario presente per il professionista selezionato"), this);
        return false;
    }
    // The question comes before the guard is opened, so the write doesn't span the time the user
    // takes to answer.
    if (!Conferma(QStringLiteral("Azzerare la settimana base del professionista?"), this))
        return false;
    try {
        // curavel-aree: contesto (the base week cleared in the context's writes, committed by its guard)
        GuardiaScrittura g(TabX()->IBTransaction1());
        // curavel-aree: contesto (the clearing's delete joins the guard open on the context's writes)
        EliminaSettimanaProfessionista(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ProfessionistaCorrente());
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(QStringLiteral("Errore interno: impossibile azzerare la scheda del professionista selezionato"));
        return false;
    }
    // Either page may be showing, so the general refresh is used instead of MostraGiorno.
    aggiornaVista();
    return true;
}

// ---------------------------------------------------------------- room, colour, time

bool TSettBForm::AssegnaStanza()
{
    if (!richiediProfessionista())
        return false;
    Slot s;
    if (!slotCorrente(s))
        return false;
    // In the week table the day comes from the cell's column, since the combo may still show
    // another day.
    const QString giorno = s.colonnaSett >= 0 ? giornoDiColonna(s.colonnaSett) : GiornoCorrente();
    // codice goes in as the present room and comes back as the chosen one.
    QString codice = QString::number(s.stanza);
    if (!ScegliStanza(RifDataModule, this, codice))
        return false;
    const auto nuova = FormatiLibreria().StrToInt(codice.trimmed());
    if (!nuova)
        return false;
    // Picking the room the slot already has also finds a match, namely the slot itself, so it ends
    // here without a write.
    if (esisteSlot(giorno, s.ora, int(*nuova))) {
        informa(QStringLiteral("Alle ") + oraTesto(s.ora) + QStringLiteral(" è già assegnata la stanza ") +
                QString::number(*nuova));
        return false;
    }
    if (!aggiornaSlot(giorno, s, ColonnaSlotSettimana::Stanza, int(*nuova),
                      QStringLiteral("Errore interno durante l'assegnazione della nuova stanza")))
        return false;
    // The new room is passed on, because a search with the old one in s would no longer find the
    // row.
    dopoModificaSlot(s, s.ora, int(*nuova));
    return true;
}

bool TSettBForm::AssegnaColore()
{
    if (!richiediProfessionista())
        return false;
    Slot s;
    if (!slotCorrente(s))
        return false;
    const QString giorno = s.colonnaSett >= 0 ? giornoDiColonna(s.colonnaSett) : GiornoCorrente();
    QString codice;
    {
        TColoriForm form(this, RifDataModule);
        form.SettaPerRicerca(s.colore);
        if (ExecModal(&form) != mrOk)
            return false;
        codice = form.CodiceScelto();
    }
    // No clash check is needed: the colour isn't part of what identifies a slot. An empty code is
    // written as NULL.
    if (!aggiornaSlot(giorno, s, ColonnaSlotSettimana::Colore, TestoONull(codice),
                      QStringLiteral("Errore interno durante l'assegnazione del nuovo colore")))
        return false;
    dopoModificaSlot(s, s.ora, s.stanza);
    return true;
}

bool TSettBForm::ModificaOrario()
{
    if (!richiediProfessionista())
        return false;
    // The week view is refused here with a message, and keyReleaseEvent lets F6 through in both
    // views so that the user gets to see it.
    if (VistaSettimanale()) {
        Avviso(QStringLiteral("Operazione non disponibile per la vista settimanale"), this);
        return false;
    }
    Slot s;
    if (!slotGiorno(s, NessunOrario))
        return false;
    QString testo = oraTesto(s.ora);
    if (!InputQuery(QStringLiteral("Modifica orario"), QStringLiteral("Inserire la nuova ora"), testo, this))
        return false;
    if (testo.trimmed().isEmpty()) {
        Avviso(QStringLiteral("Specificare un'ora"), this);
        return false;
    }
    const auto nuova = FormatiLibreria().StrToTime(testo.trimmed());
    if (!nuova) {
        Avviso(QStringLiteral("Specificare un'ora valida"), this);
        return false;
    }
    // Typed seconds are dropped before the check, so the hour compared is the hour written.
    const QTime ora = alMinuto(*nuova);
    // Confirming the proposed hour unchanged finds the slot itself and stops here too.
    if (esisteSlot(GiornoCorrente(), ora, s.stanza)) {
        Avviso(QStringLiteral("Attenzione: l'ora inserita è già presente"), this);
        return false;
    }
    if (!aggiornaSlot(GiornoCorrente(), s, ColonnaSlotSettimana::Ora, ora, ErroreOrario))
        return false;
    dopoModificaSlot(s, ora, s.stanza);
    return true;
}

bool TSettBForm::spostaOra(int minuti)
{
    if (!richiediProfessionista())
        return false;
    Slot s;
    if (!slotGiorno(s, NessunOrario))
        return false;
    // Works across midnight both ways: 23:59 plus one gives 00:00, and 00:00 minus one gives
    // 23:59, still on the same day of the week.
    const QTime ora = s.ora.addSecs(60 * minuti);
    if (esisteSlot(GiornoCorrente(), ora, s.stanza)) {
        informa(giaPresente(ora, s.stanza));
        return false;
    }
    // curavel-aree: contesto (a base week's slot moved in the context's writes, committed by its guard)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        // The slot is found by its old hour in s and receives the new one, so s must not be
        // changed before this call.
        SpostaSlotSettimana(TabX()->IBDatabase1(), tr, {ProfessionistaCorrente(), GiornoCorrente(), s.ora, s.stanza},
                            ora);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        errore(ErroreOrario);
        return false;
    }
    dopoModificaSlot(s, ora, s.stanza);
    return true;
}

bool TSettBForm::AumentaDiUnMinuto() { return spostaOra(1); }

bool TSettBForm::DiminuisciDiUnMinuto() { return spostaOra(-1); }

// ---------------------------------------------------------------- into the agenda

bool TSettBForm::AggiornaAgenda()
{
    if (!richiediProfessionista())
        return false;
    // The qualifier is needed: without it the name would find this member function instead of the
    // free one. In the week view an empty day is passed, since no single day is chosen there.
    if (!curavel::AggiornaAgenda(RifDataModule, this, ProfessionistaCorrente(),
                                 VistaSettimanale() ? QString() : GiornoCorrente()))
        return false;
    // The result may have changed what the base week shows, so the visible page is read again.
    aggiornaVista();
    return true;
}

// ---------------------------------------------------------------- keys

void TSettBForm::keyReleaseEvent(QKeyEvent *e)
{
    const bool giorno = !VistaSettimanale();
    // Stays empty for keys that aren't handled, which is how the end of the method tells them from
    // commands.
    std::function<void()> comando;
    switch (e->key()) {
    case Qt::Key_F3:
        // F3, F8 and F9 work on the day list, so in the week view they are left without a command
        // and go on to the base class. F4 and F5 serve both views through slotCorrente.
        if (giorno)
            comando = [this] { NuovoComeUltimoOrarioImpostato(); };
        break;
    case Qt::Key_F4: comando = [this] { AssegnaStanza(); }; break;
    case Qt::Key_F5: comando = [this] { AssegnaColore(); }; break;
    case Qt::Key_F6: comando = [this] { ModificaOrario(); }; break;
    case Qt::Key_F8:
        if (giorno)
            comando = [this] { AumentaDiUnMinuto(); };
        break;
    case Qt::Key_F9:
        if (giorno)
            comando = [this] { DiminuisciDiUnMinuto(); };
        break;
    default: break;
    }
    if (!comando) {
        TFormCuravel::keyReleaseEvent(e);
        return;
    }
    e->accept();
    // Run through the wrapper because the commands rethrow the error of an unreachable server and
    // count on it being reported there.
    EseguiComando(this, comando);
}

// ---------------------------------------------------------------- starter

void AvviaSettBForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // A recipe, not a window yet: AvviaFinestra receives it with the start settings, and the form
    // is created without an owner once the function is called with a data module.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TSettBForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
