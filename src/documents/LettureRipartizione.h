#pragma once
// What the split of a document among professionals reads: the document's
// total and its professional (a service's percentage is the price list's
// read, documents/OperazioniTesto.h). The tables are the kind's, from the
// kinds' table. Each reads
// in the transaction given (started when it is not) and throws IBError on
// failure; codes are compared at any length.
#include <QString>
#include <optional>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// TOTALEIMPORTI of the document.
std::optional<Importo> TotaleImportiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                              qint64 id);

// The document's professional, with the name the registry gives, and its total.
struct ProfessionistaDocumento {
    QString codice, ragioneSociale;
    Importo totaleImporti;
};
std::optional<ProfessionistaDocumento> LeggiProfessionistaDocumento(IBDatabase *db, IBTransaction *tr,
                                                                    const DescrittoreDocumento &d, qint64 id);

} // namespace curavel
