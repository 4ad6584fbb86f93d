/*
 * Keeps the price list as a vector of rows and shows it to the grid as a table model. Grid input
 * goes through setData, which reads and checks the text, then through Imposta, where the page's
 * own changes arrive too. At most one row is pending, named by riga_ with its state in stato_;
 * touching another row or adding one posts it first. Post runs PrimaDelPost and returns the row to
 * browse, whereas Carica, Svuota and the deletion of the pending row drop that state without
 * calling it.
 */
#include "registries/TablePrestaz.h"

#include "foundation/KitForm.h"
#include "platform/CalcoliImporto.h"

namespace curavel {

namespace {
// Both tables are indexed by Campo, so their order must follow the enum; a field added there needs
// an entry in each.
const char *const Nomi[TTablePrestaz::NumeroCampi] = {"CODICEPRESTAZIONE", "TIPOSPESA",        "DESCRIZIONE1",
                                                      "DESCRIZIONE2",      "DESCRIZIONEBREVE", "PREZZOUNITARIO",
                                                      "PERCENTUALE",       "PUNTEGGIO"};
const char *const Titoli[TTablePrestaz::NumeroCampi] = {"Codice",       "Tipo spesa", "Descrizione 1", "Descrizione 2",
                                                        "Descr. breve", "Prezzo un.", "Perc.",         "Punteggio"};
} // namespace

TTablePrestaz::TTablePrestaz(const bool *inserimentoConsentito, const bool *eliminazioneConsentita, QObject *parent)
    : QAbstractTableModel(parent), inserimento_(inserimentoConsentito), eliminazione_(eliminazioneConsentita)
{
    setObjectName(QStringLiteral("TablePrestaz"));
}

QString TTablePrestaz::NomeCampo(int campo) { return QString::fromLatin1(Nomi[campo]); }

int TTablePrestaz::Lunghezza(int campo)
{
    switch (campo) {
    case CODICEPRESTAZIONE: return 10;
    case TIPOSPESA: return 2;
    default: return 50;
    }
}

std::pair<int, int> TTablePrestaz::Colonna(int campo)
{
    // the price goes on into the documents' rows, NUMERIC(15,4): eleven whole
    // digits there, with the cents the list keeps
    if (campo == PREZZOUNITARIO)
        return {13, 2};
    // The first number counts all the digits, decimals included. The price's 13 is 11 whole digits
    // plus 2 decimals, up to 99,999,999,999.99; the other fields have 13 whole digits.
    return {15, 2};
}

// Checks the column's capacity only. A percentage of 150 passes here, as its column is (15,2); the
// limit of 100 belongs to Regola. A price of 100,000,000,000.00 has twelve whole digits and gets
// the warning.
QString TTablePrestaz::FuoriColonna(int campo, Importo valore)
{
    const auto [cifre, decimali] = Colonna(campo);
    if (EntroNumerico(valore, cifre, decimali))
        return {};
    return QStringLiteral(
               "Attenzione: il valore %1 di \"%2\" supera il massimo memorizzabile di %3. Correggere il valore")
        .arg(valore.FormattaMigliaia(2), QString::fromUtf8(Titoli[campo]),
             MassimoNumerico(cifre, decimali).FormattaMigliaia(decimali));
}

RegolaNumero TTablePrestaz::Regola(int campo)
{
    const QString titolo = QString::fromUtf8(Titoli[campo]);
    RegolaNumero r;
    if (campo == PERCENTUALE) {
        r = RegolaNumero::Percentuale(titolo);
    } else {
        const auto [cifre, decimali] = Colonna(campo);
        r = RegolaNumero::Colonna(titolo, cifre, decimali);
    }
    // Set after the branch so that both kinds of rule get the same wording for text that is not a
    // number.
    r.avvisoNonNumero =
        QStringLiteral("Attenzione: impostare un valore numerico valido per \"%1\", per esempio 1234,50 o 1.234,50")
            .arg(titolo);
    return r;
}

QString TTablePrestaz::TestoVisualizzato(const QVariant &v)
{
    return v.isNull() ? QString() : v.value<Importo>().FormattaMigliaia(2);
}

QString TTablePrestaz::TestoModifica(const QVariant &v)
{
    return v.isNull() ? QString() : TestoBreve(v.value<Importo>().Arrotondato(2));
}

// Out of range gives a null value instead of failing, unlike RigaN, which does not check its
// index.
QVariant TTablePrestaz::Valore(int r, int campo) const
{
    if (r < 0 || r >= Righe() || campo < 0 || campo >= NumeroCampi)
        return {};
    return righe_[r][campo];
}

std::optional<Importo> TTablePrestaz::Numero(int r, int campo) const
{
    const QVariant v = Valore(r, campo);
    // The type is compared, not converted: an empty decimal gives nothing rather than zero, and so
    // does a text field, even one that holds digits.
    if (v.metaType() != QMetaType::fromType<Importo>())
        return std::nullopt;
    return v.value<Importo>();
}

// Exact, case-sensitive comparison; with duplicate codes the first row wins.
int TTablePrestaz::TrovaCodice(const QString &codice) const
{
    for (int r = 0; r < Righe(); ++r)
        if (righe_[r][CODICEPRESTAZIONE].toString() == codice)
            return r;
    return -1;
}

bool TTablePrestaz::Aggiungi(const Riga &riga)
{
    // The flags are read through pointers at each call, so the owner can change them at any time;
    // a null pointer counts as a refusal.
    if (!inserimento_ || !*inserimento_)
        return false;
    // The pending row is posted before the new one takes its place, otherwise its PrimaDelPost
    // would never run.
    Post();
    beginInsertRows({}, Righe(), Righe());
    righe_.push_back(riga);
    endInsertRows();
    // The new row is already the pending one, so filling its fields through Imposta neither calls
    // PrimaDellaModifica nor turns the insertion into an edit.
    riga_ = Righe() - 1;
    stato_ = Stato::Inserimento;
    return true;
}

bool TTablePrestaz::Carica(std::vector<Riga> righe)
{
    if (!inserimento_ || !*inserimento_)
        return false;
    beginResetModel();
    righe_ = std::move(righe);
    riga_ = -1;
    stato_ = Stato::Consultazione;
    endResetModel();
    return true;
}

bool TTablePrestaz::Elimina(int r)
{
    if (!eliminazione_ || !*eliminazione_ || r < 0 || r >= Righe())
        return false;
    if (r == riga_) {
        riga_ = -1;
        stato_ = Stato::Consultazione;
    } else if (riga_ > r) {
        // The rows after the deleted one move up by one: with row 5 pending, deleting row 2 makes
        // it row 4.
        --riga_;
    }
    beginRemoveRows({}, r, r);
    righe_.erase(righe_.begin() + r);
    endRemoveRows();
    return true;
}

void TTablePrestaz::Svuota()
{
    beginResetModel();
    righe_.clear();
    riga_ = -1;
    stato_ = Stato::Consultazione;
    endResetModel();
}

void TTablePrestaz::Imposta(int r, int campo, const QVariant &valore)
{
    if (r < 0 || r >= Righe())
        return;
    if (riga_ != r) {
        Post();
        // Runs while riga_ is still -1, so the rule sees the row before the edit. It must not call
        // Imposta on this row, which would come back here without end.
        if (PrimaDellaModifica)
            PrimaDellaModifica(r);
        riga_ = r;
        stato_ = Stato::Modifica;
    }
    QVariant v = valore;
    if (Decimale(campo)) {
        // amounts only: a value of any other type would be rounded through a double
        Q_ASSERT(v.isNull() || v.metaType() == QMetaType::fromType<Importo>());
        // Where assertions are compiled out, a value of the wrong type empties the field instead
        // of being converted.
        if (v.metaType() != QMetaType::fromType<Importo>())
            v = QVariant();
    } else {
        v = v.toString();
    }
    righe_[r][campo] = v;
    emit dataChanged(index(r, campo), index(r, campo));
    // An Imposta made by this rule calls the rule again, so it must stop the chain itself.
    if (DopoModifica)
        DopoModifica(r);
}

void TTablePrestaz::Imposta(int r, int campo, std::optional<Importo> valore)
{
    Imposta(r, campo, valore ? QVariant::fromValue(*valore) : QVariant());
}

void TTablePrestaz::Post()
{
    if (riga_ < 0)
        return;
    const int r = riga_;
    // riga_ still names the row here, so the rule can set fields of this row without opening a new
    // edit.
    if (PrimaDelPost)
        PrimaDelPost(r);
    riga_ = -1;
    stato_ = Stato::Consultazione;
    emit dataChanged(index(r, 0), index(r, NumeroCampi - 1));
}

int TTablePrestaz::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Righe(); }
int TTablePrestaz::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumeroCampi; }

