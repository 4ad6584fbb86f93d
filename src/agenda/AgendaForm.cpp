/*
 * Builds and drives the appointment agenda window: one page shows the sheets with the rows of the
 * current sheet, the other the rows of many sheets. A choice is stored in sel_, then
 * EffettuaSelezione records the mode in modo_, reopens the lists and turns the page. Grid cursor
 * moves go through sincronizzaCursore to notificaCorrente, which loads the sheet's rows and
 * updates the labels. A refresh notes the current row, reopens the lists and looks for that row
 * again. While code moves a cursor itself, sincronizzando_ holds back the notification, which the
 * code then gives once.
 */
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/EditazioneRapida.h"
#include "agenda/MarcheAgenda.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/RigheAgenda.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "agenda/SegniAgenda.h"
#include "agenda/StApp1Form.h"
#include "foundation/Avvio.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/PosizioneForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "registries/ScrittureRegistri.h"

namespace curavel {

namespace {

// A setting that yields no time falls back to predefinita.
QTime oraImpostazione(TTabXForm *tx, Chiave chiave, const QTime &predefinita)
{
    return Impostazione::Ora(tx, chiave).value_or(predefinita);
}

// Works on a copy of the widget's palette, so the roles other than the given one keep their
// colours.
void colora(QWidget *w, QPalette::ColorRole ruolo, const QColor &colore)
{
    QPalette p = w->palette();
    p.setColor(ruolo, colore);
    w->setPalette(p);
}

} // namespace

// One function object for the whole process, shared by all agenda windows and handed out by
// reference so that it can be installed from outside. It starts empty: the Seleziona methods test
// it before calling and do nothing without it.
std::function<bool(DialogoAgenda, TDataModuleCuravelF **, ValoriSelezione &)> &TAgendaForm::DialoghiSelezione()
{
    static std::function<bool(DialogoAgenda, TDataModuleCuravelF **, ValoriSelezione &)> f;
    return f;
}

// ---------------------------------------------------------------- construction

TAgendaForm::TAgendaForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &data,
                         const QString &professionista, const QString &ora)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName("AgendaForm");
    // Widgets, queries and models must exist before inizializza, which fills labels, reads
    // settings into the form and opens the first list.
    creaComponenti();
    // a window asked for a day selects that day, not today first
    const std::optional<QDate> giorno = data.isEmpty() ? std::nullopt : FormatiLibreria().StrToDate(data);
    // A date that is empty or cannot be read leaves giorno without a value: the window then opens
    // on today, and professionista and ora are ignored.
    inizializza(giorno ? *giorno : QDate::currentDate());
    if (giorno)
        posizionaSu(professionista, ora);
}

TAgendaForm::~TAgendaForm() = default;

int TAgendaForm::SituazioneForm() const { return DataModule() ? DataModule()->Situazioni().FormAgenda : 0; }

// Makes a button that takes the focus by Tab but not by a click, so clicking it leaves the
// keyboard on the grid in use. A null rectangle leaves the placing to the caller, as the two
// refresh buttons do.
QPushButton *TAgendaForm::bottone(QWidget *padre, const char *nome, const QString &testo, const QRect &posto)
{
    QPushButton *b = Pulsante(padre, QString::fromLatin1(nome), testo);
    b->setFocusPolicy(Qt::TabFocus);
    if (!posto.isNull())
        b->setGeometry(posto);
    return b;
}

