// The exported entries of the migration windows (see Voci.cpp).
#include "foundation/Avvio.h"
#include "migration/ImportDatiForm.h"
#include "migration/ImportFTForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 42
CURAVEL_VOCE int ShowImportDatiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaImportDatiForm(utente, finestra); });
    return 0;
}

// The old-invoice import
CURAVEL_VOCE int ShowImportFTFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaImportFTForm(utente, finestra); });
    return 0;
}
