#pragma once
// The clinical-chart program's library (libQuirsa.so, the program's own): the
// patient's chart and the patient's estimates, each a window of that program.
// The agenda loads it by path from the program's folder right before each
// call and frees it right after. The user number and the client code, a
// zero-terminated Latin-1 text; the result is not used.
extern "C" {
int ShowGestPresPazienteFormD(int utente, const char *paziente);
int ShowCommessPazienteFormD(int utente, const char *paziente);
using FunzSchedaPazienteBrimo = int (*)(int, const char *);
}

namespace curavel {
inline constexpr const char *LibreriaBrimo = "libQuirsa.so";
}
