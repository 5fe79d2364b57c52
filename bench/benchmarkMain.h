// The main of every Google Benchmark program here: the figures go to standard output, the
// game's own printing does not (figures.h); a program may name counters of its runs that go into
// the summary table of `make bench`.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "figures.h"

namespace zelmora {

// The counter `counter` of the run named `run` (as the console table names it) becomes the
// summary's figure `key`, written with `format`.
struct Headline {
    std::string run;
    std::string counter;
    std::string key;
    const char* format;
};

class SummarisingReporter : public benchmark::ConsoleReporter {
public:
    SummarisingReporter(OutputOptions options, std::vector<Headline> headlines)
        : ConsoleReporter(options), headlines(std::move(headlines)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (const Headline& headline : headlines)
                if (run.benchmark_name() == headline.run && run.counters.count(headline.counter))
                    summarise(headline.key, formatted(headline.format, run.counters.at(headline.counter)));
    }

private:
    std::vector<Headline> headlines;
};

inline int runBenchmarks(int argc, char** argv, std::vector<Headline> headlines = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Figures figures;
    SummarisingReporter reporter(figures.terminal ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular,
                                 std::move(headlines));
    reporter.SetOutputStream(&figures.out());
    reporter.SetErrorStream(&figures.out());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zelmora
