// The transfer form against real servers on loopback: pyftpdlib for both
// engines (their log lines, engine 1's command trace with the password
// masked, a missing folder, a wrong password, a server that never greets, a
// refused upload) and Python's http.server for the script calls.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Servizi.h"
#include "messaging/QelWebForm.h"
#include "platform/Trasferimento.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The two messages engine 0 shows in a window: this one when the connection is refused or the host
// cannot be read, the next when the server accepts but stays silent until the time is over.
const QString NonRiuscita = "Connessione Internet non riuscita. Verificare i parametri e riprovare";
const QString NonRisponde =
    "Il server Internet non risponde. Verificare la connessione Internet o riprovare in un secondo momento.";

QStringList righe(const QPlainTextEdit &log)
{
    QStringList r = log.toPlainText().split('\n');
    // Splitting an empty text gives a list with one empty string. It is turned into an empty list,
    // so that "nothing logged" can be checked with isEmpty().
    if (r == QStringList{QString()})
        return {};
    return r;
}

// True when the lines hold these, in this order (others may stand between).
::testing::AssertionResult inOrdine(const QStringList &righe, const QStringList &attese)
{
    // The index only moves forward and passes each line it has matched, so a line expected twice
    // has to be there twice: for {"a", "b"} the lines a, x, b match, while b, a do not.
    qsizetype i = 0;
    for (const QString &a : attese) {
        while (i < righe.size() && righe[i] != a)
            ++i;
        if (i == righe.size())
            return ::testing::AssertionFailure()
                   << "manca \"" << a.toStdString() << "\" in: " << righe.join(" | ").toStdString();
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// Fixture that drives the transfer form directly, its fields filled by the test instead of by the
// settings. The one form lives through the whole test, so a field such as TipoFTP or Passivo keeps
// its value until it is assigned again.
class QelWeb : public ConContesto {
protected:
    std::unique_ptr<ServerFTP> ftp;
    QString locale;
    QPlainTextEdit log;
    TQelWebForm web;

    // Besides the list there is a file with another extension, a hidden file and a folder whose
    // name ends in .xml: the masks have to leave out what is not an ordinary, visible, matching
    // file.
    void SetUp() override
    {
        locale = inst.temp + "esporta/";
        ScriviFile(locale + "lista.xml", "<lista/>\r\n");
        ScriviFile(locale + "altro.txt", "altro");
        ScriviFile(locale + ".lista.xml", "nascosto");
        QDir().mkpath(locale + "cartella.xml");
    }
    // Starts a new server and points the form at it with the right user and password. A test that
    // wants a wrong password has to set it afterwards. Passivo and TimeoutRisposta are not
    // touched.
    void avvia(int motore, bool muto = false)
    {
        ftp = std::make_unique<ServerFTP>(inst.temp, muto);
        QDir().mkpath(ftp->radice + "/sms");
        web.HostFTP = ftp->Host();
        web.UserFTP = ServerFTP::Utente;
        web.PwdFTP = ServerFTP::Password;
        web.TipoFTP = motore;
    }
    QString remoto(const QString &nome) const { return ftp->radice + "/" + nome; }
};

TEST_F(QelWeb, Motore0CaricaAttivoERegistraSoloIPassi)
{
    avvia(0);
    bool servita = false;
    // A timer at zero fires only when events are processed, so the flag becomes true only if
    // Connetti lets the event loop run while it waits.
    QTimer::singleShot(0, [&] { servita = true; });
    ASSERT_TRUE(web.Connetti(&log));
    EXPECT_TRUE(servita) << "la finestra resta viva durante la connessione";
    EXPECT_TRUE(web.CambiaDir("sms", &log));
    // the mask finds the file written in lower case, which keeps its name
    EXPECT_TRUE(web.InviaFiles(locale, "Lista.xml", &log));
    web.Disconnetti(&log);
    EXPECT_EQ(righe(log),
              (QStringList{"Connessione in corso...", "Connesso", "Connessione effettuata", PasswordFTPInChiaro,
                           "Trasferimento lista.xml", "Trasferimento lista.xml effettuato", "Disconnected"}));
    EXPECT_EQ(LeggiFile(remoto("sms/lista.xml")), "<lista/>\r\n");
    EXPECT_FALSE(QFile::exists(remoto("sms/.lista.xml")));
    const QStringList c = ftp->Comandi();
    // ALLO announces the size in bytes: "<lista/>" is 8, and CR LF makes 10.
    EXPECT_TRUE(inOrdine(c, {"CWD sms", "TYPE I", "ALLO 10", "STOR lista.xml", "QUIT"}));
    EXPECT_FALSE(c.filter(QRegularExpression("^(EPRT|PORT) ")).isEmpty()) << "modo attivo";
    EXPECT_TRUE(c.filter(QRegularExpression("^(EPSV|PASV)")).isEmpty());
}

// The password never goes in clear to a server that offers TLS: both engines
// ask for it (explicit FTPS), passively the files go through it too. A server without
// TLS still takes the files, and the log says once per connection that the
// password went in clear.
TEST_F(QelWeb, TLSQuandoIlServerLoOffreAltrimentiAvvisoNelLog)
{
    // Sets the certificate authority for the FTP connections and clears it at the end of the test,
    // also when an ASSERT leaves the body early.
    struct Autorita {
        Autorita() { AutoritaCertificatiFTP() = FileProva("dati/certificato-prova.pem"); }
        ~Autorita() { AutoritaCertificatiFTP().clear(); }
    } autorita;
    const QString inChiaro = PasswordFTPInChiaro;
    for (int motore : {0, 1}) {
        SCOPED_TRACE(motore);
        ftp = std::make_unique<ServerFTP>(inst.temp, ServerFTP::TLS);
        QDir().mkpath(ftp->radice + "/sms");
        web.HostFTP = ftp->Host();
        web.UserFTP = ServerFTP::Utente;
        web.PwdFTP = ServerFTP::Password;
        web.TipoFTP = motore;
        // Set for both engines, but engine 0 still works actively: below it asks for PROT C,
        // engine 1 for PROT P.
        web.Passivo = true;
        log.clear();
        ASSERT_TRUE(web.Connetti(&log));
        EXPECT_TRUE(web.CambiaDir("sms", &log));
        EXPECT_TRUE(web.InviaFiles(locale, "lista.xml", &log));
        web.Disconnetti(&log);
        EXPECT_EQ(LeggiFile(remoto("sms/lista.xml")), "<lista/>\r\n");
        const QStringList c = ftp->Comandi();
        ASSERT_FALSE(c.isEmpty());
        // AUTH has to be the very first command: a USER or PASS before it would travel in clear.
        EXPECT_TRUE(c[0].startsWith("AUTH ")) << c.join(" | ").toStdString();
        // passively the file goes through TLS too; actively only the commands do
        EXPECT_TRUE(inOrdine(c, {"USER studio", motore == 1 ? "PROT P" : "PROT C", "STOR lista.xml"}))
            << c.join(" | ").toStdString();
        EXPECT_FALSE(righe(log).contains(inChiaro));
        // The server is stopped before its log is removed. The next round checks the first command
        // received, so lines left over from this engine would spoil it.
        ftp.reset();
        QFile::remove(inst.temp + "ftp.log");
    }

    // no TLS on offer: the files go all the same, the log says it once
    for (int motore : {0, 1}) {
        SCOPED_TRACE(motore);
        avvia(motore);
        log.clear();
        ASSERT_TRUE(web.Connetti(&log));
        EXPECT_TRUE(web.CambiaDir("sms", &log));
        EXPECT_TRUE(web.InviaFiles(locale, "lista.xml", &log));
        web.Disconnetti(&log);
        EXPECT_EQ(righe(log).count(inChiaro), 1);
        EXPECT_TRUE(inOrdine(righe(log), {"Connessione effettuata", inChiaro, "Trasferimento lista.xml effettuato"}));
        EXPECT_EQ(LeggiFile(remoto("sms/lista.xml")), "<lista/>\r\n");
        ftp.reset();
        QFile::remove(inst.temp + "ftp.log");
    }
}

// Several files: the binary type set once, then each file announced by its
// size right before it is stored.
TEST_F(QelWeb, Motore0TipoBinarioUnaVoltaPoiAlloEStorPerFile)
{
    ScriviFile(locale + "seconda.xml", "<seconda/>");
    avvia(0);
    ASSERT_TRUE(web.Connetti(&log));
    EXPECT_TRUE(web.CambiaDir("sms", &log));
    EXPECT_TRUE(web.InviaFiles(locale, "*.xml", &log));
    web.Disconnetti(&log);
    // The pattern takes the line that announces a file and leaves out "Trasferimento lista.xml
    // effettuato", which has a third word. The folder cartella.xml matches the mask but is not
    // sent, hence two files.
    const QStringList trasferimenti = righe(log).filter(QRegularExpression("^Trasferimento \\S+$"));
    ASSERT_EQ(trasferimenti.size(), 2);
    QStringList attesi{"TYPE I"};
    // The expected commands follow the order found in the log, so the test does not depend on the
    // order in which the folder is listed.
    for (const QString &t : trasferimenti) {
        const QString nome = t.section(' ', 1);
        attesi << "ALLO " + QString::number(QFileInfo(locale + nome).size()) << "STOR " + nome;
    }
    EXPECT_EQ(ftp->Comandi().filter(QRegularExpression("^(TYPE|ALLO|STOR) ")), attesi);
    EXPECT_EQ(LeggiFile(remoto("sms/seconda.xml")), "<seconda/>");
}

// A server that takes the connection and never answers: the common time
// limits end every wait with an Italian reason, the FTP login of both engines
// as well as an HTTP call, without the watchdog.
TEST_F(QelWeb, ServerMutoEntroITempiLimite)
{
    const LimitiBrevi limiti;
    avvia(0, true);
    // The message window is announced to the script before the call that opens it; VerificaCopione
    // then checks that it was really shown.
    copione->Messaggio(NonRisponde);
    EXPECT_FALSE(web.Connetti(&log));
    EXPECT_EQ(righe(log), (QStringList{"Connessione in corso...", "Connessione assente"}));
    VerificaCopione();

    // Engine 1 opens no window for the same silence: its reason goes into the log instead, and
    // Connetti again returns false.
    web.TipoFTP = 1;
    log.clear();
    EXPECT_FALSE(web.Connetti(&log));
    EXPECT_EQ(righe(log),
              (QStringList{"Il server FTP 127.0.0.1 non risponde: tempo di attesa scaduto", "Connessione assente"}));

    // The mute FTP server also stands in for a silent web server, since all that is needed is a
    // connection accepted without an answer.
    web.HostHttpFTP = ftp->Host();
    try {
        web.EseguiPhp("www.studio.test/sms/acquisisci.php");
        ADD_FAILURE() << "nessuna risposta";
    } catch (const ErroreTrasferimento &e) {
        EXPECT_EQ(e.Tipo(), ErroreTrasferimento::Genere::TempoScaduto);
        // The message names the site of the script's URL, not the address in HostHttpFTP that was
        // really contacted.
        EXPECT_EQ(e.Messaggio(), "Il server di http://www.studio.test non risponde: tempo di attesa scaduto");
    }
}

TEST_F(QelWeb, Motore1TracciaIComandiSenzaPassword)
{
    avvia(1);
    web.Passivo = true;
    ASSERT_TRUE(web.Connetti(&log));
    EXPECT_TRUE(web.CambiaDir("sms", &log));
    // The mask is in capitals and the file in lower case: the comparison ignores case, and the
    // remote file keeps its local name.
    EXPECT_TRUE(web.InviaFiles(locale, "*.XML", &log));
    web.Disconnetti(&log);
    const QStringList r = righe(log);
    EXPECT_TRUE(
        inOrdine(r, {"USER studio", "PASS ********", "Connessione effettuata", "CWD sms", "Trasferimento lista.xml",
                     "TYPE I", "STOR lista.xml", "Trasferimento lista.xml effettuato", "QUIT"}));
    EXPECT_FALSE(r.filter(QRegularExpression("^(EPSV|PASV)")).isEmpty()) << "modo passivo";
    EXPECT_TRUE(r.filter("EPRT").isEmpty());
    EXPECT_FALSE(log.toPlainText().contains(ServerFTP::Password));
    EXPECT_FALSE(r.contains("Connessione in corso..."));
    EXPECT_EQ(LeggiFile(remoto("sms/lista.xml")), "<lista/>\r\n");
    // engine 1 works actively when not asked otherwise
    log.clear();
    // The server is the same and only the mode changes, so the EPRT looked for below, in a log
    // just cleared, comes from this second connection.
    web.Passivo = false;
    ASSERT_TRUE(web.Connetti(&log));
    EXPECT_TRUE(web.InviaFiles(locale, "altro.txt", &log));
    EXPECT_FALSE(righe(log).filter("EPRT").isEmpty());
    // No CambiaDir after this login, so the file lands in the login folder.
    EXPECT_EQ(LeggiFile(remoto("altro.txt")), "altro");
}

TEST_F(QelWeb, CartellaRemotaMancante)
{
    avvia(0);
    ASSERT_TRUE(web.Connetti(&log));
    EXPECT_FALSE(web.CambiaDir("manca", &log));
    // Engine 0 reports the missing folder by returning false and stays usable. A caller that
    // ignores the result uploads into the folder it was already in.
    EXPECT_TRUE(web.InviaFiles(locale, "lista.xml", &log));
    EXPECT_TRUE(
        inOrdine(righe(log), {"Connessione effettuata", "ChangeDir failed", "Trasferimento lista.xml effettuato"}));
    // engine 0 uploads into the login folder
    EXPECT_TRUE(QFile::exists(remoto("lista.xml")));
    web.Disconnetti(&log);

    web.TipoFTP = 1;
    ASSERT_TRUE(web.Connetti(&log));
    try {
        web.CambiaDir("manca", &log);
        ADD_FAILURE() << "il motore 1 si ferma";
    } catch (const ErroreTrasferimento &e) {
        // Engine 1 throws instead, and the exception tells a server's refusal apart from a
        // timeout: it carries the reply code, and its message begins with the server's own line.
        EXPECT_TRUE(e.Rifiuto());
        EXPECT_EQ(e.Risposta(), 550);
        EXPECT_TRUE(e.Messaggio().startsWith("550")) << e.Messaggio().toStdString();
    }
}

TEST_F(QelWeb, PasswordErrata)
{
    for (int motore : {0, 1}) {
        avvia(motore);
        web.PwdFTP = "sbagliata";
        log.clear();
        EXPECT_FALSE(web.Connetti(&log));
        EXPECT_EQ(righe(log).last(), "Connessione assente");
        EXPECT_FALSE(log.toPlainText().contains("sbagliata"));
        // Disconnetti without a connection does nothing and logs nothing, so callers may use it
        // after a failed login.
        web.Disconnetti(&log);
        EXPECT_EQ(righe(log).last(), "Connessione assente") << "nessuna disconnessione registrata";
        // Sending files without a login is an exception with both engines, unlike a refused
        // upload, for which engine 0 returns false.
        EXPECT_THROW(web.InviaFiles(locale, "lista.xml", &log), ErroreTrasferimento);
    }
}

TEST_F(QelWeb, ServerCheNonSalutaOIrraggiungibile)
{
    avvia(0, true);
    // the watchdog's time has come while the login waits: once the server has
    // taken the connection
    QTimer attesa;
    attesa.setInterval(5);
    // Polls for the file that the server writes when it accepts a connection, then fires the
    // form's own timer at once instead of waiting for its interval. Fired earlier, it would not
    // test the wait for the greeting. The polling stops first, so the timer is fired once.
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        if (!QFile::exists(ftp->registro + ".accettate"))
            return;
        attesa.stop();
        EXPECT_TRUE(FaiScattare(web.Timer1));
    });
    attesa.start();
    copione->Messaggio(NonRisponde);
    EXPECT_FALSE(web.Connetti(&log));
    EXPECT_EQ(righe(log), (QStringList{"Connessione in corso...", "Connessione assente"}));
    // The watchdog has to be off after the attempt, or it could fire later with no login in
    // progress.
    EXPECT_FALSE(web.Timer1->isActive());
    VerificaCopione();

    // engine 1 waits as long as it is told
    web.TipoFTP = 1;
    web.TimeoutRisposta = 1;
    log.clear();
    EXPECT_FALSE(web.Connetti(&log));
    EXPECT_EQ(righe(log).last(), "Connessione assente");

    // nobody listens: engine 0 says so
    web.TipoFTP = 0;
    web.HostFTP = "127.0.0.1:1";
    log.clear();
    copione->Messaggio(NonRiuscita);
    EXPECT_FALSE(web.Connetti(&log));
    EXPECT_EQ(righe(log), (QStringList{"Connessione in corso...", "Connessione assente"}));
    VerificaCopione();
    // A text that cannot be read as a host gives the same message as a refused connection.
    web.HostFTP = "non un host";
    copione->Messaggio(NonRiuscita);
    EXPECT_FALSE(web.Connetti(&log));
}

