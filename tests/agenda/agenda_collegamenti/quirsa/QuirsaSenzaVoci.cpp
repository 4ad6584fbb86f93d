// Stand-in for a clinical-chart library that lacks both entries.
#include "Registro.h"

namespace {
quirsa::Presenza presenza;
}

extern "C" __attribute__((visibility("default"))) int VersioneQuirsa() { return 1; }
