// The exported entries of the recalls and messages.
#include "foundation/Avvio.h"
#include "messaging/ConfSmsForm.h"
#include "messaging/RichiamiForm.h"
#include "messaging/SMSMultiForm.h"

// Plain C entry points for the messaging windows, each running its launcher through EseguiVoce and
// carrying no state between calls. Renaming one breaks callers that look it up by name.
#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 10
CURAVEL_VOCE int ShowSMSMultiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaSMSMultiForm(utente, finestra); });
    return 0;
}

// 16
CURAVEL_VOCE int ShowConfSmsFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaConfSmsForm(utente, finestra); });
    return 0;
}

// 19
CURAVEL_VOCE int ShowRichiamiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRichiamiForm(utente, finestra); });
    // A fixed 0, whatever happened inside the lambda.
    return 0;
}
