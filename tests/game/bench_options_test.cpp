// The benchmark programs that play the game refuse an option they do not know, or one written
// wrongly, with a message naming what they take and exit status 2, before they open a window
// or measure anything: no display is needed here.
#include <gtest/gtest.h>

#include <string>

#include "support/testing.h"

namespace zelmora {
namespace {

testing::CommandOutcome bench(const std::string& program, const std::string& args) {
    return testing::runToEnd(std::string(ZELMORA_BENCH_DIR) + "/" + program + " " + args);
}

TEST(BenchOptions, WhatTheDogfightDoesNotKnowIsRefusedAndSaid) {
    struct Case {
        const char* args;
        const char* said;
    };
    const Case cases[] = {
        {"--fames=300", "unknown option \"--fames=300\""},
        {"300", "unknown option \"300\""},
        {"-frames 300", "unknown option \"-frames\""},
        {"--frames", "--frames needs a number after it"},
        {"--frames=", "--frames takes a whole number of at least 1, not \"\""},
        {"--frames 0", "--frames takes a whole number of at least 1, not \"0\""},
        {"--frames -3", "--frames takes a whole number of at least 1, not \"-3\""},
        {"--frames 30x", "--frames takes a whole number of at least 1, not \"30x\""},
        {"--frames=99999999999", "--frames takes a whole number of at least 1, not \"99999999999\""},
        {"--frames --counts", "--frames takes a whole number of at least 1, not \"--counts\""},
        {"--counts=yes", "--counts takes no value"},
        {"--frames=3 --frames 4", "--frames is given twice"},
        // Google Benchmark's own flags, which `make bench` hands every program, are let through;
        // what follows them is read as ever.
        {"--benchmark_filter=Mesh --fames 3", "unknown option \"--fames\""},
    };
    for (const Case& c : cases) {
        const testing::CommandOutcome outcome = bench("bench_dogfight", c.args);
        EXPECT_EQ(outcome.status, 2) << c.args << ": " << outcome.output;
        EXPECT_EQ(outcome.output, std::string(ZELMORA_BENCH_DIR) + "/bench_dogfight: " + c.said +
                                      "\nOptions: --frames N, --point-sprites, --passes, --counts, --unmapped, --waits\n")
            << c.args;
    }
}

TEST(BenchOptions, EveryPlayedProgramRefusesAnUnknownOption) {
    struct Case {
        const char* program;
        const char* options;
    };
    const Case cases[] = {{"bench_dogfight", "--frames N, --point-sprites, --passes, --counts, --unmapped, --waits"},
                          {"bench_frames", "--frames N"},
                          {"bench_memory", "--game"},
                          {"bench_title", "--title-only"}};
    for (const Case& c : cases) {
        const testing::CommandOutcome outcome = bench(c.program, "--no-such-option");
        EXPECT_EQ(outcome.status, 2) << c.program << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(std::string(c.program) + ": unknown option \"--no-such-option\"\nOptions: " +
                                      c.options + "\n"),
                  std::string::npos)
            << outcome.output;
    }
    const testing::CommandOutcome malformed = bench("bench_frames", "--frames=many");
    EXPECT_EQ(malformed.status, 2) << malformed.output;
    EXPECT_NE(malformed.output.find("--frames takes a whole number of at least 1, not \"many\""), std::string::npos)
        << malformed.output;
}

}  // namespace
}  // namespace zelmora
