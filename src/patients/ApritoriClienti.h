#pragma once
// The openers the patients area installs for the areas below it and for the
// agenda: the clients registry (picker, consultation, editing) and the search
// over two company archives. Done when the library loads.

namespace curavel {

void InstallaApritoriClienti();

} // namespace curavel
