// A stand-in for the look-up and report libraries, used by the tests: copied
// into the program's folder under the real library's name, it appends every
// request it receives to "<its own file>.richieste" (one line: entry, user,
// whether a window was given, request) and answers with the text of
// "<its own file>.risposta". That text may instead ask for a failure:
// "!eccezione" throws, "!errore" answers the error code; "!nessunauscita"
// answers that the report produced no output (otherwise it did).
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/InterfacceLibrerie.h"

namespace {

std::string proprioFile()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&proprioFile), &info);
    return info.dli_fname ? info.dli_fname : "";
}

std::string risposta()
{
    std::ifstream f(proprioFile() + ".risposta", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void copia(const std::string &testo, char *buffer, int dimensione)
{
    if (!buffer || dimensione <= 0)
        return;
    const size_t n = std::min(testo.size(), size_t(dimensione - 1));
    std::memcpy(buffer, testo.data(), n);
    buffer[n] = '\0';
}

int registra(const char *entrata, int utente, void *finestra, const char *richiesta, char *testo, int dimensione)
{
    {
        std::ofstream f(proprioFile() + ".richieste", std::ios::app | std::ios::binary);
        f << entrata << '|' << utente << '|' << (finestra ? 1 : 0) << '|' << (richiesta ? richiesta : "") << '\n';
    }
    const std::string r = risposta();
    if (r == "!eccezione")
        throw std::runtime_error("guasto simulato");
    if (r == "!errore") {
        copia("guasto simulato", testo, dimensione);
        return -1;
    }
    copia(r, testo, dimensione);
    return 0;
}

} // namespace

extern "C" {

int ShowRVMRicercheFormY(int utente, void *finestra, const char *richiesta, char *risposta, int dimensione)
{
    return registra("ShowRVMRicercheFormY", utente, finestra, richiesta, risposta, dimensione);
}

int ShowRVMFormY(int utente, void *finestra, const char *richiesta, char *errore, int dimensione)
{
    return registra("ShowRVMFormY", utente, finestra, richiesta, errore, dimensione);
}

int ShowPlevon11UniFormD(int utente, int riservato, const char *richiesta, char *errore, int dimensione)
{
    return registra("ShowPlevon11UniFormD", utente, reinterpret_cast<void *>(intptr_t(riservato)), richiesta, errore,
                    dimensione);
}

int ShowPlevon11UniFormDEsito(int utente, int riservato, const char *richiesta, int *prodotto, char *errore,
                              int dimensione)
{
    if (prodotto)
        *prodotto = 0;
    const int esito = registra("ShowPlevon11UniFormDEsito", utente, reinterpret_cast<void *>(intptr_t(riservato)),
                               richiesta, errore, dimensione);
    if (prodotto && esito == 0 && risposta() != "!nessunauscita")
        *prodotto = 1;
    return esito;
}
}
