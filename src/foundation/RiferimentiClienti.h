#pragma once
// The tables that carry a client's code. A client they still name is not
// deleted: the registry asks ClienteRiferito before its confirmation. The
// list holds the agenda's, the documents' and the therapy plans' columns; an
// area that keeps client codes in a table of its own adds it here.
#include <QString>
#include <optional>
#include <vector>

namespace curavel {

class IBDatabase;
class IBTransaction;

struct RiferimentoCliente {
    QString Tabella, Colonna;
    QString Descrizione;   // "negli appuntamenti dell'agenda": ends the refusal's sentence
};

std::vector<RiferimentoCliente> &RiferimentiClienti();

// The first listed table whose column holds the code, read in the given
// (running) transaction; none when no table names it. A table or column the
// archive lacks (an older archive) is skipped. Throws IBError.
std::optional<RiferimentoCliente> ClienteRiferito(IBDatabase *db, IBTransaction *tr, const QString &codice);

// The refusal shown for a reference.
QString AvvisoClienteRiferito(const RiferimentoCliente &r);

} // namespace curavel
