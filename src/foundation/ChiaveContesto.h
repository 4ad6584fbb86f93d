#pragma once
// The names of the context's in-memory values, the MemTabX rows a window reads
// and writes through TTabXForm::GetV and SetV: one list, so that a misspelt
// name does not compile. Each enumerator is spelt as the row's name.
#include <QString>
#include <cstddef>

namespace curavel {

#define CURAVEL_CHIAVI_CONTESTO(VOCE)                                                                                  \
    /* company parameters, copied when a window's data module starts */                                                \
    VOCE(Archivio)                                                                                                     \
    VOCE(BinDir)                                                                                                       \
    VOCE(AttivaContabilita)                                                                                            \
    VOCE(AttivaRadiografie)                                                                                            \
    VOCE(ContabDir)                                                                                                    \
    VOCE(TabTempDir)                                                                                                   \
    VOCE(ArchiviVecchioAnno)                                                                                           \
    VOCE(LavoroDir)                                                                                                    \
    VOCE(ArchivioVintrelOld)                                                                                           \
    VOCE(ContabArchivioFB)                                                                                             \
    VOCE(StandardContabilita)                                                                                          \
    VOCE(PercorsoImm)                                                                                                  \
    /* the optional archives' paths, named as their settings */                                                        \
    VOCE(ArchivioAlt)                                                                                                  \
    VOCE(ArchivioPrestazConsigliate)                                                                                   \
    VOCE(ArchivioFuji)                                                                                                 \
    /* the last print handed to the report library */                                                                  \
    VOCE(TitoloStampa)                                                                                                 \
    VOCE(NomeReport)                                                                                                   \
    /* the appointments print's report projects */                                                                     \
    VOCE(StAppPrLST)                                                                                                   \
    VOCE(StApp1PrLST)                                                                                                  \
    VOCE(StApp1GioLST)

enum class ChiaveContesto {
#define CURAVEL_VOCE_CONTESTO(nome) nome,
    CURAVEL_CHIAVI_CONTESTO(CURAVEL_VOCE_CONTESTO)
#undef CURAVEL_VOCE_CONTESTO
};

// NOLINTNEXTLINE(bugprone-macro-parentheses): each key adds one to the sum
#define CURAVEL_VOCE_CONTESTO(nome) +1
inline constexpr int QuanteChiaviContesto = 0 CURAVEL_CHIAVI_CONTESTO(CURAVEL_VOCE_CONTESTO);
#undef CURAVEL_VOCE_CONTESTO

// The row's name.
inline QString NomeContesto(ChiaveContesto chiave)
{
    static constexpr const char *nomi[] = {
#define CURAVEL_VOCE_CONTESTO(nome) #nome,
        CURAVEL_CHIAVI_CONTESTO(CURAVEL_VOCE_CONTESTO)
#undef CURAVEL_VOCE_CONTESTO
    };
    return QString::fromLatin1(nomi[std::size_t(chiave)]);
}

} // namespace curavel
