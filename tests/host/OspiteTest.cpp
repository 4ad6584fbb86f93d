#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

TEST(Ospite, InstallazioneDimostrativa)
{
    QTemporaryDir dir;
    const QString demo = dir.path() + "/demo/";
    const QString sorgente = QStringLiteral(CURAVEL_BUILD_DIR) + "/";
    QString errore;
    ASSERT_TRUE(Ospite::PreparaDemo(sorgente, demo, &errore)) << errore.toStdString();
    for (const QString &f : {"curavel-host", "libCuravelF.so", "firebird/firebird.conf", "schema/archivio.sql",
                             "user/user.fdb", "dati/archivio.fdb"})
        EXPECT_TRUE(QFile::exists(demo + f)) << f.toStdString();
    for (const QString &d : {"bin", "temp"})
        EXPECT_TRUE(QDir(demo + d).exists());
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb", "SELECT DITTA FROM UTENTI WHERE CODICE=1").toString(), QString("STUDIO DEMO"));
    EXPECT_EQ(LeggiValore(demo + "user/user.fdb",
                     "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='Archivio Curavel'").toString(),
              demo + "dati/archivio.fdb");
    EXPECT_TRUE(tabelle(demo + "dati/archivio.fdb").contains("TABX"));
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
