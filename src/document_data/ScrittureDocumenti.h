#pragma once
// The documents' writes that other areas need: the therapy plan an invoice is
// tied to, the maintenance's deletion of a document and correction of an
// internal document's professional. Each writes in the caller's transaction,
// commits nothing and throws IBError on failure; the tables are the kind's,
// from the kinds' table, never a name from outside.
#include <QString>
#include <QtGlobal>
#include <optional>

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

} // namespace curavel