namespace {

QTableView *nuovaGriglia(QWidget *padre, const char *nome)
{
    auto *g = new QTableView(padre);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->verticalHeader()->setFixedWidth(12);
    g->setAlternatingRowColors(false);
    // The delegate has the grid as its parent because setItemDelegate does not take ownership;
    // this way it is freed with the grid.
    g->setItemDelegate(new TDelegatoAgenda(g));
    return g;
}

// The yellow frame behind the button of the selection in force.
QFrame *segnoSelezione(QWidget *padre, const char *nome, int x, int y)
{
    auto *s = new QFrame(padre);
    s->setObjectName(QString::fromLatin1(nome));
    s->setAutoFillBackground(true);
    colora(s, QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    // Four pixels more than an 84 by 26 button on every side: for a button at 8, 10 the frame
    // stands at 4, 6 and measures 92 by 34. It starts hidden, and EffettuaSelezione shows the one
    // of the mode in force.
    s->setGeometry(x - 4, y - 4, 92, 34);
    s->hide();
    return s;
}

// Adds an item with its object name and, if one is given, its key. The shortcut gets Qt's
// window-wide context here; creaMenu narrows it to the grid afterwards.
QAction *voce(QMenu *m, const char *nome, const QString &testo, const QKeySequence &tasto = {})
{
    QAction *a = m->addAction(testo);
    a->setObjectName(QString::fromLatin1(nome));
    if (!tasto.isEmpty())
        a->setShortcut(tasto);
    return a;
}

// The point of the signal is in the viewport's coordinates for a scroll area, headers excluded, so
// it is the viewport and not the grid that maps it to the screen.
void menuContestuale(QTableView *g, QMenu *m)
{
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(g, &QWidget::customContextMenuRequested, m,
                     [g, m](const QPoint &p) { m->popup(g->viewport()->mapToGlobal(p)); });
}

} // namespace

// The order matters: the queries come before the models that read them, the pages enter the
// notebook before their rows are widened, and the models are set before the signals are connected.
// The quick-edit box needs GridDettagli and its viewport, so it follows the pages.
void TAgendaForm::creaComponenti()
{
    resize(870, 640);
    QFont f("Tahoma");
    f.setPixelSize(13);
    setFont(f);

    creaQuery();

    auto *principale = new QVBoxLayout(this);
    principale->setContentsMargins(0, 0, 0, 0);
    NotebookAgenda = new QStackedWidget(this);
    NotebookAgenda->setObjectName("NotebookAgenda");
    principale->addWidget(NotebookAgenda);

    const QList<QWidget *> rigaOperatore = creaPagina1(f);
    creaPagina2();
    NotebookAgenda->addWidget(Pagina1);
    NotebookAgenda->addWidget(Pagina2);
    allargaRighe(rigaOperatore);

    creaCampiNascosti();
    creaModelli();
    creaMenu();

    // the quick-edit box, drawn over the cell being edited
    EditEditazioneRapida = new TEditazioneRapida(GridDettagli->viewport());
    // Through the filter, eventFilter confirms the box on Return or Enter and reacts when it loses
    // the focus.
    EditEditazioneRapida->installEventFilter(this);

    // Only the two grids of rows are filtered, since typing in a cell and the function keys act on
    // rows; GridAppuntamenti keeps the standard handling.
    GridDettagli->installEventFilter(this);
    GridTuttiApp->installEventFilter(this);

    // Must follow creaModelli: setModel gives a grid a new selection model, and a connection made
    // earlier would stay tied to the old one.
    collegaSegnali();
}

// Three groups of queries: the lists share TransazioneListe, the two auxiliary ones run in the
// database's default transaction, and QueryVer has Transazione2 for itself. All have the form as
// owner; closeEvent deletes them earlier when the window was opened on its own.
void TAgendaForm::creaQuery()
{
    TTabXForm *tx = TabX();
    IBDatabase *db = tx->IBDatabase1();
    // the lists read what is committed at each opening, in a transaction of
    // their own: the context's is never ended under a caller's lists
    TransazioneListe = TransazioneLista(this, db);
    QueryAppuntamenti = new IBQuery(this, db, TransazioneListe);
    QueryAppuntamenti->setObjectName("QueryAppuntamenti");
    QueryDettagli = new IBQuery(this, db, TransazioneListe);
    QueryDettagli->setObjectName("QueryDettagli");
    QueryTuttiApp = new IBQuery(this, db, TransazioneListe);
    QueryTuttiApp->setObjectName("QueryTuttiApp");
    QueryAux1 = new IBQuery(this, db, db->DefaultTransaction());
    QueryAux2 = new IBQuery(this, db, db->DefaultTransaction());
    Transazione2 = new TransazionePropria(this, db);
    // Concurrency reads a stable snapshot, and NoWait makes a lock held by another user fail at
    // once instead of blocking the window until it is released.
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QueryVer = new IBQuery(this, db, Transazione2);
}

// Page 1: sheets on the left, the selected sheet's rows on the right. Gives the
// row of the operator's labels, widened once the page is in the window.
QList<QWidget *> TAgendaForm::creaPagina1(const QFont &f)
{
    // Made without a parent: the notebook takes ownership when creaComponenti adds the page.
    Pagina1 = new QWidget;
    Pagina1->setObjectName("Pagina1");
    auto *l1 = new QVBoxLayout(Pagina1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->setSpacing(0);

    auto *alto = new QFrame(Pagina1);
    alto->setObjectName("PanelAlto");
    alto->setFixedHeight(81);
    alto->setFrameShape(QFrame::StyledPanel);
    const QList<QWidget *> rigaOperatore = creaPannelloAlto(alto, f);
    l1->addWidget(alto);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    // Both grids start as children of the window; addLayout moves them into Pagina1, the widget
    // that l1 lays out.
    GridAppuntamenti = nuovaGriglia(this, "GridAppuntamenti");
    GridAppuntamenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAppuntamenti->setFixedWidth(185);
    GridDettagli = nuovaGriglia(this, "GridDettagli");
    centro->addWidget(GridAppuntamenti);
    // The stretch of 1 gives the rows all the width left by the sheets, whose grid is fixed at
    // 185.
    centro->addWidget(GridDettagli, 1);
    l1->addLayout(centro, 1);

    auto *basso1 = new QFrame(Pagina1);
    basso1->setObjectName("PanelBasso1");
    basso1->setFixedHeight(86);
    basso1->setFrameShape(QFrame::StyledPanel);
    creaPulsantiPagina1(basso1);
    l1->addWidget(basso1);
    return rigaOperatore;
}

// The day, the time-row buttons, the operator and the professional's note.
QList<QWidget *> TAgendaForm::creaPannelloAlto(QFrame *alto, const QFont &f)
{
    StaticData = new QLabel(alto);
    StaticData->setObjectName("StaticData");
    QFont fd = f;
    fd.setPixelSize(20);
    fd.setBold(true);
    StaticData->setFont(fd);
    StaticData->setGeometry(8, 6, 130, 28);
    StaticGiornoSettimana = new QLabel(alto);
    StaticGiornoSettimana->setObjectName("StaticGiornoSettimana");
    QFont fg = f;
    fg.setBold(true);
    StaticGiornoSettimana->setFont(fg);
    StaticGiornoSettimana->setGeometry(8, 40, 130, 20);
    ButtonGeneraNuovoF3 = bottone(alto, "ButtonGeneraNuovoF3", "F&3 Nuovo come ult. orario", {150, 6, 170, 26});
    ButtonNuovoPiuUno = bottone(alto, "ButtonNuovoPiuUno", "Nuovo +1", {324, 6, 70, 26});
    ButtonNuovo = bottone(alto, "ButtonNuovo", "&Nuovo", {398, 6, 70, 26});
    ButtonElimina = bottone(alto, "ButtonElimina", "&Elimina", {472, 6, 70, 26});
    ButtonPiuUnMinuto = bottone(alto, "ButtonPiuUnMinuto", "F&8 +1m", {546, 6, 60, 26});
    ButtonMenoUnMinuto = bottone(alto, "ButtonMenoUnMinuto", "F&9 -1m", {610, 6, 60, 26});
    auto *lo = new QLabel("Operatore:", alto);
    lo->setGeometry(150, 44, 70, 20);
    LabelOperatore = new QLabel(alto);
    LabelOperatore->setObjectName("LabelOperatore");
    LabelOperatore->setGeometry(222, 44, 140, 20);
    auto *lu = new QLabel("Ultima mod.:", alto);
    lu->setGeometry(370, 44, 80, 20);
    LabelDataUltimaMo = new QLabel(alto);
    LabelDataUltimaMo->setObjectName("LabelDataUltimaMo");
    LabelDataUltimaMo->setGeometry(452, 44, 90, 20);
    PanelDescrProfApp = new QFrame(alto);
    PanelDescrProfApp->setObjectName("PanelDescrProfApp");
    // colours by palette: a style sheet costs a style of its own per widget
    PanelDescrProfApp->setAutoFillBackground(true);
    colora(PanelDescrProfApp, QPalette::Window, QColor(0x00, 0x00, 0xFF));
    PanelDescrProfApp->setGeometry(676, 6, 186, 64);
    LabelDescrProfApp = new QLabel(PanelDescrProfApp);
    LabelDescrProfApp->setObjectName("LabelDescrProfApp");
    colora(LabelDescrProfApp, QPalette::WindowText, QColor(0xFF, 0x00, 0xFF));
    QFont grassetto;
    grassetto.setBold(true);
    LabelDescrProfApp->setFont(grassetto);
    LabelDescrProfApp->setWordWrap(true);
    LabelDescrProfApp->setGeometry(4, 4, 178, 56);
    // Shown again by inizializza when the AbilitaDecodificaProf setting is on; its text follows
    // the current sheet in schedaCorrenteCambiata.
    PanelDescrProfApp->hide();
    // The four labels go back in order from left to right, ready for AllargaInRiga in
    // allargaRighe.
    return {lo, LabelOperatore, lu, LabelDataUltimaMo};
}

// Builds the lower panel of page 1 in two rows: selection, days and printing at height 10, the
// commands on sheets and clients at height 48.
void TAgendaForm::creaPulsantiPagina1(QFrame *basso1)
{
    // The frames are made before the buttons: among siblings Qt draws the later ones on top, so
    // each button covers its frame and only a yellow border is left to see.
    ShapeData_Pagina1 = segnoSelezione(basso1, "ShapeData_Pagina1", 8, 10);
    ShapeRangeDate_Pagina1 = segnoSelezione(basso1, "ShapeRangeDate_Pagina1", 96, 10);
    ShapeSelProf = segnoSelezione(basso1, "ShapeSelProf", 184, 10);
    ButtonData_Pagina1 = bottone(basso1, "ButtonData_Pagina1", "&Data", {8, 10, 84, 26});
    ButtonRangeDate_Pagina1 = bottone(basso1, "ButtonRangeDate_Pagina1", "&Range date", {96, 10, 84, 26});
    ButtonSelProf_Pagina1 = bottone(basso1, "ButtonSelProf_Pagina1", "&Sel. prof.", {184, 10, 84, 26});
    ButtonTuttiApp_Pagina1 = bottone(basso1, "ButtonTuttiApp_Pagina1", "&Tutti app.", {272, 10, 104, 26});
    ButtonGiornoPrec = bottone(basso1, "ButtonGiornoPrec", "&1. G. Prec.", {384, 10, 84, 26});
    ButtonGiornoSucc = bottone(basso1, "ButtonGiornoSucc", "&2. G. Succ.", {472, 10, 84, 26});
    ButtonStampa = bottone(basso1, "ButtonStampa", "&Stampa", {564, 10, 84, 26});
    ButtonAggRete_Pagina1 = bottone(basso1, "ButtonAggRete_Pagina1", QString());
    // loaded once for both pages: page 2 takes it from this button
    ButtonAggRete_Pagina1->setIcon(IconaStile(this, QStyle::SP_BrowserReload));
    ButtonAggRete_Pagina1->setToolTip("Aggiorna");
    ButtonAggRete_Pagina1->setGeometry(652, 10, 34, 26);
    ButtonChiudi_Pagina1 = bottone(basso1, "ButtonChiudi_Pagina1", "Ch&iudi", {776, 10, 84, 26});
    ButtonNuovaScheda = bottone(basso1, "ButtonNuovaScheda", "Nuova sc&heda", {8, 48, 96, 26});
    ButtonEliminaScheda = bottone(basso1, "ButtonEliminaScheda", "E&limina scheda", {108, 48, 96, 26});
    ButtonAzzeraScheda = bottone(basso1, "ButtonAzzeraScheda", "A&zzera scheda", {208, 48, 96, 26});
    ButtonGeneraSettimana_Pagina1 =
        bottone(basso1, "ButtonGeneraSettimana_Pagina1", "&Genera sett.", {308, 48, 90, 26});
    ButtonRicercheF4_Pagina1 = bottone(basso1, "ButtonRicercheF4_Pagina1", "F&4 Ricerche", {410, 48, 90, 26});
    ButtonEditaClienteF5_Pagina1 =
        bottone(basso1, "ButtonEditaClienteF5_Pagina1", "F&5 Ed. cliente", {504, 48, 96, 26});
    ButtonMostraCollF6_Pagina1 = bottone(basso1, "ButtonMostraCollF6_Pagina1", "F&6 Mostra coll.", {604, 48, 100, 26});
    ButtonFatturazF7_Pagina1 = bottone(basso1, "ButtonFatturazF7_Pagina1", "F&7 Fatturaz.", {708, 48, 90, 26});
}

// Page 2: the rows of many sheets.
void TAgendaForm::creaPagina2()
{
    Pagina2 = new QWidget;
    Pagina2->setObjectName("Pagina2");
    auto *l2 = new QVBoxLayout(Pagina2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->setSpacing(0);
    GridTuttiApp = nuovaGriglia(this, "GridTuttiApp");
    l2->addWidget(GridTuttiApp, 1);
    auto *basso2 = new QFrame(Pagina2);
    basso2->setObjectName("PanelBasso2");
    basso2->setFixedHeight(86);
    basso2->setFrameShape(QFrame::StyledPanel);
    ShapeTuttiApp_Pagina2 = segnoSelezione(basso2, "ShapeTuttiApp_Pagina2", 272, 10);
    // The standard frame is too narrow for this button, 104 wide: four pixels a side give 268, 6
    // and 112 by 34. It is shown for good here, because page 2 is reached only by modes 3 and 4,
    // which both list all the appointments.
    ShapeTuttiApp_Pagina2->setGeometry(268, 6, 112, 34);
    ShapeTuttiApp_Pagina2->show();
    ButtonData_Pagina2 = bottone(basso2, "ButtonData_Pagina2", "&Data", {8, 10, 84, 26});
    ButtonRangeDate_Pagina2 = bottone(basso2, "ButtonRangeDate_Pagina2", "&Range date", {96, 10, 84, 26});
    ButtonSelProf_Pagina2 = bottone(basso2, "ButtonSelProf_Pagina2", "&Sel. prof.", {184, 10, 84, 26});
    ButtonTuttiApp_Pagina2 = bottone(basso2, "ButtonTuttiApp_Pagina2", "&Tutti app.", {272, 10, 104, 26});
    ButtonNuovaSerie = bottone(basso2, "ButtonNuovaSerie", "N&uova serie", {384, 10, 84, 26});
    ButtonAggRete_Pagina2 = bottone(basso2, "ButtonAggRete_Pagina2", QString());
    // Needs creaPagina1 to have run already, since the icon is read from its button.
    ButtonAggRete_Pagina2->setIcon(ButtonAggRete_Pagina1->icon());
    ButtonAggRete_Pagina2->setToolTip("Aggiorna");
    ButtonAggRete_Pagina2->setGeometry(652, 10, 34, 26);
    ButtonChiudi_Pagina2 = bottone(basso2, "ButtonChiudi_Pagina2", "Ch&iudi", {776, 10, 84, 26});
    ButtonDuplicaF3 = bottone(basso2, "ButtonDuplicaF3", "F&3 Duplica", {8, 48, 90, 26});
    ButtonRicercheF4_Pagina2 = bottone(basso2, "ButtonRicercheF4_Pagina2", "F&4 Ricerche", {102, 48, 90, 26});
    ButtonEditaClienteF5_Pagina2 =
        bottone(basso2, "ButtonEditaClienteF5_Pagina2", "F&5 Ed. cliente", {196, 48, 96, 26});
    ButtonMostraCollF6_Pagina2 = bottone(basso2, "ButtonMostraCollF6_Pagina2", "F&6 Mostra coll.", {296, 48, 100, 26});
    ButtonFatturazF7_Pagina2 = bottone(basso2, "ButtonFatturazF7_Pagina2", "F&7 Fatturaz.", {400, 48, 90, 26});
    ButtonGeneraSettimana_Pagina2 =
        bottone(basso2, "ButtonGeneraSettimana_Pagina2", "&Genera sett.", {494, 48, 90, 26});
    // Only mode 4 shows it; EffettuaSelezione hides it again at each change of selection.
    ButtonNuovaSerie->hide();
    l2->addWidget(basso2);
}

// Captions never cut: the rows placed by hand make room for their texts in the
// window's own font, which the pages take once they are in the window.
void TAgendaForm::allargaRighe(const QList<QWidget *> &rigaOperatore)
{
    // Each call widens one row and gives its right edge, and the furthest edge of all decides the
    // window's width. The first row ends with the professional's panel, so it moves along even
    // while hidden. The row at height 10 of each page is not widened.
    int destra = AllargaInRiga({ButtonGeneraNuovoF3, ButtonNuovoPiuUno, ButtonNuovo, ButtonElimina, ButtonPiuUnMinuto,
                                ButtonMenoUnMinuto, PanelDescrProfApp});
    destra = std::max(destra, AllargaInRiga(rigaOperatore));
    destra = std::max(
        destra, AllargaInRiga({ButtonNuovaScheda, ButtonEliminaScheda, ButtonAzzeraScheda,
                               ButtonGeneraSettimana_Pagina1, ButtonRicercheF4_Pagina1, ButtonEditaClienteF5_Pagina1,
                               ButtonMostraCollF6_Pagina1, ButtonFatturazF7_Pagina1}));
    destra = std::max(
        destra, AllargaInRiga({ButtonDuplicaF3, ButtonRicercheF4_Pagina2, ButtonEditaClienteF5_Pagina2,
                               ButtonMostraCollF6_Pagina2, ButtonFatturazF7_Pagina2, ButtonGeneraSettimana_Pagina2}));
    // The window only grows, with a margin of 8: an edge at 900 widens it from 870 to 908, while
    // one at 860 needs 868 and leaves it as it is.
    if (destra + 8 > width())
        resize(destra + 8, height());
}

// Hidden notifiers of the current records, and the timer of the patient's name.
void TAgendaForm::creaCampiNascosti()
{
    // The id kept here is more than a notice: schedaCorrenteCambiata reads it back to load the
    // rows of the sheet, so notificaCorrente writes the field before calling it.
    EditID_Pagina1 = Campo(this, "EditID_Pagina1");
    EditID_Pagina1->hide();
    EditID_Pagina2 = Campo(this, "EditID_Pagina2");
    EditID_Pagina2->hide();
    EditOperatore = Campo(this, "EditOperatore");
    EditOperatore->hide();
    // The two boxes are filled together and read by position: the code at index i in this one
    // belongs to the name at index i in ComboDescrOperatore.
    ComboCodOperatore = new QComboBox(this);
    ComboCodOperatore->setObjectName("ComboCodOperatore");
    ComboCodOperatore->hide();
    ComboDescrOperatore = new QComboBox(this);
    ComboDescrOperatore->setObjectName("ComboDescrOperatore");
    ComboDescrOperatore->hide();

    TimerNascondiNomePazienteAuto = new QTimer(this);
    TimerNascondiNomePazienteAuto->setObjectName("TimerNascondiNomePazienteAuto");
    // One shot for each start: colonneDettagli starts it again whenever a list of rows is laid out
    // with the name showing.
    TimerNascondiNomePazienteAuto->setSingleShot(true);
}

// Ties each grid to a model and each model to its query. The three models share one callback,
// which asks the form for a client's decoded phone number.
void TAgendaForm::creaModelli()
{
    const auto telefono = [this](const QString &cliente) { return TelefonoDecodificatoDi(cliente); };
    SourceAppuntamenti = new TModelloAgenda(this, TModelloAgenda::Schede, imp_, telefono);
    SourceAppuntamenti->SetQuery(QueryAppuntamenti);
    GridAppuntamenti->setModel(SourceAppuntamenti);
    SourceDettagli = new TModelloAgenda(this, TModelloAgenda::Dettagli, imp_, telefono);
    SourceDettagli->SetQuery(QueryDettagli);
    GridDettagli->setModel(SourceDettagli);
    SourceTuttiApp = new TModelloAgenda(this, TModelloAgenda::TuttiApp, imp_, telefono);
    SourceTuttiApp->SetQuery(QueryTuttiApp);
    GridTuttiApp->setModel(SourceTuttiApp);
}

// The popup menus of the three grids; their shortcuts act on the grid that owns the menu.
void TAgendaForm::creaMenu()
{
    // This menu is given to its grid for the right click only; its single item has no key, so it
    // is not added to the grid's actions below.
    PopupMenuAppuntamenti = new QMenu(this);
    PopupMenuAppuntamenti->setObjectName("PopupMenuAppuntamenti");
    Impostazionistatusscheda1 = PopupMenuAppuntamenti->addAction("Impostazioni status scheda");
    Impostazionistatusscheda1->setObjectName("Impostazionistatusscheda1");
    PopupMenuDettagli = new QMenu(this);
    PopupMenuDettagli->setObjectName("PopupMenuDettagli");
    Editazioneestesa1 = voce(PopupMenuDettagli, "Editazioneestesa1", "Editazione estesa", Qt::Key_F1);
    Fatturazioneciclo1 = voce(PopupMenuDettagli, "Fatturazioneciclo1", "Fatturazione ciclo");
    Stampaappuntamentipaziente1 =
        voce(PopupMenuDettagli, "Stampaappuntamentipaziente1", "Stampa appuntamenti paziente", Qt::Key_F2);
    Assegnacoloreapp1 = voce(PopupMenuDettagli, "Assegnacoloreapp1", "Assegna colore appuntamento");
    Inserimentoappuntamento1 =
        voce(PopupMenuDettagli, "Inserimentoappuntamento1", "Inserimento appuntamento", Qt::Key_F10);
    RiportaRadiografia1 = voce(PopupMenuDettagli, "RiportaRadiografia1", "Riporta radiografia", Qt::Key_F11);
    Stampaetichetteradiografie1 =
        voce(PopupMenuDettagli, "Stampaetichetteradiografie1", "Stampa etichette radiografie", Qt::Key_F12);
    Impegnostanze1 = voce(PopupMenuDettagli, "Impegnostanze1", "Impegno stanze");
    PopupMenuDettagli->addSeparator();
    Cambiocoloreorario1 = voce(PopupMenuDettagli, "Cambiocoloreorario1", "Cambio colore orario");
    RinumerazioneAppuntamenti1 = voce(PopupMenuDettagli, "RinumerazioneAppuntamenti1", "Rinumerazione appuntamenti");
    Cambiastanzadellinterascheda1 =
        voce(PopupMenuDettagli, "Cambiastanzadellinterascheda1", "Cambia stanza all'intera scheda");
    PopupMenuDettagli->addSeparator();
    RiempicomeRigaSopra1 =
        voce(PopupMenuDettagli, "RiempicomeRigaSopra1", "Riempi come riga sopra", Qt::ALT | Qt::Key_X);
    Liberarigadaapp1 = voce(PopupMenuDettagli, "Liberarigadaapp1", "Libera riga da appuntamento", Qt::ALT | Qt::Key_C);
    Segnafatturato1 = voce(PopupMenuDettagli, "Segnafatturato1", "Segna fatturato", Qt::ALT | Qt::Key_F);
    Segnapagato1 = voce(PopupMenuDettagli, "Segnapagato1", "Segna pagato", Qt::ALT | Qt::Key_P);
    InserisciValore1 = voce(PopupMenuDettagli, "InserisciValore1", "Inserisci valore", Qt::ALT | Qt::Key_V);
    Trovaprimoappuntamentodisponibile1 = voce(PopupMenuDettagli, "Trovaprimoappuntamentodisponibile1",
                                              "Trova primo appuntamento disponibile", Qt::ALT | Qt::Key_A);
    PopupMenuDettagli->addSeparator();
    Inseriscinotetramitegestionecontatti1 =
        voce(PopupMenuDettagli, "Inseriscinotetramitegestionecontatti1", "Inserisci note tramite gestione contatti");
    Consultatuttelenotedigestionecontatti1 = voce(PopupMenuDettagli, "Consultatuttelenotedigestionecontatti1",
                                                  "Consulta tutte le note di gestione contatti");
    Eliminanotecollegateingestionecontatti1 = voce(PopupMenuDettagli, "Eliminanotecollegateingestionecontatti1",
                                                   "Elimina note collegate in gestione contatti");
    PopupMenuDettagli->addSeparator();
    // Alt+V is the value's: the name has a key of its own
    NascondiMostranomepaziente1 =
        voce(PopupMenuDettagli, "NascondiMostranomepaziente1", "Nascondi nome paziente", Qt::ALT | Qt::Key_M);
    PopupMenuDettagli->addSeparator();
    SchedaBrimo1 = voce(PopupMenuDettagli, "SchedaBrimo1", "Scheda Brimo");
    PreventiviBrimo1 = voce(PopupMenuDettagli, "PreventiviBrimo1", "Preventivi Brimo");
    Richiami1 = voce(PopupMenuDettagli, "Richiami1", "Richiami");
    PopupMenuTuttiApp = new QMenu(this);
    PopupMenuTuttiApp->setObjectName("PopupMenuTuttiApp");
    RiportaRadiografia2 = voce(PopupMenuTuttiApp, "RiportaRadiografia2", "Riporta Radiografia", Qt::Key_F11);
    Inserimentoappuntamento2 =
        voce(PopupMenuTuttiApp, "Inserimentoappuntamento2", "Inserimento appuntamento", Qt::Key_F10);
    RiempicomeRigaSopra2 =
        voce(PopupMenuTuttiApp, "RiempicomeRigaSopra2", "Riempi come Riga Sopra", Qt::ALT | Qt::Key_X);
    Liberarigadaappuntamento1 =
        voce(PopupMenuTuttiApp, "Liberarigadaappuntamento1", "Libera riga da appuntamento", Qt::ALT | Qt::Key_C);
    Segnafatturato2 = voce(PopupMenuTuttiApp, "Segnafatturato2", "Segna fatturato", Qt::ALT | Qt::Key_F);
    Segnapagato2 = voce(PopupMenuTuttiApp, "Segnapagato2", "Segna pagato", Qt::ALT | Qt::Key_P);
    Inseriscivalore2 = voce(PopupMenuTuttiApp, "Inseriscivalore2", "Inserisci valore", Qt::ALT | Qt::Key_V);
    // WidgetShortcut makes a key fire only while the grid holding the action has the focus, and
    // for that the action must be added to the grid too. Both menus use Alt+X, Alt+C, F10 and
    // others: with the window-wide context these would be ambiguous. Separators carry no command
    // and are skipped.
    for (QAction *a : PopupMenuDettagli->actions())
        if (!a->isSeparator())
            a->setShortcutContext(Qt::WidgetShortcut), GridDettagli->addAction(a);
    // No test for separators here, as this menu has none.
    for (QAction *a : PopupMenuTuttiApp->actions())
        a->setShortcutContext(Qt::WidgetShortcut), GridTuttiApp->addAction(a);
    menuContestuale(GridAppuntamenti, PopupMenuAppuntamenti);
    menuContestuale(GridDettagli, PopupMenuDettagli);
    menuContestuale(GridTuttiApp, PopupMenuTuttiApp);
}

// Connects the cursors of the three grids, the page change, the buttons, the menu items and the
// timer.
void TAgendaForm::collegaSegnali()
{
    // A move in any grid first brings its query to the same record, then notifies, so the handlers
    // can read the fields of the row on which the user stands.
    Collega(GridAppuntamenti->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { sincronizzaCursore(QueryAppuntamenti, GridAppuntamenti); });
    Collega(GridDettagli->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { sincronizzaCursore(QueryDettagli, GridDettagli); });
    Collega(GridTuttiApp->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { sincronizzaCursore(QueryTuttiApp, GridTuttiApp); });
    // The signal comes only when the index really changes: a new selection that stays on the same
    // page does not run paginaCambiata. Nor does the first opening, since page 0 is already the
    // current one by then.
    Collega(NotebookAgenda, &QStackedWidget::currentChanged, this, [this](int p) { paginaCambiata(p); });
    collegaPulsanti();
    collegaMenu();
    Collega(TimerNascondiNomePazienteAuto, &QTimer::timeout, this, [this] { nascondiNomeScaduto(); });
}

// Commands present on both pages are connected in pairs. Where a command must know its page, the
// connection passes it as a flag or goes to a separate method.
void TAgendaForm::collegaPulsanti()
{
    Collega(ButtonGiornoPrec, &QPushButton::clicked, this, [this] { giorno(-1); });
    Collega(ButtonGiornoSucc, &QPushButton::clicked, this, [this] { giorno(1); });
    for (QPushButton *b : {ButtonData_Pagina1, ButtonData_Pagina2})
        Collega(b, &QPushButton::clicked, this, [this] { SelezionaData(); });
    for (QPushButton *b : {ButtonRangeDate_Pagina1, ButtonRangeDate_Pagina2})
        Collega(b, &QPushButton::clicked, this, [this] { SelezionaRangeDate(); });
    for (QPushButton *b : {ButtonSelProf_Pagina1, ButtonSelProf_Pagina2})
        Collega(b, &QPushButton::clicked, this, [this] { SelezionaProf(); });
    for (QPushButton *b : {ButtonTuttiApp_Pagina1, ButtonTuttiApp_Pagina2})
        Collega(b, &QPushButton::clicked, this, [this] { tuttiAppClick(); });
    for (QPushButton *b : {ButtonChiudi_Pagina1, ButtonChiudi_Pagina2})
        Collega(b, &QPushButton::clicked, this, [this] { close(); });
    Collega(ButtonAggRete_Pagina1, &QPushButton::clicked, this, [this] { AggiornaGriglia(); });
    Collega(ButtonNuovaScheda, &QPushButton::clicked, this, [this] { ButtonNuovaSchedaClick(); });
    Collega(ButtonEliminaScheda, &QPushButton::clicked, this, [this] { ButtonEliminaSchedaClick(); });
    // The flag tells which list is brought up to date before the week is generated: false for page
    // 1, true for page 2.
    Collega(ButtonGeneraSettimana_Pagina1, &QPushButton::clicked, this, [this] { generaSettimanaClick(false); });
    Collega(ButtonGeneraSettimana_Pagina2, &QPushButton::clicked, this, [this] { generaSettimanaClick(true); });
    Collega(ButtonAggRete_Pagina2, &QPushButton::clicked, this, [this] { AggiornaGrigliaTuttiApp(); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { stampaClick(); });
    Collega(ButtonAzzeraScheda, &QPushButton::clicked, this, [this] { ButtonAzzeraSchedaClick(); });
    Collega(ButtonNuovaSerie, &QPushButton::clicked, this, [this] { ButtonNuovaSerieClick(); });
    Collega(ButtonNuovo, &QPushButton::clicked, this, [this] { NuovaRiga(); });
    Collega(ButtonNuovoPiuUno, &QPushButton::clicked, this, [this] { NuovaRigaPiuUno(); });
    Collega(ButtonGeneraNuovoF3, &QPushButton::clicked, this, [this] { NuovaRigaComeUltimo(); });
    Collega(ButtonElimina, &QPushButton::clicked, this, [this] { EliminaRiga(); });
    Collega(ButtonPiuUnMinuto, &QPushButton::clicked, this, [this] { spostaDiMinuti(1); });
    Collega(ButtonMenoUnMinuto, &QPushButton::clicked, this, [this] { spostaDiMinuti(-1); });
    Collega(ButtonRicercheF4_Pagina1, &QPushButton::clicked, this, [this] { ButtonRicercheF4_Pagina1Click(); });
    Collega(ButtonRicercheF4_Pagina2, &QPushButton::clicked, this, [this] { ButtonRicercheF4_Pagina2Click(); });
    Collega(ButtonEditaClienteF5_Pagina1, &QPushButton::clicked, this, [this] { ButtonEditaClienteF5_Pagina1Click(); });
    Collega(ButtonEditaClienteF5_Pagina2, &QPushButton::clicked, this, [this] { ButtonEditaClienteF5_Pagina2Click(); });
    Collega(ButtonFatturazF7_Pagina1, &QPushButton::clicked, this, [this] { ButtonFatturazF7_Pagina1Click(); });
    Collega(ButtonFatturazF7_Pagina2, &QPushButton::clicked, this, [this] { ButtonFatturazF7_Pagina2Click(); });
    Collega(ButtonDuplicaF3, &QPushButton::clicked, this, [this] { ButtonDuplicaF3Click(); });
    Collega(ButtonMostraCollF6_Pagina1, &QPushButton::clicked, this, [] { Avviso("Da implementare"); });
}

void TAgendaForm::collegaMenu()
{
    const auto daFare = [] { Avviso("Da implementare"); };
    // One table pairs each item with its command. For the items that exist in both menus the flag
    // is true for the rows of page 1 and false for those of page 2; the two appointment items
    // instead call the same GestioneScheda, with no flag.
    const std::pair<QAction *, std::function<void()>> collegamenti[] = {
        {Impostazionistatusscheda1, [this] { Impostazionistatusscheda1Click(); }},
        {Inserimentoappuntamento1, [this] { GestioneScheda(); }},
        {Inserimentoappuntamento2, [this] { GestioneScheda(); }},
        {Liberarigadaapp1, [this] { Liberarigadaapp1Click(); }},
        {Liberarigadaappuntamento1, [this] { Liberarigadaappuntamento1Click(); }},
        {Assegnacoloreapp1, [this] { Assegnacoloreapp1Click(); }},
        {Cambiastanzadellinterascheda1, [this] { Cambiastanzadellinterascheda1Click(); }},
        {Cambiocoloreorario1, [this] { Cambiocoloreorario1Click(); }},
        {RinumerazioneAppuntamenti1, [this] { RinumerazioneAppuntamenti1Click(); }},
        {Editazioneestesa1, [this] { Editazioneestesa1Click(); }},
        {Fatturazioneciclo1, [this] { Fatturazioneciclo1Click(); }},
        {RiempicomeRigaSopra1, [this] { riempiComeRigaSopra(true); }},
        {RiempicomeRigaSopra2, [this] { riempiComeRigaSopra(false); }},
        {Segnafatturato1, [this] { segnaRiga(true, Fatturato); }},
        {Segnafatturato2, [this] { segnaRiga(false, Fatturato); }},
        {Segnapagato1, [this] { segnaRiga(true, Pagato); }},
        {Segnapagato2, [this] { segnaRiga(false, Pagato); }},
        {InserisciValore1, [this] { segnaRiga(true, Valore); }},
        {Inseriscivalore2, [this] { segnaRiga(false, Valore); }},
        {NascondiMostranomepaziente1, [this] { NascondiMostranomepaziente1Click(); }},
        {Stampaappuntamentipaziente1, [this] { Stampaappuntamentipaziente1Click(); }},
        {RiportaRadiografia1, [this] { riportaRadiografia(true); }},
        {RiportaRadiografia2, [this] { riportaRadiografia(false); }},
        {Stampaetichetteradiografie1, [this] { Stampaetichetteradiografie1Click(); }},
        {Impegnostanze1, [this] { Impegnostanze1Click(); }},
        {Trovaprimoappuntamentodisponibile1, [this] { Trovaprimoappuntamentodisponibile1Click(); }},
        {Inseriscinotetramitegestionecontatti1, daFare},
        {Consultatuttelenotedigestionecontatti1, daFare},
        {Eliminanotecollegateingestionecontatti1, daFare},
        {SchedaBrimo1, [this] { schedaBrimo(false); }},
        {PreventiviBrimo1, [this] { schedaBrimo(true); }},
        {Richiami1, [this] { Richiami1Click(); }},
    };
    for (const auto &[azione, comando] : collegamenti)
        Collega(azione, &QAction::triggered, this, comando);
    // the x-ray item answers for the row under the cursor when its menu opens
    connect(PopupMenuDettagli, &QMenu::aboutToShow, this, [this] { abilitaRiportaRadiografia(true); });
    // Each menu passes its own page, so that the item is judged on the grid the menu belongs to.
    connect(PopupMenuTuttiApp, &QMenu::aboutToShow, this, [this] { abilitaRiportaRadiografia(false); });
}

// "Tutti app." opens the selection of the mode in force.
void TAgendaForm::tuttiAppClick()
{
    // Modes 2 and 4 work on chosen professionals, which SelezionaTuttiAppProf hands to its dialog;
    // modes 0, 1 and 3 drop them on entry, so their dialog asks for dates and hours only.
    if (modo_ == 2 || modo_ == 4)
        SelezionaTuttiAppProf();
    else
        SelezionaTuttiApp();
}

// The week is generated on the list of the page it is asked from, brought up to date first.
void TAgendaForm::generaSettimanaClick(bool pagina2)
{
    if (pagina2)
        AggiornaGrigliaTuttiApp();
    else
        AggiornaGriglia();
    // Reached from page 2 too, it turns to page 1 when the week is generated, because it ends in
    // mode 0.
    GeneraSettimana();
}

void TAgendaForm::stampaClick()
{
    AggiornaGriglia();
    ApriStampaAppuntamenti(this);
}

void TAgendaForm::nascondiNomeScaduto()
{
    // If a cell is being edited when the time runs out, nothing is hidden: a column at or above 0
    // means the quick-edit box is open. The count begins again when a list of rows is next laid
    // out.
    TimerNascondiNomePazienteAuto->stop();
    // the menu stays on "shown": the next list shows the name again
    if (EditEditazioneRapida->Colonna() < 0)
        NascondiNomePaziente(false);
}

// ---------------------------------------------------------------- start

void TAgendaForm::inizializza(const QDate &giorno)
{
    // Prepares the state the first list depends on, then opens it. Settings, times and the
    // hidden-name flag must be in place before EffettuaSelezione, because the preparation of the
    // queries and the layout of the columns read them.
    TTabXForm *tx = TabX();
    CaricaIconaCuravel(this);
    ImpostaTitolo("Agenda appuntamenti");

    // Transazione2 starts where it is used, which restarts it anyway
    IBTransaction *tr = tx->IBDatabase1()->DefaultTransaction();
    // The auxiliary queries run in this transaction, and AssicuraPrestazioniStatus below receives
    // it through QueryAux1.
    if (tr)
        tr->Assicura();

    if (Impostazione::Attiva(tx, Chiave::AbilitaArchiviAlt))
        MostraEsito(DataModule()->ConnettiArchivioAlt());

    sel_.professionisti.clear();
    sel_.giorni.clear();
    sel_.prestazioni.clear();
    sel_.colori.clear();
    // Both ends on the same day: the range dialog first proposes a single day.
    sel_.dataInizio = sel_.dataFine = giorno;
    sel_.filtro = 0;
    nomeNascosto_ = false;

    imp_ = ImpostazioniAgenda::Leggi(tx);
    // Without settings the hours proposed run from 8:00 to 20:00.
    sel_.oraInizio = oraImpostazione(tx, Chiave::OraInizioDefault, QTime(8, 0));
    sel_.oraFine = oraImpostazione(tx, Chiave::OraFineDefault, QTime(20, 0));

    // A database error here is reported and the window opens all the same.
    if (imp_.RiportoStatus) {
        try {
            AssicuraPrestazioniStatus(QueryAux1->Database(), QueryAux1->Transaction());
        } catch (const IBError &) {
            MessageDlg("Errore interno durante l'inizializzazione delle prestazioni default di status", TipoMsg::Error,
                       mbOK);
        }
    }

    if (Impostazione::Attiva(tx, Chiave::AbilitaDecodificaProf))
        PanelDescrProfApp->show();

    // the users' names are read when a row first shows an operator
    ComboCodOperatore->clear();
    ComboDescrOperatore->clear();
    // Cleared together with the boxes, so that operatoreCambiato loads the names at the first
    // operator that is not empty.
    operatoriCaricati_ = false;

    NascondiMostranomepaziente1->setText("Nascondi nome paziente");
    larghezze_.Leggi(tx);
    PersonalizzaVisualizzazioneVociPopUp();

    if (Impostazione::Attiva(tx, Chiave::NascondiNomePazienteAuto)) {
        const std::optional<int> secondi = Impostazione::Intero(tx, Chiave::SecondiNascondiNomePazienteAuto);
        // Seconds become milliseconds: 30 gives 30000. A missing setting gives 0, and
        // colonneDettagli starts the timer only above 0, so the name then stays visible even
        // though the property is set.
        TimerNascondiNomePazienteAuto->setInterval(secondi ? *secondi * 1000 : 0);
        TimerNascondiNomePazienteAuto->setProperty("armato", true);
    }

    // Opens the list of the starting day. The constructor may still move to a professional and an
    // hour afterwards, which needs this list open.
    EffettuaSelezione(0);
    // read in the lists' transaction, just started: no transaction of its own
    CaricaPosizione(tr && tr->InTransaction() ? tr : nullptr);
}

// Fills the two boxes in step, one entry in each for every user, so that an index found among the
// codes also serves for the names.
void TAgendaForm::caricaOperatori()
{
    // Set before reading, so a failed read is not tried again at each change of row; only a new
    // inizializza clears it.
    operatoriCaricati_ = true;
    ComboCodOperatore->clear();
    ComboDescrOperatore->clear();
    try {
        for (const auto &[nome, codice] : TabX()->ElencoUtenti()) {
            ComboDescrOperatore->addItem(nome);
            ComboCodOperatore->addItem(codice);
        }
    } catch (const IBError &) {
        // without the users' names the operator label stays empty
    }
}

// ---------------------------------------------------------------- selection modes

void TAgendaForm::EffettuaSelezione(int modo)
{
    // Puts a selection in force from what the caller has left in sel_. Mode 0 is one day, 1 a
    // range of dates, 2 chosen professionals, all on page 1; 3 and 4 list the rows of many sheets
    // on page 2, the latter with the professional's filters. Each case clears the filters that do
    // not belong to it, so none left from an earlier mode narrows the new list.
    modo_ = modo;
    // All the marks of every mode are taken off first; each case then shows just its own, with no
    // need to know the previous mode.
    ButtonGiornoPrec->hide();
    ButtonGiornoSucc->hide();
    ShapeData_Pagina1->hide();
    ShapeRangeDate_Pagina1->hide();
    ShapeSelProf->hide();
    ButtonTuttiApp_Pagina1->setText("&Tutti app.");
    ButtonTuttiApp_Pagina2->setText("&Tutti app.");
    StaticData->setText(FormatiLibreria().DateToStr(sel_.dataInizio));
    // Follows the line above because the weekday is worked out from the text of StaticData. On
    // page 1 the date of the current sheet then takes its place.
    dataCambiata();
    ButtonNuovaSerie->hide();
    switch (modo) {
    case 0:
        ButtonGiornoPrec->show();
        ButtonGiornoSucc->show();
        ShapeData_Pagina1->show();
        sel_.professionisti.clear();
        sel_.giorni.clear();
        sel_.prestazioni.clear();
        sel_.colori.clear();
        // The list opens before the page turns: setCurrentIndex can fire paginaCambiata, which
        // then finds the new list already in place.
        MostraAppuntamenti();
        NotebookAgenda->setCurrentIndex(0);
        break;
    case 1:
        ShapeRangeDate_Pagina1->show();
        sel_.professionisti.clear();
        sel_.giorni.clear();
        sel_.prestazioni.clear();
        sel_.colori.clear();
        MostraAppuntamenti();
        NotebookAgenda->setCurrentIndex(0);
        break;
    // The professionals stay, being the selection itself; weekdays, services and colours are
    // dropped.
    case 2:
        ShapeSelProf->show();
        ButtonTuttiApp_Pagina1->setText("&Tutti app. prof.");
        ButtonTuttiApp_Pagina2->setText("&Tutti app. prof.");
        sel_.giorni.clear();
        sel_.prestazioni.clear();
        sel_.colori.clear();
        MostraAppuntamenti();
        NotebookAgenda->setCurrentIndex(0);
        break;
    case 3:
        sel_.professionisti.clear();
        sel_.giorni.clear();
        sel_.prestazioni.clear();
        sel_.colori.clear();
        MostraTuttiApp();
        NotebookAgenda->setCurrentIndex(1);
        break;
    // Nothing is cleared: professionals, weekdays, services, colours and filter all take part in
    // this list.
    case 4:
        ButtonNuovaSerie->show();
        MostraTuttiApp();
        NotebookAgenda->setCurrentIndex(1);
        break;
    default: break;
    }
}

// Moves the day by delta and selects it alone. Only dataInizio changes: the end date may be left
// behind until correggiDataFine brings it level.
void TAgendaForm::giorno(int delta)
{
    sel_.dataInizio = sel_.dataInizio.addDays(delta);
    EffettuaSelezione(0);
}

// Keeps the range from running backwards before a dialog shows it. After a step from the 10th to
// the 11th, dataInizio is the 11th and dataFine still the 10th: the end becomes the 11th.
void TAgendaForm::correggiDataFine()
{
    if (sel_.dataFine < sel_.dataInizio)
        sel_.dataFine = sel_.dataInizio;
}

// Here the start gives way, not the end: from 21:00 to 20:00 becomes 20:00 to 20:00.
void TAgendaForm::correggiOraInizio()
{
    if (sel_.oraFine < sel_.oraInizio)
        sel_.oraInizio = sel_.oraFine;
}

// Like the other Seleziona methods, it gives the dialog a copy of the values. Only a confirmed
// dialog reaches the Applica method; on cancel, or with no dialog function installed, sel_ and the
// lists stay as they are.
void TAgendaForm::SelezionaData()
{
    ValoriSelezione v;
    v.dataInizio = sel_.dataInizio;
    auto &dlg = DialoghiSelezione();
    if (dlg && dlg(DialogoAgenda::Data, RifDataModule, v))
        ApplicaData(v.dataInizio);
}

// Corrects the end date in sel_ itself, so the correction stays even if the dialog is then
// cancelled.
void TAgendaForm::SelezionaRangeDate()
{
    correggiDataFine();
    ValoriSelezione v;
    v.dataInizio = sel_.dataInizio;
    v.dataFine = sel_.dataFine;
    auto &dlg = DialoghiSelezione();
    if (dlg && dlg(DialogoAgenda::RangeDate, RifDataModule, v))
        ApplicaRangeDate(v.dataInizio, v.dataFine);
}

// Passes the professionals already chosen, so the dialog can start from the selection in force.
void TAgendaForm::SelezionaProf()
{
    correggiDataFine();
    ValoriSelezione v;
    v.dataInizio = sel_.dataInizio;
    v.dataFine = sel_.dataFine;
    v.professionisti = sel_.professionisti;
    auto &dlg = DialoghiSelezione();
    if (dlg && dlg(DialogoAgenda::SelProf, RifDataModule, v))
        ApplicaSelProf(v.dataInizio, v.dataFine, v.professionisti);
}

// Hours and dates are both put in order first, as the dialog proposes the two ranges together.
void TAgendaForm::SelezionaTuttiApp()
{
    correggiDataFine();
    correggiOraInizio();
    ValoriSelezione v;
    v.dataInizio = sel_.dataInizio;
    v.dataFine = sel_.dataFine;
    v.oraInizio = sel_.oraInizio;
    v.oraFine = sel_.oraFine;
    auto &dlg = DialoghiSelezione();
    if (dlg && dlg(DialogoAgenda::TuttiApp, RifDataModule, v))
        ApplicaTuttiApp(v.dataInizio, v.dataFine, v.oraInizio, v.oraFine);
}

// Hands over the whole selection, filters included, so that from mode 4 the dialog can reopen on
// the choices in force. The values come back in v and are taken up by ApplicaTuttiAppProf.
void TAgendaForm::SelezionaTuttiAppProf()
{
    correggiOraInizio();
    ValoriSelezione v;
    v.dataInizio = sel_.dataInizio;
    v.dataFine = sel_.dataFine;
    v.oraInizio = sel_.oraInizio;
    v.oraFine = sel_.oraFine;
    v.professionisti = sel_.professionisti;
    v.giorni = sel_.giorni;
    v.prestazioni = sel_.prestazioni;
    v.colori = sel_.colori;
    v.filtro = sel_.filtro;
    auto &dlg = DialoghiSelezione();
    if (dlg && dlg(DialogoAgenda::TuttiAppProf, RifDataModule, v))
        ApplicaTuttiAppProf(v);
}

void TAgendaForm::ApplicaData(const QDate &giorno)
{
    sel_.dataInizio = giorno;
    EffettuaSelezione(0);
}

// Stores both dates before changing mode, since EffettuaSelezione prepares the query from sel_.
void TAgendaForm::ApplicaRangeDate(const QDate &inizio, const QDate &fine)
{
    sel_.dataInizio = inizio;
    sel_.dataFine = fine;
    EffettuaSelezione(1);
}

// The professionals are kept in the form used by the lists, as quoted entries: CodiceDaVoce is
// applied where the bare code is needed.
void TAgendaForm::ApplicaSelProf(const QDate &inizio, const QDate &fine, const QStringList &professionisti)
{
    sel_.dataInizio = inizio;
    sel_.dataFine = fine;
    sel_.professionisti = professionisti;
    EffettuaSelezione(2);
}

void TAgendaForm::ApplicaTuttiApp(const QDate &inizio, const QDate &fine, const QTime &oraInizio, const QTime &oraFine)
{
    sel_.dataInizio = inizio;
    sel_.dataFine = fine;
    sel_.oraInizio = oraInizio;
    sel_.oraFine = oraFine;
    EffettuaSelezione(3);
}

// Takes hours, weekdays, services, colours and filter. Dates and professionals remain those
// already in sel_, normally set by mode 2.
void TAgendaForm::ApplicaTuttiAppProf(const ValoriSelezione &v)
{
    sel_.oraInizio = v.oraInizio;
    sel_.oraFine = v.oraFine;
    sel_.giorni = v.giorni;
    sel_.prestazioni = v.prestazioni;
    sel_.colori = v.colori;
    sel_.filtro = v.filtro;
    EffettuaSelezione(4);
}

// ---------------------------------------------------------------- the three lists

ColonneElenchi TAgendaForm::colonneElenchi() const { return {imp_.AttivaColoriSuSt, imp_.AppNum}; }

// Run before either main list is opened. The lists are closed first, so no query is still reading
// when their transaction is handled.
void TAgendaForm::riavviaTransazione()
{
    chiudiListe();
    // the lists read what is committed when they open again; the writes of
    // an agenda that owns its context begin from there too
    TransazioneListe->Assicura();
    RiavviaScrittureProprie();
}

void TAgendaForm::chiudiListe()
{
    // The widths are taken while grids and models still hold their columns; after the lists are
    // suspended there would be nothing sure to measure.
    larghezze_.Conserva(GridDettagli, SourceDettagli, false);
    larghezze_.Conserva(GridTuttiApp, SourceTuttiApp, true);
    // The box stands over a cell that is about to go, so it closes along with the list.
    EditEditazioneRapida->Chiudi();
    // The decoded phone numbers last as long as the lists: dropping them here makes the next
    // opening look them up again.
    telefoni_.clear();
    // The grids hear of a list only when it opens again, keeping its columns
    // as laid out if its fields are the same; one left closed loses them in
    // svuotaListeChiuse. A list closed shows its start when it opens again.
    for (auto [q, m, g] : liste()) {
        g->horizontalScrollBar()->setValue(0);
        g->verticalScrollBar()->setValue(0);
        // The model is suspended before its query closes, so that a repaint in between does not
        // read from a closed query.
        m->Sospendi();
        q->Close();
    }
    // a list closing makes its current record change when it opens again
    ultimoIdPagina1_ = ultimoIdPagina2_ = ultimoOperatore_ = QStringLiteral("\x01");
}

// A list still closed shows nothing, its columns neither.
void TAgendaForm::svuotaListeChiuse()
{
    // When page 2 opens, for example, the two queries of page 1 stay closed: their models reload
    // here and come up empty.
    for (auto [q, m, g] : liste())
        if (!q->Active())
            m->Ricarica();
}

// Each list as query, model and grid together, so that closing and emptying treat the three alike.
std::array<std::tuple<IBQuery *, TModelloAgenda *, QTableView *>, 3> TAgendaForm::liste() const
{
    return {{{QueryAppuntamenti, SourceAppuntamenti, GridAppuntamenti},
             {QueryDettagli, SourceDettagli, GridDettagli},
             {QueryTuttiApp, SourceTuttiApp, GridTuttiApp}}};
}

// Opens a prepared query, loads its rows in the model, lays out the columns and puts the cursor on
// the first row. It does not notify: the caller decides when, so that a row can be looked for
// first.
void TAgendaForm::apriLista(IBQuery *q, TModelloAgenda *m, QTableView *g)
{
    q->Open();
    // The old value is kept and put back instead of simply clearing the flag, as an opening can
    // happen inside a stretch that already holds notifications back.
    const bool prima = sincronizzando_;
    sincronizzando_ = true;
    m->RicaricaRighe();
    if (m == SourceAppuntamenti)
        ImpostaColonneSchede(GridAppuntamenti, SourceAppuntamenti);
    else
        colonneDettagli(g, m, m == SourceTuttiApp);
    // Keeps the column the cursor was in if it is still visible, else takes the first visible one:
    // with column 0 hidden and 1 shown, the cursor goes to 1. A hidden current cell would take the
    // keyboard where nothing can be seen.
    int colonna = g->currentIndex().column();
    if (colonna < 0 || g->isColumnHidden(colonna)) {
        colonna = 0;
        while (colonna < m->columnCount() && g->isColumnHidden(colonna))
            ++colonna;
    }
    if (m->rowCount() > 0)
        g->setCurrentIndex(m->index(0, colonna));
    sincronizzando_ = prima;
    // The grid's move to the first row was not passed on to the query, because the flag was up, so
    // the query is brought there by hand.
    q->First();
}

// Takes the query where the user moved the grid. It ignores moves made by code and those that
// reach it while the list is closed.
void TAgendaForm::sincronizzaCursore(IBQuery *q, QTableView *g)
{
    if (sincronizzando_ || !q->Active())
        return;
    const int riga = g->currentIndex().row();
    // With no current row the query stays where it is, and the notification still runs.
    if (riga >= 0)
        q->MoveTo(riga);
    notificaCorrente(q);
}

// The opposite of sincronizzaCursore: brings the grid to the record the query has found, usually
// after a Locate. It does not notify; callers do so right after.
void TAgendaForm::vaiARiga(IBQuery *q, TModelloAgenda *m, QTableView *g)
{
    // RecNo counts from 1 and grid rows from 0: record 5 is row 4. With no current record the row
    // falls below 0 and nothing moves.
    const int riga = q->RecNo() - 1;
    if (riga < 0)
        return;
    // The row must be in the model before an index to it can be made; the cursor could not be set
    // on a row not yet loaded.
    m->PrelevaFino(riga);
    int colonna = std::max(0, g->currentIndex().column());
    const bool prima = sincronizzando_;
    sincronizzando_ = true;
    g->setCurrentIndex(m->index(riga, colonna));
    sincronizzando_ = prima;
    // Sets the query on the row again, whatever loading the rows did to its position.
    q->MoveTo(riga);
}

// Tells the rest of the form about the current record, but only when it differs from the last one
// told. An empty or closed list counts as an empty id. Since chiudiListe resets the remembered
// values to a character that no empty id equals, the first call after a reopening always goes
// through, even with no rows.
void TAgendaForm::notificaCorrente(IBQuery *q)
{
    const bool righe = q->Active() && !q->IsEmpty();
    if (q == QueryAppuntamenti) {
        const QString id = righe ? q->FieldByName("ID").AsString() : QString();
        if (id != ultimoIdPagina1_) {
            ultimoIdPagina1_ = id;
            EditID_Pagina1->setText(id);
            // This is what opens the rows: it calls MostraDettaglioAppuntamenti, which in turn
            // notifies for QueryDettagli.
            schedaCorrenteCambiata();
        }
    } else if (q == QueryDettagli) {
        const QString op = righe ? q->FieldByName("OPERATORE").AsString() : QString();
        // Written at every call, outside the comparison: two rows by the same operator can have
        // different dates of last change.
        LabelDataUltimaMo->setText(righe ? q->FieldByName("DATAULTIMAMODIFICA").AsString() : QString());
        if (op != ultimoOperatore_) {
            ultimoOperatore_ = op;
            EditOperatore->setText(op);
            operatoreCambiato();
        }
    } else if (q == QueryTuttiApp) {
        const QString id = righe ? q->FieldByName("ID").AsString() : QString();
        if (id != ultimoIdPagina2_) {
            ultimoIdPagina2_ = id;
            EditID_Pagina2->setText(id);
            rigaTuttiAppCambiata();
        }
    }
}

void TAgendaForm::MostraAppuntamenti()
{
    // the lists not opened again by the end, even on an error, show empty
    const auto svuota = qScopeGuard([this] { svuotaListeChiuse(); });
    // Closes all three lists, not just this one, so the rows of page 2 do not survive a return to
    // page 1.
    riavviaTransazione();
    PreparaElencoSchede(*QueryAppuntamenti, modo_, sel_);
    apriLista(QueryAppuntamenti, SourceAppuntamenti, GridAppuntamenti);
    // With the flag set, the caller first finds its own sheet and then notifies by itself;
    // otherwise the rows of the first sheet are loaded here.
    if (!sospendiNotifica_)
        notificaCorrente(QueryAppuntamenti);
}

// Reopens only the rows, for another sheet. The transaction is not restarted, so the rows are read
// in the same one as the list of sheets beside them.
void TAgendaForm::MostraDettaglioAppuntamenti(const QString &idScheda)
{
    // Has to come before the closing, as in chiudiListe: the widths set by the user are read from
    // the columns of the outgoing list.
    larghezze_.Conserva(GridDettagli, SourceDettagli, false);
    EditEditazioneRapida->Chiudi();
    QueryDettagli->Close();
    PreparaElencoRighe(*QueryDettagli, idScheda, colonneElenchi());
    apriLista(QueryDettagli, SourceDettagli, GridDettagli);
    notificaCorrente(QueryDettagli);
}

void TAgendaForm::MostraTuttiApp()
{
    const auto svuota = qScopeGuard([this] { svuotaListeChiuse(); });
    // The sheets and rows of page 1 are closed here too and stay closed; the guard above then
    // empties their grids.
    riavviaTransazione();
    PreparaElencoTuttiApp(*QueryTuttiApp, modo_, sel_, colonneElenchi());
    apriLista(QueryTuttiApp, SourceTuttiApp, GridTuttiApp);
    notificaCorrente(QueryTuttiApp);
}

// ---------------------------------------------------------------- columns

void TAgendaForm::colonneDettagli(QTableView *g, TModelloAgenda *m, bool pagina2)
{
    // Lays out the columns of a list of rows just opened, for either page. The saved widths go on
    // last, over the standard layout.
    ImpostaColonneRighe(g, m, pagina2, imp_.AbilitaNote1, imp_.TelefonoDecodificato);
    const int nome = m->ColonnaPerNome("COGNOMENOME");
    // A list without the name column gives an index below 0, and there is nothing to hide or to
    // time.
    if (nome >= 0) {
        // A name hidden by choice stays hidden in every new list. Otherwise, if the automatic
        // hiding is set up with a time above 0, each opening shows the name and starts the count
        // from the beginning.
        if (nomeNascosto_)
            ImpostaVisibileColonna(g, nome, false);
        else if (TimerNascondiNomePazienteAuto->property("armato").toBool() &&
                 TimerNascondiNomePazienteAuto->interval() > 0)
            TimerNascondiNomePazienteAuto->start();
    }
    larghezze_.Ripristina(g, m, pagina2);
}

// ---------------------------------------------------------------- current records

void TAgendaForm::schedaCorrenteCambiata()
{
    // Follows the sheet under the cursor: date, weekday, professional's description, rows and then
    // the status, which is looked at once the rows are loaded.
    const bool righe = QueryAppuntamenti->Active() && !QueryAppuntamenti->IsEmpty();
    // With no sheets the label shows the first day of the selection, and the rows are opened for
    // an empty id.
    StaticData->setText(righe ? QueryAppuntamenti->FieldByName("DATA").AsString()
                              : FormatiLibreria().DateToStr(sel_.dataInizio));
    dataCambiata();
    LabelDescrProfApp->setText(righe ? QueryAppuntamenti->FieldByName("DESCRPROFAPP").AsString() : QString());
    MostraDettaglioAppuntamenti(EditID_Pagina1->text());
    GestioneStatusScheda_Pagina1();
}

void TAgendaForm::rigaTuttiAppCambiata() { GestioneStatusScheda_Pagina2(); }

// Reads the weekday back from the label, so StaticData must be written before each call; a text
// that is not a date leaves the weekday blank.
void TAgendaForm::dataCambiata()
{
    const std::optional<QDate> d = FormatiLibreria().StrToDate(StaticData->text());
    StaticGiornoSettimana->setText(d ? NomeGiorno(*d) : QString());
}

// Turns the operator's code into a name, loading the users the first time one is needed. An
// unknown or empty code, or a failed load, gives an empty label.
void TAgendaForm::operatoreCambiato()
{
    if (!operatoriCaricati_ && !EditOperatore->text().isEmpty())
        caricaOperatori();
    const int i = ComboCodOperatore->findText(EditOperatore->text(), Qt::MatchExactly);
    // The test for an empty code stands beside the index because an entry with an empty code could
    // otherwise match a row without an operator.
    LabelOperatore->setText(i >= 0 && !EditOperatore->text().isEmpty() ? ComboDescrOperatore->itemText(i) : QString());
}

void TAgendaForm::paginaCambiata(int pagina)
{
    // The buttons listed follow the page. Those in neither list, such as the refresh and print
    // buttons, keep the state they had.
    const QList<QPushButton *> pagina1 = {ButtonGiornoPrec,
                                          ButtonGiornoSucc,
                                          ButtonData_Pagina1,
                                          ButtonRangeDate_Pagina1,
                                          ButtonSelProf_Pagina1,
                                          ButtonTuttiApp_Pagina1,
                                          ButtonChiudi_Pagina1,
                                          ButtonGeneraNuovoF3,
                                          ButtonRicercheF4_Pagina1,
                                          ButtonEditaClienteF5_Pagina1,
                                          ButtonMostraCollF6_Pagina1,
                                          ButtonFatturazF7_Pagina1,
                                          ButtonPiuUnMinuto,
                                          ButtonMenoUnMinuto,
                                          ButtonNuovo,
                                          ButtonElimina,
                                          ButtonNuovaScheda,
                                          ButtonEliminaScheda,
                                          ButtonAzzeraScheda,
                                          ButtonGeneraSettimana_Pagina1};
    const QList<QPushButton *> pagina2 = {ButtonData_Pagina2,
                                          ButtonRangeDate_Pagina2,
                                          ButtonSelProf_Pagina2,
                                          ButtonTuttiApp_Pagina2,
                                          ButtonNuovaSerie,
                                          ButtonChiudi_Pagina2,
                                          ButtonDuplicaF3,
                                          ButtonRicercheF4_Pagina2,
                                          ButtonEditaClienteF5_Pagina2,
                                          ButtonMostraCollF6_Pagina2,
                                          ButtonFatturazF7_Pagina2,
                                          ButtonGeneraSettimana_Pagina2};
    // Everything goes off first and then the page in view comes on, so the result does not depend
    // on the page before.
    for (QPushButton *b : pagina1 + pagina2)
        b->setEnabled(false);
    for (QPushButton *b : pagina == 0 ? pagina1 : pagina2)
        b->setEnabled(true);
    // Must stay last: enabling the buttons after it would undo what the sheet's status has just
    // done to them.
    if (pagina == 0)
        GestioneStatusScheda_Pagina1();
    else
        GestioneStatusScheda_Pagina2();
}

// ---------------------------------------------------------------- refresh

bool TAgendaForm::locateRiga(IBQuery *q, const QString &ora, const QString &stanza, const QString &id)
{
    // The search goes by hour and minute, with seconds dropped: 08:15:30 is looked for as 08:15. A
    // time that cannot be read, or a closed list, finds nothing.
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora);
    if (!t || !q->Active())
        return false;
    const QTime minuto(t->hour(), t->minute());
    // A null id, not merely an empty one, means the rows of a single sheet, where time and room
    // are enough. On page 2 the same time and room can occur in many sheets, so there the sheet's
    // id joins the search.
    if (id.isNull())
        return q->Locate({"ORA", "CODICESTANZA"}, {minuto, stanza});
    return q->Locate({"ID", "ORA", "CODICESTANZA"}, {id, minuto, stanza});
}

void TAgendaForm::AggiornaGriglia()
{
    // Reopens the lists of page 1 and returns to the same sheet, row and column. All of it is
    // noted first, because reopening closes the queries it is read from.
    QString id, colonna;
    bool riga = false;
    if (QueryAppuntamenti->Active() && !QueryAppuntamenti->IsEmpty())
        id = QueryAppuntamenti->FieldByName("ID").AsString();
    if (QueryDettagli->Active() && !QueryDettagli->IsEmpty()) {
        riga = true;
        RigaIdScheda = id;
        // Written as hours and minutes, the form in which locateRiga reads it back.
        RigaOra = QueryDettagli->FieldByName("ORA").AsTime().toString("hh:mm");
        RigaStanza = QueryDettagli->FieldByName("CODICESTANZA").AsString();
        // The column is noted by field name rather than by number, so it is found again even if
        // the fields of the reopened list have changed places.
        colonna = SourceDettagli->NomeCampo(GridDettagli->currentIndex().column());
    }

    // one notification, for the sheet found again, instead of one for the first sheet too
    sospendiNotifica_ = true;
    MostraAppuntamenti();
    sospendiNotifica_ = false;
    // If the sheet is gone the cursor stays on the first one, and the same time and room are then
    // looked for among its rows.
    if (!id.isEmpty() && QueryAppuntamenti->Locate({"ID"}, {id}))
        vaiARiga(QueryAppuntamenti, SourceAppuntamenti, GridAppuntamenti);
    // Loads the rows of the sheet reached; the search for the row below relies on them.
    notificaCorrente(QueryAppuntamenti);
    if (riga && locateRiga(QueryDettagli, RigaOra, RigaStanza)) {
        vaiARiga(QueryDettagli, SourceDettagli, GridDettagli);
        notificaCorrente(QueryDettagli);
    }
    const int c = colonna.isEmpty() ? -1 : SourceDettagli->ColonnaPerNome(colonna);
    if (c >= 0 && QueryDettagli->Active() && !QueryDettagli->IsEmpty()) {
        // Only the column changes here, the row has been notified already: the flag spares a
        // second notification.
        sincronizzando_ = true;
        GridDettagli->setCurrentIndex(SourceDettagli->index(QueryDettagli->RecNo() - 1, c));
        sincronizzando_ = false;
    }
    if (GridDettagli->isEnabled() && isVisible())
        GridDettagli->setFocus();
}

// The same return for page 2, where one query holds both sheet and row, so the sheet's id is part
// of the search.
void TAgendaForm::AggiornaGrigliaTuttiApp()
{
    QString id, ora, stanza, colonna;
    if (QueryTuttiApp->Active() && !QueryTuttiApp->IsEmpty()) {
        colonna = SourceTuttiApp->NomeCampo(GridTuttiApp->currentIndex().column());
        id = QueryTuttiApp->FieldByName("ID").AsString();
        ora = QueryTuttiApp->FieldByName("ORA").AsTime().toString("hh:mm");
        stanza = QueryTuttiApp->FieldByName("CODICESTANZA").AsString();
        RigaIdScheda = id;
        RigaOra = ora;
        RigaStanza = stanza;
    }
    // Notifies for the first row; if the old row is found, a second notification follows for it.
    MostraTuttiApp();
    if (!id.isEmpty() && locateRiga(QueryTuttiApp, ora, stanza, id)) {
        vaiARiga(QueryTuttiApp, SourceTuttiApp, GridTuttiApp);
        notificaCorrente(QueryTuttiApp);
    }
    const int c = colonna.isEmpty() ? -1 : SourceTuttiApp->ColonnaPerNome(colonna);
    if (c >= 0 && QueryTuttiApp->Active() && !QueryTuttiApp->IsEmpty()) {
        sincronizzando_ = true;
        GridTuttiApp->setCurrentIndex(SourceTuttiApp->index(QueryTuttiApp->RecNo() - 1, c));
        sincronizzando_ = false;
    }
    if (isVisible())
        GridTuttiApp->setFocus();
}

// Notes the row on which a command will act. In modes 0 to 2 the sheet's id comes from the list of
// sheets and the rest from its rows; in 3 and 4 all three come from the same row. With no current
// row it gives false and leaves the previous values, so the answer must be checked before using
// them.
bool TAgendaForm::RiempiSlotCorrente()
{
    if (modo_ <= 2) {
        if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty() || !QueryDettagli->Active() ||
            QueryDettagli->IsEmpty())
            return false;
        RigaIdScheda = QueryAppuntamenti->FieldByName("ID").AsString();
        RigaOra = QueryDettagli->FieldByName("ORA").AsTime().toString("hh:mm");
        RigaStanza = QueryDettagli->FieldByName("CODICESTANZA").AsString();
        return true;
    }
    if (!QueryTuttiApp->Active() || QueryTuttiApp->IsEmpty())
        return false;
    RigaIdScheda = QueryTuttiApp->FieldByName("ID").AsString();
    RigaOra = QueryTuttiApp->FieldByName("ORA").AsTime().toString("hh:mm");
    RigaStanza = QueryTuttiApp->FieldByName("CODICESTANZA").AsString();
    return true;
}

// Reopens the lists on a row named by the caller, not on the current one: after a time has been
// moved from 08:15 to 08:30, passing 08:30 follows the appointment to its new place. The column is
// left to the caller, as in digitazione.
void TAgendaForm::RiapriERiposiziona(const QString &idScheda, const QString &ora, const QString &stanza)
{
    RigaIdScheda = idScheda;
    RigaOra = ora;
    RigaStanza = stanza;
    if (modo_ <= 2) {
        // As in AggiornaGriglia, one notification for the sheet wanted instead of a first one for
        // the top of the list.
        sospendiNotifica_ = true;
        MostraAppuntamenti();
        sospendiNotifica_ = false;
        if (!idScheda.isEmpty() && QueryAppuntamenti->Locate({"ID"}, {idScheda}))
            vaiARiga(QueryAppuntamenti, SourceAppuntamenti, GridAppuntamenti);
        notificaCorrente(QueryAppuntamenti);
        if (locateRiga(QueryDettagli, ora, stanza)) {
            vaiARiga(QueryDettagli, SourceDettagli, GridDettagli);
            notificaCorrente(QueryDettagli);
        }
        return;
    }
    MostraTuttiApp();
    if (locateRiga(QueryTuttiApp, ora, stanza, idScheda)) {
        vaiARiga(QueryTuttiApp, SourceTuttiApp, GridTuttiApp);
        notificaCorrente(QueryTuttiApp);
    }
}

// ---------------------------------------------------------------- typing on the row grids

bool TAgendaForm::eventFilter(QObject *o, QEvent *e)
{
    // The quick-edit box: Return and Enter confirm and go no further, while the loss of focus runs
    // its command and is still passed on, since the box needs it too.
    if (o == EditEditazioneRapida) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                EseguiComando(this, [this] { EditEditazioneRapidaKeyPress(); });
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            EseguiComando(this, [this] { EditEditazioneRapidaExit(); });
        }
        return TFormCuravel::eventFilter(o, e);
    }
    if ((o == GridDettagli || o == GridTuttiApp) && e->type() == QEvent::ShortcutOverride) {
        // F2, F11 and F12 act through the key map, on release, whatever their
        // items' state: their shortcuts only show the key
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->modifiers() == Qt::NoModifier &&
            (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F11 || k->key() == Qt::Key_F12)) {
            // Accepting this event tells Qt to deliver the key as an ordinary key press instead of
            // firing the shortcut that shows it in the menu.
            e->accept();
            return true;
        }
    }
    if ((o == GridDettagli || o == GridTuttiApp) &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool pagina1 = o == GridDettagli;
        // the key map acts on release; its press goes nowhere else
        if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12 && k->key() != Qt::Key_F1 && k->key() != Qt::Key_F10) {
            // A key held down sends repeated releases marked as auto-repeat; leaving them out runs
            // the command once, when the key is really let go.
            if (e->type() == QEvent::KeyRelease && !k->isAutoRepeat()) {
                EseguiComando(this, [&] { tasto(pagina1, k->key(), k->modifiers()); });
            }
            // Press and release both stop here, even for keys that tasto does nothing with, such
            // as F6. F1 and F10 do not enter this branch and reach their menu items.
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            const QString t = k->text();
            // A printable character starts typing on the cell. Control and Alt combinations are
            // left to the shortcuts, while Shift is allowed for capitals; Return and the arrows
            // have no printable text and keep their usual effect.
            if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                EseguiComando(this, [&] { digitazione(pagina1, t); });
                return true;
            }
        }
    }
    return TFormCuravel::eventFilter(o, e);
}

