/*
 * Pairs the lines of a therapy plan with free agenda slots, working wholly in memory. The
 * constructor builds the window and then loads lines and slots once; pairs that match on date,
 * time and professional are made at load, the others by the user's commands. MemTabPrestazioni,
 * MemTabAppuntamenti and MemTabRiepilogo hold the state, and the grids are views rebuilt from them
 * after each change, so a command changes the vectors first and redraws next. Nothing is booked
 * here: the caller reads the vectors after mrOk and writes the agenda itself. A second small
 * dialog asks which kinds of linked slots to free.
 */
#include "clinical/TerapieFissaAppForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "clinical/OperazioniTerapie.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunaPrestazione = QStringLiteral("Nessuna prestazione selezionata");
const QString NessunAppuntamento = QStringLiteral("Nessun appuntamento selezionato");

// Days count from Sunday as 0, and the remainder lets 7 stand for Sunday too: 1 gives LUN, 7 gives
// DOM. The number must not be negative, since the remainder would then index before the array.
QString giorno(int giornoSettimana)
{
    static const char *nomi[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
    return QString::fromLatin1(nomi[giornoSettimana % 7]);
}

// A null time gives an empty cell. Seconds are dropped from the display only; the pairing at load
// compares the full time.
QString testoOra(const QVariant &ora) { return ora.isNull() ? QString() : ora.toTime().toString("hh:mm"); }
QString testoData(const QDate &d) { return d.isValid() ? FormatiLibreria().DateToStr(d) : QString(); }

// Selection is one whole row and cells are read-only, so the current index's row is enough to tell
// which item a command works on.
QTableView *griglia(QWidget *parent, const QString &nome)
{
    auto *g = new QTableView(parent);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// Paired rows: lime background, black text.
void colora(QStandardItemModel *m, int riga, bool associata)
{
    // The colours belong to the cell items, so the row must be filled before it is coloured. An
    // empty brush gives an unpaired row back its default look.
    for (int c = 0; c < m->columnCount(); ++c) {
        QStandardItem *it = m->item(riga, c);
        if (!it)
            continue;
        it->setBackground(associata ? QBrush(QColor(0, 255, 0)) : QBrush());
        it->setForeground(associata ? QBrush(Qt::black) : QBrush());
    }
}

// setItem enlarges the model when the row lies past the end, so passing rowCount() as r appends a
// row. The model takes ownership of the items and deletes them when the rows are removed.
void riga(QStandardItemModel *m, int r, const QStringList &valori)
{
    for (int c = 0; c < valori.size(); ++c)
        m->setItem(r, c, new QStandardItem(valori[c]));
}

} // namespace

// Today's date comes through a replaceable function. The pointer is shared by all instances and
// read during loading, so a replacement must be in place before the dialog is constructed.
QDate (*TTerapieFissaAppForm::Oggi)() = &QDate::currentDate;

// The order matters: widgets, then models, then signals, and the loading last, because it fills
// the combo and the three models and selects rows in the grids.
TTerapieFissaAppForm::TTerapieFissaAppForm(QWidget *owner, const QString &id, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("TerapieFissaAppForm"));
    ImpostaTitolo(QStringLiteral("Fissa appuntamenti del ciclo di cura"));
    resize(900, 640);
    auto *v = new QVBoxLayout(this);
    auto *alto = new QHBoxLayout;
    ComboProfessionista = new QComboBox(this);
    ComboProfessionista->setObjectName(QStringLiteral("ComboProfessionista"));
    alto->addWidget(Etichetta(this, QStringLiteral("LabelProfessionista"), QStringLiteral("Professionista")));
    alto->addWidget(ComboProfessionista);
    alto->addStretch(1);
    v->addLayout(alto);

    auto *centro = new QGridLayout;
    GridPrestazioni = griglia(this, QStringLiteral("GridPrestazioni"));
    GridAppuntamenti = griglia(this, QStringLiteral("GridAppuntamenti"));
    ButtonAssocia = Pulsante(this, QStringLiteral("ButtonAssocia"), QStringLiteral("Associa"));
    ButtonDissocia = Pulsante(this, QStringLiteral("ButtonDissocia"), QStringLiteral("Dissocia"));
    centro->addWidget(Etichetta(this, QStringLiteral("LabelPrestazioni"), QStringLiteral("Prestazioni:")), 0, 0);
    centro->addWidget(Etichetta(this, QStringLiteral("LabelAppuntamenti"), QStringLiteral("Appuntamenti liberi:")), 0,
                      2);
    centro->addWidget(GridPrestazioni, 1, 0);
    {
        auto *p = new QVBoxLayout;
        p->addStretch(1);
        p->addWidget(ButtonAssocia);
        p->addWidget(ButtonDissocia);
        p->addStretch(1);
        centro->addLayout(p, 1, 1);
    }
    centro->addWidget(GridAppuntamenti, 1, 2);
    v->addLayout(centro, 2);
    GridRiepilogo = griglia(this, QStringLiteral("GridRiepilogo"));
    v->addWidget(Etichetta(this, QStringLiteral("LabelRiepilogo"), QStringLiteral("Riepilogo:")));
    v->addWidget(GridRiepilogo, 1);
    auto *basso = new QHBoxLayout;
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Chiudi confermando associazioni"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Chiudi annullando associazioni"));
    basso->addStretch(1);
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    v->addLayout(basso);

    // setModel takes no ownership, so each model is made a child of its grid. The headings fix the
    // column order that filtra and mostraRiepilogo must follow when they fill a row; widths and
    // hidden columns go by position too, and are set once the model has given the header its
    // columns.
    modelloPrestazioni_ = new QStandardItemModel(0, 7, GridPrestazioni);
    modelloPrestazioni_->setHorizontalHeaderLabels(
        {"PRESTAZIONE", "DESCRIZIONE", "DATA", "ORA", "NUMERORIGA", "PROFESSIONISTA", "ASSOCIA"});
    GridPrestazioni->setModel(modelloPrestazioni_);
    GridPrestazioni->setColumnWidth(3, 50);
    GridPrestazioni->hideColumn(4);
    GridPrestazioni->hideColumn(6);
    modelloAppuntamenti_ = new QStandardItemModel(0, 7, GridAppuntamenti);
    modelloAppuntamenti_->setHorizontalHeaderLabels(
        {"GG.", "DATA", "ORA", "ST.", "NUMERORIGA", "PROFESSIONISTA", "IDSCHEDA"});
    GridAppuntamenti->setModel(modelloAppuntamenti_);
    GridAppuntamenti->setColumnWidth(0, 40);
    GridAppuntamenti->setColumnWidth(2, 50);
    GridAppuntamenti->setColumnWidth(3, 20);
    for (int c : {4, 5, 6})
        GridAppuntamenti->hideColumn(c);
    modelloRiepilogo_ = new QStandardItemModel(0, 8, GridRiepilogo);
    modelloRiepilogo_->setHorizontalHeaderLabels(
        {"GG.", "DATA", "ORA", "ST.", "PROFESSIONISTA", "PRESTAZIONE", "DESCRIZIONE", "NUMERORIGA"});
    GridRiepilogo->setModel(modelloRiepilogo_);
    GridRiepilogo->setColumnWidth(0, 40);
    GridRiepilogo->setColumnWidth(2, 50);
    GridRiepilogo->setColumnWidth(3, 20);
    GridRiepilogo->hideColumn(7);

    Collega(ButtonAssocia, &QPushButton::clicked, this, [this] { Associa(); });
    Collega(ButtonDissocia, &QPushButton::clicked, this, [this] { Dissocia(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { chiudiConfermando(); });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // activated fires only on a choice made by the user, not when code sets the index, which is
    // why the loading calls filtra itself.
    Collega(ComboProfessionista, &QComboBox::activated, this, [this] { ComboProfessionistaSelect(); });
    Collega(GridAppuntamenti, &QTableView::doubleClicked, this, [this] { GridAppuntamentiDblClick(); });
    // The keys pressed in the slots grid go to the grid, not to this window; the filter lets
    // eventFilter see them first.
    GridAppuntamenti->installEventFilter(this);

    carica(id);
}

int TTerapieFissaAppForm::SituazioneForm() const { return DataModule()->Situazioni().FormTerapieFissaApp; }

// Releasing F3 on the slots grid does the same as a double click and goes no further; other events
// take the base class's path.
bool TTerapieFissaAppForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == GridAppuntamenti && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this] { GridAppuntamentiDblClick(); });
        return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

