/*
 * Lets a Qt view edit the fee split in place: the model keeps only a pointer to the caller's
 * vector, so an accepted edit is at once in the table that the rest of the program reads. data and
 * setData choose the field by column and share decimale for the amounts and percentages. Rows
 * added or removed through the model are announced to the views around the change. When the vector
 * is changed from outside, Ricarica has to follow, or the views keep rows that no longer match.
 */
#include "document_data/RipartizioneFatt.h"

#include <optional>

namespace curavel {

namespace {

// Longer text is cut to these lengths by setData, not refused; they match the widths noted beside
// the record's fields.
constexpr int LunghezzaCodice = 10;
constexpr int LunghezzaRagSoc = 64;

// Null for a column that holds no decimal. The default branches of data and setData dereference
// the result unchecked, so a new column needs either a case here or its own case in both of them.
curavel::Importo *decimale(RecordRipartizione &r, int colonna)
{
    switch (colonna) {
    case TModelloRipartizione::ColPercentuale: return &r.Percentuale;
    case TModelloRipartizione::ColImporto: return &r.Importo;
    case TModelloRipartizione::ColPercentualePrestazione: return &r.PercentualePrestazione;
    case TModelloRipartizione::ColAliquotaIva: return &r.AliquotaIva;
    default: return nullptr;
    }
}

} // namespace

TModelloRipartizione::TModelloRipartizione(TabellaRipartizione *tabella, QObject *parent)
    : QAbstractTableModel(parent), t_(tabella)
{
}

void TModelloRipartizione::Ricarica()
{
    // Nothing stands between the two calls because the table has already changed; the reset makes
    // the views read it all again and drops their selection.
    beginResetModel();
    endResetModel();
}

int TModelloRipartizione::Aggiungi()
{
    // The size before the insertion is the new record's row: with three records, 0 to 2, the new
    // one is row 3. The views must be told before the vector grows.
    const int n = int(t_->size());
    beginInsertRows({}, n, n);
    t_->push_back({});
    endInsertRows();
    return n;
}

void TModelloRipartizione::Elimina(int riga)
{
    // A row outside the table, such as the -1 of a view with no current row, is ignored.
    if (riga < 0 || riga >= int(t_->size()))
        return;
    beginRemoveRows({}, riga, riga);
    t_->erase(t_->begin() + riga);
    endRemoveRows();
}

curavel::Importo TModelloRipartizione::TotaleImporti() const
{
    curavel::Importo s;
    for (const RecordRipartizione &r : *t_)
        s += r.Importo;
    return s;
}

QString TModelloRipartizione::NomeCampo(int colonna)
{
    static const char *const nomi[NumeroColonne] = {
        "CodiceProfessionista",   "RagSoc",      "Percentuale", "Importo", "CodicePrestazione",
        "PercentualePrestazione", "AliquotaIva", "NRiga"};
    return colonna >= 0 && colonna < NumeroColonne ? QString::fromLatin1(nomi[colonna]) : QString();
}

// A valid parent has no children: the table is flat, not a tree.
int TModelloRipartizione::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(t_->size()); }

int TModelloRipartizione::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumeroColonne; }

QVariant TModelloRipartizione::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(t_->size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColCodiceProfessionista || index.column() == ColRagSoc ||
                       index.column() == ColCodicePrestazione
                   ? QVariant()
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A const method can take a non-const reference here because only the pointer is const, not
    // the table; decimale needs it.
    RecordRipartizione &r = (*t_)[size_t(index.row())];
    switch (index.column()) {
    case ColCodiceProfessionista: return r.CodiceProfessionista;
    case ColRagSoc: return r.RagSoc;
    case ColCodicePrestazione: return r.CodicePrestazione;
    case ColNRiga: return r.NRiga;
    default: return decimale(r, index.column())->Formatta(2);
    }
}

QVariant TModelloRipartizione::headerData(int section, Qt::Orientation orientation, int role) const
{
    // the operator reads titles; the field names stay the columns' keys
    static const char *const titoli[NumeroColonne] = {"Professionista", "Nominativo",     "Perc.",        "Importo",
                                                      "Prestazione",    "Perc. prestaz.", "Aliquota IVA", "Riga"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < NumeroColonne)
        return QString::fromLatin1(titoli[section]);
    // Row headers come from Qt's default, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TModelloRipartizione::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TModelloRipartizione::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= int(t_->size()))
        return false;
    RecordRipartizione &r = (*t_)[size_t(index.row())];
    const QString testo = value.toString().trimmed();
    switch (index.column()) {
    case ColCodiceProfessionista: r.CodiceProfessionista = testo.left(LunghezzaCodice); break;
    case ColRagSoc: r.RagSoc = testo.left(LunghezzaRagSoc); break;
    case ColCodicePrestazione: r.CodicePrestazione = testo.left(LunghezzaCodice); break;
    case ColNRiga: {
        // An empty cell means 0, no source row; text that is not an integer is refused and the old
        // number stays.
        bool ok = testo.isEmpty();
        const int n = ok ? 0 : testo.toInt(&ok);
        if (!ok)
            return false;
        r.NRiga = n;
        break;
    }
    default: {
        if (testo.isEmpty()) {
            *decimale(r, index.column()) = {};
            break;
        }
        // Parsed before anything is assigned, so a refused text leaves the record as it was and no
        // change is announced.
        const std::optional<curavel::Importo> v = curavel::Importo::DaTesto(testo);
        if (!v)
            return false;
        // the fields hold two decimals
        *decimale(r, index.column()) = v->Arrotondato(2);
        break;
    }
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

} // namespace curavel
