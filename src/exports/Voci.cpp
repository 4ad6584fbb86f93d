// The exported entries of the library, in the host's ordinal order. Each entry
// sets the library's formats and calls its window's starter (EseguiVoce); an
// entry is added here together with the window it opens.
#include "agenda/AgendaForm.h"
#include "agenda/ColoriForm.h"
#include "agenda/IntInfForm.h"
#include "agenda/ProfAppForm.h"
#include "agenda/SettBForm.h"
#include "agenda/StApp1Form.h"
#include "clinical/TerapieForm.h"
#include "documents/FattureForm.h"
#include "documents/FrasiForm.h"
#include "foundation/Avvio.h"
#include "patients/ClientiForm.h"
#include "patients/ImpProfForm.h"
#include "patients/RegBrimoForm.h"
#include "patients/SincCliForm.h"
#include "registries/MacchinForm.h"
#include "registries/PersoneForm.h"
#include "registries/PrestConsForm.h"
#include "registries/PrestStdForm.h"
#include "registries/ProfessForm.h"
#include "registries/RicCodForm.h"
#include "registries/StanzeForm.h"

// Gives an entry C linkage and default visibility, so its symbol carries the plain, unmangled
// function name and stays exported even when the library is built with hidden symbols. C linkage
// also leaves the parameter types out of the symbol: two entries can't share a name, and a changed
// parameter list still links against a host that passes the old one.
#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

namespace {
// A null pointer from the host becomes a null QString, while "" becomes an empty one that is not
// null; isEmpty() is true for both. The text is decoded as UTF-8 into storage of its own, so the
// result doesn't depend on the host's buffer afterwards.
QString testo(const char *t) { return t ? QString::fromUtf8(t) : QString(); }
} // namespace

// 1
CURAVEL_VOCE int ShowModalAgendaFormX(int utente, const char *data, const char *professionista, const char *ora)
{
    // Converted before EseguiVoce is entered, so the starter receives QStrings and never the
    // host's pointers.
    const QString d = testo(data), p = testo(professionista), o = testo(ora);
    // The lambda holds references to this function's parameters and locals, so it may only run
    // before the entry returns. The same goes for the [&] lambdas below.
    curavel::EseguiVoce([&] { curavel::AvviaModalAgendaForm(utente, d, p, o); });
    // A constant: the host gets 0 whatever happened in the window, so a choice made there can't be
    // read from this value.
    return 0;
}

// 2
CURAVEL_VOCE int ShowFatture3FormX(int utente, int finestra)
{
    // Both arguments are plain ints handed on unchanged and unchecked; swapping them would still
    // compile, so keep the order utente, finestra.
    curavel::EseguiVoce([&] { curavel::AvviaFatture3Form(utente, finestra); });
    return 0;
}

// 4
CURAVEL_VOCE int ShowIntInfFormX(int utente, int finestra)
{
    // The numbers above the entries have gaps, here from 2 to 4, so an entry's position in the
    // file doesn't give its ordinal.
    curavel::EseguiVoce([&] { curavel::AvviaIntInfForm(utente, finestra); });
    return 0;
}

// 5
CURAVEL_VOCE int ShowRegBrimoFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRegBrimoForm(utente, finestra); });
    return 0;
}

// 7
CURAVEL_VOCE int ShowSincCliFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaSincCliForm(utente, finestra); });
    return 0;
}

// 12
CURAVEL_VOCE int ShowPrestStdFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPrestStdForm(utente, finestra); });
    return 0;
}

// 17
CURAVEL_VOCE int ShowTerapieFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaTerapieForm(utente, finestra); });
    return 0;
}

// 21
CURAVEL_VOCE int ShowPrestConsFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPrestConsForm(utente, finestra); });
    return 0;
}

// 22
CURAVEL_VOCE int ShowRicCodFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRicCodForm(utente, finestra); });
    return 0;
}

// 23
CURAVEL_VOCE int ShowPersoneFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPersoneForm(utente, finestra); });
    return 0;
}

// 24
CURAVEL_VOCE int ShowMacchinFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaMacchinForm(utente, finestra); });
    return 0;
}

// 25
CURAVEL_VOCE int ShowStanzeFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaStanzeForm(utente, finestra); });
    return 0;
}

// 26
CURAVEL_VOCE int ShowProfAppFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaProfAppForm(utente, finestra); });
    return 0;
}

// 27
CURAVEL_VOCE int ShowImpProfFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaImpProfForm(utente, finestra); });
    return 0;
}

// 28
CURAVEL_VOCE int ShowProfessFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaProfessForm(utente, finestra); });
    return 0;
}

// 29
CURAVEL_VOCE int ShowFrasiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaFrasiForm(utente, finestra); });
    return 0;
}

// 31
CURAVEL_VOCE int ShowFattureProfFormX(int utente, int finestra)
{
    // This entry and the Fatture2, PreFatture and Fatture ones below differ only in the starter
    // they name. The arguments are identical, so a wrong starter would compile and open another
    // window.
    curavel::EseguiVoce([&] { curavel::AvviaFattureProfForm(utente, finestra); });
    return 0;
}

// 32
CURAVEL_VOCE int ShowFatture2FormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaFatture2Form(utente, finestra); });
    return 0;
}

// 33
CURAVEL_VOCE int ShowPreFattureFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaPreFattureForm(utente, finestra); });
    return 0;
}

// 34
CURAVEL_VOCE int ShowFattureFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaFattureForm(utente, finestra); });
    return 0;
}

// 35
CURAVEL_VOCE int ShowSettBFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaSettBForm(utente, finestra); });
    return 0;
}

// 36
CURAVEL_VOCE int ShowStApp1FormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaStApp1Form(utente, finestra); });
    return 0;
}

// 37
CURAVEL_VOCE int ShowClientiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaClientiForm(utente, finestra); });
    return 0;
}

// 38
CURAVEL_VOCE int ShowColoriFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaColoriForm(utente, finestra); });
    return 0;
}

// 41
CURAVEL_VOCE int ShowAgendaFormX(int utente, int finestra)
{
    // Unlike the modal agenda entry at the top, this one takes finestra and passes no date,
    // professional or time.
    curavel::EseguiVoce([&] { curavel::AvviaAgendaForm(utente, finestra); });
    return 0;
}