// Reads the plan's lines and the free slots, copies them into the vectors, pairs what matches and
// only then draws, so the grids show the automatic pairs from the start.
void TTerapieFissaAppForm::carica(const QString &id)
{
    TInfoElabForm info(this);
    info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
    info.Label1->setText(QStringLiteral("Caricamento anteprima"));
    info.Label1->setAlignment(Qt::AlignCenter);
    info.BarraProgresso->hide();
    info.ButtonAnnulla->hide();
    info.Mostra();

    // one snapshot over several queries, ended before the lists are filled
    DaPrenotare letti;
    {
        LetturaIsolata lettura(TabX()->IBDatabase1(), {});
        letti = LeggiDaPrenotare(&lettura.Transazione(), id.toLongLong(), Oggi());
    }
    const QStringList &professionisti = letti.professionisti;
    ComboProfessionista->addItems(professionisti);
    for (const RigaDaPrenotare &l : letti.righe) {
        Prestazione r;
        r.Prestazione = l.prestazione;
        r.Descrizione = l.descrizione;
        r.NumeroRiga = l.numeroRiga;
        r.Data = l.data;
        r.Ora = l.ora;
        r.Professionista = l.professionista;
        MemTabPrestazioni.push_back(r);
    }
    for (const PostoLibero &l : letti.posti) {
        Appuntamento a;
        a.Giorno = giorno(l.giornoSettimana);
        a.Data = l.data;
        a.Ora = l.ora;
        a.CodiceStanza = l.codiceStanza;
        a.IDScheda = l.idScheda;
        a.Professionista = l.professionista;
        MemTabAppuntamenti.push_back(a);
    }

    // a line that kept the date and time of its former slot finds that slot again
    for (size_t i = 0; i < MemTabPrestazioni.size(); ++i) {
        const Prestazione &p = MemTabPrestazioni[i];
        // A line lacking a date or a time has no former slot to look for and waits for a pairing
        // by hand.
        if (!p.Data.isValid() || !p.Ora.isValid())
            continue;
        for (size_t k = 0; k < MemTabAppuntamenti.size(); ++k) {
            const Appuntamento &a = MemTabAppuntamenti[k];
            // Zero marks a slot as free, so a slot taken by an earlier line is passed over. The
            // room is not compared: if two lines both have 10:00 on the same day with the same
            // professional, the first takes the first such slot, and the second takes another one
            // at that time, if there is one, or stays unpaired.
            if (a.NumeroRiga == 0 && a.Data == p.Data && !a.Ora.isNull() && a.Ora.toTime() == p.Ora &&
                a.Professionista == p.Professionista) {
                associa(int(i), int(k));
                break;
            }
        }
    }
    ComboProfessionista->setCurrentIndex(professionisti.isEmpty() ? -1 : 0);
    filtra();
    mostraRiepilogo();
    info.close();
    CaricaPosizione();
}

