/*
 * Keeps the rows of a query grid, reads and writes them as a Paradox table, and exposes them to Qt
 * views through a table model. The rows are held in rising Numero, and both the number lookup and
 * the creation of new numbers rely on that. Changes to the rows end in cambiata(), while the model
 * hooks Cambiata to refresh its views. ModificaInterna separates the program's own edits, which
 * may touch rows of all kinds, from the user's, which are limited to field rows.
 */
#include "query/GrigliaCampi.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

#include "platform/Paradox.h"

namespace curavel {

bool RigaModificabile(int mostra) { return RigaCampo(mostra); }

bool RigaCampo(int mostra)
{
    return mostra == Mostra::Nascosto || mostra == Mostra::Mostrato || mostra == Mostra::MostratoStorico ||
           mostra == Mostra::Comune;
}

// Same kinds as RigaCampo without Nascosto: a hidden field is still a field row, and its condition
// can still be edited.
bool RigaMostrata(int mostra)
{
    return mostra == Mostra::Mostrato || mostra == Mostra::MostratoStorico || mostra == Mostra::Comune;
}

bool RigaTabellaCollegata(int mostra) { return mostra == Mostra::TabellaLeft || mostra == Mostra::TabellaRight; }

QColor ColoreRiga(int mostra)
{
    switch (mostra) {
    case Mostra::Mostrato: return QApplication::palette().color(QPalette::Window);
    case Mostra::MostratoStorico: return QColor(128, 128, 128);
    case Mostra::Comune: return QColor(0, 255, 255);
    case Mostra::TabellaLeft:
    case Mostra::TabellaRight: return QColor(255, 0, 0);
    case Mostra::Join: return QColor(255, 255, 0);
    case Mostra::Blocco:
    case Mostra::Successiva: return QColor(255, 0, 255);
    // An invalid colour means "no colour of its own". The model tests isValid() and leaves such
    // rows to the view's defaults.
    default: return {};
    }
}

// A binary search, valid only because the rows are sorted by Numero. With rows 1, 3 and 7, asking
// for 4 lands on 7, which does not match, so the result is -1.
int TGrigliaCampi::IndiceDiNumero(int numero) const
{
    const auto it = std::lower_bound(righe_.begin(), righe_.end(), numero,
                                     [](const RigaGriglia &r, int n) { return r.Numero < n; });
    return it != righe_.end() && it->Numero == numero ? int(it - righe_.begin()) : -1;
}

int TGrigliaCampi::IndiceDiNome(const QString &nome) const
{
    for (size_t i = 0; i < righe_.size(); ++i)
        if (righe_[i].Nome == nome)
            return int(i);
    return -1;
}

// The last row has the highest number, so one more is free. Gaps are not filled: 1, 2, 5 gives 6.
int TGrigliaCampi::GeneraNumero() const { return righe_.empty() ? 1 : righe_.back().Numero + 1; }

// Finds the table letter a row uses. A link row is read at its end, so "A.Codice = B" gives B;
// other rows are read at the start, so "C.Nome" gives C. Anything but a capital A to Z gives a
// null character.
QChar LetteraRiga(const RigaGriglia &r)
{
    QChar lettera;
    if (RigaTabellaCollegata(r.Mostra)) {
        if (r.Nome.size() > 4 && r.Nome.mid(r.Nome.size() - 4, 3) == QLatin1String(" = "))
            lettera = r.Nome.back();
    } else if (r.Nome.size() > 1 && r.Nome.at(1) == '.') {
        lettera = r.Nome.at(0);
    }
    return lettera >= 'A' && lettera <= 'Z' ? lettera : QChar();
}

// With A and C in use the result is "D.", as gaps are not filled. After Z an empty string is
// returned, which callers must take as no letter left.
QString TGrigliaCampi::ProssimoIdentificatore() const
{
    // the letter after the highest in use anywhere: the last row may be a lock
    // or link row, and a letter taken again would give two tables one alias
    char piuAlta = 0;
    for (const RigaGriglia &r : righe_) {
        const QChar l = LetteraRiga(r);
        if (!l.isNull())
            piuAlta = std::max(piuAlta, char(l.unicode()));
    }
    if (piuAlta == 0)
        return QStringLiteral("A.");
    if (piuAlta == 'Z')
        return {};
    return QString(QChar(piuAlta + 1)) + '.';
}

// Texts that are too long are cut here, unlike in ImpostaCondizione, which refuses them. Appending
// keeps the order because GeneraNumero gives the highest number.
bool TGrigliaCampi::Aggiungi(const QString &nome, int mostra, const QString &condizione)
{
    if (!ModificaInterna)
        return false;
    righe_.push_back({GeneraNumero(), nome.left(LunghezzaNome), mostra, condizione.left(LunghezzaCondizione)});
    cambiata();
    return true;
}

bool TGrigliaCampi::SostituisciRiga(int indice, const RigaGriglia &riga)
{
    if (!ModificaInterna || indice < 0 || indice >= Conta())
        return false;
    righe_[size_t(indice)] = riga;
    // The new row may carry a different Numero, so the order is restored at once. The row can
    // move, and an index held by the caller may then point to another one.
    std::stable_sort(righe_.begin(), righe_.end(), [](const auto &a, const auto &b) { return a.Numero < b.Numero; });
    cambiata();
    return true;
}

bool TGrigliaCampi::Elimina(int indice)
{
    if (!ModificaInterna || indice < 0 || indice >= Conta())
        return false;
    righe_.erase(righe_.begin() + indice);
    cambiata();
    return true;
}

// Neither this nor Imposta looks at ModificaInterna, so a whole grid can be cleared or loaded
// while single-row edits are locked.
void TGrigliaCampi::Svuota()
{
    righe_.clear();
    cambiata();
}

void TGrigliaCampi::Imposta(std::vector<RigaGriglia> righe)
{
    std::stable_sort(righe.begin(), righe.end(), [](const auto &a, const auto &b) { return a.Numero < b.Numero; });
    righe_ = std::move(righe);
    cambiata();
}

bool TGrigliaCampi::ImpostaCondizione(int indice, const QString &condizione)
{
    if (indice < 0 || indice >= Conta() || condizione.size() > LunghezzaCondizione)
        return false;
    if (!ModificaInterna && !RigaModificabile(righe_[size_t(indice)].Mostra))
        return false;
    righe_[size_t(indice)].Condizione = condizione;
    cambiata();
    return true;
}

bool TGrigliaCampi::ImpostaMostra(int indice, int mostra)
{
    if (indice < 0 || indice >= Conta())
        return false;
    RigaGriglia &r = righe_[size_t(indice)];
    // A user may only switch a field between hidden and shown. Changes from or to the other kinds
    // need ModificaInterna.
    const bool utente = (r.Mostra == Mostra::Nascosto || r.Mostra == Mostra::Mostrato) &&
                        (mostra == Mostra::Nascosto || mostra == Mostra::Mostrato);
    if (!ModificaInterna && !utente)
        return false;
    r.Mostra = mostra;
    cambiata();
    return true;
}

// Returns the message for the first row that exceeds a limit, or an empty string when all the rows
// fit.
QString TGrigliaCampi::VerificaLunghezze(int nome, int condizione) const
{
    for (const RigaGriglia &r : righe_) {
        if (r.Nome.size() > nome)
            return QStringLiteral("Il nome della riga %1 (%2) supera i %3 caratteri ammessi: la griglia non può essere "
                                  "salvata.")
                .arg(r.Numero)
                .arg(r.Nome)
                .arg(nome);
        if (r.Condizione.size() > condizione)
            return QStringLiteral("La condizione della riga %1 (%2) supera i %3 caratteri ammessi: accorciarla prima "
                                  "di salvare la griglia.")
                .arg(r.Numero)
                .arg(r.Nome)
                .arg(condizione);
    }
    return {};
}

// The column names must stay the same as those used in ScriviParadox and LeggiParadox.
void TGrigliaCampi::CreaTabellaParadox(const QString &percorso)
{
    TabellaParadox::Crea(percorso,
                         {{QStringLiteral("Numero"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Nome"), TipoCampoParadox::Alfa, LunghezzaNomeParadox},
                          {QStringLiteral("Mostra"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Condizione"), TipoCampoParadox::Alfa, LunghezzaCondizioneParadox}},
                         1);
}

void TGrigliaCampi::ScriviParadox(TabellaParadox &t) const
{
    // The lengths are checked before the table is emptied, so a row that is too long raises
    // ParadoxError with the stored grid still intact.
    const QString errore = VerificaLunghezze(LunghezzaNomeParadox, LunghezzaCondizioneParadox);
    if (!errore.isEmpty())
        throw ParadoxError(errore);
    TabellaParadox::SessioneScrittura sessione(t);
    t.Svuota();
    for (const RigaGriglia &r : righe_) {
        t.Append();
        t.SetValore(QStringLiteral("Numero"), r.Numero);
        t.SetValore(QStringLiteral("Nome"), r.Nome);
        t.SetValore(QStringLiteral("Mostra"), r.Mostra);
        t.SetValore(QStringLiteral("Condizione"), r.Condizione);
        t.Post();
    }
    sessione.Conferma();
}

void TGrigliaCampi::LeggiParadox(TabellaParadox &t)
{
    std::vector<RigaGriglia> righe;
    for (t.First(); !t.Eof(); t.Next())
        righe.push_back({t.Valore(QStringLiteral("Numero")).toInt(), t.Testo(QStringLiteral("Nome")),
                         t.Valore(QStringLiteral("Mostra")).toInt(), t.Testo(QStringLiteral("Condizione"))});
    // The rows are collected first and handed over together, so there is a single change notice.
    // Imposta sorts them, whatever order the table had.
    Imposta(std::move(righe));
}

// ---- model ---------------------------------------------------------------------

TModelloGriglia::TModelloGriglia(TGrigliaCampi *griglia, QObject *parent)
    : QAbstractTableModel(parent), g_(griglia), righe_(griglia->Conta())
{
    // Every later change to the grid reaches the views through this hook. Assigning it replaces
    // whatever was hooked before.
    g_->Cambiata = [this] { Ricarica(); };
}

void TModelloGriglia::Ricarica()
{
    // an edit of the rows in place keeps the view's current cell; rows added or removed reset it
    if (g_->Conta() == righe_ && righe_ > 0) {
        emit dataChanged(index(0, 0), index(righe_ - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    righe_ = g_->Conta();
    endResetModel();
}

int TModelloGriglia::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : g_->Conta(); }
int TModelloGriglia::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TModelloGriglia::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= g_->Conta())
        return {};
    const RigaGriglia &r = g_->Riga(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColNome: return r.Nome;
        case ColMostra: return r.Mostra;
        case ColCondizione: return r.Condizione;
        }
        return {};
    case Qt::BackgroundRole: {
        const QColor c = ColoreRiga(r.Mostra);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole:
        // the coloured rows are written in black
        return ColoreRiga(r.Mostra).isValid() ? QVariant(QColor(Qt::black)) : QVariant();
    default: return {};
    }
}

// Only the condition column accepts edits. No dataChanged is sent here, because ImpostaCondizione
// reports the change through the grid and Ricarica sends it.
bool TModelloGriglia::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColCondizione)
        return false;
    const QString testo = value.toString();
    if (testo.size() > LunghezzaCondizione)
        return false;
    return g_->ImpostaCondizione(index.row(), testo);
}

QVariant TModelloGriglia::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case ColNome: return QStringLiteral("Nome");
    case ColMostra: return QStringLiteral("M");
    case ColCondizione: return QStringLiteral("Condizione");
    }
    return {};
}

Qt::ItemFlags TModelloGriglia::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The same test as in ImpostaCondizione, so an editor opens only on rows where the grid
    // accepts a new condition.
    if (index.isValid() && index.column() == ColCondizione && index.row() < g_->Conta() &&
        (g_->ModificaInterna || RigaModificabile(g_->Riga(index.row()).Mostra)))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace curavel
