/*
 * Builds a preview of SMS reminders for the appointments in a date range, lets the operator
 * correct, mark or delete rows, then sends the marked ones. Anteprima reads the appointments and
 * fills TTabAnteprima, the in-memory model behind the grid. The marking commands change the S
 * field of its rows, and InviaSMS takes the rows where S is 1, sending them one by one through an
 * HTTP gateway or as one generated list. While a preview or a sending runs, the guard Occupato
 * holds occupato_ true and the commands disabled, and PuoChiudere refuses to close the window.
 */
#include "messaging/SMSMultiForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/LettureMessaggi.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Marked rows are drawn in the desktop's colour, overlong messages in red.
const QColor ColoreSegnato(58, 110, 165);
const QColor ColoreTroppoLungo(Qt::red);

const QString NessunoSelezionato = QStringLiteral("Nessun appuntamento selezionato");

// A count as "###,##0": thousands separated by ".".
QString conteggio(int n)
{
    QString cifre = QString::number(std::abs(n));
    // Works from the right, so the places still to be filled do not shift: 1234567 has 7 digits, a
    // dot goes in at 4 and then at 1, giving 1.234.567. With three digits or fewer i starts at 0
    // or below and nothing is inserted.
    for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
        cifre.insert(i, QLatin1Char('.'));
    // The sign is put back last, so it never counts as a digit: -1234 becomes -1.234.
    return n < 0 ? QLatin1Char('-') + cifre : cifre;
}

// A cell being typed into takes at most its field's size.
class DelegatoAnteprima : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opzioni,
                          const QModelIndex &indice) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, opzioni, indice);
        // A size of 0 means the column has no limit, so the editor keeps its default length;
        // passing the 0 on would leave a cell that accepts no typing.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && TTabAnteprima::Dimensione(indice.column()) > 0)
            e->setMaxLength(TTabAnteprima::Dimensione(indice.column()));
        return w;
    }
};

} // namespace

// ---------------------------------------------------------------- the preview table

int TTabAnteprima::Dimensione(int colonna)
{
    // Sizes in characters for the text columns. Status, Data and S fall to 0, which callers must
    // read as "no limit" and not as a length to cut to. Anteprima cuts its values to the same
    // sizes that the cell editor and setData apply.
    switch (colonna) {
    case CodCli: return 10;
    case RagSoc: return 64;
    case Professionista: return 10;
    case Cell: return 15;
    case Testo: return 255;
    case Ora: return 5;
    default: return 0;
    }
}

TTabAnteprima::TTabAnteprima(QObject *parent) : QAbstractTableModel(parent) {}

// Takes the list by value so that a caller can move it in. The reset makes attached views drop
// their current cell, which is why Anteprima selects the first row again after calling this.
void TTabAnteprima::Sostituisci(QList<RigaAnteprima> righe)
{
    beginResetModel();
    righe_ = std::move(righe);
    endResetModel();
}

void TTabAnteprima::Elimina(int riga)
{
    // The check has to come before beginRemoveRows, which must be given an existing range; a view
    // with no current cell reports row -1.
    if (riga < 0 || riga >= righe_.size())
        return;
    beginRemoveRows({}, riga, riga);
    righe_.removeAt(riga);
    endRemoveRows();
}

void TTabAnteprima::Segna(int riga, int s)
{
    if (riga < 0 || riga >= righe_.size())
        return;
    righe_[riga].S = s;
    // The whole row is announced, not just column S: the mark shows as the background of the other
    // cells, and the grid hides S itself.
    emit dataChanged(index(riga, 0), index(riga, NumeroColonne - 1));
}

// Asks the given function for the new mark of each row, then sends one notice for the whole table
// instead of one a row.
void TTabAnteprima::SegnaTutte(const std::function<int(const RigaAnteprima &)> &s)
{
    for (RigaAnteprima &r : righe_)
        r.S = s(r);
    // With no rows the last index would be row -1, which is not a valid cell to announce.
    if (!righe_.isEmpty())
        emit dataChanged(index(0, 0), index(int(righe_.size()) - 1, NumeroColonne - 1));
}

// A flat table: a valid parent is a cell, and cells have no children, so the count below one is 0.
int TTabAnteprima::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(righe_.size()); }

int TTabAnteprima::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumeroColonne; }