// The function keys without a popup item (F1, F10 and the Alt keys are the
// items' shortcuts). Page 1 acts whatever the sheet status did to the buttons;
// page 2 only through an enabled button.
bool TAgendaForm::tasto(bool pagina1, int t, Qt::KeyboardModifiers)
{
    QTableView *g = pagina1 ? GridDettagli : GridTuttiApp;
    auto *m = static_cast<TModelloAgenda *>(g->model());
    // F5 acts on the client only with the cursor in the client code column; elsewhere the key is
    // answered with false and does nothing.
    const bool colonnaCliente = m->NomeCampo(g->currentIndex().column()).toUpper() == "CODICECLIENTE";
    if (pagina1) {
        switch (t) {
        case Qt::Key_F2: Stampaappuntamentipaziente1Click(); return true;
        case Qt::Key_F11: riportaRadiografia(true); return true;
        case Qt::Key_F12: Stampaetichetteradiografie1Click(); return true;
        case Qt::Key_F3: NuovaRigaComeUltimo(); return true;
        case Qt::Key_F4: ButtonRicercheF4_Pagina1Click(); return true;
        case Qt::Key_F5:
            if (!colonnaCliente)
                return false;
            ButtonEditaClienteF5_Pagina1Click();
            return true;
        case Qt::Key_F7: ButtonFatturazF7_Pagina1Click(); return true;
        case Qt::Key_F8: spostaDiMinuti(1); return true;
        case Qt::Key_F9: spostaDiMinuti(-1); return true;
        default: return false;
        }
    }
    switch (t) {
    case Qt::Key_F11: riportaRadiografia(false); return true;
    case Qt::Key_F3:
        if (!ButtonDuplicaF3->isEnabled())
            return false;
        ButtonDuplicaF3Click();
        return true;
    case Qt::Key_F4:
        if (!ButtonRicercheF4_Pagina2->isEnabled())
            return false;
        ButtonRicercheF4_Pagina2Click();
        return true;
    case Qt::Key_F5:
        if (!colonnaCliente || imp_.AbBloccoAge)
            return false;
        ButtonEditaClienteF5_Pagina2Click();
        return true;
    case Qt::Key_F7:
        if (!ButtonFatturazF7_Pagina2->isEnabled())
            return false;
        ButtonFatturazF7_Pagina2Click();
        return true;
    default: return false;
    }
}

