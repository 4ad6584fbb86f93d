/*
 * Keeps one private Firebird server alive for the whole test program and gives the tests the means
 * to reach it. A global gtest environment has the shell script start it before the tests and stop
 * it after them; the running server, its passwords, or the reason there is none, stay in one
 * shared state that the accessors read. The fixture skips its tests when that state holds no
 * server. An installation reaches the server once its dati.ini files name it, and rows are read
 * back over a fresh connection for each query.
 */
#include "ServerFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/IniFile.h"

namespace curavel::test {

namespace {

QString percorsoScript()
{
    return QDir::cleanPath(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/../scripts/server-firebird.sh");
}

// An unreadable file gives an empty string, which the callers' toInt and toLongLong turn into 0:
// they test for a number above zero, not for a missing file.
QString leggiTesto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The password of the program's server: every kind of character a SYSDBA
// password may hold, quotes included, and different at every run.
QString nuovaPassword()
{
    QString p = QStringLiteral("Pw'\" è ");
    // The bound is excluded: 0 gives 'a' and 25 gives 'z'.
    for (int i = 0; i < 12; ++i)
        p += QChar('a' + QRandomGenerator::system()->bounded(26));
    return p;
}

struct StatoServer {
    std::unique_ptr<QTemporaryDir> cartella;
    std::optional<ServerPrivato> server;
    QString password;       // the clinic user's
    QString amministratore; // SYSDBA's
    // Meaningful only while server is empty: a successful start does not clear it.
    QString motivo = QStringLiteral("server di prova non avviato");
};

// Built at the first call, so it can be used whatever the order in which the files' static objects
// are initialised.
StatoServer &stato()
{
    static StatoServer s;
    return s;
}

// One server for the whole program; the second process of a two-workstation
// test reaches its parent's.
class AmbienteServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        StatoServer &s = stato();
        // Here the state stays without a server: Server() gives null and the password comes from
        // the inherited environment.
        if (SonoPostazione())
            return;
        if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable()) {
            s.motivo = QStringLiteral("server Firebird assente (/usr/sbin/firebird): installare firebird3.0-server");
            // the continuous integration installs it: there its absence is a fault
            if (qEnvironmentVariableIsSet("CI"))
                ADD_FAILURE() << s.motivo.toStdString();
            return;
        }
        s.password = nuovaPassword();
        // The two must differ: the tests look for the administrator's password in an environment
        // that rightly holds the clinic user's.
        do
            s.amministratore = nuovaPassword();
        while (s.amministratore == s.password);
        // the settings the library reads its user and password from; the
        // installations this program lays out are that user's (Installazione.h)
        qputenv("ISC_USER", UtenteServer().toUtf8());
        qputenv("ISC_PASSWORD", s.password.toUtf8());
        s.cartella = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/curavel-server-XXXXXX");
        try {
            s.server = AvviaServer(s.cartella->path(), s.amministratore, QCoreApplication::applicationPid(),
                                   UtenteServer(), s.password);
        } catch (const std::exception &e) {
            // The start's error becomes the reason the fixture shows for each skipped test,
            // besides failing the run once here.
            s.motivo = QString::fromUtf8(e.what());
            ADD_FAILURE() << e.what();
        }
    }

    void TearDown() override
    {
        StatoServer &s = stato();
        if (s.server) {
            EXPECT_TRUE(FermaServer(*s.server)) << "processo del server ancora presente";
        }
        // The folder goes last, since stopping the server reads the process numbers kept in it.
        s.server.reset();
        s.cartella.reset();
    }
};

// Registered during static initialisation, before the tests run; gtest owns the object and deletes
// it.
[[maybe_unused]] ::testing::Environment *const g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteServer);

} // namespace

EsitoScript EseguiScript(const QStringList &argomenti, const QString &password, const QString &passwordUtente)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // This program's own ISC_PASSWORD is the clinic user's, and the script would take it for the
    // administrator's: both variables are removed, then set only from the arguments.
    ambiente.remove("ISC_PASSWORD");
    ambiente.remove("PASSWORD_UTENTE");
    if (!password.isEmpty())
        ambiente.insert("ISC_PASSWORD", password);
    if (!passwordUtente.isEmpty())
        ambiente.insert("PASSWORD_UTENTE", passwordUtente);
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{percorsoScript()} + argomenti);
    EsitoScript e;
    // A script killed here, or ended by a signal, leaves codice at its initial value; the note
    // comes first in uscita, before whatever the script had printed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        e.uscita = QStringLiteral("script fermato dopo due minuti\n");
    }
    e.uscita += QString::fromUtf8(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit)
        e.codice = p.exitCode();
    return e;
}

