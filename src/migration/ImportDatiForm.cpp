/*
 * Runs the import window that copies tables of the old Paradox files, or of the older Firebird
 * archive, into the current archive. Opening the window builds the list of known tables, each row
 * marked chosen (1), not chosen (0) or unreachable (-1), and the run goes through the chosen rows
 * in list order until one fails. A table described by a MembroImport passes through one
 * Importazione: target emptied, source opened, fields found, duplicates looked for, rows written,
 * generator and summary done. QueryFDB1 does the writing in the transaction scritture_, committed
 * or rolled back once per table, so tables finished before a failure stay imported. The flag esito
 * carries the outcome from step to step.
 */
#include "migration/ImportDatiForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "foundation/ApriDatabase.h"
#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "migration/ArchivioVecchio.h"
#include "migration/ElencoTabelle.h"
#include "migration/TabelleImport.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// The Percorso value that marks a row as coming from the older archive; with another value the row
// is a Paradox table and Percorso leads to its folder. The choice of source, the look-up of the
// entry and the handling of numbers turn on it.
const QString kFirebird = QStringLiteral("FIREBIRD");

int percento(qint64 parte, qint64 tutto)
{
    // Rounds to the nearest whole percent, so 1 of 3 gives 33 and 2 of 3 gives 67. A total of zero
    // gives 0 instead of a division by zero.
    return tutto > 0 ? int(std::lround(double(parte) * 100.0 / double(tutto))) : 0;
}

} // namespace

// ---------------------------------------------------------------- the list's model

int TModelloTabelle::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(righe_->size()); }
// The list is flat: a valid parent is a cell, and a cell has no children, hence zero rows and
// columns under it.
int TModelloTabelle::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TModelloTabelle::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(righe_->size()))
        return {};
    // The model keeps no copy: it reads the form's own vector through a pointer, so a change there
    // shows as soon as the view asks again. Whoever changes the vector must call Ricarica or
    // RigaCambiata afterwards.
    const RigaTabelle &r = (*righe_)[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(r.Nome) : index.column() == 1 ? QVariant(r.Percorso) : QVariant(r.S);
    case Qt::BackgroundRole:
        // chosen rows stand out in the desktop's colour, the others in the window's
        return r.S == 1 ? QColor(0x00, 0x80, 0x80) : QColor(Qt::white);
    // Grey text marks a row that cannot be chosen (-1), white goes on the coloured background of a
    // chosen one (1), black on the white of one left out (0).
    case Qt::ForegroundRole: return r.S == -1 ? QColor(Qt::gray) : r.S == 1 ? QColor(Qt::white) : QColor(Qt::black);
    default: return {};
    }
}

QVariant TModelloTabelle::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Nome") : section == 1 ? QStringLiteral("Percorso") : QStringLiteral("S");
}

void TModelloTabelle::Ricarica()
{
    // The vector has already changed when this runs, so the reset only makes the view read
    // everything again. A reset also drops the view's current cell, which is why callers set it
    // again afterwards.
    beginResetModel();
    endResetModel();
}

// Repaints the three cells of one row and, unlike a reset, leaves the current cell where it is.
void TModelloTabelle::RigaCambiata(int riga) { emit dataChanged(index(riga, 0), index(riga, 2)); }

// ---------------------------------------------------------------- the window