// Handles the first character typed on a cell. Only the service and time columns accept it; in any
// other column the list is refreshed and nothing is written.
void TAgendaForm::digitazione(bool pagina1, const QString &testo)
{
    QTableView *g = pagina1 ? GridDettagli : GridTuttiApp;
    TModelloAgenda *m = pagina1 ? SourceDettagli : SourceTuttiApp;
    // Read before the refresh, which reloads the model, and used again at the end to return to the
    // same column.
    const QString colonna = m->NomeCampo(g->currentIndex().column()).toUpper();
    // The list is brought up to date before the row is locked, so the user writes on what is in
    // the archive now.
    if (pagina1)
        AggiornaGriglia();
    else
        AggiornaGrigliaTuttiApp();
    // After the refresh there may be no rows left to write on.
    if (!RiempiSlotCorrente())
        return;
    const QString id = RigaIdScheda, stanza = RigaStanza;
    QString ora = RigaOra;
    IBQuery *lista = pagina1 ? QueryDettagli : QueryTuttiApp;
    bool scritto = false;
    if (colonna == "TIPOPRESTAZIONE") {
        // held until right before the write: another user holding the row stops here
        BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
        if (!blocco)
            return;
        scritto = AssegnaValorePC(DataModule(), id, ora, stanza, testo);
    } else {
        // another user holding the row, or one who changed it meanwhile, stops
        // here; held until the new time takes it again for its write
        BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
        if (!blocco)
            return;
        // Outside the time column the comparison is false, so AssegnaOrario is not called and the
        // method ends at the test below.
        scritto = colonna == "ORA" && AssegnaOrario(this, DataModule(), id, stanza, ora, testo);
    }
    if (!scritto)
        return;
    // The locks live in the blocks above, so they are already gone when the lists reopen.
    RiapriERiposiziona(id, ora, stanza);
    IBQuery *q = pagina1 ? QueryDettagli : QueryTuttiApp;
    const int c = m->ColonnaPerNome(colonna);
    if (c >= 0 && q->Active() && !q->IsEmpty())
        g->setCurrentIndex(m->index(q->RecNo() - 1, c));
    g->setFocus();
}

