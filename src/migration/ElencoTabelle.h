#pragma once
// The old tables the migration window knows, in the order of its list and of
// a run.
#include <QString>

#include "migration/ImportTabella.h"

namespace curavel {

struct VoceElenco {
    const char *nome;
    const char *percorso;            // under LavoroDir; "FIREBIRD": a table of the older archive
    const MembroImport &(*membro)(); // nullptr: only a memo line for now
};

// The 89 rows; the CLIENTI row is given by ElencoClienti.
extern const VoceElenco ElencoTabelle[];
extern const int NumeroVociElenco;
const VoceElenco &ElencoClienti(bool clientiPX);

} // namespace curavel
