// The exported entries that open a window, declared and listed once for the
// tests that open them all.
#pragma once

extern "C" {
// C linkage makes the symbol the plain function name, so the linker does not compare parameters or
// result. Keep these declarations in step with the definitions: a changed signature could still
// link and then be called wrongly.
int ShowFatture3FormX(int utente, int finestra);
int ShowIntInfFormX(int utente, int finestra);
int ShowRegBrimoFormX(int utente, int finestra);
int ShowSincCliFormX(int utente, int finestra);
int ShowPrestStdFormX(int utente, int finestra);
int ShowTerapieFormX(int utente, int finestra);
int ShowPrestConsFormX(int utente, int finestra);
int ShowRicCodFormX(int utente, int finestra);
int ShowPersoneFormX(int utente, int finestra);
int ShowMacchinFormX(int utente, int finestra);
int ShowStanzeFormX(int utente, int finestra);
int ShowProfAppFormX(int utente, int finestra);
int ShowImpProfFormX(int utente, int finestra);
int ShowProfessFormX(int utente, int finestra);
int ShowFrasiFormX(int utente, int finestra);
int ShowFattureProfFormX(int utente, int finestra);
// This entry, ShowFatture3FormX and ShowFattureFormX are three separate symbols. A wrong digit in
// the table still compiles, but lists one window twice and leaves another out.
int ShowFatture2FormX(int utente, int finestra);
int ShowPreFattureFormX(int utente, int finestra);
int ShowFattureFormX(int utente, int finestra);
int ShowSettBFormX(int utente, int finestra);
int ShowStApp1FormX(int utente, int finestra);
int ShowClientiFormX(int utente, int finestra);
int ShowColoriFormX(int utente, int finestra);
int ShowAgendaFormX(int utente, int finestra);
int ShowRefertiFormX(int utente, int finestra);
int ShowImpVarFormX(int utente, int finestra);
int ShowOrarioLFormX(int utente, int finestra);
int ShowDittaFormX(int utente, int finestra);
int ShowPersonalFormX(int utente, int finestra);
int ShowImpoMailFormX(int utente, int finestra);
int ShowManutFormX(int utente, int finestra);
int ShowSMSMultiFormX(int utente, int finestra);
int ShowConfSmsFormX(int utente, int finestra);
int ShowRichiamiFormX(int utente, int finestra);
int ShowImportDatiFormX(int utente, int finestra);
int ShowImportFTFormX(int utente, int finestra);
int ShowRicAgeDaStoFormX(int utente, int finestra);
int ShowPopolaNomiFormX(int utente, int finestra);
// A new entry goes in two places, a declaration here and a VOCE row below. A row without its
// declaration does not compile; a declaration without its row compiles, and the entry is simply
// absent from the table.
int ShowSincroDatiFormX(int utente, int finestra);
}

namespace curavel::test {

// Every exported entry that opens a window.
#define VOCE(n)                                                                                                        \
    {                                                                                                                  \
#n, n                                                                                                          \
    }
// VOCE takes the name once and fills both members: VOCE(ShowAgendaFormX) becomes
// {"ShowAgendaFormX", ShowAgendaFormX}, so nome cannot differ from the function voce points to.
// The array's length comes from its rows, so no count has to be kept in step. The table holds the
// address of each entry, so a program that uses it must link all their definitions. Being inline,
// it is one array shared by the source files that include this header.
inline constexpr struct VoceFinestra {
    const char *nome;
    int (*voce)(int, int);
} VociFinestre[] = {
    VOCE(ShowFatture3FormX),    VOCE(ShowIntInfFormX),     VOCE(ShowRegBrimoFormX),   VOCE(ShowSincCliFormX),
    VOCE(ShowPrestStdFormX),    VOCE(ShowTerapieFormX),    VOCE(ShowPrestConsFormX),  VOCE(ShowRicCodFormX),
    VOCE(ShowPersoneFormX),     VOCE(ShowMacchinFormX),    VOCE(ShowStanzeFormX),     VOCE(ShowProfAppFormX),
    VOCE(ShowImpProfFormX),     VOCE(ShowProfessFormX),    VOCE(ShowFrasiFormX),      VOCE(ShowFattureProfFormX),
    VOCE(ShowFatture2FormX),    VOCE(ShowPreFattureFormX), VOCE(ShowFattureFormX),    VOCE(ShowSettBFormX),
    VOCE(ShowStApp1FormX),      VOCE(ShowClientiFormX),    VOCE(ShowColoriFormX),     VOCE(ShowAgendaFormX),
    VOCE(ShowRefertiFormX),     VOCE(ShowImpVarFormX),     VOCE(ShowOrarioLFormX),    VOCE(ShowDittaFormX),
    VOCE(ShowPersonalFormX),    VOCE(ShowImpoMailFormX),   VOCE(ShowManutFormX),      VOCE(ShowSMSMultiFormX),
    VOCE(ShowConfSmsFormX),     VOCE(ShowRichiamiFormX),   VOCE(ShowImportDatiFormX), VOCE(ShowImportFTFormX),
    VOCE(ShowRicAgeDaStoFormX), VOCE(ShowPopolaNomiFormX), VOCE(ShowSincroDatiFormX)};
#undef VOCE

} // namespace curavel::test