TImportDatiForm::TImportDatiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ImportDatiForm"));
    auto *esterno = new QVBoxLayout(this);

    NotebookImportDati = new QStackedWidget(this);
    NotebookImportDati->setObjectName(QStringLiteral("NotebookImportDati"));
    esterno->addWidget(NotebookImportDati, 1);
    TabSetImportDati = new QTabBar(this);
    TabSetImportDati->setObjectName(QStringLiteral("TabSetImportDati"));
    TabSetImportDati->setShape(QTabBar::RoundedSouth);
    for (const char *t : {"Import", "Integrazione", "Prestaz. Consigliate"})
        TabSetImportDati->addTab(QString::fromUtf8(t));
    esterno->addWidget(TabSetImportDati);

    // page "Import"
    auto *pagina = new QWidget(NotebookImportDati);
    pagina->setObjectName(QStringLiteral("PaginaImport"));
    NotebookImportDati->addWidget(pagina);
    auto *g = new QGridLayout(pagina);
    Label2 = Etichetta(pagina, QStringLiteral("Label2"), QStringLiteral("Tabelle da importare"));
    Label3 = Etichetta(pagina, QStringLiteral("Label3"), QStringLiteral("Riepilogo"));
    Label1 = Etichetta(pagina, QStringLiteral("Label1"), QStringLiteral("F3 o doppio click per selez. / deselez."));
    GridTabelle = new QTableView(pagina);
    GridTabelle->setObjectName(QStringLiteral("GridTabelle"));
    GridTabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    GridTabelle->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridTabelle->verticalHeader()->setDefaultSectionSize(18);
    // Keys typed in the grid reach eventFilter before the table view handles them; F3 and the
    // search by typing depend on this.
    GridTabelle->installEventFilter(this);
    // The model gets the address of TabTabelle, not its content, so the list can be filled later
    // by InizializzaElencoImport.
    SourceTabelle = new TModelloTabelle(&TabTabelle, this);
    GridTabelle->setModel(SourceTabelle);
    GridTabelle->setColumnWidth(0, 110);
    GridTabelle->setColumnWidth(1, 190);
    GridTabelle->setColumnWidth(2, 30);
    GridTabelle->setMinimumWidth(380);
    ButtonSelTutto = Pulsante(pagina, QStringLiteral("ButtonSelTutto"), QStringLiteral("&Selez. Tutto"));
    ButtonDeselTutto = Pulsante(pagina, QStringLiteral("ButtonDeselTutto"), QStringLiteral("&Deselez. Tutto"));
    ButtonImporta = Pulsante(pagina, QStringLiteral("ButtonImporta"), QStringLiteral("&Importa"));
    ButtonChiudi = Pulsante(pagina, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    CheckClientiPX = new QCheckBox(QStringLiteral("Clienti PX"), pagina);
    CheckClientiPX->setObjectName(QStringLiteral("CheckClientiPX"));
    CheckDatiIncompInClass1 = new QCheckBox(QStringLiteral("Importa check"), pagina);
    CheckDatiIncompInClass1->setObjectName(QStringLiteral("CheckDatiIncompInClass1"));
    Label4 = Etichetta(
        pagina, QStringLiteral("Label4"),
        QStringLiteral("Dati incompleti\r\ncome\r\nClassificazione 1\r\n(CLCLI1 firebird)").replace("\r\n", "\n"));
    MemoRiepilogo = new QPlainTextEdit(pagina);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoRiepilogo->setLineWrapMode(QPlainTextEdit::NoWrap);

    PanelImportDati2 = new QFrame(pagina);
    PanelImportDati2->setObjectName(QStringLiteral("PanelImportDati2"));
    PanelImportDati2->setFrameShape(QFrame::StyledPanel);
    auto *pv = new QVBoxLayout(PanelImportDati2);
    LabelProgresso1 = Etichetta(PanelImportDati2, QStringLiteral("LabelProgresso1"), QString());
    BarraProgresso1 = new QProgressBar(PanelImportDati2);
    BarraProgresso1->setObjectName(QStringLiteral("BarraProgresso1"));
    LabelProgresso2 = Etichetta(PanelImportDati2, QStringLiteral("LabelProgresso2"), QString());
    BarraProgresso2 = new QProgressBar(PanelImportDati2);
    BarraProgresso2->setObjectName(QStringLiteral("BarraProgresso2"));
    for (QProgressBar *b : {BarraProgresso1, BarraProgresso2})
        b->setRange(0, 100);
    pv->addWidget(LabelProgresso1);
    pv->addWidget(BarraProgresso1);
    pv->addWidget(LabelProgresso2);
    pv->addWidget(BarraProgresso2);
    PanelImportDati2->hide();

    auto *pulsanti = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonSelTutto, ButtonDeselTutto, ButtonImporta, ButtonChiudi,
                                                       CheckClientiPX, CheckDatiIncompInClass1, Label4})
        pulsanti->addWidget(w);
    pulsanti->addStretch(1);
    g->addWidget(Label2, 0, 0);
    g->addWidget(Label3, 0, 2);
    g->addWidget(GridTabelle, 1, 0);
    g->addLayout(pulsanti, 1, 1);
    g->addWidget(MemoRiepilogo, 1, 2);
    g->addWidget(Label1, 2, 0);
    g->addWidget(PanelImportDati2, 2, 2);
    g->setColumnStretch(2, 1);

    // pages "Integrazione" and "Prestaz. Consigliate"
    for (const char *nome : {"PaginaIntegrazione", "PaginaPrestazConsigliate"}) {
        // The pages are added in the order of the tabs, after "Import" at index 0; the two calls
        // that follow fetch them by index 1 and 2, so this order must not change alone.
        auto *p = new QWidget(NotebookImportDati);
        p->setObjectName(QString::fromLatin1(nome));
        NotebookImportDati->addWidget(p);
    }
    creaPaginaIntegrazione(NotebookImportDati->widget(1));
    creaPaginaPrestazConsigliate(NotebookImportDati->widget(2));

    TimerRicerca = new QTimer(this);
    TimerRicerca->setObjectName(QStringLiteral("TimerRicerca"));
    // Three seconds without a key end a search by typing; ricercaIncrementale restarts the count
    // at each character.
    TimerRicerca->setInterval(3000);

    TTabXForm *t = TabX();
    // Writes go through a transaction that belongs to this window, so ending a table's import does
    // not end the one the rest of the program uses on the same database.
    scritture_ = new TransazionePropria(this, t->IBDatabase1());
    // curavel-aree: contesto (the import's writes take the context's options)
    scritture_->Params = t->IBTransaction1()->Params;
    // The older archive is read in a second transaction on its own database, closed separately at
    // the end of each table.
    letturaVecchio_ = new TransazionePropria(this, t->IBDatabase2());
    // curavel-aree: contesto (the old archive's reads take the context's options for it)
    letturaVecchio_->Params = t->IBTransaction2()->Params;
    QueryFDB1 = new IBQuery(this, t->IBDatabase1(), scritture_);
    QueryFDB1->setObjectName(QStringLiteral("QueryFDB1"));
    QueryFDBVintrelOld = new IBQuery(this, t->IBDatabase2(), letturaVecchio_);
    QueryFDBVintrelOld->setObjectName(QStringLiteral("QueryFDBVintrelOld"));

    Collega(ButtonSelTutto, &QPushButton::clicked, this, &TImportDatiForm::ButtonSelTuttoClick);
    Collega(ButtonDeselTutto, &QPushButton::clicked, this, &TImportDatiForm::ButtonDeselTuttoClick);
    Collega(ButtonImporta, &QPushButton::clicked, this, &TImportDatiForm::ButtonImportaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(GridTabelle, &QTableView::doubleClicked, this, &TImportDatiForm::GridTabelleDblClick);
    Collega(TimerRicerca, &QTimer::timeout, this, &TImportDatiForm::TimerRicercaTimer);
    Collega(CheckClientiPX, &QCheckBox::clicked, this, &TImportDatiForm::CheckClientiPXClick);
    // Connected after the tabs were added, so adding the first one does not call cambioPagina
    // during construction; Inizializzazione calls it by hand for page 0.
    Collega(TabSetImportDati, &QTabBar::currentChanged, this, &TImportDatiForm::cambioPagina);

    resize(900, 560);
    Inizializzazione();
}

TImportDatiForm::~TImportDatiForm() = default;

int TImportDatiForm::SituazioneForm() const { return DataModule()->Situazioni().FormImportDati; }

void TImportDatiForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    AperturaAutonoma = false;
    setWindowTitle("Import dati paradox - Utente: " + TabX()->GetNomeUser() + " - Ditta: " + TabX()->Ditta());
    // read before the progress window gives this one its native window: a
    // place applied afterwards would move the client area, not the frame
    CaricaPosizione();
    // Must come before the list is built, since the FIREBIRD rows are looked up in the older
    // archive. The result is not examined here: the window opens in either case, and apriSorgente
    // later tells a closed archive from a missing table.
    apriArchivioVecchio();

    // A small notice kept up while each listed table is checked; it has neither bar nor cancel
    // button because the check reports no progress and is not interrupted.
    TInfoElabForm info(this);
    info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
    info.Label2->setText(QStringLiteral("Analisi tabelle"));
    info.Label2->setAlignment(Qt::AlignCenter);
    info.BarraProgresso->hide();
    info.ButtonAnnulla->hide();
    info.Mostra();

    NotebookImportDati->setCurrentIndex(0);
    cambioPagina(0);
    InizializzaElencoImport();
    info.hide();
}

bool TImportDatiForm::apriArchivioVecchio() { return ApriArchivioVecchio(TabX(), this); }

void TImportDatiForm::InizializzaElencoImport()
{
    // Rows are appended to TabTabelle, so a caller that rebuilds the list must empty it first, as
    // CheckClientiPXClick does. This first reset makes the view forget the rows that were there.
    SourceTabelle->Ricarica();
    const QString lavoro = TabX()->GetV(ChiaveContesto::LavoroDir);
    for (int i = 0; i < NumeroVociElenco; ++i) {
        // CLIENTI is the one entry with two possible sources; the check box decides which of them
        // is listed in its place.
        const VoceElenco &v = QLatin1String(ElencoTabelle[i].nome) == QLatin1String("CLIENTI")
                                  ? ElencoClienti(CheckClientiPX->isChecked())
                                  : ElencoTabelle[i];
        // A row starts as chosen and drops to -1 only if its table is not found, so a fresh list
        // proposes importing everything that can be reached.
        RigaTabelle r{QString::fromLatin1(v.nome), QString::fromLatin1(v.percorso), 1};
        if (r.Percorso == kFirebird) {
            if (!CheckTabellaFDBVintrelOld(r.Nome)) {
                r.S = -1;
                Riga("Tabella " + r.Nome + " (archivio vintrel) non trovata");
            }
        } else {
            QString cartella;
            try {
                // The first call turns the work folder and the entry's path into a folder, the
                // second adds the table's name to it. Either the path or the check of the file may
                // throw, and both cases only make the row unavailable, without stopping the list.
                cartella = PercorsoParadox(lavoro, r.Percorso);
                TabellaParadox::Verifica(PercorsoParadox(cartella, QString(), r.Nome));
            } catch (const ParadoxError &) {
                r.S = -1;
            }
            if (r.S == -1)
                Riga("Tabella " + r.Nome + " (" + r.Percorso + ") non accessibile");
        }
        TabTabelle.push_back(r);
    }
    // The rows were appended without telling the model, so the view learns of them here. The
    // current cell is set only afterwards, because the reset would drop it.
    SourceTabelle->Ricarica();
    if (!TabTabelle.empty())
        GridTabelle->setCurrentIndex(SourceTabelle->index(0, 0));
}