// ---------------------------------------------------------------- modal positioning

void TAgendaForm::Posiziona(const QString &data, const QString &professionista, const QString &ora)
{
    // Moves an open window to a day, a professional and an hour, as the constructor does for a new
    // one. A date that cannot be read changes nothing.
    const std::optional<QDate> d = FormatiLibreria().StrToDate(data);
    if (!d)
        return;
    sel_.dataInizio = *d;
    EffettuaSelezione(0);
    posizionaSu(professionista, ora);
}

void TAgendaForm::posizionaSu(const QString &professionista, const QString &ora)
{
    // Needs the sheets of the day already open. Without a professional, or if he has no sheet in
    // the list, the cursor stays where it is and the hour is not looked at.
    if (professionista.isEmpty() || !QueryAppuntamenti->Locate({"CODICEPROFESSIONISTA"}, {professionista}))
        return;
    vaiARiga(QueryAppuntamenti, SourceAppuntamenti, GridAppuntamenti);
    // Must come before the search for the hour: this call loads the rows of the sheet just
    // reached.
    notificaCorrente(QueryAppuntamenti);
    if (ora.isEmpty())
        return;
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora);
    // Only the time is compared, so with several rooms at that time the cursor goes to the row
    // Locate finds. If there is none it stays on the first row.
    if (t && QueryDettagli->Locate({"ORA"}, {QTime(t->hour(), t->minute())})) {
        vaiARiga(QueryDettagli, SourceDettagli, GridDettagli);
        notificaCorrente(QueryDettagli);
    }
}

