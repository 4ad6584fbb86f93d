/*
 * Keeps one list for the whole program of the columns that may hold a client's code, and searches
 * it for a given code. Areas add their columns through RegistraRiferimentoCliente; ClienteRiferito
 * walks a copy in order, picks the archive for each entry and stops at the first hit or the first
 * archive it cannot open. AvvisoClienteRiferito turns that entry into the message.
 */
#include "foundation/RiferimentiClienti.h"

#include "foundation/ApriDatabase.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

#include <algorithm>
#include <map>
#include <memory>

namespace curavel {

namespace {

struct Registrato {
    int ordine;
    RiferimentoCliente r;
};

std::vector<Registrato> &registrati()
{
    // Created on first use, so an area that registers during static initialisation already finds
    // the list.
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
    // The search lands after entries of equal order: with 100, 200, 200, 300 listed, a new 200
    // goes just before the 300.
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

namespace {

// The table's column holds the code; a table or column the archive lacks, never.
bool nominato(IBQuery &q, const RiferimentoCliente &r, const QString &codice)
{
    q.Close();
    q.SQL = {"SELECT FIRST 1 1 FROM RDB$RELATION_FIELDS",
             "WHERE RDB$RELATION_NAME=:TABELLA AND RDB$FIELD_NAME=:COLONNA"};
    // Firebird keeps unquoted names in upper case and compares them exactly, so a name registered
    // in lower case counts as absent.
    q.SetParam("TABELLA", r.Tabella);
    q.SetParam("COLONNA", r.Colonna);
    q.Open();
    const bool esiste = !q.Eof();
    q.Close();
    if (!esiste)
        return false;
    // names registered by the areas, never typed; the code is bound
    q.SQL = {"SELECT FIRST 1 1 FROM " + r.Tabella, "WHERE " + r.Colonna + "=CAST(:CODICE AS VARCHAR(255))"};
    // The cast gives the parameter its own length, so a code longer than the column finds nothing
    // instead of failing as too long.
    q.SetParam("CODICE", codice);
    q.Open();
    const bool trovato = !q.Eof();
    q.Close();
    return trovato;
}

} // namespace

std::optional<RiferimentoCliente> ClienteRiferito(TTabXForm *contesto, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, contesto->IBDatabase1(), tr);
    // an archive of its own is opened once for the check, only to read, and closed with it
    std::map<QString, std::unique_ptr<IBDatabase>> archivi;
    // Each entry is a copy, so the NonVerificato set below does not reach the registered list.
    for (RiferimentoCliente r : RiferimentiClienti()) {
        const QString percorso = r.Archivio ? r.Archivio(contesto) : QString();
        if (percorso.isEmpty()) {
            if (nominato(q, r, codice))
                return r;
            continue;
        }
        // Tables that share a path share one connection; the first of them finds a null pointer
        // here and opens it.
        std::unique_ptr<IBDatabase> &db = archivi[percorso];
        if (!db) {
            db = std::make_unique<IBDatabase>();
            // Splits at the last separator of either kind: "/dati/ag.gdb" gives "/dati/" and
            // "ag.gdb". Without one, sep is -1 and the whole text is the file name.
            const qsizetype sep = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
            if (const Esito apertura = ApriArchivio(db.get(), percorso.left(sep + 1), percorso.mid(sep + 1), QString(),
                                                    QString(), DialoghiApertura(), true);
                !apertura) {
                // Must not stay empty, since AvvisoClienteRiferito chooses its wording by it.
                r.NonVerificato =
                    apertura.Testo().isEmpty() ? "Errore apertura archivio " + percorso : apertura.Testo();
                return r;
            }
        }
        LetturaIsolata l(db.get());
        if (nominato(l.Query(), r, codice))
            return r;
    }
    return std::nullopt;
}

QString AvvisoClienteRiferito(const RiferimentoCliente &r)
{
    if (!r.NonVerificato.isEmpty())
        return "Attenzione: il cliente non si può eliminare perché non si può verificare se è presente " +
               r.Descrizione + ":\r\n" + r.NonVerificato;
    return "Attenzione: il cliente non si può eliminare perché è presente " + r.Descrizione;
}

} // namespace curavel
