// scripts/server-firebird.sh on its own: a second server in a folder of its
// own, tied to a process. What it writes, the password it sets and never
// shows, and its end together with the process it is tied to.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ServerFirebird.h"

using namespace curavel;
using namespace curavel::test;

namespace {

QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ScriptServer : public ConServer {};

} // namespace

TEST_F(ScriptServer, AvviaSenzaMostrareLaPasswordEFinisceColProcessoLegato)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/server";
    const QString password = QStringLiteral("un'altra \"chiave\" è");

    EsitoScript e = EseguiScript({"avvia", cartella});
    EXPECT_NE(e.codice, 0);
    EXPECT_TRUE(e.uscita.contains("ISC_PASSWORD")) << e.uscita.toStdString();

    QProcess legato;
    legato.start("sleep", {"60"});
    ASSERT_TRUE(legato.waitForStarted());
    e = EseguiScript({"avvia", cartella, "--legato-a", QString::number(legato.processId())}, password);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    EXPECT_FALSE(e.uscita.contains(password));
    const int porta = leggi(cartella + "/porta").trimmed().toInt();
    const qint64 pid = leggi(cartella + "/pid").trimmed().toLongLong();
    ASSERT_GT(porta, 0);
    ASSERT_TRUE(ProcessoVivo(pid));
    EXPECT_NE(porta, srv().porta);
    for (const char *f : {"environ", "cmdline"})
        EXPECT_FALSE(leggi(QStringLiteral("/proc/%1/%2").arg(pid).arg(f)).contains(password.toUtf8())) << f;

    // its SYSDBA has the password given, and no other
    const QString nome = QStringLiteral("127.0.0.1/%1:%2/prova.fdb").arg(porta).arg(dir.path());
    IBDatabase db;
    db.DatabaseName = nome;
    db.Params = {"USER \"SYSDBA\"", "PASSWORD \"" + password + "\"", "PAGE_SIZE 4096"};
    EXPECT_NO_THROW(db.CreateDatabase());
    db.Close();
    db.Params = {"user_name=SYSDBA", "password=" + password};
    EXPECT_NO_THROW(db.Open());
    db.Close();
    db.Params = {"user_name=SYSDBA", "password=" + PasswordServer()};
    EXPECT_THROW(db.Open(), IBError);

    // one server per folder
    EXPECT_NE(EseguiScript({"avvia", cartella}, password).codice, 0);
    EXPECT_TRUE(ProcessoVivo(pid));

    // the process it is tied to ends without a word: the server stops by itself
    // on a loaded machine the engine may take the script's whole ten seconds
    // of grace before it is killed
    legato.kill();
    legato.waitForFinished();
    EXPECT_TRUE(AttendiFinche([&] { return !ProcessoVivo(pid); }, 30000));
    EXPECT_TRUE(AttendiFinche([&] { return !QFile::exists(cartella + "/pid"); }, 30000));
    EXPECT_FALSE(QFile::exists(cartella + "/porta"));
    EXPECT_EQ(EseguiScript({"ferma", cartella}).codice, 0);
}

// On a loaded machine the process that is to become the server may wait its
// turn before it does: until then it still runs the script, and the start
// waits for it to listen instead of taking it for a server already gone (and
// then waiting on it, and its caller's limit, to the end).
TEST_F(ScriptServer, AvviaQuandoIlServerTardaAPartire)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/server";
    // the child changes folder just before it becomes the server: a cd that
    // takes a second keeps it the script as long as a busy scheduler may
    qputenv("BASH_FUNC_cd%%", "() { sleep 1; builtin cd \"$@\"; }");
    const EsitoScript e = EseguiScript({"avvia", cartella}, QStringLiteral("chiave"));
    qunsetenv("BASH_FUNC_cd%%");
    EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
    const qint64 pid = leggi(cartella + "/pid").trimmed().toLongLong();
    EXPECT_TRUE(ProcessoVivo(pid));
    EXPECT_GT(leggi(cartella + "/porta").trimmed().toInt(), 0);
    EXPECT_EQ(EseguiScript({"ferma", cartella}).codice, 0);
    EXPECT_FALSE(ProcessoVivo(pid));
}

