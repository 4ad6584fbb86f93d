/*
 * Gives the test program one private Firebird server, started and stopped through a shell script,
 * and a way to run a second copy of the executable as another workstation. A gtest environment
 * starts the server before the tests and keeps its folder, port, process and password in one
 * shared state, which the accessors and the SQL helpers read. The second process inherits the
 * password through the environment and starts no server. Parent and child then talk over standard
 * input and output: the parent writes plain lines, and the child's answers carry a prefix that
 * tells them from gtest's own output.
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

// A file that cannot be opened gives an empty string, which the callers' number conversions turn
// into 0: AvviaServer rejects that value, and FermaServer takes it as no watcher to wait for.
QString leggiTesto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Line breaks travel escaped: one answer, one line.
QString inRiga(QString t) { return t.replace('\\', "\\\\").replace('\r', "\\r").replace('\n', "\\n"); }
// Undoes inRiga in a single pass, so a pair once consumed is never read again. A line break
// arrives as backslash and n and becomes a break; a literal backslash followed by n arrives as two
// backslashes and n, and comes out as backslash and n. A lone backslash at the end is kept.
QString daRiga(const QString &t)
{
    QString r;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            const QChar c = t[++i];
            r += c == 'r' ? QChar('\r') : c == 'n' ? QChar('\n') : c;
        } else {
            r += t[i];
        }
    }
    return r;
}

// Must stay an array, not a pointer: Attendi takes the prefix length from sizeof, 12 with the
// closing zero, hence 11 characters to skip.
const char kProtocollo[] = "POSTAZIONE:";

// The password of the program's server: every kind of character a SYSDBA
// password may hold, quotes included, and different at every run.
QString nuovaPassword()
{
    QString p = QStringLiteral("Pw'\" è ");
    for (int i = 0; i < 12; ++i)
        p += QChar('a' + QRandomGenerator::system()->bounded(26));
    return p;
}

// An empty server means there is none to use, and motivo then says why; it starts with a text that
// also covers a SetUp that never chose another.
struct StatoServer {
    std::unique_ptr<QTemporaryDir> cartella;
    std::optional<ServerPrivato> server;
    QString password;
    QString motivo = QStringLiteral("server di prova non avviato");
};

// Built at first call, so it is ready whatever the order in which the program's static objects are
// initialised.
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
        // The second process leaves at once: no server of its own, and Server() stays null there.
        // The parent's password reaches it in the inherited ISC_PASSWORD.
        if (qEnvironmentVariableIsSet("CURAVEL_POSTAZIONE"))
            return;
        if (!QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable()) {
            s.motivo = QStringLiteral("server Firebird assente (/usr/sbin/firebird): installare firebird3.0-server");
            // the continuous integration installs it: there its absence is a fault
            if (qEnvironmentVariableIsSet("CI"))
                ADD_FAILURE() << s.motivo.toStdString();
            return;
        }
        s.password = nuovaPassword();
        // the setting the library reads the administrator's password from
        qputenv("ISC_PASSWORD", s.password.toUtf8());
        s.cartella = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/curavel-server-XXXXXX");
        try {
            s.server = AvviaServer(s.cartella->path(), s.password, QCoreApplication::applicationPid());
        } catch (const std::exception &e) {
            // The failure is recorded once here; server stays empty, so the tests based on
            // ConServer skip with this text instead of failing one by one.
            s.motivo = QString::fromUtf8(e.what());
            ADD_FAILURE() << e.what();
        }
    }

    void TearDown() override
    {
        StatoServer &s = stato();
        // The server is stopped before its folder is removed, because FermaServer still reads the
        // watcher's pid from there and passes the folder to the script.
        if (s.server) {
            EXPECT_TRUE(FermaServer(*s.server)) << "processo del server ancora presente";
        }
        s.server.reset();
        s.cartella.reset();
    }
};

// Registered while static objects are initialised, hence before the tests run; gtest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment *const g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteServer);

// A function-local map, so RegistraModo can be called from another file's static initialisers
// without depending on their order.
std::map<QString, ModoPostazione> &modi()
{
    static std::map<QString, ModoPostazione> m;
    return m;
}

} // namespace

// The password travels in the environment and not among the arguments, where the process list
// would show it. Without one, the variable is removed, so the script does not silently inherit the
// one SetUp put in this process. Output and errors come back merged in uscita; codice is set only
// after a normal exit.
EsitoScript EseguiScript(const QStringList &argomenti, const QString &password)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("ISC_PASSWORD");
    if (!password.isEmpty())
        ambiente.insert("ISC_PASSWORD", password);
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{percorsoScript()} + argomenti);
    EsitoScript e;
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

// The script reports through files in the folder: after a zero exit code, porta and pid must both
// hold positive numbers. Either a failed script or a missing number throws, so a returned
// ServerPrivato has both.
ServerPrivato AvviaServer(const QString &cartella, const QString &password, qint64 legatoA)
{
    const EsitoScript e =
        EseguiScript({"avvia", cartella, "--legato-a", QString::number(legatoA)}, password);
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
    // Read before the script runs, so the check below does not depend on the file surviving the
    // stop.
    const qint64 sorvegliante = leggiTesto(s.cartella + "/sorvegliante.pid").toLongLong();
    const EsitoScript e = EseguiScript({"ferma", s.cartella});
    if (e.codice != 0)
        ADD_FAILURE() << "arresto del server: " << e.uscita.toStdString();
    // Judged on the processes, whatever the script answered. The server must already be gone; the
    // watcher, if there was one, gets up to two more seconds.
    return !ProcessoVivo(s.pid) && (sorvegliante <= 0 || AttendiFinche([&] { return !ProcessoVivo(sorvegliante); }, 2000));
}

// Reads the state letter from Linux's /proc. The command name stands in parentheses and may itself
// contain spaces or parentheses, so the search starts from the last one: in "812 (a (b)) S 1" the
// letter is two places after it. A zombie, state Z, counts as ended.
bool ProcessoVivo(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riga = f.readAll();
    const int fine = riga.lastIndexOf(')');
    return fine > 0 && fine + 2 < riga.size() && riga[fine + 2] != 'Z';
}

// Points into the shared state, so it is valid only until TearDown; null when no server was
// started.
const ServerPrivato *Server() { return stato().server ? &*stato().server : nullptr; }
QString MotivoSenzaServer() { return stato().motivo; }
QString PasswordServer() { return stato().password; }
QString ServerSpento() { return QStringLiteral("127.0.0.1/1"); }

void EseguiSuFile(const QString &file, const QStringList &istruzioni)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    tr.StartTransaction();
    for (const QString &sql : istruzioni) {
        IBQuery q(nullptr, &db, &tr);
        // Keeps colons in the statements as they are, such as those before variables in a
        // trigger's body, instead of taking them for parameters.
        q.ParamCheck = false;
        q.SQL = {sql};
        q.ExecSQL();
    }
    // One commit for the whole list: a statement that throws leaves before it.
    tr.Commit();
}

void NominaServer(const QString &cartella, const QString &server)
{
    IniFile ini(ConSeparatore(cartella) + "dati.ini");
    if (!ini.WriteString("CONFIG", "Nome Server", server))
        throw std::runtime_error(("dati.ini non scritto in " + cartella).toStdString());
}

// Needs a running server, since Server() is dereferenced. The values are copied out row by row
// before the query closes, so the result outlives the connection.
QList<QVariantList> RigheServer(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = Server()->NomeDatabase(file);
    db.Params = {"user_name=SYSDBA", "password=" + PasswordServer()};
    db.Open();
    IBTransaction tr(nullptr, &db);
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

// First column of the first row; an invalid QVariant when the query gives no rows.
QVariant ValoreServer(const QString &file, const QString &sql)
{
    const QList<QVariantList> r = RigheServer(file, sql);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

// Asks Firebird how this very connection reached it: a protocol name for a network connection,
// NULL for an embedded one. It uses its own transaction, leaving the caller's alone.
QString Protocollo(IBDatabase *db)
{
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = {"SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE"};
    q.Open();
    const QString p = q.Fields(0).AsString();
    q.Close();
    tr.Commit();
    return p;
}

// The condition is tried at least once, even with ms at 0. Events are processed between tries, so
// it may depend on timers or signals of this process, and other handlers may run during the wait.
// The limit is checked between rounds and can be exceeded by one.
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

// ---------------------------------------------------------------- the second workstation

Postazione::Postazione(const QString &modo, const QStringList &argomenti)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // gtest's own settings belong to this run (shards, XML output), not to the workstation's
    for (const QString &k : ambiente.keys())
        if (k.startsWith("GTEST_"))
            ambiente.remove(k);
    ambiente.insert("CURAVEL_POSTAZIONE", modo);
    // Joined with a control character, so arguments may contain spaces or commas but not that
    // character itself.
    ambiente.insert("CURAVEL_POSTAZIONE_ARGOMENTI", argomenti.join(QChar(0x1f)));
    p_.setProcessEnvironment(ambiente);
    p_.start(QCoreApplication::applicationFilePath(),
             {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_Postazione.Esegui"});
    if (!p_.waitForStarted(10000))
        throw std::runtime_error("seconda postazione non avviata");
}

Postazione::~Postazione()
{
    if (p_.state() == QProcess::NotRunning)
        return;
    // End of input is the polite request to finish: a mode waiting in Leggi gets an empty text.
    // After 20 seconds the process is killed, so none outlives this object.
    p_.closeWriteChannel();
    if (!p_.waitForFinished(20000)) {
        p_.kill();
        p_.waitForFinished();
    }
}

// Returns the text of the next answer, which must carry this key; any other key throws, and so an
// ERRORE from the child surfaces at once with its message. Lines without the prefix are only
// collected, to be shown if no answer comes.
QString Postazione::Attendi(const QString &chiave, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        while (p_.canReadLine()) {
            const QString riga = QString::fromUtf8(p_.readLine()).trimmed();
            uscita_ += riga + "\n";
            if (!riga.startsWith(kProtocollo))
                continue;
            const QString resto = riga.mid(int(sizeof kProtocollo) - 1);
            // The first space ends the key, so keys cannot contain one. An answer with empty text
            // loses its trailing space to trimmed(), finds no space here and gives an empty text
            // again.
            const int spazio = resto.indexOf(' ');
            const QString k = spazio < 0 ? resto : resto.left(spazio);
            const QString testo = spazio < 0 ? QString() : daRiga(resto.mid(spazio + 1));
            if (k == chiave)
                return testo;
            throw std::runtime_error(("postazione: atteso " + chiave + ", risposto " + k + " " + testo).toStdString());
        }
        // The limit covers the whole wait, not each read: with ms at 5000 and 1200 already gone,
        // 3800 remain, however many other lines arrived.
        const qint64 resta = ms - t.elapsed();
        if (p_.state() == QProcess::NotRunning || resta <= 0 || !p_.waitForReadyRead(int(resta))) {
            // A complete line may have arrived just as the process ended or time ran out; it is
            // read before giving up.
            if (p_.canReadLine())
                continue;
            throw std::runtime_error(("postazione: nessuna risposta " + chiave + "\n" + uscita_ +
                                      QString::fromUtf8(p_.readAllStandardError()))
                                         .toStdString());
        }
    }
}

// The line is not escaped, so it must contain no line break. Waiting for the write pushes it out
// without an event loop running.
void Postazione::Scrivi(const QString &riga)
{
    p_.write((riga + "\n").toUtf8());
    p_.waitForBytesWritten(5000);
}

// SIGKILL cannot be caught, so the workstation vanishes without closing anything in order. Call it
// only while the process runs, since its id is what the signal is sent to.
void Postazione::Uccidi()
{
    ::kill(pid_t(p_.processId()), SIGKILL);
    p_.waitForFinished(10000);
}

// True only for an exit code of 0, so a failed assertion in the child reaches the parent. On a
// timeout the process is left running for the destructor to deal with.
bool Postazione::Termina(int ms)
{
    p_.closeWriteChannel();
    if (!p_.waitForFinished(ms))
        return false;
    return p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
}

// End of input and an empty line both come back as empty text, and outer spaces are lost.
QString CanalePostazione::Leggi()
{
    std::string riga;
    if (!std::getline(std::cin, riga))
        return {};
    return QString::fromUtf8(riga.c_str()).trimmed();
}

void CanalePostazione::Rispondi(const QString &chiave, const QString &testo)
{
    // endl also flushes: on a pipe the answer could otherwise sit in the buffer while the parent
    // waits for it.
    std::cout << kProtocollo << chiave.toStdString() << ' ' << inRiga(testo).toStdString() << std::endl;
}

// A second registration under the same name replaces the first.
bool RegistraModo(const QString &nome, ModoPostazione modo)
{
    modi()[nome] = std::move(modo);
    return true;
}

} // namespace curavel::test

using namespace curavel;
using namespace curavel::test;

// The second process of the two-workstation tests: never run on its own; its
// parent selects it with --gtest_also_run_disabled_tests and names the mode.
TEST(DISABLED_Postazione, Esegui)
{
    const QString modo = qEnvironmentVariable("CURAVEL_POSTAZIONE");
    CanalePostazione canale;
    // Splitting an empty string gives one empty element, so a parent that passed no arguments
    // shows up here as a list of size 1.
    canale.argomenti = qEnvironmentVariable("CURAVEL_POSTAZIONE_ARGOMENTI").split(QChar(0x1f));
    const auto it = modi().find(modo);
    if (it == modi().end()) {
        canale.Rispondi("ERRORE", "modo sconosciuto: " + modo);
        FAIL() << "modo sconosciuto";
    }
    // no dialog of this process ever waits for a click: each is written out instead
    CopioneDialoghi copione;
    try {
        it->second(canale);
    } catch (const std::exception &e) {
        // Reported twice on purpose: the answer reaches a parent waiting in Attendi, and the
        // failure sets the exit code that Termina checks.
        canale.Rispondi("ERRORE", QString::fromUtf8(e.what()));
        FAIL() << e.what();
    }
}
