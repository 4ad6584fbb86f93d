#pragma once
// Start-up shared by the benchmarks: offscreen Qt, the project's Firebird set-up,
// the data laid out once, then Google Benchmark.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

#include "FirebirdNudo.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

// A whole number from the environment; 0 when unset or not one.
inline int InteroAmbiente(const char *variabile)
{
    const char *v = std::getenv(variabile);
    return v ? std::max(0, std::atoi(v)) : 0;
}

// CURAVEL_BENCH_BREVE=1 (scripts/bench-breve.sh): every program on archives a
// hundredth of their size, each benchmark one round of one iteration, so that
// a check sees each one build, run and give its rows in little time; its
// times mean nothing.
inline bool BenchBreve() { return InteroAmbiente("CURAVEL_BENCH_BREVE") > 0; }

// A size of the data a benchmark lays out: `n`, or the value of `variabile`
// when set, a hundredth of it (at least `minimo`) in a short run.
inline int Dimensione(int n, const char *variabile = nullptr, int minimo = 1)
{
    if (variabile && InteroAmbiente(variabile) > 0)
        n = InteroAmbiente(variabile);
    return BenchBreve() ? std::max(minimo, n / 100) : n;
}

// A new database at db.DatabaseName, left open; in a short run without forced
// writes, whose every commit of the schema would wait for the disk.
inline void CreaDatabase(curavel::IBDatabase &db)
{
    db.CreateDatabase();
    if (!BenchBreve())
        return;
    db.Close();
    nudo::ScrittureForzate(db.DatabaseName, false);
    db.Open();
}

// A file of schema/ as text.
inline QString schema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// One statement (parameters left to the engine) in a transaction of its own.
inline void esegui(curavel::IBDatabase &db, const QString &sql)
{
    curavel::TransazionePropria tr(nullptr, &db);
    curavel::IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

// A main archive at `percorso` with its whole schema, left open in `db`.
inline void CreaArchivio(curavel::IBDatabase &db, const QString &percorso)
{
    db.DatabaseName = percorso;
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
    CreaDatabase(db);
    curavel::EseguiScriptSQL(db, schema("archivio.sql"));
    for (const QString &s :
         QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name))
        curavel::EseguiScriptSQL(db, schema(s));
}

// The users database of a benchmark's installation in `cartella` (ending
// with "/"): user 1 of the company "STUDIO" with the archive, bin and
// temporary folders and any further parameter; the program folder then
// points at it.
inline void PreparaUtenti(const QString &cartella, const QString &archivio,
                          const std::vector<std::pair<QString, QString>> &altri = {})
{
    curavel::IBDatabase u;
    u.DatabaseName = cartella + "user/user.fdb";
    u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    CreaDatabase(u);
    curavel::EseguiScriptSQL(u, schema("utenti.sql"));
    esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
    std::vector<std::pair<QString, QString>> parametri{{"Archivio Curavel", archivio},
                                                       {"Directory bin", cartella + "bin/"},
                                                       {"Directory tabelle temporanee", cartella + "temp/"}};
    parametri.insert(parametri.end(), altri.begin(), altri.end());
    int n = 1;
    for (const auto &[nome, valore] : parametri)
        esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                          "VALUES ('1', 'STUDIO', '%1', '%2', %3)")
                      .arg(nome, valore)
                      .arg(n++));
    u.Close();
    curavel::ImpostaCartellaProgramma(cartella);
}

// The minimum of several rounds: the round least disturbed by the rest of the
// machine. BENCHMARK(...)->Apply(MinimoDi<9>); wall-clock time unless the
// benchmark times itself (UseManualTime).
inline double Minimo(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// CURAVEL_BENCH_GIRI=n runs n rounds instead, for a quick check.
template <int Giri>
void MinimoDi(benchmark::internal::Benchmark *b)
{
    const int giri = BenchBreve() ? 1 : InteroAmbiente("CURAVEL_BENCH_GIRI");
    b->Repetitions(giri > 0 ? giri : Giri)->ComputeStatistics("min", Minimo)->ReportAggregatesOnly(true);
    if (BenchBreve())
        b->Iterations(1);
}

inline void MinimoDi9(benchmark::internal::Benchmark *b) { MinimoDi<9>(b->UseRealTime()); }

// The offscreen platform warns at every window shown that it passes no size
// hints: noise between the rows of the tables, dropped.
inline QtMessageHandler g_gestoreQt = nullptr;

inline void FiltraAvvisiQt(QtMsgType tipo, const QMessageLogContext &contesto, const QString &testo)
{
    if (testo.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (g_gestoreQt)
        g_gestoreQt(tipo, contesto, testo);
    else
        std::fprintf(stderr, "%s\n", qPrintable(testo));
}

// The heap of a program that has been running a while: glibc otherwise moves
// its threshold for mapping big blocks with the blocks freed so far, and a
// benchmark's page faults (and time) would depend on the ones run before it.
inline void HeapStabile()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

// `prepara` lays the data out before the first benchmark; `chiudi` gives back
// what it holds while the application still lives.
inline int EseguiBenchmark(int argc, char **argv, const std::function<void()> &prepara = {},
                           const std::function<void()> &chiudi = {})
{
    HeapStabile();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FIREBIRD"))
        qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
    // the build's lock folder, as the tests': root's start is refused on the
    // installation's own, and the benchmarks run as root in CI
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", CURAVEL_FIREBIRD_DIR "/../fblock");
    // the process's environment as our library sets it (TZ among it), for
    // every side alike: the peers run in the same process
    curavel::ImpostaAmbienteFirebird();
    g_gestoreQt = qInstallMessageHandler(FiltraAvvisiQt);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepara)
        prepara();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (chiudi)
        chiudi();
    return 0;
}