// ---------------------------------------------------------------- sheets

QString TAgendaForm::ProfessionistaScheda() const
{
    // A closed list, or one with no current record, gives an empty code instead of reading a field
    // that is not there.
    if (!QueryAppuntamenti->Active() || QueryAppuntamenti->Eof())
        return {};
    return QueryAppuntamenti->FieldByName("CODICEPROFESSIONISTA").AsString();
}

void TAgendaForm::ButtonNuovaSchedaClick()
{
    AggiornaGriglia();
    const bool modo2 = modo_ == 2;
    // In mode 2 the dialog starts from the first chosen professional and the first date; in the
    // other modes it gets an empty code and a null date.
    const QString prof =
        modo2 && !sel_.professionisti.isEmpty() ? CodiceDaVoce(sel_.professionisti.first()) : QString();
    const EsitoSchede e = NuovaScheda(RifDataModule, this, prof, modo2 ? sel_.dataInizio : QDate());
    if (e.professionista.isEmpty() && !e.ok)
        return; // cancelled
    sel_.dataInizio = e.dataIniziale;
    // The new selection covers what was created: one day, a whole week or the range given. A week
    // that starts on the 5th ends on the 11th, six days later.
    sel_.dataFine = e.tipo == TNuovaScForm::GiornoSingolo       ? e.dataIniziale
                    : e.tipo == TNuovaScForm::SettimanaCompleta ? e.dataIniziale.addDays(6)
                                                                : e.dataFinale;
    // Only the professional of the new sheets stays selected, and mode 2 shows them with their
    // dates.
    sel_.professionisti = {LetteraleSQL(e.professionista)};
    if (e.ok)
        EffettuaSelezione(2);
}

