// Numbers that hold under concurrency and crashes, in process: three
// workstations numbering a professional's invoices at once, a workstation
// killed at each step of an insertion while another waits for its series,
// one that holds its series a second while alive; and back-dated invoices
// that must not block the series.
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

TEST(DueProcessi, SerieTenutaUnSecondoDaUnaPostazioneViva)
{
    Installazione inst;
    ProvaSerieTenutaDaUnaPostazioneViva(inst, TipoFattura, QString(), LeggiRighe);
}

TEST(DueProcessi, SerieTenutaOltreLAttesa)
{
    Installazione inst;
    ProvaSerieTenutaOltreLAttesa(inst, TipoFattura, QString(), LeggiRighe);
}

// Killed at the steps of a transfer; the server's test kills at random moments.
TEST(DueProcessi, PostazioneUccisaDuranteIRiversamentiDellePrefatture)
{
    Installazione inst;
    PreparaPreFatturaDaRiversare(inst);
    ProvaMorteDuranteRiversamenti(inst, QString(), LeggiRighe, 0);
}

TEST(Numerazione, FattureDeiProfessionistiRetrodatateNonBloccanoLaSerie)
{
    Installazione inst;
    ProvaFattureProfessionistiRetrodatate(inst, QString(), LeggiRighe);
}