TEST_F(QelWeb, CaricamentoRifiutato)
{
    avvia(0);
    ASSERT_TRUE(web.Connetti(&log));
    // The server lets the user enter the folder "sola" but refuses to store files there, so the
    // failure comes at the upload and not at the change of folder.
    ASSERT_TRUE(web.CambiaDir("sola", &log));
    EXPECT_FALSE(web.InviaFiles(locale, "*.xml", &log));
    // Engine 0 writes the closing "effettuato" line even after "Upload failed", so success has to
    // be read from the returned value, not from the last line of the log.
    EXPECT_TRUE(
        inOrdine(righe(log), {"Trasferimento lista.xml", "Upload failed", "Trasferimento lista.xml effettuato"}));
    EXPECT_FALSE(QFile::exists(remoto("sola/lista.xml")));
    // a folder without matching files: nothing sent, nothing logged
    log.clear();
    EXPECT_TRUE(web.InviaFiles(locale, "manca.xml", &log));
    EXPECT_TRUE(righe(log).isEmpty());
    web.Disconnetti(&log);

    web.TipoFTP = 1;
    ASSERT_TRUE(web.Connetti(&log));
    // Entering the folder works for engine 1 too; the refused file then ends in an exception where
    // engine 0 returned false.
    web.CambiaDir("sola", &log);
    EXPECT_THROW(web.InviaFiles(locale, "lista.xml", &log), ErroreTrasferimento);
}