void TAgendaForm::ButtonEliminaSchedaClick()
{
    AggiornaGriglia();
    const bool modo2 = modo_ == 2;
    // In mode 2 the proposal is the first chosen professional over the whole range of dates; in
    // the other modes it is the professional of the current sheet, for the first day only.
    const QString prof = modo2 ? (sel_.professionisti.isEmpty() ? QString() : CodiceDaVoce(sel_.professionisti.first()))
                               : ProfessionistaScheda();
    const EsitoSchede e =
        EliminaScheda(RifDataModule, this, prof, sel_.dataInizio, modo2 ? sel_.dataFine : sel_.dataInizio);
    if (!e.ok)
        return;
    sel_.dataInizio = e.dataIniziale;
    sel_.dataFine = e.tipo == TEliminaScForm::SchedaCorrente ? e.dataIniziale : e.dataFinale;
    sel_.professionisti = {LetteraleSQL(e.professionista)};
    // Ends on the same professional and period, so the user sees what is left after the deletion.
    EffettuaSelezione(2);
}

bool TAgendaForm::GeneraSettimana()
{
    // The proposal: the Monday of this week on an empty agenda, else the latest
    // sheet's day, or the first Monday after it.
    QDate proposta = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    // curavel-aree: contesto (the latest sheet's day read in the agenda's writes, where the week is generated)
    if (const std::optional<QDate> ultimo = UltimoGiornoSchede(TabX()->IBDatabase1(), TabX()->IBTransaction1())) {
        // Qt numbers the days from Monday as 1. A latest sheet on Saturday, 6, moves 2 days on;
        // one on Tuesday, 2, moves 6; a Monday is proposed as it stands.
        proposta = *ultimo;
        if (proposta.dayOfWeek() != 1)
            proposta = proposta.addDays(8 - proposta.dayOfWeek());
    }
    QDate lunedi = proposta;
    // The namespace is written out to reach the free function: the bare name would find this
    // method. Its answer is below 0 when cancelled, 0 when interrupted and above 0 when completed.
    const int esito = curavel::GeneraSettimana(RifDataModule, this, lunedi);
    if (esito < 0)
        return false; // cancelled: date and lists stay
    // Set for an interrupted week too, although only a completed one reopens the lists.
    sel_.dataInizio = lunedi;
    sel_.dataFine = lunedi.addDays(6);
    if (esito == 0) {
        // the sheets generated before the failure stay: the user must know the week is incomplete
        Avviso("Attenzione: la generazione della settimana si è interrotta.\r\n"
               "Le schede generate prima dell'interruzione restano in archivio");
        return false;
    }
    // Shows the Monday of the new week; dataFine keeps its Sunday for the next range dialog.
    EffettuaSelezione(0);
    return true;
}

