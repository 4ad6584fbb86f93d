#pragma once
// Start-up shared by the benchmarks: offscreen Qt, the project's Firebird set-up,
// the data laid out once, then Google Benchmark.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

#include "platform/IBDatabase.h"

inline int EseguiBenchmark(int argc, char **argv, const std::function<void()> &prepara = {})
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("FIREBIRD"))
        qputenv("FIREBIRD", CURAVEL_FIREBIRD_DIR);
    curavel::ImpostaAmbienteFirebird();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepara)
        prepara();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
