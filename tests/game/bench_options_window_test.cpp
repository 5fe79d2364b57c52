// A played benchmark measures the frames it is asked for, whichever way the number is written,
// and lets Google Benchmark's own flags by.
#include <gtest/gtest.h>

#include <string>

#include "support/testing.h"

namespace zelmora {
namespace {

TEST(BenchFrames, MeasuresTheFramesAskedForWrittenEitherWay) {
    struct Case {
        const char* args;
        const char* measured;
    };
    const Case cases[] = {{"--frames 3 --benchmark_min_time=0.1", ", 3 frames after "}, {"--frames=4", ", 4 frames after "}};
    for (const Case& c : cases) {
        const testing::CommandOutcome outcome = testing::runToEnd(std::string(ZELMORA_BENCH_DIR) + "/bench_frames " + c.args);
        EXPECT_EQ(outcome.status, 0) << c.args << ":\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.measured), std::string::npos) << c.args << ":\n" << outcome.output;
    }
}

}  // namespace
}  // namespace zelmora