void TImportDatiForm::AbilitaControlliImport(bool abilita)
{
    for (QPushButton *b : {ButtonSelTutto, ButtonDeselTutto, ButtonImporta, ButtonChiudi})
        b->setEnabled(abilita);
}

bool TImportDatiForm::CheckTabellaPX(const QString &cartella, const QString &file)
{
    return bool(ApriTabellaVecchia(TableBDE1, cartella, file));
}

bool TImportDatiForm::CheckTabellaFDBVintrelOld(const QString &tabella)
{
    // Looks in the older archive (IBDatabase2); CheckTabellaFDB asks the same of the archive being
    // written (IBDatabase1). Swapping the two would test the wrong side of the import.
    return TabellaPresente(TabX()->IBDatabase2(), tabella);
}

bool TImportDatiForm::CheckTabellaFDB(const QString &tabella)
{
    return TabellaPresente(TabX()->IBDatabase1(), tabella);
}

void TImportDatiForm::Riga(const QString &testo) { MemoRiepilogo->appendPlainText(testo); }

int TImportDatiForm::rigaCorrente() const
{
    // Gives -1 when no cell is current, which callers must test before using it as an index.
    const QModelIndex i = GridTabelle->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// ---------------------------------------------------------------- choosing rows

void TImportDatiForm::GridTabelleDblClick()
{
    // Flips the current row between 1 and 0; F3 comes here too. A row at -1 is left alone, so a
    // table that was not found can never become chosen by hand.
    const int r = rigaCorrente();
    if (r < 0 || r >= int(TabTabelle.size()) || TabTabelle[size_t(r)].S == -1)
        return;
    RigaTabelle &riga = TabTabelle[size_t(r)];
    riga.S = riga.S == 1 ? 0 : 1;
    SourceTabelle->RigaCambiata(r);
}

void TImportDatiForm::selezionaTutto(int valore)
{
    // The row is noted before the reset, which would lose it, and made current again at the end in
    // the first column. Rows at -1 keep their mark, so "select all" chooses only reachable tables.
    const int r = rigaCorrente();
    for (RigaTabelle &riga : TabTabelle)
        if (riga.S != -1)
            riga.S = valore;
    SourceTabelle->Ricarica();
    if (r >= 0)
        GridTabelle->setCurrentIndex(SourceTabelle->index(r, 0));
}

void TImportDatiForm::ButtonSelTuttoClick() { selezionaTutto(1); }
void TImportDatiForm::ButtonDeselTuttoClick() { selezionaTutto(0); }

bool TImportDatiForm::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridTabelle) {
        // F3 acts on release and the search on press. Returning true keeps the event from the
        // grid, whose own keyboard search would otherwise move the cell as well.
        if (evento->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F3) {
            EseguiComando(this, [this] { GridTabelleDblClick(); });
            return true;
        }
        if (evento->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(evento);
            const QString t = k->text();
            // Only printable text feeds the search. Combinations with Ctrl or Alt go on to the
            // normal handling, so the buttons' Alt shortcuts keep working, and so do arrows and
            // function keys, which carry no printable text.
            if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                EseguiComando(this, [this, t] { ricercaIncrementale(t); });
                return true;
            }
        }
    }
    return TFormCuravel::eventFilter(oggetto, evento);
}

void TImportDatiForm::ricercaIncrementale(const QString &carattere)
{
    TimerRicerca->stop();
    // Characters add up until the timer clears them: "f" then "a" looks for the first name
    // beginning with "fa", case ignored, always from the top of the list. Without a match the
    // current cell stays where it was.
    ricerca_ += carattere;
    const QModelIndex corrente = GridTabelle->currentIndex();
    // The search works only from the name column. A space typed anywhere in the text suspends it
    // until the timer empties the text.
    if (corrente.isValid() && corrente.column() == 0 && !ricerca_.isEmpty() && !ricerca_.contains(QLatin1Char(' '))) {
        for (size_t i = 0; i < TabTabelle.size(); ++i)
            if (TabTabelle[i].Nome.startsWith(ricerca_, Qt::CaseInsensitive)) {
                GridTabelle->setCurrentIndex(SourceTabelle->index(int(i), 0));
                break;
            }
    }
    TimerRicerca->start();
}

void TImportDatiForm::TimerRicercaTimer()
{
    // The timer repeats by nature, so it is stopped here and runs again only after the next
    // character.
    TimerRicerca->stop();
    ricerca_.clear();
}

void TImportDatiForm::CheckClientiPXClick()
{
    // The list must be empty before it is rebuilt, or every table would appear twice. The rebuild
    // also brings every reachable row back to chosen, so earlier choices are lost.
    TabTabelle.clear();
    MemoRiepilogo->clear();
    InizializzaElencoImport();
}

// ---------------------------------------------------------------- the run

