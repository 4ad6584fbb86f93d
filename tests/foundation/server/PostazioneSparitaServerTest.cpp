// A workstation that vanishes (power cut, cable pulled) while it holds a time
// row and a document series: the server's kernel, asking a silent connection
// whether its peer is there (keepalive, set on the server as the README sets
// it, here shorter so that the test is quick), gives up on it, and the server
// frees both. The server runs in a network namespace of the test's own, the
// workstation in another joined to it by a veth pair; the workstation is
// stopped and every packet of its namespace dropped. No traffic leaves those
// namespaces, and they go on every way out of the test (those of a test that
// died are removed by the next one).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "ServerFirebird.h"
#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString IndirizzoServer = QStringLiteral("10.213.0.1");
const QString IndirizzoPostazione = QStringLiteral("10.213.0.2");
// The kernel's keepalive in the server's namespace: first question after 2 s
// of silence, then one a second, given up after 3 unanswered (the README's
// server asks after 60 s, then every 10 s, 6 times: two minutes).
const char *const KeepAlive[][2] = {
    {"tcp_keepalive_time", "2"}, {"tcp_keepalive_intvl", "1"}, {"tcp_keepalive_probes", "3"}};
// Well under a minute with the settings above; far less than the two hours
// of the kernel's defaults.
constexpr int LimiteMs = 45000;

const char Riga[] = "09:00";

// Runs a command; its exit code (-1 when it did not end), its output in uscita.
int Esegui(const QStringList &comando, QString *uscita = nullptr, const QProcessEnvironment &ambiente = {})
{
    QProcess p;
    if (!ambiente.isEmpty())
        p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(comando.first(), comando.mid(1));
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (uscita)
        *uscita = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList NelNamespace(const QString &ns, const QStringList &comando)
{
    return QStringList{"ip", "netns", "exec", ns} + comando;
}

// The test's two namespaces, named after its process, joined by a veth pair.
class Spazi {
public:
    QString server, postazione, errore;

    Spazi()
        : server("curavel-srv-" + QString::number(QCoreApplication::applicationPid())),
          postazione("curavel-pst-" + QString::number(QCoreApplication::applicationPid()))
    {
        rimuoviOrfani();
        const QList<QStringList> passi = {
            {"ip", "netns", "add", server},
            {"ip", "netns", "add", postazione},
            {"ip", "-n", server, "link", "add", "vsrv", "type", "veth", "peer", "name", "vpst", "netns", postazione},
            {"ip", "-n", server, "addr", "add", IndirizzoServer + "/30", "dev", "vsrv"},
            {"ip", "-n", postazione, "addr", "add", IndirizzoPostazione + "/30", "dev", "vpst"},
            {"ip", "-n", server, "link", "set", "lo", "up"},
            {"ip", "-n", server, "link", "set", "vsrv", "up"},
            {"ip", "-n", postazione, "link", "set", "lo", "up"},
            {"ip", "-n", postazione, "link", "set", "vpst", "up"}};
        for (const QStringList &passo : passi) {
            QString uscita;
            if (Esegui(passo, &uscita) != 0) {
                errore = passo.join(' ') + ": " + uscita.trimmed();
                return;
            }
        }
        // the kernel's settings of the server's namespace only
        for (const auto &[nome, valore] : KeepAlive) {
            const QString file = QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(nome);
            if (Esegui(NelNamespace(server, {"sh", "-c", QStringLiteral("echo %1 >%2").arg(valore, file)})) != 0) {
                errore = QStringLiteral("%1 non impostato").arg(file);
                return;
            }
        }
    }
    ~Spazi()
    {
        for (const QString &ns : {server, postazione})
            Esegui({"ip", "netns", "del", ns});
    }
    Spazi(const Spazi &) = delete;
    Spazi &operator=(const Spazi &) = delete;

    // Every packet in and out of the workstation's namespace dropped.
    bool TagliaPostazione()
    {
        const QString regole = "add table inet sparita\n"
                               "add chain inet sparita entrata { type filter hook input priority 0; policy drop; }\n"
                               "add chain inet sparita uscita { type filter hook output priority 0; policy drop; }\n";
        QFile file(QDir::temp().filePath("curavel-sparita-" + postazione + ".nft"));
        if (!file.open(QIODevice::WriteOnly) || file.write(regole.toUtf8()) < 0)
            return false;
        file.close();
        const bool fatto = Esegui(NelNamespace(postazione, {"nft", "-f", file.fileName()})) == 0;
        file.remove();
        return fatto;
    }

private:
    // Namespaces of a test whose process is gone.
    static void rimuoviOrfani()
    {
        QString elenco;
        Esegui({"ip", "netns", "list"}, &elenco);
        static const QRegularExpression nome(QStringLiteral("^(curavel-(?:srv|pst)-(\\d+))\\b"),
                                             QRegularExpression::MultilineOption);
        for (auto it = nome.globalMatch(elenco); it.hasNext();) {
            const auto m = it.next();
            if (::kill(pid_t(m.captured(2).toLongLong()), 0) != 0 && errno == ESRCH)
                Esegui({"ip", "netns", "del", m.captured(1)});
        }
    }
};

// The workstation that vanishes: holds the time row, then the series of the
// document kind given, answering "TENUTI" with both held.
const bool g_sparisce = RegistraModo("sparisce", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(2);
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    const BloccoRiga riga = BloccoAgeRig(dm, "1", Riga, "0", true);
    if (!riga) {
        c.Rispondi("ERRORE", "riga non presa");
        return;
    }
    TDataModuleDocumenti &d = Documenti(dm);
    d.TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione) {
        c.Rispondi("TENUTI");
        // held until the end of input (or of the process)
        while (!c.Leggi().isEmpty()) {
        }
    };
    QString id;
    static_cast<void>(d.InserisciDocumento(c.argomenti.value(1).toInt(), id, 0, QDate::currentDate(), "P1"));
});