TEST_F(QelWeb, CartelleEFile)
{
    avvia(0);
    ASSERT_TRUE(web.Connetti(&log));
    ASSERT_TRUE(web.CambiaDir("sms", &log));
    EXPECT_TRUE(web.CreaDir("nuova", &log));
    EXPECT_TRUE(QFileInfo(remoto("sms/nuova")).isDir());
    // The folder exists by now, so the server refuses. This refusal and those of EliminaFile and
    // EliminaDir produce the three "failed" lines checked below, in this order.
    EXPECT_FALSE(web.CreaDir("nuova", &log));
    EXPECT_FALSE(web.EliminaFile("manca.txt"));
    EXPECT_TRUE(web.InviaFiles(locale, "*.*", &log));
    EXPECT_TRUE(QFile::exists(remoto("sms/altro.txt")));
    // Deletes the files of the current remote folder but leaves its subfolders: EliminaDir still
    // finds "nuova" afterwards.
    web.EliminaTuttiFile();
    EXPECT_FALSE(QFile::exists(remoto("sms/altro.txt")));
    EXPECT_FALSE(QFile::exists(remoto("sms/lista.xml")));
    EXPECT_TRUE(web.EliminaDir("nuova"));
    EXPECT_FALSE(QFileInfo::exists(remoto("sms/nuova")));
    EXPECT_FALSE(web.EliminaDir("nuova"));
    EXPECT_TRUE(inOrdine(righe(log), {"MakeDir failed", "Delete failed", "RemoveDir failed"}));
    // a line break cannot add a command
    EXPECT_THROW(web.CreaDir("x\r\nDELE lista.xml", &log), ErroreTrasferimento);
    EXPECT_TRUE(ftp->Comandi().filter("MKD x").isEmpty());
    web.Disconnetti(&log);

    web.TipoFTP = 1;
    ASSERT_TRUE(web.Connetti(&log));
    ASSERT_TRUE(web.CambiaDir("sms", &log));
    EXPECT_TRUE(web.CreaDir("altra", &log));
    // With engine 1 an existing folder is an exception, with engine 0 a false; callers have to
    // handle both ways.
    EXPECT_THROW(web.CreaDir("altra", &log), ErroreTrasferimento);
    EXPECT_FALSE(web.EliminaFile("manca.txt")); // engine 1 passes over it
    EXPECT_TRUE(web.InviaFiles(locale, "lista.xml", &log));
    web.EliminaTuttiFile();
    EXPECT_FALSE(QFile::exists(remoto("sms/lista.xml")));
    EXPECT_TRUE(web.EliminaDir("altra"));
    EXPECT_THROW(web.EliminaDir("altra"), ErroreTrasferimento);
}

