// Test main: offscreen Qt application and the project's Firebird set-up.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/IBDatabase.h"

#include <cstdio>
#include <cstring>
#include <iostream>

// Second process of the two-user tests: holds a row lock until its input closes.
// Arguments: --tieni-lock <database> <statement>
static int tieniLock(const char *database, const char *istruzione)
{
    curavel::IBDatabase db;
    db.DatabaseName = QString::fromLocal8Bit(database);
    db.Open();
    curavel::IBTransaction tr(nullptr, &db);
    tr.Params = {"concurrency", "nowait"};
    curavel::IBQuery q(nullptr, &db, &tr);
    q.SQL = {QString::fromUtf8(istruzione)};
    q.ExecSQL();
    std::cout << "PRONTO" << std::endl;
    std::string riga;
    std::getline(std::cin, riga);
    tr.Rollback();
    return 0;
}

int main(int argc, char **argv)
{
    // The lock folder of the build: a stale lock left elsewhere never blocks the tests.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", CURAVEL_BUILD_DIR "/fblock");
    if (argc == 4 && std::strcmp(argv[1], "--tieni-lock") == 0) {
        if (!qEnvironmentVariableIsSet("FIREBIRD"))
            qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
        return tieniLock(argv[2], argv[3]);
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FIREBIRD"))
        qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
    curavel::ImpostaAmbienteFirebird();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
