#pragma once
// The documents' writes that other areas need: the therapy plan an invoice is
// tied to. Each writes in the caller's transaction, commits nothing and throws
// IBError on failure.
#include <QtGlobal>
#include <optional>

namespace curavel {

class IBTransaction;

// The invoice's (FATTURE) therapy plan; none stores NULL.
void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano);

} // namespace curavel
