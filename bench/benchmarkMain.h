// The main of every Google Benchmark program here: the figures go to standard output, the
// game's own printing does not (figures.h).
#pragma once

#include <benchmark/benchmark.h>

#include "figures.h"

namespace zelmora {

inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Figures figures;
    benchmark::ConsoleReporter reporter(figures.terminal ? benchmark::ConsoleReporter::OO_ColorTabular
                                                         : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&figures.out());
    reporter.SetErrorStream(&figures.out());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zelmora
