// The exported entry of the data recovery window (see Voci.cpp for the pattern).
#include "foundation/Avvio.h"
#include "settings/SincroDatiForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

CURAVEL_VOCE int ShowSincroDatiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaSincroDatiForm(utente, finestra); });
    return 0;
}