// Rebuilds both upper grids for the chosen professional. The selection falls back to the first
// rows, so a command that wants to keep its place saves the positions before and restores them
// after.
void TTerapieFissaAppForm::filtra()
{
    const QString p = ComboProfessionista->currentText();
    // These two lists turn a grid row into a position in the vectors and must be filled in step
    // with the rows. If the professional's lines are at positions 0, 2 and 3, row 1 stands for
    // position 2.
    prestazioniMostrate_.clear();
    appuntamentiMostrati_.clear();
    modelloPrestazioni_->setRowCount(0);
    for (size_t i = 0; i < MemTabPrestazioni.size(); ++i) {
        const Prestazione &r = MemTabPrestazioni[i];
        if (r.Professionista != p)
            continue;
        const int n = modelloPrestazioni_->rowCount();
        riga(modelloPrestazioni_, n,
             {r.Prestazione, r.Descrizione, testoData(r.Data), r.Ora.isValid() ? r.Ora.toString("hh:mm") : QString(),
              QString::number(r.NumeroRiga), r.Professionista, r.Associa});
        colora(modelloPrestazioni_, n, r.Associa == QLatin1String("1"));
        prestazioniMostrate_.push_back(int(i));
    }
    modelloAppuntamenti_->setRowCount(0);
    for (size_t i = 0; i < MemTabAppuntamenti.size(); ++i) {
        const Appuntamento &a = MemTabAppuntamenti[i];
        if (a.Professionista != p)
            continue;
        const int n = modelloAppuntamenti_->rowCount();
        riga(modelloAppuntamenti_, n,
             {a.Giorno, testoData(a.Data), testoOra(a.Ora), a.CodiceStanza.toString(),
              a.NumeroRiga ? QString::number(a.NumeroRiga) : QString(), a.Professionista, QString::number(a.IDScheda)});
        colora(modelloAppuntamenti_, n, a.NumeroRiga != 0);
        appuntamentiMostrati_.push_back(int(i));
    }
    if (!prestazioniMostrate_.empty())
        GridPrestazioni->setCurrentIndex(modelloPrestazioni_->index(0, 0));
    if (!appuntamentiMostrati_.empty())
        GridAppuntamenti->setCurrentIndex(modelloAppuntamenti_->index(0, 0));
}