QVariant TTabAnteprima::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= righe_.size())
        return {};
    const RigaAnteprima &r = righe_[indice.row()];
    if (ruolo == Qt::BackgroundRole) {
        // Too long wins over marked: a row with Status 1 stays red whether S is 0 or 1.
        if (r.Status == 1)
            return ColoreTroppoLungo;
        return r.S == 1 ? ColoreSegnato : QColor(Qt::white);
    }
    if (ruolo == Qt::ForegroundRole)
        return QColor(Qt::black);
    // Display and edit roles share the values below, so an editor opens on the same text the cell
    // shows.
    if (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole)
        return {};
    switch (indice.column()) {
    case CodCli: return r.CodCli;
    case RagSoc: return r.RagSoc;
    case Professionista: return r.Professionista;
    case Cell: return r.Cell;
    case Testo: return r.Testo;
    // Zero shows as blank, and setData reads a blank back as 0, so opening and leaving the cell
    // does not alter it.
    case Status: return r.Status == 0 ? QString() : QString::number(r.Status);
    case Data: return r.Data.isValid() ? FormatiLibreria().DateToStr(r.Data) : QString();
    case Ora: return r.Ora;
    case S: return QString::number(r.S);
    default: return {};
    }
}

// Stores what was typed in a cell after cutting or parsing it by column. Returning false means the
// text was refused and the row still holds its former value; on a change the whole row is
// announced, since Status and S also decide its colour.
bool TTabAnteprima::setData(const QModelIndex &indice, const QVariant &valore, int ruolo)
{
    if (!indice.isValid() || ruolo != Qt::EditRole || indice.row() >= righe_.size())
        return false;
    RigaAnteprima &r = righe_[indice.row()];
    const QString testo = valore.toString();
    const int dimensione = Dimensione(indice.column());
    // Cut here as well as in the editor, because a value can reach the model without passing
    // through a line edit. The test on the size matters: left(0) would empty the columns that have
    // no limit.
    const QString tagliato = dimensione > 0 ? testo.left(dimensione) : testo;
    // Reads a whole number into a field: blank gives 0, " 12 " gives 12, and "1a" returns false
    // without touching the field.
    const auto intero = [&testo](int &campo) {
        if (testo.trimmed().isEmpty()) {
            campo = 0;
            return true;
        }
        bool ok = false;
        const int n = testo.trimmed().toInt(&ok);
        if (ok)
            campo = n;
        return ok;
    };
    switch (indice.column()) {
    case CodCli: r.CodCli = tagliato; break;
    case RagSoc: r.RagSoc = tagliato; break;
    case Professionista: r.Professionista = tagliato; break;
    case Cell:
        // a number typed over the preview's goes out as clean as the preview's own
        if (testo == r.Cell)
            return true;
        // Cleaned first and cut to 15 afterwards, so characters that the cleaning removes do not
        // use up the room for digits. The full typed text is passed, not the cut one.
        r.Cell = TDataModuleSMS::PuliziaNumeroCell(testo).left(dimensione);
        break;
    case Testo: r.Testo = tagliato; break;
    case Status:
        if (!intero(r.Status))
            return false;
        break;
    case Data: {
        if (testo.trimmed().isEmpty()) {
            r.Data = QDate();
            break;
        }
        // The date is parsed with the same library formats that data() uses to show it, so a
        // displayed date can be read back.
        const auto d = FormatiLibreria().StrToDate(testo.trimmed());
        if (!d)
            return false;
        r.Data = *d;
        break;
    }
    case Ora: r.Ora = tagliato; break;
    case S:
        if (!intero(r.S))
            return false;
        break;
    default: return false;
    }
    emit dataChanged(index(indice.row(), 0), index(indice.row(), NumeroColonne - 1));
    return true;
}

QVariant TTabAnteprima::headerData(int sezione, Qt::Orientation o, int ruolo) const
{
    // Row headers and the other roles are left to Qt, whose default vertical header numbers the
    // rows from 1.
    if (o != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, o, ruolo);
    // Indexed by column number: a column added or moved in the model's constants needs its title
    // moved here too, or the headings will no longer match the data.
    static const char *const titoli[] = {
        "Cod. cliente", "Cliente", "Professionista", "Cellulare", "Testo", "Status", "Data", "Ora", "S"};
    return sezione >= 0 && sezione < NumeroColonne ? QString::fromUtf8(titoli[sezione]) : QVariant();
}

Qt::ItemFlags TTabAnteprima::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------- the window

