#pragma once
// The clients registry as other windows use it: a picker positioned on a code,
// or opened on a new client with a name and a telephone filled in, and the
// search over the current and the alternative company archives. The patients
// area installs the openers; until it does, the calls say so and choose nothing.
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

struct RichiestaRegistroClienti {
    // Scelta: the picker (Ritorna); Consultazione: the card alone, read-only;
    // Editazione: the card opened for editing, Ritorna enabled. The last two
    // warn "Attenzione: codice cliente inesistente" for an unknown code: the
    // consultation then opens nothing, the editing opens on the list.
    enum Modo { Scelta, Consultazione, Editazione } modo = Scelta;
    QString codice;         // position on this client (empty: no position)
    bool nuovo = false;     // start a new client ("Nuovo") before showing
    QString nome, telefono; // put into the new client's card
};

// The registry's current client after mrOk.
struct ClienteScelto {
    QString codice, ragSoc, classificazione1, classificazione2;
};

// Which list of the two-archive search was chosen, and its client's code.
struct SceltaClientiAlt {
    enum Archivio { Nessuno, Corrente, Alternativo } archivio = Nessuno;
    QString codice;
};

// Both answer true with a client chosen (mrOk); false when cancelled or not available.
using ApriRegistroClienti =
    Apritore<bool(QWidget *owner, TDataModuleCuravelF **dm, const RichiestaRegistroClienti &, ClienteScelto &)>;
using ApriRicercaClientiAlt = Apritore<bool(QWidget *owner, TDataModuleCuravelF **dm, SceltaClientiAlt &)>;

ApriRegistroClienti &RegistroClienti();
ApriRicercaClientiAlt &RicercaClientiAlt();

} // namespace curavel
