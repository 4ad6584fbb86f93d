// The exported entries of the library, in the host's ordinal order. Each entry
// sets the library's formats and calls its window's starter (EseguiVoce); an
// entry is added here together with the window it opens.
#include "foundation/Avvio.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

namespace curavel {
} // namespace curavel
