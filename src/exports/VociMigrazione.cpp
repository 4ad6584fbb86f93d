// The exported entries of the migration windows (see Voci.cpp).
#include "foundation/Avvio.h"
#include "migration/ImportDatiForm.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

// 42
CURAVEL_VOCE int ShowImportDatiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaImportDatiForm(utente, finestra); });
    return 0;
}
