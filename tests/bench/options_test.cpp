// The options of the benchmark programs that play the game: both ways of giving a number, and a
// refusal, with a message and a failing exit status, of whatever they do not know.
#include "options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelmora {
namespace {

const std::vector<OptionSpec> dogfightLike{{"--frames", true}, {"--counts"}, {"--passes"}};

// The arguments parsed as a program gets them, its name first.
BenchOptions parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "bench");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return parseBenchOptions(static_cast<int>(argv.size()), argv.data(), dogfightLike);
}

TEST(BenchOptions, ANumberIsReadWrittenEitherWay) {
    const std::vector<std::vector<std::string>> ways{
        {"--frames=300"}, {"--frames", "300"}, {"--counts", "--frames", "300"}, {"--frames", "300", "--counts"}};
    for (const auto& args : ways) {
        const BenchOptions options = parsed(args);
        EXPECT_EQ(options.number("--frames", 600), 300) << args.size();
        EXPECT_FALSE(options.has("--passes"));
    }
    EXPECT_TRUE(parsed({"--frames", "300", "--counts"}).has("--counts"));
    EXPECT_EQ(parsed({"--counts"}).number("--frames", 600), 600);
}

// What `make bench` hands every program is let through, and takes nothing after it.
TEST(BenchOptions, GoogleBenchmarkFlagsPassWithoutEffect) {
    const BenchOptions options = parsed({"--benchmark_filter=Mesh", "--frames", "7", "--benchmark_min_time=0.1"});
    EXPECT_EQ(options.number("--frames", 600), 7);
    EXPECT_EQ(options.given.size(), 1u);
}

TEST(BenchOptions, WhatItDoesNotKnowIsRefusedAndSaid) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {{"--fames=300"}, "unknown option \"--fames=300\""},
        {{"300"}, "unknown option \"300\""},
        {{"-frames", "300"}, "unknown option \"-frames\""},
        {{"--frames"}, "--frames needs a number after it"},
        {{"--frames="}, "--frames takes a whole number of at least 1, not \"\""},
        {{"--frames", "0"}, "--frames takes a whole number of at least 1, not \"0\""},
        {{"--frames", "-3"}, "--frames takes a whole number of at least 1, not \"-3\""},
        {{"--frames", "30x"}, "--frames takes a whole number of at least 1, not \"30x\""},
        {{"--frames=99999999999"}, "--frames takes a whole number of at least 1, not \"99999999999\""},
        {{"--frames", "--counts"}, "--frames takes a whole number of at least 1, not \"--counts\""},
        {{"--counts=yes"}, "--counts takes no value"},
        {{"--frames=3", "--frames", "4"}, "--frames is given twice"},
    };
    for (const Case& c : cases) {
        std::string said;
        try {
            parsed(c.args);
        } catch (const std::invalid_argument& refused) {
            said = refused.what();
        }
        EXPECT_EQ(said, c.said) << c.args.front();
    }
}

// The program run with `args`; its exit status and what it wrote.
struct Outcome {
    int status = -1;
    std::string output;
};
Outcome runProgram(const std::string& program, const std::string& args) {
    Outcome outcome;
    const std::string command = std::string(ZELMORA_BENCH_DIR) + "/" + program + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// Each program refuses before it opens a window or plays anything: no display is needed here.
TEST(BenchOptions, EveryPlayedProgramRefusesAnUnknownOrMalformedOption) {
    const char* programs[] = {"bench_dogfight", "bench_frames", "bench_memory", "bench_title"};
    for (const char* program : programs) {
        const Outcome unknown = runProgram(program, "--no-such-option");
        EXPECT_EQ(unknown.status, 2) << program << ": " << unknown.output;
        EXPECT_NE(unknown.output.find(std::string(program) + ": unknown option \"--no-such-option\"\nOptions: --"),
                  std::string::npos)
            << unknown.output;
    }
    for (const char* program : {"bench_dogfight", "bench_frames"}) {
        const Outcome malformed = runProgram(program, "--frames 30x");
        EXPECT_EQ(malformed.status, 2) << program << ": " << malformed.output;
        EXPECT_NE(malformed.output.find("--frames takes a whole number of at least 1, not \"30x\""), std::string::npos)
            << malformed.output;
    }
}

}  // namespace
}  // namespace zelmora