// A preview or a sending at work: the window's commands wait for its end.
struct TSMSMultiForm::Occupato {
    TSMSMultiForm *f;
    explicit Occupato(TSMSMultiForm *form) : f(form)
    {
        f->occupato_ = true;
        f->abilitaComandi(false);
    }
    ~Occupato()
    {
        f->occupato_ = false;
        f->abilitaComandi(true);
    }
    // A copy would run the destructor twice and free the window before the work is over.
    Occupato(const Occupato &) = delete;
    Occupato &operator=(const Occupato &) = delete;
};

TSMSMultiForm::TSMSMultiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("SMSMultiForm"));
    ImpostaTitolo(QStringLiteral("Invio SMS"));
    resize(900, 640);
    auto *v = new QVBoxLayout(this);

    // ---- range, consents and commands
    {
        auto *h = new QHBoxLayout;
        // Makes one date field with its button and stores both through the reference parameters.
        // The button's name comes from the field's: "EditDataIniziale" without its first 4
        // characters gives "ButtonDataIniziale".
        auto data = [this, h](TEditData *&e, QPushButton *&b, const QString &nome, const QString &didascalia) {
            e = new TEditData(this);
            e->setObjectName(nome);
            e->setMaxLength(10);
            e->setMaximumWidth(100);
            b = PulsanteDidascalia(this, "Button" + nome.mid(4), didascalia, e);
            h->addWidget(b);
            h->addWidget(e);
        };
        data(EditDataIniziale, ButtonDataIniziale, QStringLiteral("EditDataIniziale"), QStringLiteral("Data iniziale"));
        data(EditDataFinale, ButtonDataFinale, QStringLiteral("EditDataFinale"), QStringLiteral("Data finale"));
        RadioOpzioneConsensi =
            new TGruppoRadio(QString(), {QStringLiteral("Solo con consensi"), QStringLiteral("Tutti")}, this, 2);
        RadioOpzioneConsensi->setObjectName(QStringLiteral("RadioOpzioneConsensi"));
        // Starts on "Solo con consensi". Anteprima tests for index 1, "Tutti", so the order of the
        // two captions carries meaning.
        RadioOpzioneConsensi->SetItemIndex(0);
        h->addWidget(RadioOpzioneConsensi);
        ButtonAnteprima = Pulsante(this, QStringLiteral("ButtonAnteprima"), QStringLiteral("Anteprima"));
        ButtonInviaSMS = Pulsante(this, QStringLiteral("ButtonInviaSMS"), QStringLiteral("Invia SMS"));
        ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
        h->addWidget(ButtonAnteprima);
        h->addWidget(ButtonInviaSMS);
        h->addStretch(1);
        h->addWidget(ButtonChiudi);
        v->addLayout(h);
    }
    // ---- marks
    {
        auto *h = new QHBoxLayout;
        h->addWidget(Etichetta(this, QStringLiteral("LabelAnteprima"),
                               QStringLiteral("Anteprima - F3 o doppio click per selez./deselez.")));
        h->addStretch(1);
        ComboSelProf = new QComboBox(this);
        ComboSelProf->setObjectName(QStringLiteral("ComboSelProf"));
        ComboSelProf->setEditable(true);
        // The text may be typed freely without becoming an entry of the list; entries are added by
        // Anteprima from the professionals it finds.
        ComboSelProf->setInsertPolicy(QComboBox::NoInsert);
        ComboSelProf->setMinimumWidth(110);
        ButtonSceltaProf = PulsanteDidascalia(this, QStringLiteral("ButtonSceltaProf"),
                                              QStringLiteral("Scegli profess."), ComboSelProf);
        ButtonSelProf = Pulsante(this, QStringLiteral("ButtonSelProf"), QStringLiteral("Sel. App. Prof. Corr."));
        ButtonSelTutto = Pulsante(this, QStringLiteral("ButtonSelTutto"), QStringLiteral("Selez. tutto"));
        ButtonDeselTutto = Pulsante(this, QStringLiteral("ButtonDeselTutto"), QStringLiteral("Deselez. tutto"));
        for (QWidget *w : std::initializer_list<QWidget *>{ButtonSceltaProf, ComboSelProf, ButtonSelProf,
                                                           ButtonSelTutto, ButtonDeselTutto})
            h->addWidget(w);
        v->addLayout(h);
    }
    // ---- the preview
    TabAnteprima = new TTabAnteprima(this);
    GridAnteprima = new QTableView(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setModel(TabAnteprima);
    // The delegate limits typing to the field's size; without it the excess would be cut only on
    // storing, after the operator had seen it accepted.
    GridAnteprima->setItemDelegate(new DelegatoAnteprima(GridAnteprima));
    GridAnteprima->setSelectionMode(QAbstractItemView::SingleSelection);
    // a double click marks; typing edits
    GridAnteprima->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    GridAnteprima->verticalHeader()->setDefaultSectionSize(20);
    // each message whole, wrapped in its row, so that it can be proofread
    GridAnteprima->setWordWrap(true);
    // the rows' height does not take the columns' room: the list's width is
    // the same with few messages as with many
    GridAnteprima->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GridAnteprima->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // S is shown as the row's colour, so its column is hidden; adattaTesti leaves hidden columns
    // out of its sum.
    GridAnteprima->setColumnHidden(TTabAnteprima::S, true);
    // widths after the fields' sizes
    const std::pair<int, int> larghezze[] = {{TTabAnteprima::CodCli, 70},         {TTabAnteprima::RagSoc, 180},
                                             {TTabAnteprima::Professionista, 90}, {TTabAnteprima::Cell, 100},
                                             {TTabAnteprima::Testo, 420},         {TTabAnteprima::Status, 45},
                                             {TTabAnteprima::Data, 80},           {TTabAnteprima::Ora, 45}};
    // never narrower than its title, nor than a whole code, date or time
    const QFontMetrics fm = GridAnteprima->fontMetrics();
    const QFontMetrics titoli = GridAnteprima->horizontalHeader()->fontMetrics();
    // Room on both sides of a text: with a header margin of 4 this is 2 * (4 + 4) = 16 pixels.
    const int margini = 2 * (GridAnteprima->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, GridAnteprima) + 4);
    const std::map<int, QString> esempi = {{TTabAnteprima::CodCli, QStringLiteral("000000")},
                                           {TTabAnteprima::Data, QStringLiteral("00/00/0000")},
                                           {TTabAnteprima::Ora, QStringLiteral("00:00")}};
    for (const auto &[colonna, larghezza] : larghezze) {
        const QString titolo = TabAnteprima->headerData(colonna, Qt::Horizontal).toString();
        const auto esempio = esempi.find(colonna);
        // The widest of three: the set width, the title with its margins, and the sample text with
        // its margins where there is one. If "00/00/0000" needs 75 pixels and the margins 16, the
        // date column gets 91 and not its 80, provided its title needs no more.
        GridAnteprima->setColumnWidth(
            colonna, std::max({larghezza, titoli.horizontalAdvance(titolo) + margini,
                               esempio == esempi.end() ? 0 : fm.horizontalAdvance(esempio->second) + margini}));
    }
    // The grid's keys and resizes go through eventFilter of this window, which must therefore cope
    // with events arriving while a command is at work.
    GridAnteprima->installEventFilter(this);
    v->addWidget(GridAnteprima, 1);
    // ---- totals and summary
    {
        auto *h = new QHBoxLayout;
        StaticTotApp = CampoSolaLettura(this, QStringLiteral("StaticTotApp"));
        StaticTotAppConCell = CampoSolaLettura(this, QStringLiteral("StaticTotAppConCell"));
        for (QLineEdit *e : {StaticTotApp, StaticTotAppConCell}) {
            e->setMaximumWidth(80);
            e->setAlignment(Qt::AlignRight);
        }
        h->addWidget(Etichetta(this, QStringLiteral("LabelTotApp"), QStringLiteral("Tot. Appuntamenti")));
        h->addWidget(StaticTotApp);
        h->addWidget(
            Etichetta(this, QStringLiteral("LabelTotAppConCell"), QStringLiteral("Tot. Appuntamenti con cell.")));
        h->addWidget(StaticTotAppConCell);
        h->addStretch(1);
        v->addLayout(h);
    }
    v->addWidget(Etichetta(this, QStringLiteral("LabelRiepilogo"), QStringLiteral("Riepilogo:")));
    MemoRiepilogo = new QPlainTextEdit(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setMaximumHeight(130);
    v->addWidget(MemoRiepilogo);

    // ---- commands
    Collega(ButtonAnteprima, &QPushButton::clicked, this, &TSMSMultiForm::Anteprima);
    Collega(ButtonInviaSMS, &QPushButton::clicked, this, &TSMSMultiForm::InviaSMS);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(ButtonSelProf, &QPushButton::clicked, this, &TSMSMultiForm::SelezionaProfessionista);
    Collega(ButtonSelTutto, &QPushButton::clicked, this, [this] { SelezionaDeselezionaTutto(true); });
    Collega(ButtonDeselTutto, &QPushButton::clicked, this, [this] { SelezionaDeselezionaTutto(false); });
    // SelezionaCorrente works on the current row, so the row clicked is made current first.
    Collega(GridAnteprima, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        GridAnteprima->setCurrentIndex(i);
        SelezionaCorrente();
    });

    CaricaPosizione();
}

