#pragma once
// The clients' writes that other areas need: the recall mobile number, the
// surname and name split from the company name, and a client copied into
// another company's archive (the copy between the two company archives,
// DataModuleClienti.h). Each writes in the caller's transaction, which names
// the archive, commits nothing and throws IBError on failure.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace curavel {

class IBTransaction;

// The client's recall mobile number, as stored.
void ScriviCellulareRichiami(IBTransaction *tr, const QString &codice, const QString &cellulare);
// The client's surname and name, each NULL when empty; on failure *istruzione,
// when given, holds the statement with its values.
void ScriviCognomeNome(IBTransaction *tr, const QString &codice, const QString &cognome, const QString &nome,
                       QString *istruzione = nullptr);
// A new card with codice and the other columns' values (never an UPDATE: a
// copy must not overwrite a client of the target archive).
void InserisciClienteCopiato(IBTransaction *tr, const QString &codice,
                             const std::vector<std::pair<QString, QVariant>> &valori);

} // namespace curavel
