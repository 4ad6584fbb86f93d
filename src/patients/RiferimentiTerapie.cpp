// The therapy plans name their client (the column the clients registry added
// to TERAPIE): a client a plan still names is not deleted. The clinical
// records take this registration over when they hold the plans.
#include "foundation/RiferimentiClienti.h"

namespace curavel {

namespace {

// registered when the library loads
[[maybe_unused]] const bool g_riferimentiTerapie =
    (RegistraRiferimentoCliente({QStringLiteral("TERAPIE"), QStringLiteral("CLIENTE"),
                                 QStringLiteral("nei piani di terapia")},
                                OrdineTerapie),
     true);

} // namespace

} // namespace curavel