// Model and grid are both children of the window, and the model, created first, would be deleted
// first. Detaching it here leaves the grid with no reference to it during the teardown.
TSMSMultiForm::~TSMSMultiForm() { GridAnteprima->setModel(nullptr); }

int TSMSMultiForm::SituazioneForm() const { return DataModule()->Situazioni().FormSMSMulti; }

bool TSMSMultiForm::PuoChiudere()
{
    // the preview and the sending keep the window's data module busy until they end
    return !occupato_;
}

// Switches the window's inputs together, the grid included, so that rows cannot be edited, marked
// or deleted from the keyboard during a sending. A new command belongs in this list, or it would
// stay usable while Occupato is held.
void TSMSMultiForm::abilitaComandi(bool abilita)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditDataIniziale, EditDataFinale, ButtonDataIniziale,
                                                       ButtonDataFinale, RadioOpzioneConsensi, ButtonAnteprima,
                                                       ButtonInviaSMS, ButtonChiudi, ButtonSceltaProf, ComboSelProf,
                                                       ButtonSelProf, ButtonSelTutto, ButtonDeselTutto, GridAnteprima})
        w->setEnabled(abilita);
}

bool TSMSMultiForm::eventFilter(QObject *o, QEvent *e)
{
    // Handled ahead of the busy test, since a resize is not a command, and not consumed: the event
    // still goes on to the base class.
    if (o == GridAnteprima && e->type() == QEvent::Resize)
        adattaTesti();
    if (o == GridAnteprima && !occupato_) {
        // F3 acts on release and is consumed, so the grid does not see it as well.
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
            EseguiComando(this, [this] { SelezionaCorrente(); });
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            // The modifiers must be exactly Ctrl: a plain Delete or Ctrl+Shift+Delete goes on to
            // the grid.
            if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::ControlModifier) {
                EseguiComando(this, [this] { eliminaCorrente(); });
                return true;
            }
        }
    }
    return TFormCuravel::eventFilter(o, e);
}