// ---------------------------------------------------------------- closing

// The keys of the day (F10 first of all) work as soon as the window appears.
void TAgendaForm::showEvent(QShowEvent *e)
{
    TFormCuravel::showEvent(e);
    // The grid of the page in view gets the keyboard, since the shortcuts of the menus answer only
    // when their own grid has the focus.
    QTableView *g = NotebookAgenda->currentWidget() == Pagina2 ? GridTuttiApp : GridDettagli;
    if (g->isEnabled())
        g->setFocus();
}

void TAgendaForm::closeEvent(QCloseEvent *e)
{
    // Stopped first, so the name is not hidden on lists that are being taken down.
    TimerNascondiNomePazienteAuto->stop();
    EditEditazioneRapida->Chiudi();
    // Widths are collected from both grids and then saved in one go, while the models still have
    // their queries and the context is still there.
    larghezze_.Conserva(GridDettagli, SourceDettagli, false);
    larghezze_.Conserva(GridTuttiApp, SourceTuttiApp, true);
    larghezze_.Salva(TabX());
    sel_.professionisti.clear();
    sel_.giorni.clear();
    sel_.prestazioni.clear();
    sel_.colori.clear();
    if (AperturaAutonoma) {
        // the queries go before the connection they point at is freed with the context
        for (TModelloAgenda *m : {SourceAppuntamenti, SourceDettagli, SourceTuttiApp})
            m->SetQuery(nullptr);
        // The queries go before the transactions they run in. They are children of the form, and
        // deleting a child early also takes it off its parent, so the form does not free it again.
        for (IBQuery *q : {QueryAppuntamenti, QueryDettagli, QueryTuttiApp, QueryAux1, QueryAux2, QueryVer})
            delete q;
        // Cleared so that no pointer is left to a freed object. The list methods use these
        // pointers without testing them, so none may be called from here on.
        QueryAppuntamenti = QueryDettagli = QueryTuttiApp = QueryAux1 = QueryAux2 = QueryVer = nullptr;
        delete Transazione2;
        delete TransazioneListe;
        Transazione2 = TransazioneListe = nullptr;
    }
    // The base class closes last, after everything that hangs on the connection has been let go.
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- starters

namespace {
Avvio avvioAgenda()
{
    // Installed at every start and before the form exists, so the selection buttons have their
    // dialogs from the first click.
    InstallaDialoghiSelezioneAgenda();
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita;
    // Only a recipe: the form is made when the start calls it with its data module. With no date
    // given, it opens on today.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TAgendaForm(nullptr, dm); };
    return a;
}
} // namespace

// Opens the agenda on the current day with the common start.
void AvviaAgendaForm(int utente, int finestra) { AvviaFinestra(utente, finestra, avvioAgenda()); }

void AvviaModalAgendaForm(int utente, const QString &data, const QString &professionista, const QString &ora)
{
    // Starts from the same checks and dialogs as the ordinary opening and replaces only the way
    // the form is made. The texts are captured by value, so the function holds its own copies.
    Avvio a = avvioAgenda();
    // the window opens on the day asked: one selection, of that day
    a.creaForm = [data, professionista, ora](TDataModuleCuravelF **dm) -> TFormCuravel * {
        return new TAgendaForm(nullptr, dm, data, professionista, ora);
    };
    AvviaFinestraModale(utente, a);
}

} // namespace curavel
