#pragma once
// What a sports-medicine program calls to invoice a visit without opening the
// document window: the one-row invoice (or professional's invoice) of a visit,
// and its print or preview. Kind 1 is a professional's invoice, any other an
// invoice.
#include <QString>

namespace curavel {

// The new document's identifier, or 0 when anything failed: a failure after
// the insertion removes the document again (its removal failing, the message
// names it). The host passes the amount and the percentage as doubles: each
// is read at once to the decimals it shows.
int AvviaInserisciFtMedSport(int utente, int pagamento, int tipo, const QString &professionista, const QString &cliente,
                             // curavel-importi: consenti (the exported entry's doubles)
                             const QString &prestazione, const QString &descrizione, double importo,
                             double percentuale);

// conferma non-zero: the copies asked and the document printed; zero: the
// print window shown modally for one copy. The report projects are looked
// for under cartellaProgramma for this call.
void AvviaStFtMedSport(int utente, int idDocumento, int tipo, const QString &cartellaProgramma, int conferma);

} // namespace curavel
