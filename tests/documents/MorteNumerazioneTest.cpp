// Numbers that hold under concurrency and crashes, in process: three
// workstations numbering a professional's invoices at once, and a
// workstation killed at each step of an insertion while another has computed
// the same numbers.
#include "Documenti.h"

using namespace curavel;
using namespace curavel::test;

// Both the invoice's number and the professional's own are given once each.
TEST(DueProcessi, FattureDelProfessionistaSenzaNumeriDoppi)
{
    Installazione inst;
    ProvaNumerazioneConcorrente(inst, 150, QString(), LeggiRighe, TipoFatturaProf);
}

// A professional's invoice: both of its numbers under the archive's unique
// keys (the server's test runs the invoices too). In process a killed
// workstation's locks go only when another process meets them: one kind
// keeps the test short.
TEST(DueProcessi, PostazioneUccisaAOgniPassoDellaNumerazione)
{
    Installazione inst;
    ProvaMorteDuranteNumerazione(inst, TipoFatturaProf, QString(), LeggiRighe);
}
