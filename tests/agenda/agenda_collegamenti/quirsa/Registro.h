#pragma once
// What the stand-ins of the clinical-chart program's library record: one line
// each for loading, every call (entry, user, patient) and unloading, appended
// to the file that QUIRSA_REGISTRO names.
#include <cstdio>
#include <cstdlib>

namespace quirsa {

inline void Registra(const char *riga)
{
    const char *file = std::getenv("QUIRSA_REGISTRO");
    if (!file)
        return;
    if (FILE *f = std::fopen(file, "a")) {
        std::fputs(riga, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

// Lives as long as the library stays loaded.
struct Presenza {
    Presenza() { Registra("carica"); }
    ~Presenza() { Registra("libera"); }
};

} // namespace quirsa