// Returns only with a port and a process number read from the files the script writes, and throws
// otherwise. A porta of 0 or less leaves the choice to the script.
ServerPrivato AvviaServer(const QString &cartella, const QString &password, qint64 legatoA, const QString &utente,
                          const QString &passwordUtente, int porta)
{
    QStringList argomenti{"avvia", cartella, "--legato-a", QString::number(legatoA)};
    if (!utente.isEmpty())
        argomenti << "--utente" << utente;
    if (porta > 0)
        argomenti << "--porta" << QString::number(porta);
    const EsitoScript e = EseguiScript(argomenti, password, passwordUtente);
    if (e.codice != 0)
        throw std::runtime_error(("server Firebird non avviato: " + e.uscita).toStdString());
    ServerPrivato s;
    s.cartella = QDir(cartella).canonicalPath();
    s.porta = leggiTesto(s.cartella + "/porta").toInt();
    s.pid = leggiTesto(s.cartella + "/pid").toLongLong();
    if (s.porta <= 0 || s.pid <= 0)
        throw std::runtime_error("server Firebird avviato senza porta o processo");
    return s;
}

bool FermaServer(const ServerPrivato &s)
{
    // Read before the stop, so that the check below does not depend on the file outliving it.
    // Without a number that check is skipped.
    const qint64 sorvegliante = leggiTesto(s.cartella + "/sorvegliante.pid").toLongLong();
    const EsitoScript e = EseguiScript({"ferma", s.cartella});
    if (e.codice != 0)
        ADD_FAILURE() << "arresto del server: " << e.uscita.toStdString();
    // The server must be gone when the script returns, while its watcher has two more seconds to
    // end.
    return !ProcessoVivo(s.pid) &&
           (sorvegliante <= 0 || AttendiFinche([&] { return !ProcessoVivo(sorvegliante); }, 2000));
}

bool ProcessoVivo(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riga = f.readAll();
    // The process name stands in brackets and may itself hold brackets or spaces, so the last one
    // counts: in "42 (a) b) S 1" it is at 8 and the state, S, at 10. A zombie (Z) has ended and
    // only waits for its parent, so it counts as dead.
    const int fine = riga.lastIndexOf(')');
    return fine > 0 && fine + 2 < riga.size() && riga[fine + 2] != 'Z';
}

const ServerPrivato *Server() { return stato().server ? &*stato().server : nullptr; }
QString MotivoSenzaServer() { return stato().motivo; }
QString UtenteServer() { return QStringLiteral("STUDIO"); }
// the second process of a two-workstation test has them from its parent
QString PasswordServer() { return SonoPostazione() ? qEnvironmentVariable("ISC_PASSWORD") : stato().password; }
QString PasswordAmministratore() { return stato().amministratore; }
QString ServerSpento() { return QStringLiteral("127.0.0.1/1"); }

void EseguiSuFile(const QString &file, const QStringList &istruzioni)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    tr.StartTransaction();
    for (const QString &sql : istruzioni) {
        IBQuery q(nullptr, &db, &tr);
        // The text goes as written, with no search for ":name" parameters, which the body of a
        // trigger would seem to hold.
        q.ParamCheck = false;
        q.SQL = {sql};
        q.ExecSQL();
    }
    // One commit for all the statements: if one throws, this is not reached.
    tr.Commit();
}

void NominaServer(const QString &cartella, const QString &server)
{
    IniFile ini(ConSeparatore(cartella) + "dati.ini");
    if (!ini.WriteString("CONFIG", "Nome Server", server))
        throw std::runtime_error(("dati.ini non scritto in " + cartella).toStdString());
}

QList<QVariantList> RigheServer(const QString &file, const QString &sql)
{
    IBDatabase db;
    // Needs a running server, as Server() is null without one; the fixture has skipped the test by
    // then. With a connection of its own, the query sees only what the others have committed.
    db.DatabaseName = Server()->NomeDatabase(file);
    db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    QList<QVariantList> righe;
    for (; !q.Eof(); q.Next()) {
        QVariantList r;
        for (int i = 0; i < q.FieldCount(); ++i)
            r << q.Fields(i).Value();
        righe << r;
    }
    q.Close();
    tr.Commit();
    return righe;
}

QVariant ValoreServer(const QString &file, const QString &sql)
{
    const QList<QVariantList> r = RigheServer(file, sql);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

// The condition is tried before the clock is read, so at least once even with ms at 0. Events are
// processed between tries, so that Qt objects of this thread go on working during the wait.
bool AttendiFinche(const std::function<bool()> &condizione, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void ConServer::SetUp()
{
    ConCopione::SetUp();
    if (!Server())
        GTEST_SKIP() << MotivoSenzaServer().toStdString();
}

void ConServer::ServiInstallazione(const Installazione &inst)
{
    NominaServer(inst.host + "user/", srv().Nome());
    NominaServer(inst.host + "dati/", srv().Nome());
}

} // namespace curavel::test
