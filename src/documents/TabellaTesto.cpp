/*
 * Holds the rows of one document as a Qt table model with a single current row, which is being
 * viewed, edited or inserted. A value from the grid comes in through setData and one from code
 * directly through Imposta, which checks or rounds it, puts the row into editing and only then
 * stores it; data turns the cells back into text. Moving away or adding a row first writes the
 * text still being typed, then runs the owner's hook and Post, and a refusal stops the move. The
 * cursor, the row state and the saved copy of the row must change together, since Annulla relies
 * on all three. Apri sets the column count and the field locks, so it comes before the rows are
 * filled.
 */
#include "documents/TabellaTesto.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

using Imp = curavel::Importo;

// "0.##": no thousands separator, at most two decimals, none when whole.
QString compatto(const Imp &v)
{
    QString t = v.Formatta(2);
    const int virgola = t.indexOf(QLatin1Char(','));
    // Without a comma the trailing zeros are whole digits: going on would turn "100" into "1".
    if (virgola < 0)
        return t;
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    // "12,50" has become "12,5" by now, but "12,00" has become "12," and still has to lose its
    // comma.
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

} // namespace

TTableTesto::TTableTesto(QObject *parent) : QAbstractTableModel(parent) {}

QString TTableTesto::NomeCampo(int campo)
{
    // Names are matched to Campo by position, so a field added or moved in the enum needs the same
    // change here.
    static const char *const nomi[NumeroCampi] = {
        "NRIGA",        "QUANTITA",    "DESCRIZIONE", "PREZZOUNITARIO",  "IMPORTO",    "CODICEPRESTAZIONE",
        "PERCENTUALE",  "ALIQUOTAIVA", "DENTE",       "CODICEOPERATORE", "PREZZOBASE", "LIVELLOTARIFFA",
        "CODICEGRUPPO", "URGENTE"};
    return campo >= 0 && campo < NumeroCampi ? QString::fromLatin1(nomi[campo]) : QString();
}

bool TTableTesto::Decimale(int campo)
{
    // This list also decides how a cell is stored: the readers take an amount out of the QVariant
    // for these fields and for no others. Within the class, Importo is the field, hence the alias
    // Imp for the amount type.
    return campo == PrezzoUnitario || campo == Importo || campo == Percentuale || campo == AliquotaIva ||
           campo == PrezzoBase;
}

bool TTableTesto::Intero(int campo) { return campo == NRiga || campo == Quantita || campo == Urgente; }

int TTableTesto::Larghezza(int campo)
{
    switch (campo) {
    case Descrizione: return 50;
    case CodicePrestazione: return 10;
    case Dente: return 4;
    case CodiceOperatore: return 4;
    case LivelloTariffa: return 1;
    case CodiceGruppo: return 3;
    // Imposta asks for a width only when a field is neither decimal nor whole, so this 0 cuts
    // nothing today. A new text field without a case above would be stored empty.
    default: return 0;
    }
}

qint64 TTableTesto::Minimo(int campo)
{
    return campo == Quantita ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint16>::min();
}

qint64 TTableTesto::Massimo(int campo)
{
    return campo == Quantita ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint16>::max();
}

RegolaNumero TTableTesto::Regola(int campo)
{
    switch (campo) {
    case NRiga: return RegolaNumero::Intero(QStringLiteral("N° Riga"), Minimo(campo), Massimo(campo));
    case Quantita: return RegolaNumero::Intero(QStringLiteral("Quantità"), Minimo(campo), Massimo(campo));
    case Urgente: return RegolaNumero::Intero(QStringLiteral("Urgente"), Minimo(campo), Massimo(campo));
    // the archive's PREZZOUNITARIO is NUMERIC(15,4): eleven whole digits, with the cents the row keeps
    case PrezzoUnitario: return RegolaNumero::Colonna(QStringLiteral("Prezzo unitario"), 13, 2);
    case Importo: return RegolaNumero::Colonna(QStringLiteral("Importo"), 15, 2);
    case Percentuale: return RegolaNumero::Percentuale(QStringLiteral("Percentuale"));
    case AliquotaIva: return RegolaNumero::Percentuale(QStringLiteral("Aliquota"));
    case PrezzoBase: return RegolaNumero::Colonna(QStringLiteral("Prezzo base"), 15, 2);
    default: return {};
    }
}

