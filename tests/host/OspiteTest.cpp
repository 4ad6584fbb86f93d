#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Ospite.h"

using namespace curavel;
using namespace curavel::test;

namespace {
QStringList tabelle(const QString &file)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 ORDER BY 1"};
    q.Open();
    QStringList l;
    for (; !q.Eof(); q.Next())
        l << q.Fields(0).AsString();
    return l;
}

void esegui(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    EseguiScriptSQL(db, sql + ";\n");
}

// The host started as from a terminal: both signals with their default handling.
void avvia(QProcess &host, const QString &programma, const QStringList &argomenti)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(ambiente);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t vuoto;
        sigemptyset(&vuoto);
        ::sigprocmask(SIG_SETMASK, &vuoto, nullptr);
    });
    host.start(programma, argomenti);
}

// Waits for the end of the host; true when it ended by itself in time.
bool finito(QProcess &host, int millisecondi)
{
    if (host.waitForFinished(millisecondi))
        return true;
    host.kill();
    host.waitForFinished();
    return false;
}

} // namespace

// The host creates its own tables that are missing and keeps what is there.
TEST(Ospite, TabelleDelDatabaseUtenti)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    QDir().mkpath(cartella + "schema");
    QFile::copy(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/utenti.sql", cartella + "schema/utenti.sql");
    QString errore;
    ASSERT_TRUE(Ospite::TabelleOspite(cartella, &errore)) << errore.toStdString();
    EXPECT_EQ(tabelle(cartella + "user/user.fdb"), (QStringList{"QUARLLOGFUNZ", "TABPLIMBAR", "UTENTI"}));

    // a database that lacks only the window log: the log is added, users are kept
    {
        IBDatabase db;
        db.DatabaseName = cartella + "user/user.fdb";
        db.Open();
        EseguiScriptSQL(db, "INSERT INTO UTENTI (CODICE, NOMEUTENTE) VALUES (9, 'ANNA');\nDROP TABLE QUARLLOGFUNZ;\n");
    }
    ASSERT_TRUE(Ospite::TabelleOspite(cartella, &errore)) << errore.toStdString();
    EXPECT_EQ(tabelle(cartella + "user/user.fdb").size(), 3);
    EXPECT_EQ(LeggiValore(cartella + "user/user.fdb", "SELECT NOMEUTENTE FROM UTENTI WHERE CODICE=9").toString(), QString("ANNA"));

    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    EXPECT_EQ(LeggiValore(cartella + "user/user.fdb", "SELECT COUNT(*) FROM QUARLLOGFUNZ WHERE IDFINESTRA=4").toInt(), 1);
}

// A workstation whose user/dati.ini names a server reaches the users
// database only through it: with the server down the host reports the error
// and lays down no empty users database of its own, even beside a file here.
TEST(Ospite, DatabaseUtentiDelServerIndicatoNelDatiIni)
{
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    QDir().mkpath(cartella + "user");
    QFile ini(cartella + "user/dati.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CONFIG]\nNome Server=127.0.0.1/1\n");
    ini.close();
    QString errore;
    EXPECT_FALSE(Ospite::TabelleOspite(cartella, &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(QFile::exists(cartella + "user/user.fdb"));
    Ospite::RegistraFinestra(cartella, 4, "Agenda");
    EXPECT_FALSE(QFile::exists(cartella + "user/user.fdb"));
}

TEST(Ospite, InstallazioneDimostrativa)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    const QString sorgente = QStringLiteral(CURAVEL_BUILD_DIR) + "/";
    QString errore;
    ASSERT_TRUE(Ospite::PreparaDemo(sorgente, demo, &errore)) << errore.toStdString();
    for (const char *f : {"curavel-host", "libCuravelF.so", "firebird/firebird.conf", "schema/archivio.sql",
                             "user/user.fdb", "dati/archivio.fdb"})
        EXPECT_TRUE(QFile::exists(demo + f)) << f;
    for (const char *d : {"bin", "temp"})
        EXPECT_TRUE(QDir(demo + d).exists());
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT DITTA FROM UTENTI WHERE CODICE=1").toString(), QString("STUDIO DEMO"));
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb",
                     "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='Archivio Curavel'").toString(),
              demo + "dati/archivio.fdb");
    EXPECT_TRUE(tabelle(demo + "dati/archivio.fdb").contains("TABX"));
    // the data recovery's reference, named in the settings, with one booking
    // the archive lacks, made after everything the archive holds
    const QString rif = demo + "dati/riferimento.fdb";
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb", "SELECT TESTO FROM TABX WHERE NOME='DatabaseRifSincroDati'").toString(), rif);
    EXPECT_EQ(LeggiValore(rif, "SELECT LIST(OPERAZIONE) FROM LOGAGENDA WHERE COALESCE(ELABORATO, 0) = 0").toString(),
              QString("MODIFICA"));
    // a client the recovery matches by fiscal code or VAT number
    EXPECT_EQ(LeggiValore(rif, "SELECT COUNT(*) FROM LOGAGENDA L JOIN CLIENTI C ON C.CODICE = L.NEW_CODICECLIENTE "
                               "WHERE COALESCE(L.ELABORATO, 0) = 0 AND (C.CF > '' OR C.PI > '')").toInt(), 1);
    const QDateTime registrata = LeggiValore(rif, "SELECT DATAORA FROM LOGAGENDA WHERE COALESCE(ELABORATO, 0) = 0").toDateTime();
    EXPECT_GE(registrata, LeggiValore(demo + "dati/archivio.fdb", "SELECT MAX(DATAORAULTIMAMODIFICA) FROM AGERIG").toDateTime());
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb", "SELECT COUNT(*) FROM AGERIG WHERE NOTE = 'Prenotata nell''altro studio'").toInt(), 0);
    // laid out again, what is there is kept
    IBDatabase db;
    db.DatabaseName = demo + "dati/archivio.fdb";
    db.Open();
    EseguiScriptSQL(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (77, 'Prova', 'x');\n");
    db.Close();
    ASSERT_TRUE(Ospite::PreparaDemo(sorgente, demo, &errore)) << errore.toStdString();
    EXPECT_EQ(LeggiValore(demo + "dati/archivio.fdb", "SELECT TESTO FROM TABX WHERE CODICE=77").toString(), QString("x"));
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT COUNT(*) FROM UTENTI").toInt(), 1);
}

