#pragma once
// The tables that carry a client's code. A client they still name is not
// deleted: the registry asks ClienteRiferito before its confirmation. Each
// area registers its own tables when the library loads (the agenda its time
// rows, the documents their header tables, ...); the foundation keeps only
// the list.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace curavel {

class IBTransaction;
class TTabXForm;

struct RiferimentoCliente {
    QString Tabella, Colonna;
    QString Descrizione; // "negli appuntamenti dell'agenda": ends the refusal's sentence
    // A table a setting may keep in an archive of its own: that archive's
    // path, read in the context, empty while the table is in the main
    // archive. Null: always in the main archive.
    std::function<QString(TTabXForm *contesto)> Archivio = {};
    // Set by ClienteRiferito when the table's own archive did not open: why.
    QString NonVerificato = {};
};

// Adds a table to the list; Ordine places it (lower first, equal ones in the
// order registered), since the refusal names the first table that holds the code;
// a table and column listed already are not listed again.
void RegistraRiferimentoCliente(const RiferimentoCliente &r, int ordine);
std::vector<RiferimentoCliente> RiferimentiClienti();

// Where the areas' tables stand in the list.
enum OrdineRiferimenti : int {
    OrdineAgenda = 100,
    OrdineDocumenti = 200,
    OrdineTerapie = 300,
    OrdineClinica = 400,
    OrdineRegistri = 500,
    OrdineMessaggi = 600
};

// The first listed table whose column holds the code, read in the given
// (running) transaction of the context's main archive, or as committed now
// in the archive of its own a table names; none when no table names it. A
// table or column the archive lacks (an older archive) is skipped. An archive
// of its own that does not open is a refusal too (NonVerificato): the client
// may be named there. Throws IBError.
std::optional<RiferimentoCliente> ClienteRiferito(TTabXForm *contesto, IBTransaction *tr, const QString &codice);

// The refusal shown for a reference.
QString AvvisoClienteRiferito(const RiferimentoCliente &r);

} // namespace curavel
