// The exported entries of the settings windows (see Voci.cpp for the pattern).
#include "foundation/Avvio.h"
#include "settings/DittaForm.h"
#include "settings/ImpVarForm.h"
#include "settings/ImpoMailForm.h"
#include "settings/OrarioLForm.h"
#include "settings/PersonalForm.h"

// Each function hands EseguiVoce a lambda that starts one settings window, passing both integers
// on unchanged. The macro turns off C++ name mangling and keeps the symbol visible under hidden
// visibility, so callers can find it by its plain name.
#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 39
CURAVEL_VOCE int ShowImpVarFormX(int utente, int finestra)
{
    // Captured by reference: the lambda must run before this function returns, while its
    // parameters still exist.
    curavel::EseguiVoce([&] { curavel::AvviaImpVarForm(utente, finestra); });
    return 0;
}

// 40
CURAVEL_VOCE int ShowOrarioLFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaOrarioLForm(utente, finestra); });
    return 0;
}

// 30
CURAVEL_VOCE int ShowDittaFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaDittaForm(utente, finestra); });
    return 0;
}

// 13
CURAVEL_VOCE int ShowPersonalFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPersonalForm(utente, finestra); });
    return 0;
}

// 6
CURAVEL_VOCE int ShowImpoMailFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaImpoMailForm(utente, finestra); });
    // Constant, so it tells the caller nothing of the window's outcome.
    return 0;
}
