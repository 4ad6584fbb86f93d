#pragma once
// Reads of an archive's own catalogue, for the tables a newer version adds to
// an older archive on first use.
#include <QString>

namespace curavel {

class IBTransaction;

// The archive of the transaction has a table of that name (the name as the
// catalogue keeps it, upper case); read in the transaction given, which is
// started when it is not. Throws IBError on failure.
bool TabellaPresente(IBTransaction *tr, const QString &nome);

} // namespace curavel
