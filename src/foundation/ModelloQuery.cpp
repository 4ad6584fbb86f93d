/*
 * Feeds Qt views from the buffer of an open IBQuery and keeps beside it a movable list of columns
 * with their titles, colours and remembered widths. Ricarica builds the columns and shows the
 * first block; fetchMore, PrelevaTutte and PrelevaPrecedenti then raise righe_, the number of rows
 * the views know of, between Qt's begin and end calls. Row numbers are the query's own, while
 * column numbers go through colonne_ to reach a field. Sospendi and the reload after it form a
 * single model reset. The free functions keep display formats on the query and handle the widths,
 * visibility and current row of a QTableView.
 */
#include "foundation/ModelloQuery.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <ibase.h>
#include <limits>

#include "foundation/ColoriArchivio.h"
#include "foundation/Comandi.h"
#include "foundation/RVMGrid.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Ctrl+End in a view over the model, seen before the view moves: the rows
// left are read first. One filter for the whole application, so that every
// view gets it without its window doing anything; the data grid turns the
// key itself (it reopens its list from the end).
class FineSubito : public QObject {
public:
    using QObject::QObject;

protected:
    // Every path answers false, so the key still reaches the view, which then moves over a list
    // that already has its last rows.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *tasto = static_cast<QKeyEvent *>(e);
        if (tasto->key() != Qt::Key_End || !tasto->modifiers().testFlag(Qt::ControlModifier))
            return false;
        // The application filter sees the key presses of every object; an edit field, for example,
        // fails this cast and keeps its own Ctrl+End.
        auto *vista = qobject_cast<QAbstractItemView *>(o);
        if (!vista || qobject_cast<TRVMGrid *>(vista))
            return false;
        QAbstractItemModel *m = vista->model();
        // Proxies may be stacked, so the walk goes down to the root model. A view without a model
        // leaves m null and the cast below then fails quietly.
        while (auto *p = qobject_cast<QAbstractProxyModel *>(m))
            m = p->sourceModel();
        if (auto *modello = qobject_cast<TModelloQuery *>(m))
            EseguiComando(vista->window(), [modello] { modello->PrelevaTutte(); });
        return false;
    }
};

void installaFineSubito()
{
    // Each model built calls this, but one filter serves them all. The application owns the
    // filter, and the QPointer turns null when it is deleted, so a later application object would
    // get a new one.
    static QPointer<FineSubito> filtro;
    if (filtro || !QCoreApplication::instance())
        return;
    filtro = new FineSubito(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filtro);
}

} // namespace

TModelloQuery::TModelloQuery(QObject *parent) : QAbstractTableModel(parent) { installaFineSubito(); }

void TModelloQuery::SetQuery(IBQuery *q)
{
    // A plain pointer, which this class does not delete: the query must stay alive for as long as
    // the model is asked for rows.
    q_ = q;
    Ricarica();
}

void TModelloQuery::Ricarica()
{
    // After Sospendi a reset is already open, so a second begin would leave the pair unbalanced;
    // endResetModel below closes whichever of the two was opened.
    if (!sospeso_)
        beginResetModel();
    sospeso_ = false;
    colonne_.clear();
    campi_.clear();
    righe_ = 0;
    if (q_ && q_->Active()) {
        for (int i = 0; i < q_->FieldCount(); ++i) {
            Colonna c;
            c.campo = i;
            c.titolo = q_->Colonne()[size_t(i)].nome;
            colonne_.push_back(c);
            // campi_ keeps the names in the query's order and SpostaCampo leaves it alone, so
            // RicaricaRighe can compare it with a reopened query even after columns were moved.
            campi_ << c.titolo;
        }
        // The first screen at once; the rest as the view asks for it.
        q_->ValoreRiga(Blocco - 1, 0);
        // Row 255 was asked for, so a result of 40 rows gives 40 here, while a longer one gives
        // 256 even if the buffer already holds more.
        righe_ = std::min(Blocco, q_->FetchedCount());
    }
    endResetModel();
}

void TModelloQuery::Sospendi()
{
    // A repeated call must not open a second reset, because the reload closes only one.
    if (sospeso_)
        return;
    beginResetModel();
    // From here until the reload, data() answers nothing, so a view that repaints meanwhile does
    // not read from a closed query.
    sospeso_ = true;
}

