#pragma once
// The clients registry as other windows use it: a picker positioned on a code,
// or opened on a new client with a name and a telephone filled in, and the
// search over the current and the alternative company archives. The patients
// area installs the openers; until it does, the calls say so and choose nothing.
#include <QString>
#include <functional>

class QWidget;

namespace curavel {

class TDataModuleCuravelF;

struct RichiestaRegistroClienti {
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

using ApriRegistroClienti =
    std::function<bool(QWidget *owner, TDataModuleCuravelF **dm, const RichiestaRegistroClienti &, ClienteScelto &)>;
using ApriRicercaClientiAlt = std::function<bool(QWidget *owner, TDataModuleCuravelF **dm, SceltaClientiAlt &)>;

ApriRegistroClienti &RegistroClienti();
ApriRicercaClientiAlt &RicercaClientiAlt();

// true with a client chosen (mrOk); false when cancelled or not available.
bool ScegliClienteDaRegistro(QWidget *owner, TDataModuleCuravelF **dm, const RichiestaRegistroClienti &r,
                             ClienteScelto &scelto);
bool ScegliClienteDueArchivi(QWidget *owner, TDataModuleCuravelF **dm, SceltaClientiAlt &scelta);

} // namespace curavel
