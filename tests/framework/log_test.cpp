#include "framework/log.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelmora
