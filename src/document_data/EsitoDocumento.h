#pragma once
// What an operation of the documents gives back: whether it went through and,
// when the operator is to be told something, the message (an error or a
// warning, its exact text), which the caller shows where it stands through
// the dialogs service (MostraSegnalazione). The documents' data layer shows
// no dialog: a yes/no it needs on the way is a Domanda its caller supplies.
#include <QString>
#include <functional>

#include "platform/Esito.h"

namespace curavel {

// The data layer's outcome (platform/Esito.h), as the documents name it.
using EsitoDocumento = Esito;

} // namespace curavel
