/*
 * Keeps one constant table with a row per document kind and hands out read-only views of it, so
 * that code elsewhere can pick tables, generators, locks, captions and settings by kind instead of
 * branching. A kind number is used directly as the index into the table, and a number outside it
 * gives a null pointer. Separately, identifiers arriving as text are turned into numbers under
 * strict checks, with nullopt for a refusal. Nothing here touches the database or changes after
 * initialization.
 */
#include "document_data/TipiDocumento.h"

#include <array>
#include <limits>
#include <optional>

#include "foundation/DataModuleCuravelF.h"

namespace curavel {

namespace {

// The descriptors hold only spans over these arrays, so the arrays need static storage; kinds with
// no columns of their own carry an empty span.
constexpr const char *soloFatture[] = {"PIANOTERAPIE"};
// the pre-invoices of the basic operating mode
constexpr const char *soloPreFatt[] = {"TOTALEPREZZOBASE", "STATODOCUMENTO", "DURATAPIANO", "PERIODCONTROLLI", "NOTE"};
constexpr const char *soloPreRigh[] = {"DENTE",          "CODICEOPERATORE", "PREZZOBASE",
                                       "LIVELLOTARIFFA", "CODICEGRUPPO",    "URGENTE"};
constexpr const char *soloFtProf[] = {"NFTPROF"};

// Each row must sit at the position equal to its tipo, because Descrittore indexes without
// comparing the two: TipoFattura2 is 2 and so comes third. The values are positional, in the field
// order of DescrittoreDocumento; two neighbouring strings or flags swapped would still compile.
const std::array<DescrittoreDocumento, 5> descrittori = {{
    {TipoFattura,
     "FATTURE",
     "RIGHE",
     "IDFATTURECOUNTER",
     Blocco::Fatture,
     "Fattura",
     "Fatture",
     "Fatture",
     nullptr,
     nullptr,
     false,
     false,
     soloFatture,
     {},
     {true, true, true, false, true},
     {"Gestione fatture", nullptr, &CodiciSituazione::FormFatture, &CodiciSituazione::RVMGridFatture, "NCopieFatture",
      "ShowScadPagFTForm"},
     {"MaxRigheFatture", "Stampa fatture con cornici", "GeneraFTElettronicaFatture", "Stampa fattura",
      "Editazione stampa fattura", nullptr, nullptr, "FATTURE", nullptr}},
    {TipoPreFattura,
     "PREFATT",
     "PRERIGH",
     "IDPREFATTCOUNTER",
     Blocco::PreFatt,
     "PreFattura",
     "PreFatture",
     "PreFatt",
     nullptr,
     nullptr,
     false,
     false,
     soloPreFatt,
     soloPreRigh,
     {true, false, false, false, false},
     {"Gestione prefatture", "Gestione preventivi", &CodiciSituazione::FormPreFatture,
      &CodiciSituazione::RVMGridPreFatture, "NCopiePreFatture", "ShowScadPagPreFTForm"},
     {"MaxRighePreFatture", "Stampa prefatture con cornici", "GeneraFTElettronicaPreFatture", "Stampa prefattura",
      "Editazione stampa prefattura", "Stampa preventivo", "Editazione stampa preventivo", "PREFATTURE", nullptr}},
    {TipoFattura2,
     "FATTUR2",
     "RIGHE2",
     "IDFATTUR2COUNTER",
     Blocco::Fattur2,
     "Fattura2",
     "Fattur2",
     "Fattur2",
     "AbilitaMedicinaLavoroFt2",
     "EstFatt2",
     false,
     false,
     {},
     {},
     {true, false, false, true, false},
     {"Gestione fatture linea 2", nullptr, &CodiciSituazione::FormFatture2, &CodiciSituazione::RVMGridFatture2,
      "NCopieFatture2", "ShowScadPagFT2Form"},
     {"MaxRigheFatture2", "Stampa fatture 2 con cornici", "GeneraFTElettronicaFattur2", "Stampa fattura linea 2",
      "Editazione stampa fattura linea 2", nullptr, nullptr, "FATTURE2", nullptr}},
    {TipoFattura3,
     "FATTUR3",
     "RIGHE3",
     "IDFATTUR3COUNTER",
     Blocco::Fattur3,
     "Fattura3",
     "Fattur3",
     "Fattur3",
     nullptr,
     "EstFatt3",
     false,
     false,
     {},
     {},
     {true, false, false, true, false},
     {"Gestione fatture linea 3", nullptr, &CodiciSituazione::FormFatture3, &CodiciSituazione::RVMGridFatture3,
      "NCopieFatture3", "ShowScadPagFT3Form"},
     {"MaxRigheFatture3", "Stampa fatture 3 con cornici", "GeneraFTElettronicaFattur3", "Stampa fattura linea 3",
      "Editazione stampa fattura linea 3", nullptr, nullptr, "FATTURE3", nullptr}},
    {TipoFatturaProf,
     "FTPROF",
     "RFTPROF",
     "IDFTPROFCOUNTER",
     Blocco::FtProf,
     "FatturaProf",
     "FtProf",
     "FtProf",
     nullptr,
     nullptr,
     true,
     true,
     soloFtProf,
     {},
     {false, false, false, false, true},
     {"Gestione fatture professionisti", nullptr, &CodiciSituazione::FormFattureProf,
      &CodiciSituazione::RVMGridFattureProf, "NCopieFattureProf", "ShowScadPagFTProfForm"},
     {"MaxRigheFattureProf", "Stampa fatture prof con cornici", "GeneraFTElettronicaFtProf",
      "Stampa fattura professionista", "Editazione stampa fattura professionista ", nullptr, nullptr, "FATTUREPROF",
      "Fat0Prof.LST"}},
}};

} // namespace

// The pointer refers to the static table: the caller does not own it and must test it for null
// before use.
const DescrittoreDocumento *Descrittore(int tipo)
{
    // The negative test comes first because the cast to size_t below would turn -1 into a huge
    // index.
    if (tipo < 0 || tipo >= int(descrittori.size()))
        return nullptr;
    return &descrittori[size_t(tipo)];
}

std::span<const DescrittoreDocumento> Descrittori() { return descrittori; }

// Outer spaces are tolerated, so " 42 " gives 42, while "-3", "+5" and "4 2" give nullopt.
std::optional<qint64> IdDocumento(const QString &id)
{
    const QString t = id.trimmed();
    // Ten characters are enough for the 32-bit maximum, 2147483647; longer text is refused even
    // when it is only leading zeros.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    // Comparing with '0' to '9' also refuses digits of other scripts, which QChar::isDigit would
    // accept.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // No ok flag is needed: at most ten plain digits always fit in 64 bits.
    const qint64 v = t.toLongLong();
    // Digits alone do not settle the range: "0" and "2147483648" get this far and are refused
    // here.
    if (v <= 0 || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return v;
}

} // namespace curavel