std::optional<qint64> TTableTesto::intero(int campo, const QVariant &valore, QString &motivo) const
{
    const RegolaNumero regola = Regola(campo);
    if (valore.typeId() == QMetaType::QString) {
        const LetturaNumero l = LeggiNumeroDigitato(valore.toString(), regola);
        motivo = l.avviso;
        if (!l.valore)
            return std::nullopt;
        // The amount counts ten-thousandths, so a typed 3 arrives as 30000 and is divided back to
        // 3.
        return l.valore->Decimillesimi() / Imp::Unita;
    }
    qint64 n = 0;
    QString mostrato;
    bool entro = true;
    if (valore.typeId() == qMetaTypeId<Imp>()) {
        const Imp i = valore.value<Imp>();
        mostrato = i.Testo();
        n = i.Scalato(0);
    } else {
        const double d = valore.toDouble();
        mostrato = QString::number(d, 'f', 0);
        // llround has no defined result for NaN, infinities or values beyond 64 bits, so these are
        // stopped first; 9.0e18 lies just below the qint64 limit. Within it, halves round away
        // from zero: 2.5 gives 3 and -2.5 gives -3.
        entro = std::isfinite(d) && std::abs(d) <= 9.0e18;
        if (entro)
            n = std::llround(d);
    }
    // The check follows the rounding: for NRiga 32767.4 becomes 32767 and passes, while 32767.5
    // becomes 32768 and is refused.
    if (!entro || n < Minimo(campo) || n > Massimo(campo)) {
        // the same words as a typed value's
        motivo = LeggiNumeroDigitato(mostrato, regola).avviso;
        return std::nullopt;
    }
    return n;
}

void TTableTesto::Apri(bool conCampiBasic)
{
    beginResetModel();
    righe_.clear();
    // Eight columns, NRiga to AliquotaIva, or all fourteen. The count changes inside the model
    // reset because the views must read their columns again.
    campi_ = conCampiBasic ? int(NumeroCampi) : int(CampiBase);
    corrente_ = -1;
    stato_ = Stato::Consultazione;
    // Locks set earlier through SolaLetturaCampo are lost here, while column titles and number
    // formats survive. DopoApertura runs last, so an owner can set its locks again there.
    solaLettura_ = {};
    solaLettura_[NRiga] = true;
    endResetModel();
    emit CorrenteCambiata();
    if (DopoApertura)
        DopoApertura();
}

bool TTableTesto::Vai(int riga)
{
    // This must precede the clamp, whose upper bound would be -1 on an empty table, below its
    // lower bound.
    if (righe_.empty())
        return true;
    riga = std::clamp(riga, 0, Righe() - 1);
    if (!digitatoScritto())
        return false;
    // Checked after the typed text is written, since writing it may have put this very row into
    // editing.
    if (riga == corrente_ && stato_ == Stato::Consultazione)
        return true;
    primaDiLasciare();
    if (!Post())
        return false;
    // Asking for the current row while it is being edited posts it without moving.
    if (riga == corrente_)
        return true;
    corrente_ = riga;
    emit CorrenteCambiata();
    return true;
}

void TTableTesto::primaDiLasciare()
{
    // The hook may itself move the cursor or add a row, which leads back here; the flag keeps it
    // from calling itself again.
    if (PrimaDelloScorrimento && !inScorrimento_ && corrente_ >= 0) {
        inScorrimento_ = true;
        PrimaDelloScorrimento();
        inScorrimento_ = false;
    }
}

bool TTableTesto::Accoda()
{
    if (PrimaDellInserimento && !PrimaDellInserimento())
        return false;
    if (!digitatoScritto())
        return false;
    // a new row leaves the current one, as a move does
    primaDiLasciare();
    if (!Post())
        return false;
    // Counted only after the hooks and the post, which run the owner's code and could change the
    // number of rows.
    const int n = Righe();
    beginInsertRows({}, n, n);
    righe_.push_back({});
    endInsertRows();
    corrente_ = n;
    stato_ = Stato::Inserimento;
    emit CorrenteCambiata();
    return true;
}

