// Linked into the test programs whose installations a Firebird server opens:
// a Super server refuses a file that this process holds open, so there the
// fixtures attach and detach on every call.
#include "Collegamento.h"

namespace {
[[maybe_unused]] const bool g_perChiamata = (curavel::test::RiusoCollegamenti(false), true);
}
