#pragma once
// The openers the patients area installs for the areas below it and for the
// agenda: the clients registry (picker, consultation, editing) and the search
// over two company archives, the insert of a client copied between them, with
// the therapy plans' client column. Done when the library loads.

namespace curavel {

void InstallaApritoriClienti();
// The therapy plans' client column (run by the installer).
void RegistraRiferimentiTerapie();

} // namespace curavel
