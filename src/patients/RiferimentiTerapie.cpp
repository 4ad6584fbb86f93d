// The therapy plans name their client (the column the clients registry added
// to TERAPIE): a client a plan still names is not deleted. The clinical
// records take this registration over when they hold the plans.
#include "foundation/RiferimentiClienti.h"
#include "patients/ApritoriClienti.h"

namespace curavel {

void RegistraRiferimentiTerapie()
{
    RegistraRiferimentoCliente(
        {QStringLiteral("TERAPIE"), QStringLiteral("CLIENTE"), QStringLiteral("nei piani di terapia")}, OrdineTerapie);
}

} // namespace curavel
