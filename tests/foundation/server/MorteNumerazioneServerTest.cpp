// Numbers that hold under concurrency and crashes through the server: two
// workstations numbering a professional's invoices at once, a workstation
// killed at each step of an insertion while another overlaps it, one killed
// or stopped during pre-invoices' transfers, and back-dated invoices.
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

#include "NumerazioneConcorrente.h"
#include "Postazione.h"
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

// A workstation stopped (SIGSTOP, as a debugger or a frozen session stops it)
// at random moments of its transfers holds no engine of the others': through
// the server another one still opens its window and gets an answer to its own
// transfer (done, or refused while the stopped one holds the series), never
// a wait without end. The program's own engine gives no such promise.
TEST_F(NumeriTraPostazioni, PostazioneFermataNonFermaLeAltre)
{
    Installazione inst;
    PreparaPreFatturaDaRiversare(inst);
    ServiInstallazione(inst);
    for (int giro = 0; giro < 3; ++giro) {
        SCOPED_TRACE(giro);
        Postazione a("riversamenti", {inst.host, "1"});
        ASSERT_EQ(a.Attendi("PRONTO", 60000), "TCPv4");
        a.Scrivi("VIA");
        ASSERT_EQ(a.Attendi("FATTA", 60000), "");
        QThread::msleep(QRandomGenerator::global()->bounded(40));
        ASSERT_EQ(::kill(pid_t(a.Pid()), SIGSTOP), 0);
        Postazione b("riversamenti", {inst.host, "2"});
        EXPECT_EQ(b.Attendi("PRONTO", 60000), "TCPv4");
        b.Scrivi("UNA");
        const QString esito = b.Attendi("ESITO", 60000);
        EXPECT_TRUE(esito.isEmpty() ||
                    esito.contains("un'altra postazione sta assegnando il numero a un documento dello stesso tipo"))
            << esito.toStdString();
        EXPECT_TRUE(b.Termina());
        a.Uccidi();
    }
}