bool TTableTesto::Inserisci()
{
    if (PrimaDellInserimento && !PrimaDellInserimento())
        return false;
    if (!digitatoScritto())
        return false;
    primaDiLasciare();
    if (!Post())
        return false;
    // On an empty table the cursor is -1 and the row goes in at 0. With row 2 current, the new row
    // becomes 2 and the old one 3; no NRiga is renumbered here.
    const int n = std::max(corrente_, 0);
    beginInsertRows({}, n, n);
    righe_.insert(righe_.begin() + n, Riga{});
    endInsertRows();
    corrente_ = n;
    stato_ = Stato::Inserimento;
    emit CorrenteCambiata();
    return true;
}

bool TTableTesto::Modifica()
{
    if (corrente_ < 0)
        return false;
    // A row already in editing keeps its first copy, so Annulla goes back to the last posted
    // values and not to the latest change. An inserted row needs no copy, as Annulla removes it.
    if (stato_ != Stato::Consultazione)
        return true;
    copia_ = righe_[size_t(corrente_)];
    // Set before the hook, so that an Imposta made inside DopoModifica does not enter Modifica
    // again.
    stato_ = Stato::Modifica;
    if (DopoModifica)
        DopoModifica();
    emit CorrenteCambiata();
    return true;
}

bool TTableTesto::Post()
{
    // Comes before the state check because writing the typed text can itself start an edit that
    // then has to be posted.
    if (!digitatoScritto())
        return false;
    if (stato_ == Stato::Consultazione)
        return true;
    // The row is still in editing or insertion here, so the hook can correct it with Imposta
    // without opening a new edit.
    if (PrimaDelPost)
        PrimaDelPost();
    stato_ = Stato::Consultazione;
    rigaCambiata(corrente_);
    return true;
}

void TTableTesto::Annulla()
{
    if (stato_ == Stato::Inserimento) {
        const int r = corrente_;
        beginRemoveRows({}, r, r);
        righe_.erase(righe_.begin() + r);
        endRemoveRows();
        // The cursor stays at the same position, or steps back if that was the last row: removing
        // row 4 of five leaves 3, removing the sole row leaves -1.
        corrente_ = std::min(r, Righe() - 1);
    } else if (stato_ == Stato::Modifica) {
        righe_[size_t(corrente_)] = copia_;
    }
    stato_ = Stato::Consultazione;
    if (corrente_ >= 0)
        rigaCambiata(corrente_);
    else
        emit CorrenteCambiata();
}

void TTableTesto::Svuota()
{
    beginResetModel();
    righe_.clear();
    corrente_ = -1;
    stato_ = Stato::Consultazione;
    endResetModel();
    emit CorrenteCambiata();
}

bool TTableTesto::Elimina()
{
    if (corrente_ < 0)
        return false;
    if (PrimaDellEliminazione && !PrimaDellEliminazione())
        return false;
    const int r = corrente_;
    // A pending edit or insertion is dropped along with its row, without running PrimaDelPost.
    stato_ = Stato::Consultazione;
    beginRemoveRows({}, r, r);
    righe_.erase(righe_.begin() + r);
    endRemoveRows();
    corrente_ = std::min(r, Righe() - 1);
    emit CorrenteCambiata();
    return true;
}

QVariant TTableTesto::ValoreRiga(int riga, int campo) const
{
    // Callers may pass the cursor unchecked: -1 on an empty table reads as an empty field, and so
    // does a basic-mode field when only eight columns are open.
    if (riga < 0 || riga >= Righe() || campo < 0 || campo >= campi_)
        return {};
    return righe_[size_t(riga)][size_t(campo)];
}

QVariant TTableTesto::Valore(int campo) const { return ValoreRiga(corrente_, campo); }

QString TTableTesto::Testo(int campo) const { return TestoModifica(corrente_, campo); }

Imp TTableTesto::Numero(int campo) const
{
    const QVariant v = Valore(campo);
    if (v.isNull())
        return {};
    if (Decimale(campo))
        return v.value<Imp>();
    return Imp::DaInteri(v.toLongLong());
}