// Ctrl+C in the terminal (SIGINT) and SIGTERM end the host as closing its
// window does: the agenda stores its position, frees its connections, and the
// program ends with 0. The agenda runs a while first, its engine threads
// started, which a signal must not reach.
TEST(Ospite, SegnaleChiudeLeFinestreEdEsce)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    QString errore;
    ASSERT_TRUE(Ospite::PreparaDemo(QStringLiteral(CURAVEL_BUILD_DIR) + "/", demo, &errore)) << errore.toStdString();
    const QString utenti = demo + "user/user.fdb", archivio = demo + "dati/archivio.fdb";
    for (const int segnale : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(segnale == SIGINT ? "SIGINT" : "SIGTERM");
        esegui(archivio, "DELETE FROM STOPOS1");
        esegui(utenti, "UPDATE QUARLLOGFUNZ SET HANDLEFINESTRA=NULL");
        QProcess host;
        avvia(host, demo + "curavel-host", {"--voce", "ShowAgendaFormX", "--utente", "1", "--finestra", "1"});
        ASSERT_TRUE(host.waitForStarted());
        // the agenda is shown once its window handle is in the host's log
        QElapsedTimer attesa;
        attesa.start();
        while (host.state() == QProcess::Running && attesa.elapsed() < 60000
               && LeggiValore(utenti, "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=1").isNull())
            host.waitForFinished(100);
        ASSERT_FALSE(host.waitForFinished(2000)) << host.readAll().toStdString();
        ::kill(pid_t(host.processId()), segnale);
        ASSERT_TRUE(finito(host, 20000)) << "ancora in esecuzione dopo il segnale\n" << host.readAll().toStdString();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_EQ(ContaRighe(archivio, "SELECT * FROM STOPOS1 WHERE CODICEUTENTE=1 AND CODICESITUAZIONE=2"), 1);
    }
}

// Ctrl+C while the demo installation is laid out: it is finished whole, then
// the program ends with 0 instead of opening the window.
TEST(Ospite, SegnaleDurantePreparazioneDemo)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    QProcess host;
    avvia(host, QStringLiteral(CURAVEL_BUILD_DIR) + "/curavel-host", {"--demo", demo, "--voce", "ShowAgendaFormX"});
    ASSERT_TRUE(host.waitForStarted());
    QElapsedTimer attesa;
    attesa.start();
    while (host.state() == QProcess::Running && attesa.elapsed() < 60000 && !QFile::exists(demo + "dati/archivio.fdb"))
        host.waitForFinished(10);
    ::kill(pid_t(host.processId()), SIGINT);
    ASSERT_TRUE(finito(host, 60000)) << "ancora in esecuzione dopo il segnale\n" << host.readAll().toStdString();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    // the last script of the archive ran, and the user is there
    EXPECT_GT(ContaRighe(demo + "dati/archivio.fdb", "SELECT * FROM STOASP1"), 0);
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT NOMEUTENTE FROM UTENTI WHERE CODICE=1").toString(), QString("DEMO"));
}
