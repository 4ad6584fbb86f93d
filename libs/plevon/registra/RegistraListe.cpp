// The list interface of the report library, recorded: every call is appended
// to "<its own file>.liste" (one line: the call and its arguments joined by
// "|"), and "<its own file>.copione" says how to answer: "righe=N" answers
// "page full" once a page holds N records ("righe=0": every time),
// "annulla" cancels the options dialog, "avvio=N" answers N to the start
// (a project that does not fit). A missing project answers -22.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "platform/InterfacciaListe.h"

namespace {

// Asks the loader which file contains this very function, so each copy of the library, whatever
// its name, has its own log and script beside it.
std::string proprioFile()
{
    // Zeroed first, so that a failed lookup leaves a null name and gives an empty text.
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&proprioFile), &info);
    return info.dli_fname ? info.dli_fname : "";
}

// Read again at each request, so the script may change while the program runs. Without the file
// the text is empty and the default answers apply.
std::string copione()
{
    std::ifstream f(proprioFile() + ".copione", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Returns -1 when the script sets no limit, to keep it apart from 0, which refuses every record.
// The 6 skips "righe=", and atoi stops at the first character that is not a digit: "righe=25"
// followed by a new line gives 25.
int righePerPagina()
{
    const std::string c = copione();
    const auto p = c.find("righe=");
    return p == std::string::npos ? -1 : std::atoi(c.c_str() + p + 6);
}

// Writes a null pointer as "(null)", so the log tells it from an empty text.
std::string t(const char *x) { return x ? x : "(null)"; }

// Appends one line, such as "LlPrint|1". The file is closed on return, so the line can be read as
// soon as the call has ended.
template <class... A>
void registra(const char *chiamata, const A &...argomenti)
{
    std::ofstream f(proprioFile() + ".liste", std::ios::app | std::ios::binary);
    f << chiamata;
    ((f << '|' << argomenti), ...);
    f << '\n';
}

// Records accepted on the current page, shared by all jobs; LlJobOpen and LlPrint set it back to
// zero.
int sullaPagina = 0;

} // namespace

using namespace curavel::liste;

extern "C" {

int LlJobOpen(int lingua)
{
    registra("LlJobOpen", lingua);
    sullaPagina = 0;
    return 1;
}
void LlJobClose(int job) { registra("LlJobClose", job); }
int LlSetDlgboxMode(int job, int modo)
{
    registra("LlSetDlgboxMode", job, modo);
    return 0;
}
int LlSetOption(int job, int opzione, int valore)
{
    registra("LlSetOption", job, opzione, valore);
    return 0;
}
int LlDefineVariableStart(int job)
{
    registra("LlDefineVariableStart", job);
    return 0;
}
int LlDefineVariableExtA(int job, const char *nome, const char *contenuto, int tipo, const char *suggerimento)
{
    registra("LlDefineVariableExtA", job, t(nome), t(contenuto), tipo, t(suggerimento));
    return 0;
}
int LlDefineFieldStart(int job)
{
    registra("LlDefineFieldStart", job);
    return 0;
}
int LlDefineFieldExtA(int job, const char *nome, const char *contenuto, int tipo, const char *suggerimento)
{
    registra("LlDefineFieldExtA", job, t(nome), t(contenuto), tipo, t(suggerimento));
    return 0;
}
int LlPrintWithBoxStartA(int job, int tipoOggetto, const char *progetto, int opzioni, int tipoBox, void *finestra,
                         const char *titolo)
{
    // The window is logged as 1 or 0, since its address would differ from run to run.
    registra("LlPrintWithBoxStartA", job, tipoOggetto, t(progetto), opzioni, tipoBox, finestra ? 1 : 0, t(titolo));
    struct stat s {};
    // Comes before the script, so a missing project wins over "avvio=N".
    if (!progetto || stat(progetto, &s) != 0)
        return ProgettoNonTrovato;
    const std::string c = copione();
    const auto p = c.find("avvio=");
    return p == std::string::npos ? 0 : std::atoi(c.c_str() + p + 6);
}
int LlPrintSetOption(int job, int opzione, int valore)
{
    registra("LlPrintSetOption", job, opzione, valore);
    return 0;
}
int LlPrintOptionsDialogA(int job, void *finestra, const char *titolo)
{
    registra("LlPrintOptionsDialogA", job, finestra ? 1 : 0, t(titolo));
    // The word counts wherever it stands in the script.
    return copione().find("annulla") != std::string::npos ? Annullato : 0;
}
int LlPrint(int job)
{
    registra("LlPrint", job);
    sullaPagina = 0;
    return 0;
}
int LlPrintFields(int job)
{
    const int n = righePerPagina();
    // With "righe=2" two records are accepted, the third is answered with "page full" and not
    // counted, and after LlPrint it is accepted.
    const int esito = n >= 0 && sullaPagina >= n ? PaginaPiena : 0;
    if (esito == 0)
        ++sullaPagina;
    // Logged after the decision, because the answer is the last field of the line.
    registra("LlPrintFields", job, esito);
    return esito;
}
int LlPrintFieldsEnd(int job)
{
    registra("LlPrintFieldsEnd", job);
    return 0;
}
int LlPrintSetBoxTextA(int job, const char *testo, int percentuale)
{
    registra("LlPrintSetBoxTextA", job, t(testo), percentuale);
    return 0;
}
int LlPrintEnd(int job, int pagine)
{
    registra("LlPrintEnd", job, pagine);
    return 0;
}
int LlPreviewDisplayA(int job, const char *progetto, const char *percorso, void *finestra)
{
    registra("LlPreviewDisplayA", job, t(progetto), t(percorso), finestra ? 1 : 0);
    return 0;
}
int LlPreviewDeleteFilesA(int job, const char *progetto, const char *percorso)
{
    registra("LlPreviewDeleteFilesA", job, t(progetto), t(percorso));
    return 0;
}
int LlDefineLayoutA(int job, void *finestra, const char *titolo, int tipoOggetto, const char *progetto)
{
    registra("LlDefineLayoutA", job, finestra ? 1 : 0, t(titolo), tipoOggetto, t(progetto));
    return 0;
}
}
