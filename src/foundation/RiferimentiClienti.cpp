#include "foundation/RiferimentiClienti.h"

#include "platform/IBDatabase.h"

#include <algorithm>

namespace curavel {

namespace {

struct Registrato {
    int ordine;
    RiferimentoCliente r;
};

std::vector<Registrato> &registrati()
{
    static std::vector<Registrato> v;
    return v;
}

} // namespace

void RegistraRiferimentoCliente(const RiferimentoCliente &r, int ordine)
{
    std::vector<Registrato> &v = registrati();
    // an area that installs itself again does not list its tables twice
    for (const Registrato &x : v)
        if (x.r.Tabella == r.Tabella && x.r.Colonna == r.Colonna)
            return;
    const auto dopo =
        std::upper_bound(v.begin(), v.end(), ordine, [](int o, const Registrato &x) { return o < x.ordine; });
    v.insert(dopo, {ordine, r});
}

std::vector<RiferimentoCliente> RiferimentiClienti()
{
    std::vector<RiferimentoCliente> l;
    for (const Registrato &x : registrati())
        l.push_back(x.r);
    return l;
}

std::optional<RiferimentoCliente> ClienteRiferito(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    for (const RiferimentoCliente &r : RiferimentiClienti()) {
        q.Close();
        q.SQL = {"SELECT FIRST 1 1 FROM RDB$RELATION_FIELDS",
                 "WHERE RDB$RELATION_NAME=:TABELLA AND RDB$FIELD_NAME=:COLONNA"};
        q.SetParam("TABELLA", r.Tabella);
        q.SetParam("COLONNA", r.Colonna);
        q.Open();
        const bool esiste = !q.Eof();
        q.Close();
        if (!esiste)
            continue;
        // names registered by the areas, never typed; the code is bound
        q.SQL = {"SELECT FIRST 1 1 FROM " + r.Tabella, "WHERE " + r.Colonna + "=CAST(:CODICE AS VARCHAR(255))"};
        q.SetParam("CODICE", codice);
        q.Open();
        const bool trovato = !q.Eof();
        q.Close();
        if (trovato)
            return r;
    }
    return std::nullopt;
}

QString AvvisoClienteRiferito(const RiferimentoCliente &r)
{
    return "Attenzione: il cliente non si può eliminare perché è presente " + r.Descrizione;
}

} // namespace curavel