// --utente: the clinic's own user, with the password given and no other; it
// creates databases that are its own, and it is no administrator.
TEST_F(ScriptServer, UtenteDelloStudioNonAmministratore)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/server";
    const QString amministratore = QStringLiteral("amm'in \"istratore\"");
    const QString password = QStringLiteral("dello 'studio' è");

    for (const QStringList &argomenti :
         {QStringList{"--utente", "clinica"}, {"--utente", "sysdba"}, {"--utente", "no'me"}}) {
        const EsitoScript e = EseguiScript(QStringList{"avvia", cartella} + argomenti, amministratore,
                                           argomenti[1] == "clinica" ? QString() : password);
        EXPECT_NE(e.codice, 0) << argomenti.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(cartella + "/pid"));
    }

    QProcess legato;
    legato.start("sleep", {"60"});
    ASSERT_TRUE(legato.waitForStarted());
    const EsitoScript e =
        EseguiScript({"avvia", cartella, "--legato-a", QString::number(legato.processId()), "--utente", "clinica"},
                     amministratore, password);
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    EXPECT_FALSE(e.uscita.contains(password));
    const int porta = leggi(cartella + "/porta").trimmed().toInt();
    const qint64 pid = leggi(cartella + "/pid").trimmed().toLongLong();
    ASSERT_GT(porta, 0);
    for (const char *f : {"environ", "cmdline"})
        EXPECT_FALSE(leggi(QStringLiteral("/proc/%1/%2").arg(pid).arg(f)).contains(password.toUtf8())) << f;

    auto esegui = [](IBDatabase &db, const QString &sql) {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.ExecSQL();
        tr.Commit();
    };
    auto valore = [](IBDatabase &db, const QString &sql) {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        const QString v = q.Fields(0).AsString().trimmed();
        q.Close();
        tr.Commit();
        return v;
    };
    const QString nome = QStringLiteral("127.0.0.1/%1:%2/studio.fdb").arg(porta).arg(dir.path());
    IBDatabase db;
    db.DatabaseName = nome;
    db.Params = {"USER \"clinica\"", "PASSWORD \"" + password + "\"", "PAGE_SIZE 4096"};
    ASSERT_NO_THROW(db.CreateDatabase());
    EXPECT_EQ(valore(db, "SELECT MON$OWNER FROM MON$DATABASE"), "CLINICA");
    EXPECT_NO_THROW(esegui(db, "CREATE TABLE PROVA (X INTEGER)"));
    EXPECT_NO_THROW(esegui(db, "INSERT INTO PROVA VALUES (1)"));
    // managing the server's users is the administrator's
    EXPECT_THROW(esegui(db, "CREATE USER ALTRO PASSWORD 'x'"), IBError);
    db.Close();

    db.Params = {"user_name=CLINICA", "password=" + amministratore};
    EXPECT_THROW(db.Open(), IBError);
    // a database of the administrator's is not its own
    IBDatabase suo;
    suo.DatabaseName = QStringLiteral("127.0.0.1/%1:%2/amministratore.fdb").arg(porta).arg(dir.path());
    suo.Params = {"USER \"SYSDBA\"", "PASSWORD \"" + amministratore + "\"", "PAGE_SIZE 4096"};
    ASSERT_NO_THROW(suo.CreateDatabase());
    esegui(suo, "CREATE TABLE RISERVATA (X INTEGER)");
    suo.Close();
    suo.Params = {"user_name=CLINICA", "password=" + password};
    ASSERT_NO_THROW(suo.Open());
    EXPECT_THROW(valore(suo, "SELECT COUNT(*) FROM RISERVATA"), IBError);
    suo.Close();

    legato.kill();
    legato.waitForFinished();
    EXPECT_TRUE(AttendiFinche([&] { return !ProcessoVivo(pid); }, 30000));
    EXPECT_EQ(EseguiScript({"ferma", cartella}).codice, 0);
}