QVariant TTablePrestaz::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Righe())
        return {};
    const QVariant &v = righe_[index.row()][index.column()];
    const bool decimale = Decimale(index.column());
    switch (role) {
    case Qt::DisplayRole: return decimale ? TestoVisualizzato(v) : v.toString();
    case Qt::EditRole: return decimale ? TestoModifica(v) : v.toString();
    case Qt::TextAlignmentRole: return decimale ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

bool TTablePrestaz::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int campo = index.column();
    QString testo = value.toString();
    if (Decimale(campo)) {
        // a "." is the decimal separator unless it groups thousands ("0.125", "1.234,5")
        const LetturaNumero l = LeggiNumeroDigitato(testo, Regola(campo));
        if (!l.Valida()) {
            // A refusal leaves before Imposta, so the row keeps its value and does not enter
            // editing.
            emit ValoreRifiutato(campo, l.avviso);
            return false;
        }
        Imposta(index.row(), campo, l.valore);
        return true;
    }
    // Typed text is cut without a warning: "ABC" in TIPOSPESA, whose limit is 2, becomes "AB".
    // Imposta itself does not cut.
    Imposta(index.row(), campo, testo.left(Lunghezza(campo)));
    return true;
}

QVariant TTablePrestaz::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < NumeroCampi)
        return QString::fromUtf8(Titoli[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TTablePrestaz::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !SolaLettura && index.column() != CODICEPRESTAZIONE)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace curavel