void TImportDatiForm::ButtonImportaClick()
{
    // Counted first because the number serves three times: to refuse an empty choice, to word the
    // question and as the total of the upper progress bar.
    int n = 0;
    for (const RigaTabelle &r : TabTabelle)
        if (r.S == 1)
            ++n;
    if (n == 0) {
        MessageDlg(QStringLiteral("Selezionare almeno una tabella da importare"), TipoMsg::Warning, mbOK, this);
        return;
    }
    const QString domanda = n == 1 ? QStringLiteral("Avviare l'importazione della tabella selezionata?")
                                   : "Avviare l'importazione delle " + QString::number(n) + " tabelle selezionate?";
    if (MessageDlg(domanda, TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    // every selected table is emptied before its rows come in: what the
    // archive holds is named before it goes, and nothing goes unless asked
    const QStringList piene = TabellePiene();
    // Asked only when a target holds rows, and before anything is written: until this answer the
    // run has only read, so refusing leaves the archive as it was.
    if (!piene.isEmpty() &&
        MessageDlg("Le seguenti tabelle dell'archivio contengono dati che verranno sostituiti dall'importazione:\r" +
                       piene.join(QStringLiteral("\r")) + "\rSostituire i dati di queste tabelle?",
                   TipoMsg::Warning, mbYesNo | mbPredefinitoNo, this) != mrYes)
        return;

    MemoRiepilogo->clear();
    Riga(QStringLiteral("Inizio elaborazione"));
    BarraProgresso1->setValue(0);
    BarraProgresso2->setValue(0);
    PanelImportDati2->show();
    PanelImportDati2->repaint();

    // the run takes no input until it ends: it only repaints its progress
    bool riuscito = true;
    // Here i numbers the chosen tables from 1 while r walks the whole list. With four chosen
    // tables the bar shows 25 while the first is under way and 100 while the last is, not after
    // it.
    int i = 1;
    // The first failure ends the loop. The tables before it are already committed and stay
    // imported; those after it are not touched.
    for (size_t r = 0; r < TabTabelle.size() && riuscito; ++r) {
        const RigaTabelle riga = TabTabelle[r];
        if (riga.S != 1)
            continue;
        BarraProgresso1->setValue(percento(i, n));
        LabelProgresso1->setText("Tabella " + riga.Nome + " (" + QString::number(i) + " di " + QString::number(n) +
                                 ")");
        LabelProgresso1->repaint();
        BarraProgresso1->repaint();
        riuscito = Importa(riga);
        ++i;
    }
    // After a failure neither the closing line nor the final message appears, as the step that
    // failed has already shown its own.
    if (riuscito)
        Riga(QStringLiteral("Fine elaborazione"));
    PanelImportDati2->hide();
    PanelImportDati2->repaint();
    SourceTabelle->Ricarica();
    if (!TabTabelle.empty())
        GridTabelle->setCurrentIndex(SourceTabelle->index(0, 0));
    if (riuscito)
        MessageDlg(QStringLiteral("Elaborazione completata"), TipoMsg::Information, mbOK, this);
}

const VoceElenco *TImportDatiForm::VoceDi(const RigaTabelle &riga)
{
    // Finds the list entry a row was made from. The name alone is not enough, so the kind of
    // source must match as well; for CLIENTI the variant is picked from the row itself and not
    // from the check box. Null means no such entry, and callers handle it.
    for (int i = 0; i < NumeroVociElenco; ++i) {
        const VoceElenco &v = QLatin1String(ElencoTabelle[i].nome) == QLatin1String("CLIENTI")
                                  ? ElencoClienti(riga.Percorso != kFirebird)
                                  : ElencoTabelle[i];
        if (riga.Nome == QLatin1String(v.nome) &&
            (riga.Percorso == kFirebird) == (QLatin1String(v.percorso) == QLatin1String("FIREBIRD")))
            return &v;
    }
    return nullptr;
}

QStringList TImportDatiForm::TabellePiene()
{
    // Collects the target tables of the chosen rows, each once even if two entries write to the
    // same one, then asks for their row counts together. Entries without a member are skipped,
    // because they do not go through the emptying done by Importazione.
    QStringList tabelle;
    for (const RigaTabelle &r : TabTabelle) {
        const VoceElenco *v = r.S == 1 ? VoceDi(r) : nullptr;
        if (!v || !v->membro)
            continue;
        const QString tabella = v->membro().tabella;
        if (!tabelle.contains(tabella))
            tabelle << tabella;
    }
    // the names are the list's own, never typed
    const std::vector<qint64> righe = RigheTabelle(TabX()->IBDatabase1(), tabelle);
    QStringList piene;
    // The counts come back in the order of the names, so the same index serves both lists. A table
    // with 1 row reads ": 1 riga", one with 25 reads ": 25 righe", and empty ones are not named.
    for (qsizetype i = 0; i < tabelle.size(); ++i) {
        const qint64 n = righe[size_t(i)];
        if (n > 0)
            piene << tabelle[i] + ": " + QString::number(n) + (n == 1 ? " riga" : " righe");
    }
    return piene;
}

bool TImportDatiForm::Importa(const RigaTabelle &riga)
{
    // Set before anything else: Importazione takes the source's kind, name and path from here, not
    // from a parameter.
    inImport_ = riga;
    // Three ways, tried in order: an entry with a member goes through the general import, one
    // without it through a function found by name, and whatever is left only writes a line in the
    // summary.
    if (const VoceElenco *v = VoceDi(riga)) {
        if (v->membro)
            return ImportaTabella(v->membro());
        if (const Importatore imp = ImportatoreImpostazioni(riga.Nome))
            return (this->*imp)();
    }
    return ImportaSoloMessaggio(riga.Nome);
}

bool TImportDatiForm::ImportaSoloMessaggio(const QString &nome)
{
    Riga("Elaborazione di import " + nome + " da implementare");
    // Counts as success, so a table with no import behind it does not stop the ones that follow.
    return true;
}

void TImportDatiForm::progressoRecord(int numero, int totale)
{
    // the bar moves by whole percents: a repaint per record would cost more than the record
    const int p = percento(numero, totale);
    // With 1000 records, number 5 rounds to 1 percent and repaints, numbers 6 to 14 give the same
    // value and return here, and 15 moves to 2. The first and last records are always shown, so a
    // short table still displays its count.
    if (p == percentuale2_ && numero != totale && numero != 1)
        return;
    percentuale2_ = p;
    BarraProgresso2->setValue(p);
    LabelProgresso2->setText("Record " + QString::number(numero) + " di " + QString::number(totale));
    LabelProgresso2->repaint();
    PanelImportDati2->repaint();
}

void TImportDatiForm::fallimento(const QStringList &righe)
{
    // The common end of a failed step: it writes the reason, undoes the writes and only then opens
    // the message box, so the undone work is not held while the box waits for the user. It does
    // not set esito; the caller must.
    for (const QString &r : righe)
        Riga(r);
    Riga(QString());
    TransazionePropria *tr = scritture_;
    try {
        // curavel-aree: fine (a table's import ends as it went; the old archive's read ends)
        if (tr->Active())
            tr->RollbackRetaining();
    } catch (const IBError &) {
        // the rollback at the table's end tries again
    }
    MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
}

namespace {

// The rows of the old table being imported, whichever its kind.
class Sorgente {
public:
    virtual ~Sorgente() = default;
    virtual int Conteggio() const = 0;
    // The record r (0-based), taken in order.
    virtual void Vai(int r) = 0;
    // Callers keep the returned index and must test it for -1 before reading, as the reading
    // functions expect a field that exists.
    virtual int Campo(const QString &nome) const = 0; // -1 when missing
    virtual QString NomeCampo(int c) const = 0;
    virtual QVariant Grezzo(int c) const = 0;
    // The text of a value read by Grezzo(c), without reading it again.
    virtual QString TestoDi(int c, const QVariant &grezzo) const = 0;
    // Reads the value and turns it into text in one step, for the keys and flags. legaRiga, which
    // needs both forms, reads once and calls TestoDi.
    QString Testo(int c) const { return TestoDi(c, Grezzo(c)); }
};

// Reads from the form's open Paradox table by record number, so Vai only notes the position. It
// holds a reference, so the table must stay open as long as values are read.
class SorgenteParadox : public Sorgente {
public:
    explicit SorgenteParadox(const TabellaParadox &t) : t_(t) {}
    int Conteggio() const override { return t_.RecordCount(); }
    void Vai(int r) override { r_ = r; }
    int Campo(const QString &nome) const override { return t_.IndiceCampo(nome); }
    QString NomeCampo(int c) const override { return t_.Campi()[size_t(c)].nome; }
    QVariant Grezzo(int c) const override { return t_.ValoreRiga(r_, c); }
    // as TestoRiga makes it
    QString TestoDi(int c, const QVariant &grezzo) const override
    {
        return c < 0 || c >= int(t_.Campi().size()) ? QString() : TestoParadox(grezzo, t_.Campi()[size_t(c)].tipo);
    }

private:
    const TabellaParadox &t_;
    int r_ = 0;
};

// A table of the older archive: its values as they stand.
class SorgenteArchivio : public Sorgente {
public:
    // The query must already be open on its first row. The count comes from a separate statement
    // and is passed in, as the rows are read one by one and only forward.
    SorgenteArchivio(IBQuery *q, int conteggio) : q_(q), n_(conteggio) {}
    int Conteggio() const override { return n_; }
    void Vai(int r) override
    {
        // Record 0 is where the query stands after opening, so only later records move it. This is
        // why records must be asked for one after the other, without gaps or repeats.
        if (r > 0)
            q_->Next();
    }
    int Campo(const QString &nome) const override { return q_->IndiceCampo(nome); }
    QString NomeCampo(int c) const override { return q_->Fields(c).FieldName(); }
    // If the rows end before the number counted beforehand, the values read as null instead of
    // touching a row that is not there.
    QVariant Grezzo(int c) const override { return q_->Eof() ? QVariant() : q_->Fields(c).Value(); }
    QString TestoDi(int, const QVariant &v) const override
    {
        // Tested ahead of the switch because the identifier of a type defined by the program is
        // given at run time and cannot be a case label.
        if (v.metaType() == QMetaType::fromType<Importo>())
            return TestoParadox(v, TipoCampoParadox::Numero);
        switch (v.typeId()) {
        case QMetaType::QString: return v.toString();
        case QMetaType::QDate: return TestoParadox(v, TipoCampoParadox::Data);
        case QMetaType::QTime: return TestoParadox(v, TipoCampoParadox::Ora);
        case QMetaType::QDateTime: return TestoParadox(v, TipoCampoParadox::DataOra);
        case QMetaType::Double: return TestoParadox(v, TipoCampoParadox::Numero);
        // Whole numbers and the remaining types come here; a null becomes empty text.
        default: return v.isNull() ? QString() : v.toString();
        }
    }

private:
    IBQuery *q_;
    int n_;
};

const QString kErroreSQL = QStringLiteral("Errore interno esecuzione script SQL:");

} // namespace

// One table's import under way: its source, the fields found there, and
// whether every step so far went well (a failure has told its message).
struct TImportDatiForm::Importazione {
    Importazione(TImportDatiForm &f, const MembroImport &m);
    void sqlFallito(IBQuery *q);
    void rigaRifiutata(int r, const IBError &e);
    template <class Azione>
    void prova(Azione azione);
    void esegui(const QStringList &sql);
    void azzera();
    void apriSorgente(const QString &lavoro);
    void trovaCampi();
    void controllaDuplicati();
    void riversa();
    bool legaRiga(int r, const std::vector<QString> &nomiParametri);
    void concludi();
    void segnalaOrfane();

    TImportDatiForm &f;
    // Held by reference: the member must live as long as the import. Importa passes a temporary,
    // which lasts until the call to ImportaTabella returns.
    const MembroImport &m;
    bool esito = true;
    // Both this and the option below are fixed when the import begins, so every row of a table is
    // treated the same way.
    const bool paradox;
    const bool opzioneClienti;
    QString classificazione; // the clients' incomplete-data classification
    // a generator is never set below a code the target held: a rollback gives those rows back
    qint64 piuAlta;
    // Where the generator stood before the import; read only for members that may raise it but not
    // lower it.
    qint64 generatorePrima = 0;
    std::unique_ptr<Sorgente> sorgente;
    // the fields of the old table, by column; -1: the field is missing
    std::vector<int> campi, flag;
    QStringList duplicati;
    // Found counts the source's records, written only the inserts that went through; the
    // difference is what was left out.
    int scritti = 0, trovati = 0;
    // the target's column of each value, when the catalogue names it
    std::vector<std::optional<ColonnaArchivio>> destinazione;
    // per old field, the amounts rounded to the decimals their column keeps
    std::vector<std::pair<QString, qint64>> arrotondati;
    void contaArrotondato(const QString &campo);
};

// Column positions start at -1, meaning not found, until trovaCampi fills them; both vectors have
// one place per column of the member, so the same index serves all of them. The highest code
// starts from the member's own minimum, which therefore holds even for an empty source.
TImportDatiForm::Importazione::Importazione(TImportDatiForm &f, const MembroImport &m)
    : f(f), m(m), paradox(f.inImport_.Percorso != kFirebird), opzioneClienti(f.CheckDatiIncompInClass1->isChecked()),
      piuAlta(m.generatoreMinimo), campi(m.colonne.size(), -1), flag(m.colonne.size(), -1)
{
}

void TImportDatiForm::Importazione::sqlFallito(IBQuery *q)
{
    // the layer has written the statement, values included, to "Errore.sql"
    f.fallimento(QStringList{kErroreSQL} + q->TestoConValori().split(QStringLiteral("\r\n")));
    // Set only after the message box has closed and the writes are undone; from here on the steps
    // that test esito do nothing.
    esito = false;
}

// The record r the archive refused: the line names the old table, the
// record, its field and the layer's reason, as a value's own check does;
// the statement with its values follows. The layer names a value by its
// parameter (:V1...), the engine by the target's column.
void TImportDatiForm::Importazione::rigaRifiutata(int r, const IBError &e)
{
    QString motivo = e.Messaggio().simplified();
    const QStringList destinazione = ColonneDestinazione(m);
    qsizetype i = -1;
    // The word boundaries keep the pattern from matching inside a longer name, such as the V in a
    // word like IVA22.
    static const QRegularExpression parametro(QStringLiteral("\\bV(\\d+)\\b"));
    if (const QRegularExpressionMatch p = parametro.match(motivo); p.hasMatch()) {
        // Parameters count from 1 and columns from 0: a reason naming V3 gives index 2, and V3 in
        // the text is replaced by the name of the third target column.
        i = p.captured(1).toInt() - 1;
        if (i >= 0 && i < destinazione.size())
            motivo.replace(p.capturedStart(), p.capturedLength(), destinazione[i]);
    } else {
        // Without a parameter in the text, a target column is searched for between double quotes.
        // The quotes matter: they stop a name like NOME from being found inside COGNOME.
        for (qsizetype k = 0; k < destinazione.size() && i < 0; ++k)
            if (motivo.contains('"' + destinazione[k] + '"', Qt::CaseInsensitive))
                i = k;
    }
    QString riga = "Tabella " + f.inImport_.Nome + ", record " + QString::number(r + 1);
    // The old field is named only if the column was recognised and really comes from a field; a
    // fixed or missing one has -1 and is left out of the line.
    if (i >= 0 && size_t(i) < campi.size() && campi[size_t(i)] >= 0)
        riga += ", campo " + sorgente->NomeCampo(campi[size_t(i)]);
    f.fallimento(QStringList{riga + ": " + motivo, kErroreSQL} +
                 f.QueryFDB1->TestoConValori().split(QStringLiteral("\r\n")));
    esito = false;
}

void TImportDatiForm::Importazione::contaArrotondato(const QString &campo)
{
    // A short list searched in order rather than a map, so the summary names the fields in the
    // order in which they first lost decimals.
    for (auto &[nome, n] : arrotondati)
        if (nome == campo) {
            ++n;
            return;
        }
    arrotondati.emplace_back(campo, 1);
}

namespace {

// The decimals a number's text holds, its trailing zeros aside.
int decimaliScritti(const QString &testo)
{
    const QString t = testo.trimmed();
    // The last point or comma is taken as the decimal sign, so "1.234,50" is cut at the comma and
    // gives 1, the final zero not counting. "12,3400" gives 2, and "12" or "12," gives 0.
    const qsizetype punto = std::max(t.lastIndexOf('.'), t.lastIndexOf(','));
    if (punto < 0)
        return 0;
    qsizetype fine = t.size();
    while (fine > punto + 1 && t[fine - 1] == '0')
        --fine;
    return int(fine - punto - 1);
}

} // namespace

// An operation on the import query; a failure shows its statement.
template <class Azione>
void TImportDatiForm::Importazione::prova(Azione azione)
{
    // Only database errors are caught, and they become a message and a false esito rather than an
    // exception. The code after a call must therefore test esito itself before going on.
    try {
        azione();
    } catch (const IBError &) {
        sqlFallito(f.QueryFDB1);
    }
}

// A statement of the member's own.
void TImportDatiForm::Importazione::esegui(const QStringList &sql)
{
    // The query is shared by all the steps, so it is closed before its text is replaced; whatever
    // statement it held is gone after this.
    f.QueryFDB1->Close();
    f.QueryFDB1->SQL = sql;
    prova([&] { f.QueryFDB1->ExecSQL(); });
}

// The target emptied, what it held read first.
void TImportDatiForm::Importazione::azzera()
{
    // The order is essential: the classification and the highest code are read from rows the
    // emptying removes. It all happens in the import's transaction, so a later failure brings
    // those rows back.
    f.Riga("Azzeramento tabella " + m.tabella);
    IBQuery &q = *f.QueryFDB1;
    // the clients' incomplete-data classification, read before the target is emptied
    const bool conOpzione = std::any_of(m.colonne.begin(), m.colonne.end(),
                                        [](const ColonnaImport &c) { return c.regola == Regola::DatiIncompleti; });
    if (conOpzione && opzioneClienti)
        prova([&] { classificazione = ClassificazioneDatiIncompleti(q); });
    // Keeps the highest code the target held, if larger than the minimum already there. With a
    // minimum of 100 and rows up to 340 it becomes 340; an empty table leaves 100.
    if (esito && !m.generatore.isEmpty()) {
        prova([&] {
            if (const auto v = CodicePiuAlto(q, m.tabella, m.colonnaGeneratore))
                piuAlta = std::max(piuAlta, *v);
        });
        if (esito && m.generatoreSoloInAlto)
            prova([&] { generatorePrima = ValoreGeneratore(q, m.generatore); });
    }
    // A failed read above stops here, before anything has been deleted.
    if (esito)
        prova([&] { SvuotaTabella(q, m.tabella); });
    // The numbering of the rows starts again with the emptied table. This may survive a rollback,
    // which is why ImportaTabella calls riallineaGeneratore after a failure.
    if (esito && !m.generatoreRighe.isEmpty())
        prova([&] { ImpostaGeneratore(q, m.generatoreRighe, 0); });
}

// The old table the rows come from: a Paradox file or the older archive.
void TImportDatiForm::Importazione::apriSorgente(const QString &lavoro)
{
    // Leaves either a source ready on its first record or a false esito with the reason already
    // shown, so the later steps can use the source without testing it.
    const RigaTabelle &inImport = f.inImport_;
    const Esito tabella =
        paradox ? ApriTabellaVecchia(f.TableBDE1, PercorsoParadox(lavoro, inImport.Percorso), inImport.Nome) : Esito();
    if (paradox && tabella) {
        sorgente = std::make_unique<SorgenteParadox>(f.TableBDE1);
        if (const QString avviso = AvvisoCodepage(f.TableBDE1, inImport.Nome); !avviso.isEmpty())
            f.Riga(avviso);
    } else if (paradox) {
        // the list saw the file, the run cannot read it: the reason goes with the line
        f.fallimento(QStringList{"Tabella " + inImport.Nome + " (" + inImport.Percorso +
                                 ") non accessibile: " + tabella.Testo()});
        esito = false;
    } else if (!m.selezioneVecchio.isEmpty() && f.CheckTabellaFDBVintrelOld(inImport.Nome)) {
        IBQuery *vecchio = f.QueryFDBVintrelOld;
        try {
            // One query serves for both statements: the count is read and closed first, then the
            // selection is opened and stays open while SorgenteArchivio walks it.
            vecchio->Close();
            vecchio->SQL = m.conteggioVecchio;
            vecchio->Open();
            const int n = vecchio->Fields(0).AsInteger();
            vecchio->Close();
            vecchio->SQL = m.selezioneVecchio;
            vecchio->Open();
            sorgente = std::make_unique<SorgenteArchivio>(vecchio, n);
        } catch (const IBError &) {
            sqlFallito(vecchio);
        }
    }
    // Reached without a source when the older archive lacks the table or the member has no
    // selection for it. The test on esito avoids a second message when opening the query has
    // already told its own failure.
    if (!sorgente && esito) {
        const QString motivo = f.TabX()->IBDatabase2()->Connected()
                                   ? QStringLiteral("tabella assente nell'archivio vintrel")
                                   : QStringLiteral("archivio vintrel non aperto");
        f.fallimento(
            QStringList{"Tabella " + inImport.Nome + " (" + inImport.Percorso + ") non accessibile: " + motivo});
        esito = false;
    }
}

void TImportDatiForm::Importazione::trovaCampi()
{
    // Missing fields are gathered and reported together, so one attempt shows them all instead of
    // stopping at the first.
    QStringList mancanti;
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaImport &c = m.colonne[i];
        // A fixed column takes no value from the old table, so its position stays at -1 without
        // being an error.
        if (c.regola == Regola::Fissa)
            continue;
        campi[i] = sorgente->Campo(c.campo);
        // A missing optional field is accepted here, and legaRiga then writes null in its column
        // for every record.
        if (campi[i] < 0 && !c.facoltativo)
            mancanti << c.campo;
        // For this rule the member's "fissa" holds the name of a second field, the flag. It is
        // required only with the option ticked, as it is not read otherwise.
        if (c.regola == Regola::Classificazione1) {
            flag[i] = sorgente->Campo(c.fissa);
            if (flag[i] < 0 && opzioneClienti)
                mancanti << c.fissa;
        }
    }
    if (!mancanti.isEmpty()) {
        f.fallimento(QStringList{"La tabella " + f.inImport_.Nome + " non ha " +
                                 (mancanti.size() == 1 ? "il campo " : "i campi ") +
                                 mancanti.join(QStringLiteral(", ")) + ": tabella " + m.tabella + " non importata"});
        esito = false;
    }
}

void TImportDatiForm::Importazione::controllaDuplicati()
{
    f.Riga(QStringLiteral("Inizio controllo duplicati"));
    try {
        // Works on the Paradox table directly, so it is called only for that kind of source. Every
        // record carrying a listed value is left out later, the first one included, since nothing
        // tells which of them is right.
        duplicati = f.TableBDE1.ValoriDuplicati(m.campoDuplicati);
    } catch (const ParadoxError &e) {
        f.fallimento(QStringList{e.Messaggio()});
        esito = false;
    }
    if (!duplicati.isEmpty()) {
        f.Riga("Trovati record con " + m.campoDuplicati + " duplicato.");
        f.Riga(QStringLiteral("I seguenti record non verranno importati:"));
        for (const QString &d : duplicati)
            f.Riga(d);
    }
}

// The old table's rows written to the target, but those left out.
void TImportDatiForm::Importazione::riversa()
{
    // Reads a code as a whole number and reports failure for empty or non-numeric text, which then
    // does not count towards the highest code.
    auto intero = [](const QString &t, qint64 &v) {
        bool ok = false;
        v = t.trimmed().toLongLong(&ok);
        return ok;
    };
    f.Riga("Inizio riversamento tabella " + m.tabella);
    f.BarraProgresso2->setValue(0);
    // A set, because it is consulted once for every record of the source.
    const QSet<QString> esclusi(duplicati.begin(), duplicati.end());
    // The positions are found once, before the loop; -1 means the member sets no such condition or
    // the field is missing, and the matching test is then skipped.
    const int chiaveDup = m.campoDuplicati.isEmpty() ? -1 : sorgente->Campo(m.campoDuplicati);
    const int chiaveGen = m.campoGeneratore.isEmpty() ? -1 : sorgente->Campo(m.campoGeneratore);
    const int obbligatorio = m.campoObbligatorio.isEmpty() ? -1 : sorgente->Campo(m.campoObbligatorio);
    const int saltaVuoto = m.campoSaltaVuoto.isEmpty() ? -1 : sorgente->Campo(m.campoSaltaVuoto);
    trovati = sorgente->Conteggio();
    // each value is checked against its column before the insert, so that
    // a refusal names the field, where the engine's would name none
    std::map<QString, ColonnaArchivio> colonne;
    prova([&] { colonne = ColonneArchivio(*f.QueryFDB1, m.tabella); });
    if (!esito)
        return;
    // A column the catalogue does not name gets an empty place instead of being skipped, so that
    // the list stays in step with the member's columns; no check is made on it beforehand.
    for (const QString &nome : ColonneDestinazione(m)) {
        const auto c = colonne.find(nome);
        destinazione.push_back(c == colonne.end() ? std::nullopt : std::optional<ColonnaArchivio>(c->second));
    }
    f.QueryFDB1->Close();
    // The insert is set only now because reading the catalogue used the same query. From here to
    // the end of the loop nothing else may change its text.
    f.QueryFDB1->SQL = IstruzioneMembro(m);
    // the parameters' names, made once for all the rows
    std::vector<QString> nomiParametri;
    // Numbers follow the column's place in the member, fixed columns included: if the second of
    // three is fixed, the values bound are V1 and V3.
    for (size_t i = 0; i < m.colonne.size(); ++i)
        nomiParametri.push_back("V" + QString::number(i + 1));
    for (int r = 0; r < trovati && esito; ++r) {
        sorgente->Vai(r);
        f.progressoRecord(r + 1, trovati);
        // every code of the old table counts for the generator, a left-out duplicate's too
        qint64 codice = 0;
        if (chiaveGen >= 0 && intero(sorgente->Testo(chiaveGen), codice))
            piuAlta = std::max(piuAlta, codice);
        if (chiaveDup >= 0 && esclusi.contains(sorgente->Testo(chiaveDup)))
            continue;
        if (obbligatorio >= 0 && sorgente->Testo(obbligatorio).isEmpty())
            continue;
        if (saltaVuoto >= 0 && sorgente->Testo(saltaVuoto).isEmpty())
            continue;
        // A refusal has already been told and esito is false, so the loop just ends and the insert
        // is never run.
        if (!legaRiga(r, nomiParametri))
            break;
        try {
            f.QueryFDB1->ExecSQL();
            ++scritti;
        } catch (const IBError &e) {
            // Not passed through prova, because the message needs the record's number to say which
            // row was refused.
            rigaRifiutata(r, e);
        }
    }
    f.QueryFDB1->Close();
}

// The statement's values for the source's row r; false, after the message,
// for a value its rule refuses.
bool TImportDatiForm::Importazione::legaRiga(int r, const std::vector<QString> &nomiParametri)
{
    // Every column but the fixed ones is bound again for each record, with null where there is
    // nothing, so no value of the record before remains in the statement.
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaImport &c = m.colonne[i];
        if (c.regola == Regola::Fissa)
            continue;
        const QString &nome = nomiParametri[i];
        if (campi[i] < 0) {
            f.QueryFDB1->SetParam(nome, QVariant());
            continue;
        }
        Regola regola = c.regola;
        QString fissa = c.fissa;
        if (regola == Regola::DatiIncompleti || regola == Regola::Classificazione1) {
            fissa.clear(); // there it names the flag field
            // With the option ticked the old field's own value is not used. A Classificazione1
            // column receives the classification found by azzera when the flag reads "1", and null
            // otherwise; a DatiIncompleti column always receives null. Without the option both
            // follow the member's alternative rule.
            if (opzioneClienti) {
                const bool incompleto = regola == Regola::Classificazione1 && !classificazione.isEmpty() &&
                                        sorgente->Testo(flag[i]) == QLatin1String("1");
                f.QueryFDB1->SetParam(nome, incompleto ? QVariant(classificazione) : QVariant());
                continue;
            }
            regola = c.altrimenti;
        }
        // The value is read once, and its text is made only if the rule asks for it through the
        // function passed along.
        const QVariant grezzo = sorgente->Grezzo(campi[i]);
        ValoreImport v = ValoreDaRegola(
            regola, grezzo, [&] { return sorgente->TestoDi(campi[i], grezzo); }, fissa);
        // the older archive's numbers go as they stand
        if (!paradox && v.errore.isEmpty() && !v.valore.isNull() &&
            (regola == Regola::Testo || regola == Regola::Chiave || regola == Regola::ChiaveIntera) &&
            grezzo.typeId() != QMetaType::QString && !grezzo.isNull())
            v.valore = grezzo;
        const std::optional<ColonnaArchivio> &colonna = i < destinazione.size() ? destinazione[i] : std::nullopt;
        // The column's check runs only on a value its rule accepted, so the reason shown is the
        // first one met.
        if (v.errore.isEmpty() && colonna)
            v.errore = RifiutoColonna(*colonna, v.valore);
        if (!v.errore.isEmpty()) {
            f.fallimento(QStringList{"Tabella " + f.inImport_.Nome + ", record " + QString::number(r + 1) + ", campo " +
                                     sorgente->NomeCampo(campi[i]) + ": " + v.errore});
            esito = false;
            return false;
        }
        if (regola == Regola::Decimale && !v.valore.isNull()) {
            // an amount keeps four decimals, its column perhaps fewer: what is rounded is counted
            const int tenuti =
                colonna && DecimaliColonna(*colonna) >= 0 ? std::min(DecimaliColonna(*colonna), 4) : Importo::Decimali;
            // With a column of two decimals, "10,125" has three and is counted, while "10,100" has
            // one once its zeros are dropped and is not. The text is compared because the
            // converted value has already lost the extra digits.
            if (decimaliScritti(sorgente->TestoDi(campi[i], grezzo)) > tenuti)
                contaArrotondato(sorgente->NomeCampo(campi[i]));
        }
        f.QueryFDB1->SetParam(nome, v.valore);
    }
    return true;
}

