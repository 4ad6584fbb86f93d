// Two workstations inserting documents through the server at the same moment:
// no document lost, no number given twice.
#include "NumerazioneConcorrente.h"
#include "ServerFirebird.h"

using namespace curavel::test;

namespace {
class NumerazioneTraPostazioni : public ConServer {};
} // namespace

TEST_F(NumerazioneTraPostazioni, NessunDocumentoPersoNessunNumeroDoppio)
{
    Installazione inst;
    ServiInstallazione(inst);
    ProvaNumerazioneConcorrente(inst, 100, "TCPv4", RigheServer);
}
