// The SMS list of 5,000 messages written as lista.xml and uploaded to a local
// FTP server by the transfer form (engine 0: connection, folder, ALLO and
// STOR, closing), beside the curl tool uploading the same file (curl -T) to
// the same server. Same run; each the minimum of 9 rounds. The server is the
// tests' pyftpdlib script, started by the benchmark on a loopback port.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_lista_sms
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/QelWebForm.h"
#include "platform/Formati.h"

using namespace curavel;

namespace {

const int messaggi = Dimensione(5000);

struct Ambiente {
    QTemporaryDir dir;
    QString cartella, sito, archivio;
    QProcess server;
    QString host;
    std::unique_ptr<ContestoFinestra> contesto;
    QList<MessaggioLista> lista;

    Ambiente()
    {
        cartella = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "esporta", "sito/sms", "sito/sola"})
            QDir().mkpath(cartella + s);
        sito = cartella + "sito";
        archivio = cartella + "dati/archivio.fdb";
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
            db.Close();
        }
        PreparaUtenti(cartella, archivio);
        // The server's stderr goes straight to ours: a pipe of ours would be
        // read only while our event loop runs, never while the curl peer is
        // waited for, and once full it stops the server in the middle of an
        // upload.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("/usr/bin/python3",
                     {QStringLiteral(CURAVEL_SCHEMA_DIR "/../tests/messaging/messaggi/server_ftp.py"), "normale", sito,
                      "studio", "segreta", cartella + "ftp.log"});
        if (!server.waitForStarted(10000))
            throw std::runtime_error("server FTP non avviato");
        while (!server.canReadLine())
            if (!server.waitForReadyRead(10000))
                throw std::runtime_error("server FTP muto");
        host = "127.0.0.1:" + QString::fromLatin1(server.readLine().trimmed());
        contesto = std::make_unique<ContestoFinestra>(1);
        TTabXForm *t = (*contesto->CellaDataModule)->TabX();
        Impostazione::Scrivi(t, Chiave::MittenteSMS, "sms@studiorossi.it");
        Impostazione::Scrivi(t, Chiave::OggettoSMS, "Promemoria");
        Impostazione::Scrivi(t, Chiave::PrefissoSMS, "+39");
        Impostazione::Scrivi(t, Chiave::SuffissoHostingSMS, "studiorossi");
        Impostazione::Scrivi(t, Chiave::DirectoryEsportazioneSMS, cartella + "esporta/");
        for (int i = 0; i < messaggi; ++i)
            lista.append({QStringLiteral("Gentile Cliente %1, le ricordiamo l'appuntamento del 05/03/2024 alle "
                                         "09:30. Studio Rossi")
                              .arg(i),
                          QStringLiteral("Cliente %1").arg(i), QStringLiteral("333%1").arg(i, 7, 10, QChar('0'))});
    }
    ~Ambiente()
    {
        contesto.reset();
        server.kill();
        server.waitForFinished(5000);
    }
};

std::unique_ptr<Ambiente> g_ambiente;

void BM_ListaSMS_Nostra(benchmark::State &state)
{
    TDataModuleCuravelF *dm = *g_ambiente->contesto->CellaDataModule;
    QPlainTextEdit log;
    for (auto _ : state) {
        const QString file = SMS(dm).GeneraXMLInvio(g_ambiente->lista, TDataModuleSMS::TestiLista::Restituiti);
        TQelWebForm web;
        web.HostFTP = g_ambiente->host;
        web.UserFTP = "studio";
        web.PwdFTP = "segreta";
        if (!web.Connetti(&log) || !web.CambiaDir("sms", &log) ||
            !web.InviaFiles(g_ambiente->cartella + "esporta/", "Lista.xml", &log)) {
            state.SkipWithError("invio non riuscito");
            break;
        }
        web.Disconnetti(&log);
    }
    state.counters["byte"] = double(QFileInfo(g_ambiente->sito + "/sms/lista.xml").size());
}
BENCHMARK(BM_ListaSMS_Nostra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same file, already written, uploaded by the curl tool.
void BM_ListaSMS_Curl(benchmark::State &state)
{
    const QString file = g_ambiente->cartella + "esporta/lista.xml";
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"--silent", "--show-error", "-P", "-", "--user", "studio:segreta", "-T", file,
                            "ftp://" + g_ambiente->host + "/sms/"});
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl non riuscito");
            break;
        }
    }
}
BENCHMARK(BM_ListaSMS_Curl)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
