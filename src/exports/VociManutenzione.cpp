// The exported entry of the maintenance window (see Voci.cpp for the pattern).
#include "foundation/Avvio.h"
#include "settings/ManutForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 9
CURAVEL_VOCE int ShowManutFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaManutForm(utente, finestra); });
    return 0;
}
