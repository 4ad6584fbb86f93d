// The exported entries of the recalls and messages.
#include "foundation/Avvio.h"
#include "messaging/RichiamiForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 19
CURAVEL_VOCE int ShowRichiamiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRichiamiForm(utente, finestra); });
    return 0;
}