// After the rows: the generator, the orphans' cleaning, the summary.
void TImportDatiForm::Importazione::concludi()
{
    // ImportaTabella calls this even after a failure, so each step tests esito. For a member that
    // only raises its generator, 120 before the import and a highest code of 100 leave it alone,
    // while 150 sets it to 150; other members get the highest code in either case.
    if (esito && !m.generatore.isEmpty() && !(m.generatoreSoloInAlto && piuAlta <= generatorePrima))
        prova([&] { ImpostaGeneratore(*f.QueryFDB1, m.generatore, piuAlta); });
    if (esito && !m.pulizia.isEmpty()) {
        f.Riga(QStringLiteral("Eliminazione righe orfane"));
        // Replaces the insert in the shared query, so it can run only once all the rows are in.
        esegui(m.pulizia);
    }
    if (esito) {
        // Where duplicates or a required field may leave records out, the line gives both written
        // and found.
        if ((!m.campoDuplicati.isEmpty() && paradox) || !m.campoObbligatorio.isEmpty())
            f.Riga("Riversamento dati " + m.tabella + " completato: importati " + QString::number(scritti) + " su " +
                   QString::number(trovati) + " record trovati");
        else
            f.Riga("Riversamento dati " + m.tabella + " completato: importati " + QString::number(trovati) +
                   " record.");
        qint64 totale = 0;
        if (!arrotondati.empty()) {
            // The call also fills the total, so it must come before the line that prints it.
            const QString campi = ElencoCampiContati(arrotondati, totale);
            f.Riga("Attenzione: " + QString::number(totale) +
                   " importi arrotondati ai decimali della colonna di destinazione, nei campi " + campi);
        }
        // Asked only after the rows, when the table's texts have been read, and before
        // ImportaTabella closes the table.
        if (paradox && sorgente)
            if (const QString avviso = AvvisoByteNonDecodificati(f.TableBDE1, f.inImport_.Nome); !avviso.isEmpty())
                f.Riga(avviso);
        f.Riga(QString());
    }
    // Still inside the transaction: if this count fails, esito turns false and the table is rolled
    // back, even though its summary is already written.
    if (esito && !m.testata.isEmpty())
        segnalaOrfane();
}

