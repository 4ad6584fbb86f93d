// Numbers that hold under concurrency and crashes through the server: two
// workstations numbering a professional's invoices at once, a workstation
// killed at each step of an insertion while another overlaps it, one killed
// during pre-invoices' transfers, and back-dated invoices.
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

// Killed at random moments too: the server outlives its clients.
TEST_F(NumeriTraPostazioni, PostazioneUccisaDuranteIRiversamentiDellePrefatture)
{
    Installazione inst;
    PreparaPreFatturaDaRiversare(inst);
    ServiInstallazione(inst);
    ProvaMorteDuranteRiversamenti(inst, "TCPv4", RigheServer, 8);
}

TEST_F(NumeriTraPostazioni, FattureDeiProfessionistiRetrodatateNonBloccanoLaSerie)
{
    Installazione inst;
    ServiInstallazione(inst);
    ProvaFattureProfessionistiRetrodatate(inst, "TCPv4", RigheServer);
}
