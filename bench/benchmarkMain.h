// The main of every benchmark program: the game's own printing (load messages, removals) goes
// to /dev/null, so that only the figures reach standard output, while the printing itself is
// still done and timed as in the game.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace zelmora {

inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::fflush(stdout);
    int figures = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (figures < 0 || null < 0) {
        std::perror("Could not set the program's own output aside");
        return 1;
    }
    dup2(null, STDOUT_FILENO);
    close(null);
    std::ofstream out("/proc/self/fd/" + std::to_string(figures));
    benchmark::ConsoleReporter reporter(isatty(figures) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                        : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zelmora
