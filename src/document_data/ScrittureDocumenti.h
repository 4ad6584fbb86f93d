#pragma once
// The documents' writes that other areas need: the therapy plan an invoice is
// tied to, the maintenance's deletion of a document and correction of an
// internal document's professional, the dental chart's service added as a
// row, an estimate accepted from the clinical chart. Each writes in the
// caller's transaction, commits nothing and throws IBError on failure; the
// tables are the kind's, from the kinds' table, never a name from outside.
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/Importo.h"

namespace curavel {

class IBTransaction;

// The invoice's (FATTURE) therapy plan; none stores NULL.
void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano);

// The rows of the document of the kind (0-4); a kind outside them throws.
void EliminaRigheDocumento(IBTransaction *tr, int tipo, qint64 id);
// The header of the document of the kind; false when there was none.
bool EliminaTestataDocumento(IBTransaction *tr, int tipo, qint64 id);
// The professional of the document of the kind whose header table is
// testata; false when the document is gone. A table that is no kind's throws.
bool CorreggiProfessionistaDocumento(IBTransaction *tr, const QString &testata, qint64 id,
                                     const QString &professionista);

// One row of quantity 1 of the document of the kind, numbered after its
// highest; empty texts stored as NULL.
struct RigaDaAggiungere {
    QString descrizione;
    Importo prezzo, importo;
    QString codice, dente, livello, gruppo;
};
void AggiungiRigaDocumento(IBTransaction *tr, int tipo, qint64 id, const RigaDaAggiungere &r);
// The state of the estimate of the kind set to "ACCETTATO".
void SegnaPreventivoAccettato(IBTransaction *tr, int tipo, qint64 id);

} // namespace curavel
