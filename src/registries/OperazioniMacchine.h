#pragma once
// The services a machine performs (MACPRES): the list under the machines, a
// link looked for, added and removed, and the links that go with a deleted
// machine. The writes and the look-up work in the caller's transaction, end
// nothing and throw IBError on failure.
#include <QString>

namespace curavel {

class IBQuery;
class IBTransaction;

// The machine's services with their descriptions, by code; a machine without
// a code (an empty list) has none.
void PreparaPrestazioniMacchina(IBQuery &q, const QString &macchina);

bool PrestazioneCollegata(IBTransaction *tr, const QString &macchina, const QString &prestazione);
void CollegaPrestazione(IBTransaction *tr, const QString &macchina, const QString &prestazione);
void ScollegaPrestazione(IBTransaction *tr, const QString &macchina, const QString &prestazione);
// Every link of the machine, on the registry's query in the deletion's transaction.
void EliminaPrestazioniMacchina(IBQuery *q, const QString &macchina);

} // namespace curavel