// ---------------------------------------------------------------- preview

void TSMSMultiForm::Anteprima()
{
    // 1. the range
    const QString testoInizio = EditDataIniziale->text().trimmed();
    const QString testoFine = EditDataFinale->text().trimmed();
    if (testoInizio.isEmpty() || testoFine.isEmpty()) {
        // With both dates blank it is the final one that is refused; the initial one is named when
        // it alone is blank.
        RifiutaCampo(testoFine.isEmpty() ? EditDataFinale : EditDataIniziale,
                     QStringLiteral("E' necessario specificare un range date"), this);
        return;
    }
    const auto inizio = FormatiLibreria().StrToDate(testoInizio);
    if (!inizio) {
        RifiutaCampo(EditDataIniziale, QStringLiteral("Impostare una data iniziale valida"), this);
        return;
    }
    const auto fine = FormatiLibreria().StrToDate(testoFine);
    if (!fine) {
        RifiutaCampo(EditDataFinale, QStringLiteral("Impostare una data finale valida"), this);
        return;
    }
    const bool soloConsensi = RadioOpzioneConsensi->ItemIndex() != 1;

    // Taken after the checks and held to the end of the method, so the question about doubles and
    // the reading both run with the commands disabled.
    const Occupato occupato(this);
    // 2. a fresh start
    TabAnteprima->Svuota();
    MemoRiepilogo->clear();
    StaticTotApp->clear();
    StaticTotAppConCell->clear();
    TInfoElabForm info(this);
    info.Label2->setText(QStringLiteral("Caricamento anteprima"));
    info.BarraProgresso->hide();
    info.ButtonAnnulla->hide();

    // a snapshot of its own: what others booked since the window opened is seen
    LetturaIsolata lettura(TabX()->IBDatabase1());

    // 3. client-days with more than one agenda row
    const int doppi = GiorniClienteDoppi(lettura, *inizio, *fine, soloConsensi);

    // 4. one notice per client and day?
    bool unico = false;
    // Without doubles there is nothing to ask and unico stays false, so the loop below skips no
    // row as a repeat.
    if (doppi > 0)
        unico = Conferma(QStringLiteral("Trovati ") + QString::number(doppi) +
                             QStringLiteral(" richiami doppi per appuntamenti con più professionisti. Mandare ") +
                             QStringLiteral("un avviso unico?"),
                         this);

    // 5.
    info.Mostra();

    // 6. the appointments of the range
    const std::vector<AppuntamentoDaAvvisare> daAvvisare = AppuntamentiDaAvvisare(lettura, *inizio, *fine);

    // 7. one message a row
    TDataModuleSMS &sms = SMS(DataModule());
    const QString modello = sms.ModelloSMS();
    QList<RigaAnteprima> righe;
    QSet<std::pair<QString, QDate>> giorniCliente;
    QSet<QString> professionisti;
    // the operator's choice stays as it was: a professional added is no choice
    const QString scelto = ComboSelProf->currentText();
    // Starts from the entries already in the combo, because it is not emptied between previews: a
    // professional found again is not listed twice.
    for (int i = 0; i < ComboSelProf->count(); ++i)
        professionisti.insert(ComboSelProf->itemText(i));
    QStringList riepilogo;
    int appuntamenti = 0;
    for (const AppuntamentoDaAvvisare &a : daAvvisare) {
        // Counted before any filter, so the first total covers the whole range and the second just
        // the rows built. With 10 appointments, 2 lacking a number or the required consent and 1
        // merged into another notice, the totals read 10 and 7.
        ++appuntamenti;
        // A missing consent is treated like a missing number: the recipient becomes empty and the
        // appointment gets no row. Under "Tutti" the consent is not looked at.
        const QString destinatario = soloConsensi && a.consenso != QLatin1String("1") ? QString() : a.recapito;
        if (destinatario.isEmpty())
            continue;
        const QString &cliente = a.cliente;
        const QDate giorno = a.data;
        // With a single notice the first appointment met for a client and day gets the row and
        // later ones are skipped. Those without a recipient were passed over above, so they do not
        // take the place of one that can be notified.
        if (unico && giorniCliente.contains({cliente, giorno}))
            continue;
        giorniCliente.insert({cliente, giorno});
        const QString &nome = a.nome;
        const QTime ora = a.ora;
        RigaAnteprima r;
        r.CodCli = cliente.left(TTabAnteprima::Dimensione(TTabAnteprima::CodCli));
        r.RagSoc = nome.left(TTabAnteprima::Dimensione(TTabAnteprima::RagSoc));
        r.Cell = TDataModuleSMS::PuliziaNumeroCell(destinatario).left(TTabAnteprima::Dimensione(TTabAnteprima::Cell));
        r.Testo = TDataModuleSMS::ComponiTestoSMS(modello, FormatiLibreria().DateToStr(giorno), ora, nome)
                      .left(TTabAnteprima::Dimensione(TTabAnteprima::Testo));
        // Tested on the text already cut to 255 characters. A message above LunghezzaSMS keeps its
        // extra characters and is reported, not shortened, so the operator can trim it in the
        // grid.
        if (r.Testo.size() > TTabAnteprima::LunghezzaSMS) {
            r.Status = 1;
            riepilogo << QStringLiteral("Il messaggio appuntamento del cliente ") + r.CodCli +
                             QStringLiteral(" supera i ") + QString::number(TTabAnteprima::LunghezzaSMS) +
                             QStringLiteral(" caratteri e, se inviato, ") +
                             QStringLiteral("risulterà incompleto sul cellulare del destinatario.");
        }
        r.Ora = ora.toString(QStringLiteral("hh:mm"));
        r.Data = giorno;
        // Cut before it goes into both the row and the combo, because SelezionaProfessionista
        // compares the two for equality; a longer name in the combo would match no row.
        r.Professionista = a.professionista.left(TTabAnteprima::Dimensione(TTabAnteprima::Professionista));
        if (!professionisti.contains(r.Professionista)) {
            professionisti.insert(r.Professionista);
            ComboSelProf->addItem(r.Professionista);
        }
        // Rows start marked: the operator takes out what must not be sent.
        r.S = 1;
        righe << std::move(r);
    }
    // Qt selects the first item added to an empty combo and copies it into the edit text; this
    // puts back what was there before the loop.
    ComboSelProf->setEditText(scelto);

    // 8. totals, the first row
    const int conCellulare = int(righe.size());
    GridAnteprima->setUpdatesEnabled(false);
    TabAnteprima->Sostituisci(std::move(righe));
    GridAnteprima->setUpdatesEnabled(true);
    if (!riepilogo.isEmpty())
        MemoRiepilogo->setPlainText(riepilogo.join(QLatin1Char('\n')));
    StaticTotApp->setText(QString::number(appuntamenti));
    StaticTotAppConCell->setText(QString::number(conCellulare));
    if (conCellulare > 0)
        GridAnteprima->setCurrentIndex(TabAnteprima->index(0, 0));
    // Comes after the new rows are in place, because the row heights are computed from their
    // texts.
    adattaTesti();
    info.close();
}

