/*
 * Keeps a small table in memory whose rows are told apart by type, name and user. Inserisci adds a
 * row or overwrites the one with the same three; the readers and SetV and SetM go by name alone
 * and take the first such row in the table's order. Numbers and dates arrive as text, and one that
 * cannot be read is stored as no value.
 */
#include "foundation/MemTabX.h"

#include "platform/Formati.h"

namespace curavel {

namespace {
QString taglia(const QString &s, int n) { return s.left(n); }
std::optional<int> interoTesto(const QString &s)
{
    auto v = FormatiLibreria().StrToInt(s);
    if (!v)
        return std::nullopt;
    return int(*v);
}
} // namespace

// The pointer is to the row itself, which is how SetV and SetM change it in place.
MemTabX::Riga *MemTabX::primo(const QString &nome)
{
    for (auto &r : righe_)
        if (r.Nome == nome)
            return &r;
    return nullptr;
}

// An empty result may mean a missing row or an empty text; SetV's false tells a missing row apart.
QString MemTabX::GetV(const QString &nome) const
{
    for (const auto &r : righe_)
        if (r.Nome == nome)
            return r.Testo;
    return {};
}

QString MemTabX::GetM(const QString &nome) const
{
    for (const auto &r : righe_)
        if (r.Nome == nome)
            return r.Memo;
    return {};
}

bool MemTabX::SetV(const QString &nome, const QString &testo)
{
    Riga *r = primo(nome);
    if (!r)
        return false;
    // Texts are cut to 128 characters here as in Inserisci; memos are kept whole.
    r->Testo = taglia(testo, 128);
    return true;
}

bool MemTabX::SetM(const QString &nome, const QString &memo)
{
    Riga *r = primo(nome);
    if (!r)
        return false;
    r->Memo = memo;
    return true;
}

// The user is not compared: with the same type and name under two users, the first row wins.
MemTabX::Riga *MemTabX::Trova(const QString &tipo, const QString &nome)
{
    for (auto &r : righe_)
        if (r.Tipo == tipo && r.Nome == nome)
            return &r;
    return nullptr;
}

void MemTabX::Inserisci(const QString &tipo, const QString &nome, const QString &numero, const QString &testo,
                        const QString &data, const QString &memo, const QString &livello1, const QString &livello2,
                        const QString &utente)
{
    const std::optional<int> ut = interoTesto(utente);
    Riga *r = nullptr;
    for (auto &x : righe_)
        if (x.Tipo == taglia(tipo, 10) && x.Nome == taglia(nome, 64) && x.Utente == ut) {
            r = &x;
            break;
        }
    if (!r) {
        righe_.push_back({});
        r = &righe_.back();
        // Only a new row takes a number; an overwritten one keeps its Codice.
        r->Codice = prossimo_++;
        r->Tipo = taglia(tipo, 10);
        r->Nome = taglia(nome, 64);
        r->Utente = ut;
    }
    // From here on every value is replaced, so an empty argument clears what the row held.
    auto n = FormatiLibreria().StrToInt(numero);
    r->Numero = n ? std::optional<qint64>(*n) : std::nullopt;
    r->Testo = taglia(testo, 128);
    r->Data = FormatiLibreria().StrToDate(data).value_or(QDate());
    r->Memo = memo;
    r->Livello1 = interoTesto(livello1);
    r->Livello2 = interoTesto(livello2);
}

} // namespace curavel
