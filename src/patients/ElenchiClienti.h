#pragma once
// The lists of clients that windows show and the counts they ask: each
// Prepara... sets the text and parameters of a query the window owns, opens
// and shows; the counts read in the caller's transaction, end nothing and
// throw IBError on failure.
#include <QString>

namespace curavel {

class IBQuery;
class IBTransaction;

// Every client: the registry's list.
void PreparaElencoClienti(IBQuery &q);

// The column a search of the two archives' lists filters on and orders by.
enum class ColonnaRicercaClienti { Codice, RagioneSociale };
// The clients whose column holds the text (raised to capitals, stored with
// "´"), ordered by it; every client when the text is empty.
void PreparaElencoClientiPerColonna(IBQuery &q, ColonnaRicercaClienti colonna, const QString &testo);

// The clients whose company name holds the text (raised to capitals, stored
// with "´"), every client when it is empty; the text is written into the
// statement, which the grid runs again as it stands.
void PreparaElencoClientiPerNominativo(IBQuery &q, const QString &testo);

// The clients that name the referring person as sender or as family doctor.
int ClientiDellaPersona(IBTransaction *tr, const QString &persona);

} // namespace curavel
