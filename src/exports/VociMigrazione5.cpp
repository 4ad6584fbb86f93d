// The exported entries of the surname filler and of the agenda-history search
// (see Voci.cpp for the pattern).
#include "foundation/Avvio.h"
#include "settings/PopolaNomiForm.h"
#include "settings/RicAgeDaStoForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 8
CURAVEL_VOCE int ShowRicAgeDaStoFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRicAgeDaStoForm(utente, finestra); });
    return 0;
}

// 11
CURAVEL_VOCE int ShowPopolaNomiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPopolaNomiForm(utente, finestra); });
    return 0;
}