TEST_F(QelWeb, ChiamataDelloScript)
{
    ServerWeb sito(inst.temp);
    sito.Risposta("fatto");
    // The connection goes to the test server, while the Host header keeps the name written in the
    // URL, as a server with several sites needs.
    web.HostHttpFTP = sito.Host();
    web.EseguiPhp("www.studio.test/sms/acquisisci.php?lista=1");
    // The script call works with either engine selected; r[1] below is the request made with
    // engine 1.
    web.TipoFTP = 1;
    web.EseguiPhp("www.studio.test/sms/acquisisci.php");
    const QList<QJsonObject> r = sito.Richieste();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]["metodo"].toString(), "GET");
    EXPECT_EQ(r[0]["percorso"].toString(), "/sms/acquisisci.php?lista=1");
    EXPECT_EQ(r[0]["intestazioni"].toObject()["Host"].toString(), "www.studio.test");
    EXPECT_EQ(r[1]["intestazioni"].toObject()["User-Agent"].toString(), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r[1]["intestazioni"].toObject()["Accept"].toString(), "text/html, */*");

    // the script's failure and an unreachable site reach the caller
    sito.Risposta("errore", 500);
    EXPECT_THROW(web.EseguiPhp("www.studio.test/sms/acquisisci.php"), ErroreTrasferimento);
    web.HostHttpFTP = "127.0.0.1:1";
    EXPECT_THROW(web.EseguiPhp("www.studio.test/a.php"), ErroreTrasferimento);
    web.HostHttpFTP = sito.Host();
    EXPECT_THROW(web.EseguiPhp("www.studio.test/a.php\r\nX-Altro: 1"), ErroreTrasferimento);
    // The two good calls and the one answered with 500 make three: the unreachable address and the
    // URL with a line break sent nothing to this server.
    EXPECT_EQ(sito.Richieste().size(), 3);
}