void TModelloQuery::RicaricaRighe()
{
    // Names and their number are compared in the query's order. Any difference, or a query that is
    // not active, means that colonne_ could point at wrong fields, so the columns are built anew.
    bool stessi = !colonne_.empty() && q_ && q_->Active() && campi_.size() == q_->FieldCount();
    for (int i = 0; stessi && i < campi_.size(); ++i)
        stessi = campi_[i] == q_->Colonne()[size_t(i)].nome;
    if (!stessi) {
        // sospeso_ is still as Sospendi left it, so Ricarica ends the pending reset and does not
        // begin another.
        Ricarica();
        return;
    }
    if (!sospeso_)
        beginResetModel();
    sospeso_ = false;
    // The first screen at once, as Ricarica
    q_->ValoreRiga(Blocco - 1, 0);
    righe_ = std::min(Blocco, q_->FetchedCount());
    endResetModel();
}

int TModelloQuery::CampoDiColonna(int colonna) const { return valida(colonna) ? colonne_[size_t(colonna)].campo : -1; }

int TModelloQuery::ColonnaPerNome(const QString &nome) const
{
    // When two fields share a name, the leftmost in the current column order is found, so moving
    // columns can change the answer.
    for (int c = 0; c < int(colonne_.size()); ++c)
        if (NomeCampo(c).compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString TModelloQuery::NomeCampo(int colonna) const
{
    const int f = CampoDiColonna(colonna);
    return f < 0 ? QString() : q_->Colonne()[size_t(f)].nome;
}

QString TModelloQuery::Origine(int colonna) const
{
    const int f = CampoDiColonna(colonna);
    if (f < 0)
        return {};
    const auto &c = q_->Colonne()[size_t(f)];
    if (c.relazione.isEmpty())
        return {};
    return (c.relazione + "." + c.nome).toUpper();
}

// A time column (SQL_TYPE_TIME) has no case of its own and counts as text, as does a column out of
// range.
GenereCampo TModelloQuery::Genere(int colonna) const
{
    const int f = CampoDiColonna(colonna);
    if (f < 0)
        return GenereCampo::Testo;
    switch (q_->Colonne()[size_t(f)].tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return GenereCampo::Numero;
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: return GenereCampo::Data;
    case SQL_BLOB: return GenereCampo::Blob;
    default: return GenereCampo::Testo;
    }
}

void TModelloQuery::SpostaCampo(int da, int a)
{
    if (!valida(da) || !valida(a) || da == a)
        return;
    Colonna c = colonne_[size_t(da)];
    // The target is the index in the finished list, so the removal needs no correction: in A B C D
    // E, moving 1 to 3 gives A C D B E, and moving it back from 3 to 1 restores the order.
    colonne_.erase(colonne_.begin() + da);
    colonne_.insert(colonne_.begin() + a, c);
    // Every column between the two places has shifted, so the whole span is announced. It goes out
    // as changed contents and not as a column move, so the views leave widths and hidden state at
    // their old indexes; SpostaColonna carries those along.
    emit headerDataChanged(Qt::Horizontal, std::min(da, a), std::max(da, a));
    if (righe_ > 0)
        emit dataChanged(index(0, std::min(da, a)), index(righe_ - 1, std::max(da, a)));
}

QString TModelloQuery::Titolo(int colonna) const
{
    return valida(colonna) ? colonne_[size_t(colonna)].titolo : QString();
}

void TModelloQuery::ImpostaTitolo(int colonna, const QString &titolo)
{
    if (!valida(colonna) || colonne_[size_t(colonna)].titolo == titolo)
        return;
    colonne_[size_t(colonna)].titolo = titolo;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void TModelloQuery::ImpostaTitoli(std::span<const TitoloCampo> titoli)
{
    for (const auto &[campo, titolo] : titoli)
        if (const int c = ColonnaPerNome(QString::fromLatin1(campo)); c >= 0)
            ImpostaTitolo(c, QString::fromUtf8(titolo));
}

QColor TModelloQuery::Colore(int colonna) const
{
    return valida(colonna) ? colonne_[size_t(colonna)].colore : QColor();
}

void TModelloQuery::ImpostaColore(int colonna, const QColor &colore)
{
    if (!valida(colonna))
        return;
    colonne_[size_t(colonna)].colore = colore;
    // With no rows the second index would be row -1, so the signal is sent only when there are
    // cells to repaint.
    if (righe_ > 0)
        emit dataChanged(index(0, colonna), index(righe_ - 1, colonna), {Qt::BackgroundRole});
}

QColor TModelloQuery::ColoreTitolo(int colonna) const
{
    return valida(colonna) ? colonne_[size_t(colonna)].coloreTitolo : QColor();
}

void TModelloQuery::ImpostaColoreTitolo(int colonna, const QColor &colore)
{
    if (!valida(colonna))
        return;
    colonne_[size_t(colonna)].coloreTitolo = colore;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void TModelloQuery::AzzeraColoriTitoli()
{
    for (auto &c : colonne_)
        c.coloreTitolo = QColor();
    if (!colonne_.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(colonne_.size()) - 1);
}

void TModelloQuery::ImpostaColoreRiga(std::function<QColor(int)> colore)
{
    // Held outside colonne_, so it outlives Ricarica, unlike the column colours. data() calls it
    // at background requests, so it should be quick; an empty function switches row colours off.
    coloreRiga_ = std::move(colore);
    if (righe_ > 0 && !colonne_.empty())
        emit dataChanged(index(0, 0), index(righe_ - 1, int(colonne_.size()) - 1), {Qt::BackgroundRole});
}

void TModelloQuery::ImpostaColonnaColori(int colonna)
{
    if (!valida(colonna))
        return;
    colonne_[size_t(colonna)].colori = true;
    // No role is named because both the text, which disappears, and the background change.
    if (righe_ > 0)
        emit dataChanged(index(0, colonna), index(righe_ - 1, colonna));
}

bool TModelloQuery::ColonnaColori(int colonna) const { return valida(colonna) && colonne_[size_t(colonna)].colori; }

int TModelloQuery::LarghezzaNascosta(int colonna) const
{
    return valida(colonna) ? colonne_[size_t(colonna)].larghezzaNascosta : 0;
}

void TModelloQuery::ImpostaLarghezzaNascosta(int colonna, int larghezza)
{
    if (valida(colonna))
        colonne_[size_t(colonna)].larghezzaNascosta = larghezza;
}

QString TModelloQuery::Testo(const QVariant &v)
{
    if (v.isNull())
        return {};
    const Formati &f = FormatiLibreria();
    // Importo is not a built-in type and has no constant id for the switch, so it is tested first;
    // it is also formatted without passing through a double.
    if (v.metaType() == QMetaType::fromType<Importo>())
        return TestoBreve(v.value<Importo>()); // a NUMERIC: the decimals it holds, exactly
    switch (v.typeId()) {
    case QMetaType::QDate: return f.DateToStr(v.toDate());
    case QMetaType::QTime: return f.TimeToStr(v.toTime());
    case QMetaType::QDateTime: return f.DateTimeToStr(v.toDateTime());
    case QMetaType::Double: return f.FloatToStr(v.toDouble());
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

namespace {
const char *const proprietaFormati = "curavel_formati_importo";
const char *const proprietaOre = "curavel_formati_ora";
} // namespace

void ImpostaFormatoOra(IBQuery *q, const QStringList &campi)
{
    // Names are stored in upper case and TestoCampo looks them up the same way, so the case used
    // by the caller does not matter. New names join those given earlier.
    QStringList ore = q->property(proprietaOre).toStringList();
    for (const QString &c : campi)
        ore << c.toUpper();
    q->setProperty(proprietaOre, ore);
}

void ImpostaFormatoImporto(IBQuery *q, const QStringList &campi, int decimali)
{
    QVariantMap formati = q->property(proprietaFormati).toMap();
    // Calling again for a field replaces its decimals and leaves the other fields' formats as they
    // were.
    for (const QString &c : campi)
        formati.insert(c.toUpper(), decimali);
    q->setProperty(proprietaFormati, formati);
}

QString TestoCampo(const IBQuery *q, const QString &campo, const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime && q->property(proprietaOre).toStringList().contains(campo.toUpper()))
        return v.toTime().toString(QStringLiteral("hh:mm"));
    // Texts are excluded because a QString also counts as convertible to double: a code such as
    // 00123 in a listed field would otherwise lose its zeros.
    if (!v.isNull() && v.typeId() != QMetaType::QString && v.canConvert<double>()) {
        const QVariant d = q->property(proprietaFormati).toMap().value(campo.toUpper());
        if (d.isValid()) {
            // An amount is formatted from its own value, with the decimals held between 0 and
            // Importo::Decimali; other numeric types go through a double.
            if (v.metaType() == QMetaType::fromType<Importo>())
                return v.value<Importo>().FormattaMigliaia(std::clamp(d.toInt(), 0, Importo::Decimali));
            return FormatiLibreria().FormatImporto(v.toDouble(),
                                                   d.toInt()); // curavel-importi: consenti (a float column)
        }
    }
    return TModelloQuery::Testo(v);
}

int TModelloQuery::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : righe_; }

int TModelloQuery::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(colonne_.size()); }

QVariant TModelloQuery::data(const QModelIndex &index, int role) const
{
    // Tested before q_ is touched: while the model is suspended righe_ still holds the old count,
    // but the query behind it may be closed.
    if (sospeso_ || !index.isValid() || index.row() >= righe_ || !valida(index.column()))
        return {};
    const Colonna &c = colonne_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // The cell shows no text because its background says it all; EditRole still gives the
        // stored number.
        if (c.colori)
            return QString();
        return TestoCampo(q_, q_->Colonne()[size_t(c.campo)].nome, q_->ValoreRiga(index.row(), c.campo));
    case Qt::EditRole: return q_->ValoreRiga(index.row(), c.campo);
    // The first valid colour wins, in this order: the cell's own stored colour, the row's, the
    // column's. An invalid one passes the choice on, and an empty answer leaves the view's own
    // background.
    case Qt::BackgroundRole:
        if (c.colori) {
            const QColor colore = ColoreDaValore(q_->ValoreRiga(index.row(), c.campo));
            if (colore.isValid())
                return colore;
        }
        if (coloreRiga_) {
            const QColor r = coloreRiga_(index.row());
            if (r.isValid())
                return r;
        }
        return c.colore.isValid() ? QVariant(c.colore) : QVariant();
    case Qt::TextAlignmentRole:
        if (Genere(index.column()) == GenereCampo::Numero)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant TModelloQuery::headerData(int section, Qt::Orientation o, int role) const
{
    // Qt's default would number the rows, so an empty value is given to keep the vertical header
    // blank.
    if (o == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant() : QAbstractTableModel::headerData(section, o, role);
    if (!valida(section))
        return {};
    if (role == Qt::DisplayRole)
        return colonne_[size_t(section)].titolo;
    if (role == Qt::BackgroundRole && colonne_[size_t(section)].coloreTitolo.isValid())
        return colonne_[size_t(section)].coloreTitolo;
    return {};
}

Qt::ItemFlags TModelloQuery::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool TModelloQuery::HaPrecedenti() const { return !sospeso_ && q_ && q_->Active() && q_->HaPrecedenti(); }

void TModelloQuery::RigaCambiata(int riga)
{
    if (riga >= 0 && riga < righe_ && !colonne_.empty())
        emit dataChanged(index(riga, 0), index(riga, int(colonne_.size()) - 1));
}

int TModelloQuery::PrelevaPrecedenti(int righe)
{
    if (!HaPrecedenti())
        return 0;
    // Done in two steps because Qt must hear how many rows are coming before the data changes: the
    // first call gives the count, the second puts the rows into the buffer.
    const int n = q_->PreparaPrecedenti(righe);
    if (n == 0)
        return 0;
    beginInsertRows({}, 0, n - 1);
    q_->InserisciPrecedenti();
    // With 20 rows added, the former row 0 is now row 20. Selections and persistent indexes
    // follow, but row numbers that a caller noted earlier need the same shift.
    righe_ += n;
    endInsertRows();
    return n;
}

bool TModelloQuery::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !q_ || !q_->Active())
        return false;
    // Rows may already be in the buffer beyond those shown, if something else moved the query
    // further. Until the query has met its end the answer is also true, so a fetch may turn out to
    // add nothing.
    return righe_ < q_->FetchedCount() || !q_->FetchedAll();
}

void TModelloQuery::PrelevaTutte()
{
    // Inserting rows inside the reset that Sospendi opened would break Qt's pairing of begin and
    // end calls.
    if (sospeso_ || !canFetchMore({}))
        return;
    const CursoreOccupato occupato;
    // Asking for a row number beyond the list makes the query read on to its end; the value itself
    // is not used.
    q_->ValoreRiga(std::numeric_limits<int>::max(), 0);
    const int tutte = q_->FetchedCount();
    if (tutte <= righe_)
        return;
    beginInsertRows({}, righe_, tutte - 1);
    righe_ = tutte;
    endInsertRows();
}

bool TModelloQuery::PrelevaFino(int riga) { return curavel::PrelevaFino(this, riga); }

bool PrelevaFino(QAbstractItemModel *modello, int riga)
{
    // Whole blocks are read: with 256 rows shown, asking for row 600 goes to 512 and then 768, or
    // stops at the end of a shorter list. A negative row reads nothing and gives false.
    while (modello->rowCount() <= riga && modello->canFetchMore({}))
        modello->fetchMore({});
    return riga >= 0 && riga < modello->rowCount();
}

void TModelloQuery::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // With 256 rows shown, row 511 is asked for; if the query ends at 300, rows 256 to 299 are
    // announced.
    q_->ValoreRiga(righe_ + Blocco - 1, 0);
    const int nuove = std::min(righe_ + Blocco, q_->FetchedCount());
    if (nuove <= righe_)
        return;
    beginInsertRows({}, righe_, nuove - 1);
    righe_ = nuove;
    endInsertRows();
}

// ---------------------------------------------------------------- column helpers

namespace {
// Only a model set directly on the view is recognised. Through a proxy, or with another model,
// this gives null and the helpers below do without the remembered widths.
TModelloQuery *modello(const QTableView *v) { return qobject_cast<TModelloQuery *>(v->model()); }
} // namespace

int LarghezzaColonna(const QTableView *vista, int colonna)
{
    // Qt reports a width of 0 for a hidden column, so the real one is kept in the model.
    if (vista->isColumnHidden(colonna)) {
        auto *m = modello(vista);
        return m ? m->LarghezzaNascosta(colonna) : 0;
    }
    return vista->columnWidth(colonna);
}

void ImpostaLarghezzaColonna(QTableView *vista, int colonna, int larghezza)
{
    if (vista->isColumnHidden(colonna)) {
        if (auto *m = modello(vista))
            m->ImpostaLarghezzaNascosta(colonna, larghezza);
    } else {
        vista->setColumnWidth(colonna, larghezza);
    }
}

void ImpostaVisibileColonna(QTableView *vista, int colonna, bool visibile)
{
    // Hiding a column that is already hidden would store its width as 0 and lose the real one, so
    // a call that changes nothing stops here.
    if (visibile == !vista->isColumnHidden(colonna))
        return;
    auto *m = modello(vista);
    if (!visibile) {
        // Read before the column is hidden, while the view still knows its width.
        if (m)
            m->ImpostaLarghezzaNascosta(colonna, vista->columnWidth(colonna));
        vista->setColumnHidden(colonna, true);
    } else {
        vista->setColumnHidden(colonna, false);
        if (m)
            vista->setColumnWidth(colonna, m->LarghezzaNascosta(colonna));
    }
}

void SpostaColonna(QTableView *vista, int da, int a)
{
    auto *m = modello(vista);
    // Without a TModelloQuery n is 0 and the next test returns, so m is not null further down.
    const int n = m ? m->columnCount() : 0;
    if (da < 0 || a < 0 || da >= n || a >= n || da == a)
        return;
    // Widths and visibility belong to the field: they move with it.
    struct Stato {
        int larghezza;
        bool visibile;
    };
    std::vector<Stato> s;
    // Collected before SpostaCampo, which moves the remembered widths inside the model while the
    // view's own stay put; afterwards the two would no longer match by index.
    for (int c = 0; c < n; ++c)
        s.push_back({LarghezzaColonna(vista, c), !vista->isColumnHidden(c)});
    const Stato mosso = s[size_t(da)];
    s.erase(s.begin() + da);
    s.insert(s.begin() + a, mosso);
    m->SpostaCampo(da, a);
    for (int c = 0; c < n; ++c) {
        // Each column is shown while its width is set and then hidden again if it was so. The
        // width also goes to the model, which gives it back when the column reappears.
        vista->setColumnHidden(c, false);
        vista->setColumnWidth(c, s[size_t(c)].larghezza);
        m->ImpostaLarghezzaNascosta(c, s[size_t(c)].larghezza);
        if (!s[size_t(c)].visibile)
            vista->setColumnHidden(c, true);
    }
}

namespace {

// The widest text of a column's kind that it usually holds, in the formats the
// grid shows: a date, a time, a number of its digits, a code or a text of its
// length (at most 30 characters: a longer text is read in the window's fields).
QString TestoTipico(const TModelloQuery *m, int colonna)
{
    // The column must be valid, since an index of -1 would reach outside the list;
    // LarghezzaMinimaColonna checks this before calling.
    const auto &col = m->Query()->Colonne()[size_t(m->CampoDiColonna(colonna))];
    const QString nome = col.nome;
    switch (col.tipo) {
    // The samples pass through TestoCampo, so they follow the field's own format: a time shown as
    // hours and minutes gets a narrower column than one with seconds.
    case SQL_TYPE_DATE: return TestoCampo(m->Query(), nome, QDate(2000, 12, 28));
    case SQL_TIMESTAMP: return TestoCampo(m->Query(), nome, QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
    case SQL_TYPE_TIME: return TestoCampo(m->Query(), nome, QTime(20, 58, 58));
    case SQL_SHORT: return col.scala < 0 ? TestoCampo(m->Query(), nome, 888.88) : QStringLiteral("88888");
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // an integer code or count; a value with decimals is an amount of thousands
        return col.scala < 0 || col.tipo == SQL_DOUBLE || col.tipo == SQL_FLOAT || col.tipo == SQL_D_FLOAT
                   ? TestoCampo(m->Query(), nome, 88888.88)
                   : QStringLiteral("88888888");
    case SQL_BLOB: return QString(20, QLatin1Char('n'));
    default: break;
    }
    // A length of 40 with charset 4 gives 10 characters. With another charset, 200 is cut to 30
    // and 2 is raised to 4.
    const int caratteri = std::clamp(col.lunghezza / (col.charset == 4 ? 4 : 1), 4, 30);
    // codes and document numbers are upper-case letters and digits; longer texts mostly lower-case words
    return caratteri <= 12 ? QString(caratteri, QLatin1Char('N')) : QString(caratteri, QLatin1Char('n'));
}

// Room beside a cell's or a title's text: the frame and a sort mark.
constexpr int MargineCella = 12;

} // namespace

bool PosizionaRiga(QTableView *vista, int riga)
{
    TModelloQuery *m = modello(vista);
    if (!m || !m->Query() || riga < 0)
        return false;
    // A list that ends before the row gives its last one instead; an empty list gives -1 and the
    // next test answers false.
    if (!m->PrelevaFino(riga))
        riga = m->rowCount() - 1;
    if (riga < 0)
        return false;
    // A view with no current cell reports column -1, which becomes 0. The inner max keeps the
    // clamp's limits in order when there are no columns.
    const int colonna = std::clamp(vista->currentIndex().column(), 0, std::max(0, m->columnCount() - 1));
    vista->setCurrentIndex(m->index(riga, colonna));
    vista->scrollTo(vista->currentIndex());
    // The view and the query each have a current row, so both are moved; frames that show the
    // query's row would otherwise stay on the old one.
    m->Query()->MoveTo(riga);
    return true;
}

int LarghezzaMinimaColonna(const QTableView *vista, int colonna)
{
    auto *m = modello(vista);
    if (!m || !m->Query() || m->CampoDiColonna(colonna) < 0)
        return 0;
    const QFontMetrics fm(vista->font());
    const QFontMetrics titoli(vista->horizontalHeader()->font());
    // Each text is measured in the font it is drawn with: a title of 70 pixels over a sample of 52
    // gives 82.
    return std::max(titoli.horizontalAdvance(m->Titolo(colonna)), fm.horizontalAdvance(TestoTipico(m, colonna))) +
           MargineCella;
}

void LarghezzeBase(QTableView *vista)
{
    auto *m = modello(vista);
    if (!m || !m->Query())
        return;
    for (int c = 0; c < m->columnCount(); ++c) {
        vista->setColumnHidden(c, false);
        vista->setColumnWidth(c, LarghezzaMinimaColonna(vista, c));
        // Remembered here too, so that ImpostaVisibileColonna restores this width even for a
        // column that was hidden directly on the view.
        m->ImpostaLarghezzaNascosta(c, vista->columnWidth(c));
    }
}

void AllargaColonneStrette(QTableView *vista)
{
    auto *m = modello(vista);
    if (!m || !m->Query())
        return;
    // Hidden columns are included: both helpers then work on the remembered width, so the column
    // stays hidden and is wide enough once shown.
    for (int c = 0; c < m->columnCount(); ++c)
        if (const int minima = LarghezzaMinimaColonna(vista, c); LarghezzaColonna(vista, c) < minima)
            ImpostaLarghezzaColonna(vista, c, minima);
}

QColor DaValoreColore(int valore)
{
    if (valore == 0)
        return {};
    const unsigned v = unsigned(valore);
    // Red sits in the lowest byte: 255 gives pure red, and 0x00FF8000 gives red 0, green 128, blue
    // 255. The top byte is ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int AValoreColore(const QColor &colore)
{
    if (!colore.isValid())
        return 0;
    // The reverse of DaValoreColore: red 1, green 2, blue 3 gives 1 + 512 + 196608 = 197121.
    return colore.red() | (colore.green() << 8) | (colore.blue() << 16);
}

} // namespace curavel
