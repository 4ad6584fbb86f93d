// Test main: offscreen Qt application and the project's Firebird set-up.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/IBDatabase.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// A crash or an abort ends the program before gtest's summary: the case that
// was running is named on the error output first.
std::string g_casoInCorso;

class CasoInCorso : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &t) override
    {
        g_casoInCorso = std::string(t.test_suite_name()) + "." + t.name();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { g_casoInCorso.clear(); }
};

extern "C" void segnaleFatale(int segnale)
{
    if (!g_casoInCorso.empty()) {
        static const char prima[] = "\n*** Caso interrotto: ";
        static const char dopo[] = "\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, prima, sizeof prima - 1);
        n = write(STDERR_FILENO, g_casoInCorso.data(), g_casoInCorso.size());
        n = write(STDERR_FILENO, dopo, sizeof dopo - 1);
    }
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

} // namespace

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
    // Files written to the current folder (Errore.sql) stay private to this
    // process: other test programs run at the same time.
    QTemporaryDir cartella(QDir::tempPath() + "/curavel-test-XXXXXX");
    if (!cartella.isValid() || !QDir::setCurrent(cartella.path())) {
        std::cerr << "cartella di lavoro del test non creata" << std::endl;
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CasoInCorso);
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(s, segnaleFatale);
    const int esito = RUN_ALL_TESTS();
    QDir::setCurrent(QDir::tempPath());
    return esito;
}