TEST_F(QelWeb, ScaricamentoDellaPagina)
{
    ServerWeb sito(inst.temp);
    sito.Risposta("contatti;1");
    web.HostHttpFTP = sito.Host();
    web.ScaricaPhp(inst.temp + "contatti.txt", "www.studio.test/contatti.php", &log);
    EXPECT_EQ(LeggiFile(inst.temp + "contatti.txt"), "contatti;1");
    // Besides the page, the call leaves the reply's headers in head.txt, in the current folder of
    // the process and not next to the downloaded file.
    EXPECT_TRUE(LeggiFile(QDir::current().filePath("head.txt")).startsWith("HTTP/1.")); // the work folder
    EXPECT_EQ(righe(log), (QStringList{"Scaricamento file contatti...", "Scaricamento file contatti completato"}));
    web.TipoFTP = 1;
    // With engine 1 ScaricaPhp does nothing: no file is written, and the count of requests stays
    // at the one made by engine 0.
    web.ScaricaPhp(inst.temp + "altro.txt", "www.studio.test/contatti.php", &log);
    EXPECT_FALSE(QFile::exists(inst.temp + "altro.txt"));
    EXPECT_EQ(sito.Richieste().size(), 1);
}

TEST(Trasferimento, HostConPorta)
{
    // A null nome marks a text that has to be rejected; its port is then not looked at.
    const struct {
        const char *testo;
        const char *nome;
        int porta;
    } casi[] = {
        {"ftp.studio.it", "ftp.studio.it", 21},
        {"ftp.studio.it:2121", "ftp.studio.it", 2121},
        {" 127.0.0.1:990 ", "127.0.0.1", 990},
        {"[::1]", "::1", 21},
        {"[::1]:2100", "::1", 2100},
        {"", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:70000", nullptr, 0},
        {"due nomi", nullptr, 0},
        {"host:porta", nullptr, 0},
        {"utente@host", nullptr, 0},
        {"host/percorso", nullptr, 0},
    };
    for (const auto &c : casi) {
        // The second argument is the port used when the text gives none: "ftp.studio.it" gives 21,
        // while ":2121" replaces it. Spaces around the text are dropped, and the brackets keep the
        // colons of "::1" apart from the one before the port. Ports run from 1 to 65535, so 0 and
        // 70000 give no result.
        const std::optional<HostPorta> h = LeggiHost(c.testo, 21);
        if (!c.nome) {
            EXPECT_FALSE(h) << c.testo;
            continue;
        }
        // ASSERT, because the next lines read through the optional, which is not allowed when it
        // is empty.
        ASSERT_TRUE(h) << c.testo;
        EXPECT_EQ(h->nome, QString(c.nome));
        EXPECT_EQ(h->porta, c.porta);
    }
}

} // namespace