// Sorts the summary vector itself, since new pairs are appended at its end. Reordering it is
// harmless to the other methods, because dissocia finds its entries by value and not by position.
void TTerapieFissaAppForm::mostraRiepilogo()
{
    std::stable_sort(MemTabRiepilogo.begin(), MemTabRiepilogo.end(), [](const Riepilogo &a, const Riepilogo &b) {
        if (a.Data != b.Data)
            return a.Data < b.Data;
        if (a.Ora.toTime() != b.Ora.toTime())
            return a.Ora.toTime() < b.Ora.toTime();
        // Rooms compare as numbers, so 2 comes before 10. Codes that are not numbers count as 0
        // and, among themselves, keep the order they had.
        return a.CodiceStanza.toInt() < b.CodiceStanza.toInt();
    });
    modelloRiepilogo_->setRowCount(0);
    for (const Riepilogo &r : MemTabRiepilogo)
        riga(modelloRiepilogo_, modelloRiepilogo_->rowCount(),
             {r.Giorno, testoData(r.Data), testoOra(r.Ora), r.CodiceStanza.toString(), r.Professionista, r.Prestazione,
              r.Descrizione, QString::number(r.NumeroRiga)});
}

// Gives a position in MemTabPrestazioni, not a grid row, or -1 when no row is current: an invalid
// index has row -1.
int TTerapieFissaAppForm::PrestazioneCorrente() const
{
    const int r = GridPrestazioni->currentIndex().row();
    return r >= 0 && r < int(prestazioniMostrate_.size()) ? prestazioniMostrate_[r] : -1;
}

int TTerapieFissaAppForm::AppuntamentoCorrente() const
{
    const int r = GridAppuntamenti->currentIndex().row();
    return r >= 0 && r < int(appuntamentiMostrati_.size()) ? appuntamentiMostrati_[r] : -1;
}

// The inverse of PrestazioneCorrente: looks up the row that shows a vector position. When the line
// belongs to a professional not on display, the selection stays as it is.
void TTerapieFissaAppForm::VaiAPrestazione(int indice)
{
    const auto it = std::find(prestazioniMostrate_.begin(), prestazioniMostrate_.end(), indice);
    if (it != prestazioniMostrate_.end())
        GridPrestazioni->setCurrentIndex(modelloPrestazioni_->index(int(it - prestazioniMostrate_.begin()), 0));
}

void TTerapieFissaAppForm::VaiAdAppuntamento(int indice)
{
    const auto it = std::find(appuntamentiMostrati_.begin(), appuntamentiMostrati_.end(), indice);
    if (it != appuntamentiMostrati_.end())
        GridAppuntamenti->setCurrentIndex(modelloAppuntamenti_->index(int(it - appuntamentiMostrati_.begin()), 0));
}

// The link is kept on the slot, as the line's number; the line itself has only the flag "1". Both
// must change together with the summary. No check is made here, so callers must pass a free slot
// and an unpaired line, and redraw afterwards. The line's own date and time stay as loaded, while
// the summary shows the slot's.
void TTerapieFissaAppForm::associa(int prestazione, int appuntamento)
{
    Prestazione &p = MemTabPrestazioni[prestazione];
    Appuntamento &a = MemTabAppuntamenti[appuntamento];
    a.NumeroRiga = p.NumeroRiga;
    p.Associa = QStringLiteral("1");
    MemTabRiepilogo.push_back(
        {a.Giorno, a.Data, a.Ora, a.CodiceStanza, p.Professionista, p.Prestazione, p.Descrizione, p.NumeroRiga});
}

// Undoes associa in all three vectors. The summary entry is recognised by the slot's date, time
// and room, and the slot's number returns to 0, which makes it available again.
void TTerapieFissaAppForm::dissocia(int prestazione, int appuntamento)
{
    Prestazione &p = MemTabPrestazioni[prestazione];
    Appuntamento &a = MemTabAppuntamenti[appuntamento];
    std::erase_if(MemTabRiepilogo, [&a](const Riepilogo &r) {
        return r.Data == a.Data && r.Ora == a.Ora && r.CodiceStanza == a.CodiceStanza;
    });
    a.NumeroRiga = 0;
    p.Associa = QStringLiteral("0");
}

void TTerapieFissaAppForm::Associa()
{
    const int p = PrestazioneCorrente(), a = AppuntamentoCorrente();
    if (p < 0) {
        Avviso(NessunaPrestazione, this);
        return;
    }
    if (a < 0) {
        Avviso(NessunAppuntamento, this);
        return;
    }
    // A line takes one slot at most, and the next check gives a slot one line at most; the search
    // by line number in Dissocia relies on this.
    if (MemTabPrestazioni[p].Associa == QLatin1String("1")) {
        Avviso(QStringLiteral("Questa riga prestazione è già associata"), this);
        return;
    }
    if (MemTabAppuntamenti[a].NumeroRiga != 0) {
        Avviso(QStringLiteral("Questo appuntamento è già associato"), this);
        return;
    }
    associa(p, a);
    // The redraw moves both selections to the first rows. The saved positions stay valid, because
    // pairing alters elements of the two vectors but never adds or removes any.
    filtra();
    VaiAPrestazione(p);
    VaiAdAppuntamento(a);
    mostraRiepilogo();
}

// Works from the selected line. A slot must be selected as well, but the one released is the slot
// carrying the line's number, whichever row is current.
void TTerapieFissaAppForm::Dissocia()
{
    const int p = PrestazioneCorrente(), a = AppuntamentoCorrente();
    if (p < 0) {
        Avviso(NessunaPrestazione, this);
        return;
    }
    if (a < 0) {
        Avviso(NessunAppuntamento, this);
        return;
    }
    if (MemTabPrestazioni[p].Associa != QLatin1String("1")) {
        Avviso(QStringLiteral("Questa riga prestazione non è associata"), this);
        return;
    }
    int trovato = -1;
    // Searching the displayed slots is enough, because a pair always joins a line and a slot of
    // the same professional: the loading compares the names, and manual pairing picks from grids
    // filtered by one name.
    for (int i : appuntamentiMostrati_)
        if (MemTabAppuntamenti[i].NumeroRiga == MemTabPrestazioni[p].NumeroRiga)
            trovato = i;
    if (trovato < 0) {
        Avviso(QStringLiteral("Non è possibile risalire all'appuntamento associato"), this);
        return;
    }
    dissocia(p, trovato);
    filtra();
    VaiAPrestazione(p);
    VaiAdAppuntamento(trovato);
    mostraRiepilogo();
}

// Works as a toggle: a free slot is paired with the current line, a taken one is released.
void TTerapieFissaAppForm::GridAppuntamentiDblClick()
{
    const int a = AppuntamentoCorrente();
    if (a < 0) {
        Avviso(NessunAppuntamento, this);
        return;
    }
    const int numero = MemTabAppuntamenti[a].NumeroRiga;
    if (numero == 0) {
        Associa();
        return;
    }
    for (int i : prestazioniMostrate_)
        if (MemTabPrestazioni[i].NumeroRiga == numero)
            VaiAPrestazione(i);
    Dissocia();
}

// Pairs made for another professional survive the change, as they live in the vectors and only the
// view is rebuilt.
void TTerapieFissaAppForm::ComboProfessionistaSelect() { filtra(); }

void TTerapieFissaAppForm::chiudiConfermando()
{
    // The result depends on there being lines and slots, not on any pair having been made. With no
    // pairs the caller still gets mrOk, but then skips each slot, as its line number is 0.
    done(!MemTabPrestazioni.empty() && !MemTabAppuntamenti.empty() ? mrOk : mrCancel);
}

// ---------------------------------------------------------------- freeing dialog

TTerapieLiberaAppForm::TTerapieLiberaAppForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TerapieLiberaAppForm"));
    setWindowTitle(QStringLiteral("Libera appuntamenti"));
    // Customised hints that ask only for the title leave the window without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Etichetta(this, QStringLiteral("LabelDomanda"),
                           QStringLiteral("Liberare gli appuntamenti collegati al ciclo di cura?")));
    // The order of the options is a contract with LiberaTuttiAppuntamenti, which reads the index:
    // 0 keeps the physiotherapy professionals, 1 the others, and 2 applies no filter. Moving an
    // entry here would free the wrong slots.
    RadioOpzioni = new TGruppoRadio(QStringLiteral(" Opzioni "),
                                    {QStringLiteral("Libera tutte fisioterapie"), QStringLiteral("Libera tutte visite"),
                                     QStringLiteral("Libera tutte fisioterapie e tutte visite")},
                                    this, 1);
    RadioOpzioni->setObjectName(QStringLiteral("RadioOpzioni"));
    RadioOpzioni->SetItemIndex(2);
    v->addWidget(RadioOpzioni);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    // The caller goes on to free slots only on mrOk; with another result it just reloads its page.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

} // namespace curavel