// The other workstation, beside the server: "PROVA" tries the row once
// ("PRESA SI|NO"); "ATTENDI" tries it until it is free ("RIGA <ms>"), then
// inserts a document of the kind ("SERIE SI|NO <ms>").
const bool g_resta = RegistraModo("resta", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    const auto presa = [dm] { return BloccoAgeRig(dm, "1", Riga, "0", true).Tenuto(); };
    c.Rispondi("PRONTA");
    for (QString comando = c.Leggi(); !comando.isEmpty(); comando = c.Leggi()) {
        if (comando == "PROVA") {
            c.Rispondi("PRESA", presa() ? "SI" : "NO");
            continue;
        }
        QElapsedTimer t;
        t.start();
        while (!presa() && t.elapsed() < LimiteMs * 2)
            QThread::msleep(100);
        c.Rispondi("RIGA", QString::number(t.elapsed()));
        t.restart();
        Documenti(dm).AttesaSerieSecondi = LimiteMs / 1000;
        QString id;
        const bool fatto = static_cast<bool>(
            Documenti(dm).InserisciDocumento(c.argomenti.value(1).toInt(), id, 0, QDate::currentDate(), "P1"));
        c.Rispondi("SERIE", QStringLiteral("%1 %2").arg(fatto ? "SI" : "NO").arg(t.elapsed()));
    }
});

class PostazioneSparita : public ConServer {};

} // namespace

TEST_F(PostazioneSparita, IlServerNeLiberaRigaESerie)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "serve root: spazi di rete (ip netns) e regole nftables propri del test";
    if (QStandardPaths::findExecutable("nft", {"/usr/sbin", "/sbin"}).isEmpty())
        GTEST_SKIP() << "nft assente: eseguire scripts/install-deps.sh";
    Spazi spazi;
    if (!spazi.errore.isEmpty())
        GTEST_SKIP() << "spazi di rete non disponibili qui: " << spazi.errore.toStdString();

    Installazione inst;
    EseguiSuFile(inst.archivio,
                 {"INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', "
                  "20)",
                  "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')"});

    // the server in its namespace, as the tests' server is started
    const QString cartella = inst.host + "server-sparita";
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("ISC_PASSWORD", PasswordAmministratore());
    ambiente.insert("PASSWORD_UTENTE", PasswordServer());
    QString uscita;
    const QString script = QStringLiteral(CURAVEL_SOURCE_DIR "/scripts/server-firebird.sh");
    ASSERT_EQ(Esegui(NelNamespace(spazi.server,
                                  {"bash", script, "avvia", cartella, "--indirizzo", IndirizzoServer, "--legato-a",
                                   QString::number(QCoreApplication::applicationPid()), "--utente", UtenteServer()}),
                     &uscita, ambiente),
              0)
        << uscita.toStdString();
    const auto ferma = qScopeGuard([&] { Esegui({"bash", script, "ferma", cartella}); });
    QFile porta(cartella + "/porta");
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    const QString server = IndirizzoServer + "/" + QString::fromUtf8(porta.readAll()).trimmed();
    NominaServer(inst.host + "user/", server);
    NominaServer(inst.host + "dati/", server);

    const QString tipo = QString::number(TipoFatturaProf);
    Postazione sparisce("sparisce", {inst.host, tipo}, {"ip", "netns", "exec", spazi.postazione});
    const auto uccidi = qScopeGuard([&] { sparisce.Uccidi(); });
    ASSERT_EQ(sparisce.Attendi("TENUTI", 60000), "");
    Postazione resta("resta", {inst.host, tipo}, {"ip", "netns", "exec", spazi.server});
    ASSERT_EQ(resta.Attendi("PRONTA", 60000), "");
    resta.Scrivi("PROVA");
    ASSERT_EQ(resta.Attendi("PRESA"), "NO");

    // the power goes: the process stops, its network is silent
    ASSERT_EQ(::kill(pid_t(sparisce.Pid()), SIGSTOP), 0);
    ASSERT_TRUE(spazi.TagliaPostazione());
    resta.Scrivi("ATTENDI");
    const int riga = resta.Attendi("RIGA", LimiteMs * 3).toInt();
    EXPECT_LT(riga, LimiteMs) << "riga ancora tenuta dalla postazione sparita";
    const QStringList serie = resta.Attendi("SERIE", LimiteMs * 3).split(' ');
    EXPECT_EQ(serie.value(0), "SI") << "serie ancora tenuta dalla postazione sparita";
    EXPECT_LT(serie.value(1).toInt(), LimiteMs);
    EXPECT_TRUE(resta.Termina());
}