// rows whose document is not there: told, so that nobody takes them for the rows of a new one
void TImportDatiForm::Importazione::segnalaOrfane()
{
    IBQuery &q = *f.QueryFDB1;
    qint64 orfane = 0;
    prova([&] { orfane = ContaRigheOrfane(q, m.tabella, m.colonnaTestata, m.testata); });
    if (!esito || orfane <= 0)
        return;
    QStringList codici;
    // Ten codes at most are fetched. When ten come back the list ends with dots, as there may be
    // more.
    prova([&] { codici = CodiciRigheOrfane(q, m.tabella, m.colonnaTestata, m.testata, 10); });
    if (esito)
        f.Riga("Attenzione: " + QString::number(orfane) + " righe di " + m.tabella + " senza documento in " +
               m.testata + " (codici " + codici.join(QStringLiteral(", ")) + (codici.size() == 10 ? ", ...)" : ")"));
}

bool TImportDatiForm::ImportaTabella(const MembroImport &m)
{
    const QString lavoro = TabX()->GetV(ChiaveContesto::LavoroDir);
    TransazionePropria *tr = scritture_;
    // No real percentage equals -1, so the first record of each table is certain to refresh the
    // bar left by the table before.
    percentuale2_ = -1;
    Importazione imp(*this, m);
    imp.azzera();
    if (imp.esito)
        imp.apriSorgente(lavoro);
    if (imp.esito)
        imp.trovaCampi();
    // Rows of the older archive skip this check, since it reads the Paradox table directly.
    if (imp.esito && !m.campoDuplicati.isEmpty() && imp.paradox)
        imp.controllaDuplicati();
    if (imp.esito)
        imp.riversa();
    imp.concludi();
    // A reference, not a copy: a failed commit below must change the same outcome that is
    // returned.
    bool &esito = imp.esito;
    try {
        // After a failure fallimento has already undone the writes, and this rollback ends the
        // transaction itself. The next table then starts with a new one.
        if (tr->Active()) {
            // curavel-aree: fine (a table's import ends as it went; the old archive's read ends)
            if (esito)
                tr->Commit();
            // curavel-aree: fine (a table's import ends as it went; the old archive's read ends)
            else
                tr->Rollback();
        }
    } catch (const IBError &e) {
        // A failed commit still has to be told and turns the table into a failure. If it was the
        // rollback that failed, the user has already seen a message and gets no second one.
        if (esito) {
            fallimento(QStringList{kErroreSQL, e.Messaggio()});
            esito = false;
        }
    }
    // Must follow the rollback, because it compares the generator with the rows the target holds
    // again.
    if (!esito && !m.generatoreRighe.isEmpty())
        riallineaGeneratore(m.generatoreRighe, m.tabella, m.colonnaGeneratore);
    // The reading query is closed before its transaction ends. The commit frees the older
    // archive's snapshot, and a failure there loses nothing.
    QueryFDBVintrelOld->Close();
    if (letturaVecchio_->Active()) {
        try {
            // curavel-aree: fine (a table's import ends as it went; the old archive's read ends)
            letturaVecchio_->Commit();
        } catch (const IBError &) {
            // only read
        }
    }
    // Closed only here because the source, the duplicate check and the summary's last warning all
    // read this table.
    TableBDE1.Chiudi();
    return esito;
}