bool TTableTesto::Imposta(int campo, const QVariant &valore)
{
    // These refusals emit no signal; the caller learns of them from the result alone.
    if (corrente_ < 0 || campo < 0 || campo >= campi_ || solaLettura_[size_t(campo)])
        return false;
    // the value first: a refused one leaves the row as it was, not even in editing
    QVariant v;
    // A null value or an empty text clears the field: v stays null and is stored as such.
    if (!valore.isNull() && !(valore.typeId() == QMetaType::QString && valore.toString().isEmpty())) {
        if (Decimale(campo)) {
            if (valore.typeId() == qMetaTypeId<Imp>())
                v = QVariant::fromValue(valore.value<Imp>().Arrotondato(2));
            else if (valore.typeId() == QMetaType::QString) {
                const LetturaNumero l = LeggiNumeroDigitato(valore.toString(), Regola(campo));
                if (!l.Valida()) {
                    emit ValoreRifiutato(campo, l.avviso);
                    return false;
                }
                v = QVariant::fromValue(*l.valore);
            } else if (const auto i = Imp::DaValore(valore)) {
                v = QVariant::fromValue(i->Arrotondato(2));
            } else {
                emit ValoreRifiutato(campo, LeggiNumeroDigitato(valore.toString(), Regola(campo)).avviso);
                return false;
            }
        } else if (Intero(campo)) {
            QString motivo;
            const std::optional<qint64> n = intero(campo, valore, motivo);
            if (!n) {
                if (!motivo.isEmpty())
                    emit ValoreRifiutato(campo, motivo);
                return false;
            }
            v = int(*n);
        } else {
            v = valore.toString().left(Larghezza(campo));
        }
    }
    // Modifica copies the row for Annulla, so it has to run before the cell is overwritten.
    if (stato_ == Stato::Consultazione && !Modifica())
        return false;
    righe_[size_t(corrente_)][size_t(campo)] = v;
    rigaCambiata(corrente_);
    return true;
}

QString TTableTesto::TestoVisualizzato(int riga, int campo) const
{
    const QVariant v = ValoreRiga(riga, campo);
    if (v.isNull())
        return {};
    if (Decimale(campo))
        return formattato_[size_t(campo)] ? v.value<Imp>().FormattaMigliaia(2) : compatto(v.value<Imp>());
    return v.toString();
}

QString TTableTesto::TestoModifica(int riga, int campo) const
{
    const QVariant v = ValoreRiga(riga, campo);
    if (v.isNull())
        return {};
    // Thousands separators are left out even where the grid shows them, as this is the text an
    // editor starts from.
    if (Decimale(campo))
        return compatto(v.value<Imp>());
    return v.toString();
}

void TTableTesto::rigaCambiata(int riga)
{
    if (riga >= 0 && riga < Righe())
        emit dataChanged(index(riga, 0), index(riga, campi_ - 1));
    emit CorrenteCambiata();
}

int TTableTesto::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Righe(); }

int TTableTesto::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : campi_; }

QVariant TTableTesto::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return TestoVisualizzato(index.row(), index.column());
    if (role == Qt::EditRole)
        return TestoModifica(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (Decimale(index.column()) || Intero(index.column())))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TTableTesto::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Imposta writes to the current row alone, so the cursor must first reach the edited one; if
    // the move is refused, the edit is too.
    if (index.row() != corrente_ && !Vai(index.row()))
        return false;
    // Passing text makes a grid value follow the rule for typed input, which refuses what does not
    // fit, where a number or an amount would be rounded.
    return Imposta(index.column(), value.toString());
}

QVariant TTableTesto::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < campi_)
        return titoli_[size_t(section)].isEmpty() ? NomeCampo(section) : titoli_[size_t(section)];
    return QAbstractTableModel::headerData(section, o, role);
}

bool TTableTesto::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    // Checked against all the fields and not the open columns, so a title can be set before Apri
    // brings its field into view.
    if (o != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= NumeroCampi)
        return false;
    titoli_[size_t(section)] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

Qt::ItemFlags TTableTesto::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // SolaLettura is tested here and not in Imposta: it stops edits coming through setData, while
    // code calling Imposta is held back only by the field locks.
    if (!SolaLettura && !solaLettura_[size_t(index.column())])
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace curavel
