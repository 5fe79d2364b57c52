#include "framework/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/testing.h"

namespace zelmora {
namespace {

TEST(LogOutput, NumberFormats) {
    EXPECT_EQ(toString(640.0f), "640");
    EXPECT_EQ(toString(1.5f), "1.5");
    EXPECT_EQ(toString(16.666f), "16.67");
    EXPECT_EQ(toString(-0.001f), "0");
    EXPECT_EQ(toString(int32_t{-12}), "-12");
    EXPECT_EQ(toString(uint32_t{4000000000u}), "4000000000");
    EXPECT_EQ(toString(vector(1, 2.5f, -3)), "(1 2.5 -3)");
}

TEST(LogOutput, PrintReachesStdoutAndLog) {
    testing::TempDir dir;
    openLog();
    testing::CaptureStdout out;
    print("a");
    printLine("bc");
    EXPECT_EQ(out.take(), "abc\r\n");
    closeLog();
    EXPECT_EQ(dir.read("log.txt"), "abc\r\n");
}

// Standard error, written to a file while the object lives.
class CaptureStderr {
public:
    explicit CaptureStderr(const std::filesystem::path& file) : file_(file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int to = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(to, STDERR_FILENO);
        close(to);
    }
    ~CaptureStderr() { restore(); }
    std::string take() {
        restore();
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::filesystem::path file_;
    int saved_ = -1;
};

// A log that cannot be written (a full disk: /dev/full refuses every write) is said once on
// standard error; the messages still reach standard output.
TEST(LogOutput, ALogThatCannotBeWrittenIsSaidOnceOnStandardError) {
    testing::TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir.path() / "log.txt");
    openLog();
    CaptureStderr err(dir.path() / "stderr.txt");
    testing::CaptureStdout out;
    printLine("one");
    printLine("two");
    EXPECT_EQ(out.take(), "one\r\ntwo\r\n");
    EXPECT_EQ(err.take(), "Could not write log.txt (No space left on device); messages go to standard output only\n");
    closeLog();
}

}  // namespace
}  // namespace zelmora
