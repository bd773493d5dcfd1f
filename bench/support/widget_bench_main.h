// The start of a benchmark that drives widgets: a QApplication (offscreen unless a
// platform is named), then the benchmarks asked for on the command line.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtGlobal>

namespace mireva::bench {

inline int runWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mireva::bench
