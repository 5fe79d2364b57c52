// A played benchmark measures the frames it is asked for, whichever way the number is written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zelmora {
namespace {

// What bench_frames wrote, from the run directory under the test display; empty when it failed.
std::string framesRun(const std::string& args) {
    const std::string command = std::string(ZELMORA_BENCH_DIR) + "/bench_frames " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? output : "";
}

TEST(BenchFrames, MeasuresTheFramesAskedForWrittenEitherWay) {
    for (const char* args : {"--frames 3", "--frames=4"}) {
        const std::string wanted = std::string(args).substr(9) + " frames after ";
        const std::string output = framesRun(args);
        EXPECT_NE(output.find(", " + wanted), std::string::npos) << args << ":\n" << output;
    }
}

}  // namespace
}  // namespace zelmora
