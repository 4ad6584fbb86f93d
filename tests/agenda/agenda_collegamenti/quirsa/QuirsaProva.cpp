// Stand-in for the clinical-chart program's library: both entries, each
// recording its call; the patient "GUASTO" makes the call fail.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Registro.h"

namespace {

quirsa::Presenza presenza;

int chiamata(const char *voce, int utente, const char *paziente)
{
    // plain C formatting: a library holding unique template symbols would never be unloaded
    char riga[256];
    std::snprintf(riga, sizeof riga, "%s %d %s", voce, utente, paziente ? paziente : "");
    quirsa::Registra(riga);
    if (paziente && std::strcmp(paziente, "GUASTO") == 0)
        throw std::runtime_error("scheda illeggibile");
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ShowGestPresPazienteFormD(int utente, const char *paziente)
{
    return chiamata("ShowGestPresPazienteFormD", utente, paziente);
}

extern "C" __attribute__((visibility("default"))) int ShowCommessPazienteFormD(int utente, const char *paziente)
{
    return chiamata("ShowCommessPazienteFormD", utente, paziente);
}
