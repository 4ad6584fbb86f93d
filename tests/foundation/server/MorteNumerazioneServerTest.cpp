// Numbers that hold under concurrency and crashes through the server: two
// workstations numbering a professional's invoices at once, and a
// workstation killed at each step of an insertion while another overlaps it.
#include "NumerazioneConcorrente.h"
#include "ServerFirebird.h"
#include "document_data/TipiDocumento.h"

using namespace curavel;
using namespace curavel::test;

namespace {
class NumeriTraPostazioni : public ConServer {};
} // namespace

TEST_F(NumeriTraPostazioni, FattureDelProfessionistaSenzaNumeriDoppi)
{
    Installazione inst;
    ServiInstallazione(inst);
    ProvaNumerazioneConcorrente(inst, 100, "TCPv4", RigheServer, TipoFatturaProf);
}

TEST_F(NumeriTraPostazioni, PostazioneUccisaAOgniPassoDellaNumerazione)
{
    Installazione inst;
    ServiInstallazione(inst);
    for (int tipo : {TipoFattura, TipoFatturaProf}) {
        SCOPED_TRACE(tipo);
        ProvaMorteDuranteNumerazione(inst, tipo, "TCPv4", RigheServer);
    }
}

TEST_F(NumeriTraPostazioni, FattureDeiProfessionistiRetrodatateNonBloccanoLaSerie)
{
    Installazione inst;
    ServiInstallazione(inst);
    ProvaFattureProfessionistiRetrodatate(inst, "TCPv4", RigheServer);
}
