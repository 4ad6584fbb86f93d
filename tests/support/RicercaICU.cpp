// At its first attachment each process's Firebird engine looks for an ICU
// library by trying some two hundred names, from ICU 4 up to the version
// installed. Every name that does not exist costs a search of the
// library path and of the loader's cache, mapped and unmapped each time, and
// the tests start hundreds of processes (every second workstation is one).
// When the process has an ICU loaded already (Qt links it), the names that are
// not loaded fail here at once, without a search, so that the engine's search
// ends on the library already in memory.

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace {

bool prefisso(const char *nome, const char *p) { return std::strncmp(nome, p, std::strlen(p)) == 0; }

bool nomeICU(const char *nome) { return prefisso(nome, "libicuuc.so.") || prefisso(nome, "libicui18n.so."); }

// What the loaded objects say of an ICU name.
struct Cerca {
    const char *nome;
    bool caricata = false; // this very name
    bool unICU = false;    // any ICU library of the same kind
};

int guarda(dl_phdr_info *info, size_t, void *dati)
{
    auto *c = static_cast<Cerca *>(dati);
    const char *percorso = info->dlpi_name;
    if (!percorso || !*percorso)
        return 0;
    const char *base = std::strrchr(percorso, '/');
    base = base ? base + 1 : percorso;
    const char *genere = prefisso(c->nome, "libicuuc.so.") ? "libicuuc.so." : "libicui18n.so.";
    if (prefisso(base, genere)) {
        c->unICU = true;
        if (std::strcmp(base, c->nome) == 0)
            c->caricata = true;
    }
    return 0;
}

using FunzioneDlopen = void *(*)(const char *, int);

FunzioneDlopen vera()
{
    static const FunzioneDlopen f = reinterpret_cast<FunzioneDlopen>(dlsym(RTLD_NEXT, "dlopen"));
    return f;
}

} // namespace

extern "C" void *dlopen(const char *nome, int modo)
{
    if (nome && !std::strchr(nome, '/') && nomeICU(nome)) {
        Cerca c{nome};
        dl_iterate_phdr(guarda, &c);
        if (c.unICU && !c.caricata) {
            // a path that cannot exist: the loader fails without a search and
            // leaves its message for dlerror(), as for a name not found
            const std::string nessuno = std::string("/dev/null/") + nome;
            return vera()(nessuno.c_str(), modo);
        }
    }
    return vera()(nome, modo);
}