// The messages' column takes the width the other columns leave in sight, so
// that each message wraps whole in its row from the first column on, with no
// sideways scrolling; again whenever the list changes width.
void TSMSMultiForm::adattaTesti()
{
    // Sums the visible columns except Testo and gives Testo the rest: with 870 pixels in view and
    // 610 taken by the others it gets 260. The floor of 20 average characters applies when the
    // others leave less than that.
    QTableView *g = GridAnteprima;
    int altre = 0;
    for (int c = 0; c < TTabAnteprima::NumeroColonne; ++c)
        if (c != TTabAnteprima::Testo && !g->isColumnHidden(c))
            altre += g->columnWidth(c);
    // never narrower than a short line
    g->setColumnWidth(TTabAnteprima::Testo,
                      std::max(g->viewport()->width() - altre, 20 * g->fontMetrics().averageCharWidth()));
    // After the width, never before: the height of a wrapped text depends on the width of its
    // column.
    g->resizeRowsToContents();
    g->horizontalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------- marks

void TSMSMultiForm::SelezionaDeselezionaTutto(bool seleziona, const QString &professionista)
{
    TabAnteprima->SegnaTutte([seleziona, &professionista](const RigaAnteprima &r) {
        if (!seleziona)
            return 0;
        return professionista.isEmpty() || r.Professionista == professionista ? 1 : 0;
    });
    GridAnteprima->viewport()->update();
}

void TSMSMultiForm::SelezionaCorrente()
{
    const int riga = GridAnteprima->currentIndex().row();
    if (riga < 0 || riga >= TabAnteprima->rowCount())
        return;
    // Flips the mark; a value other than 1, which can be typed into S through the model, counts as
    // unmarked and becomes 1.
    TabAnteprima->Segna(riga, TabAnteprima->Righe()[riga].S == 1 ? 0 : 1);
    GridAnteprima->viewport()->update();
}

// Uses the combo's text, typed or chosen, and the match is exact, capitals included. A blank text
// marks all the rows, the same as "Selez. tutto".
void TSMSMultiForm::SelezionaProfessionista() { SelezionaDeselezionaTutto(true, ComboSelProf->currentText()); }

void TSMSMultiForm::eliminaCorrente()
{
    const int riga = GridAnteprima->currentIndex().row();
    if (riga < 0 || riga >= TabAnteprima->rowCount())
        return;
    // Removes the row from the in-memory preview; the appointment is not touched in the database,
    // so a new preview can bring it back.
    if (Conferma(QStringLiteral("Eliminare il record?"), this))
        TabAnteprima->Elimina(riga);
}

// ---------------------------------------------------------------- sending

void TSMSMultiForm::GeneraXMLInvio()
{
    QList<MessaggioLista> messaggi;
    for (const RigaAnteprima &r : TabAnteprima->Righe())
        if (r.S == 1)
            messaggi << MessaggioLista{r.Testo, r.RagSoc, r.Cell};
    SMS(DataModule()).GeneraXMLInvio(messaggi, TDataModuleSMS::TestiLista::Restituiti);
}

// Sends the marked rows. The refusals come first, in order: no marks, a gateway that fails its
// check, a "no" from the operator. Each returns before Occupato is taken, so the window simply
// stays as it was apart from the emptied summary. A red row is not held back: the mark alone
// decides.
void TSMSMultiForm::InviaSMS()
{
    MemoRiepilogo->clear();
    bool segnati = false;
    for (const RigaAnteprima &r : TabAnteprima->Righe())
        segnati = segnati || r.S == 1;
    if (!segnati) {
        Avviso(NessunoSelezionato, this);
        return;
    }
    // Any other value of the setting takes the route of the generated list.
    const bool gateway = Impostazione::Testo(TabX(), Chiave::TipoInvioSMS) == QLatin1String("HTTP");
    TParametriSMS parametri;
    if (gateway) {
        // An empty reason means the gateway can be used. The same call receives parametri, which
        // the sending loop then passes with each message, so this check cannot be skipped on the
        // gateway route.
        if (const QString motivo = SMS(DataModule()).VerificaGatewaySMS(parametri); !motivo.isEmpty()) {
            MessageDlg(motivo, TipoMsg::Error, mbOK, this);
            return;
        }
    }
    if (!Conferma(QStringLiteral("Inviare gli SMS?"), this))
        return;

    const Occupato occupato(this);
    GridAnteprima->setUpdatesEnabled(false);
    // Turns the grid's drawing on again and goes back to the first row on each way out, exceptions
    // included. Being declared after occupato it is destroyed before it, so drawing has resumed by
    // the time the commands are enabled.
    struct Riprendi {
        TSMSMultiForm *f;
        ~Riprendi()
        {
            f->GridAnteprima->setUpdatesEnabled(true);
            if (f->TabAnteprima->rowCount() > 0)
                f->GridAnteprima->setCurrentIndex(f->TabAnteprima->index(0, 0));
        }
    } riprendi{this};

    if (!gateway) {
        // The list has to be generated before InvioSMS is called, so that what goes out reflects
        // the present marks and not those of an earlier sending.
        GeneraXMLInvio();
        if (SMS(DataModule()).InvioSMS(MemoRiepilogo, QStringLiteral("Lista.xml")))
            MessageDlg(QStringLiteral("Invio effettuato"), TipoMsg::Information, mbOK, this);
        return;
    }

    TDataModuleSMS &sms = SMS(DataModule());
    MemoRiepilogo->appendPlainText(QStringLiteral("Inizio invio SMS"));
    // the sends' log, committed once at the end
    // curavel-aree: contesto (the sending's log, committed by its guard or a caller's open unit)
    GuardiaScrittura registro(TabX()->IBTransaction1());
    // the rows as they stand now: nothing can change them until the end
    const QList<RigaAnteprima> righe = TabAnteprima->Righe();
    int riusciti = 0, falliti = 0, indefiniti = 0;
    for (const RigaAnteprima &r : righe) {
        if (r.S != 1)
            continue;
        QString risposta;
        EsitoInvioSMS esito;
        sms.InvioSMSHttp(parametri, r.Cell, r.Testo, risposta, &esito);
        // The outcome is counted under one of three headings; one that could not be recognised is
        // kept apart from the failures, since the message may have gone out.
        switch (esito.genere) {
        case EsitoInvioSMS::Effettuato: ++riusciti; break;
        case EsitoInvioSMS::Fallito: ++falliti; break;
        case EsitoInvioSMS::NonRiconosciuto: ++indefiniti; break;
        }
        MemoRiepilogo->appendPlainText(QStringLiteral("> Appuntamento di ") + r.RagSoc + QStringLiteral(" del ") +
                                       r.Data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ") +
                                       r.Ora + QStringLiteral(": ") + esito.Testo());
        // the reply as it came when the gateway took the call; else what happened
        const bool conRisposta = esito.motivo.isEmpty() && esito.statoHttp == 0;
        try {
            sms.RegistraInvioSMS(QStringLiteral("SMSMULTI"), parametri.Mittente, r.Cell, r.Testo,
                                 conRisposta ? risposta : esito.Testo());
        } catch (const IBError &e) {
            // By now the call to the gateway is over, so a log entry that cannot be written is
            // noted in the summary and the loop goes on to the next recipient.
            MemoRiepilogo->appendPlainText(ErroreLogSMS + e.Messaggio());
        }
    }
    // A commit that fails is reported like a failed entry; the counts below still stand, because
    // they come from the gateway's outcomes and not from the log.
    try {
        registro.Conferma();
    } catch (const IBError &e) {
        MemoRiepilogo->appendPlainText(ErroreLogSMS + e.Messaggio());
    }
    MemoRiepilogo->appendPlainText(QStringLiteral("Invio SMS terminato"));
    MemoRiepilogo->appendPlainText(QString());
    MemoRiepilogo->appendPlainText(QStringLiteral("- Invii riusciti: ") + conteggio(riusciti));
    MemoRiepilogo->appendPlainText(QStringLiteral("- Invii falliti: ") + conteggio(falliti));
    MemoRiepilogo->appendPlainText(QStringLiteral("- Invii dall'esito non definito: ") + conteggio(indefiniti));
    MessageDlg(QStringLiteral("Elaborazione completata"), TipoMsg::Information, mbOK, this);
}

// ---------------------------------------------------------------- starter

void AvviaSMSMultiForm(int utente, int finestra)
{
    // Describes the start to AvviaFinestra: the checks asked for, archive and folders, and a
    // function that creates the window. The form is made inside that function because it needs the
    // data module reference handed to it there, and it has no owner widget.
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TSMSMultiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
