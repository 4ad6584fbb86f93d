#pragma once
// The expense kinds of the health-expense transmission (TIPISPESA): whether
// the archive has their table, whether it is empty, and its preload with the
// standard kinds. Each works in the caller's transaction, commits nothing and
// throws IBError on failure.
namespace curavel {

class IBTransaction;

bool TabellaTipiSpesaPresente(IBTransaction *tr);
bool TipiSpesaVuota(IBTransaction *tr);
// The standard kinds, one prepared statement for all.
void PrecaricaTipiSpesa(IBTransaction *tr);

} // namespace curavel