// The rolled-back target holds its rows and their identifiers again, while
// the generator may stand where the failed import left it (the engine does
// not promise to take a generator back with the transaction): it never stays
// below the highest identifier, or the next new row would take one in use.
void TImportDatiForm::riallineaGeneratore(const QString &generatore, const QString &tabella, const QString &colonna)
{
    // Reads the highest identifier and the generator's value together. Nothing read, or an error,
    // leaves the generator alone: the import has already been reported as failed.
    std::optional<std::pair<qint64, qint64>> letti;
    try {
        letti = CodicePiuAltoEGeneratore(TabX()->IBDatabase1(), tabella, colonna, generatore);
    } catch (const IBError &) {
        return; // the layer has written the statement to "Errore.sql"
    }
    if (!letti)
        return;
    const auto [massimo, valore] = *letti;
    // If the restored rows go up to 500 and the failed import left the generator at 37, it goes
    // back to 500; at 500 or above it is left as it is, since skipped numbers do no harm.
    if (valore >= massimo)
        return;
    IBTransaction *tr = QueryFDB1->Transaction();
    try {
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        ImpostaGeneratore(*QueryFDB1, generatore, massimo);
        // Reached only if the generator was set; an error jumps past it to the handler, which adds
        // a warning to the summary instead of another message box.
        g.Conferma();
    } catch (const IBError &) {
        Riga("Attenzione: il generatore " + generatore + " è rimasto sotto il codice più alto di " + tabella);
    }
}

// ---------------------------------------------------------------- start-up

void AvviaImportDatiForm(int utente, int finestra)
{
    // The window is built by the function handed over, so it is created only when AvviaFinestra
    // calls for it. It has no owner, and receives the place where the data module's pointer is
    // kept.
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TImportDatiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
