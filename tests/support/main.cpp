// Test main: offscreen Qt application on a laptop's screen and the project's
// Firebird set-up.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "platform/IBDatabase.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <iostream>
#include <linux/magic.h>
#include <string>
#include <sys/statfs.h>
#include <sys/statvfs.h>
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
    // the stack, as addresses inside each module (addr2line reads them)
    void *pila[64];
    backtrace_symbols_fd(pila, backtrace(pila, 64), STDERR_FILENO);
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

// The tests' temporary folders in memory when the machine has room there: on
// a disk file system every synchronous write of a database the program makes
// itself (forced writes on) goes to the disk, and so does every rewrite of
// Errore.sql (truncating a file flushes its earlier write). Only a tmpfs that
// lets code run (tests load libraries copied there) with room to spare; a
// TMPDIR already set is left alone.
void cartelleTemporaneeInMemoria()
{
    if (qEnvironmentVariableIsSet("TMPDIR"))
        return;
    const char *memoria = "/dev/shm";
    struct statfs fs;
    struct statvfs vfs;
    if (statfs(memoria, &fs) != 0 || fs.f_type != TMPFS_MAGIC || statvfs(memoria, &vfs) != 0)
        return;
    const unsigned long long libero = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    if ((vfs.f_flag & (ST_NOEXEC | ST_RDONLY)) || libero < (1ULL << 30) || access(memoria, W_OK | X_OK) != 0)
        return;
    qputenv("TMPDIR", memoria);
}

} // namespace

int main(int argc, char **argv)
{
    // The lock folder of the build: a stale lock left elsewhere never blocks the tests.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", CURAVEL_BUILD_DIR "/fblock");
    // the other workstation of the two-user tests (LockEsterno)
    if (argc == 2 && std::strcmp(argv[1], "--tieni-lock") == 0) {
        if (!qEnvironmentVariableIsSet("FIREBIRD"))
            qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
        return curavel::test::EseguiServizioLock();
    }
    cartelleTemporaneeInMemoria();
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
    // The offscreen screen is a clinic's laptop, 1366x768, where windows are
    // placed; the programs this one starts (other users among them, who cannot
    // read this folder) get the plain platform back.
    const QByteArray piattaforma = qgetenv("QT_QPA_PLATFORM");
    if (piattaforma == "offscreen") {
        QFile schermo(cartella.filePath(QStringLiteral("schermo.json")));
        if (schermo.open(QIODevice::WriteOnly) &&
            schermo.write(R"({"screens": [{"name": "portatile", "x": 0, "y": 0, "width": 1366, "height": 768, )"
                          R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            schermo.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(schermo.fileName()));
        }
    }
    // the account's own files (query options, generated print projects) stay
    // this program's; an installation of the fixtures names its own
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cartella.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cartella.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", piattaforma);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CasoInCorso);
    // loads the unwinder now: in the handler it must not allocate
    void *pila[1];
    (void)backtrace(pila, 1);
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(s, segnaleFatale);
    const int esito = RUN_ALL_TESTS();
    curavel::test::ChiudiServizioLock();
    QDir::setCurrent(QDir::tempPath());
    return esito;
}
