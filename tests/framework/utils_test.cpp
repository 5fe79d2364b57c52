#include "framework/utils.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace zelmora {
namespace {

TEST(Vector, DeclaredWithoutValuesIsNaN) {
    vector v;
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

TEST(Vector, NormalizeKeepsZeroAndTinyVectorsAtZero) {
    EXPECT_EQ(normalize({0, 0, 0}), vector(0, 0, 0));
    EXPECT_EQ(normalize({1e-30f, 0, 0}), vector(0, 0, 0));
    vector n = normalize({3, 0, 4});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
}

TEST(Vector, CrossWithoutHeadingElevation) {
    EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), vector(0, 0, 1));
    EXPECT_EQ(vector(1, 2, 3).without({0, 1, 0}), vector(1, 0, 3));
    EXPECT_FLOAT_EQ(heading({0, 0, -1}), 0.0f);
    EXPECT_FLOAT_EQ(heading({1, 0, 0}), pi / 2);
    EXPECT_FLOAT_EQ(heading({0, 5, 1}), pi);
    EXPECT_FLOAT_EQ(elevation({0, 1, 0}), pi / 2);
    double a[4] = {1.5, 2.5, 3.5, 0};
    EXPECT_EQ(fromArray(a), vector(1.5f, 2.5f, 3.5f));
}

struct ScalarCase {
    float got;
    float want;
};

TEST(Scalars, Table) {
    const ScalarCase cases[] = {
        {clamp(5, 0, 1), 1},         {clamp(-5, 0, 1), 0},        {clamp(0.5f, 0, 1), 0.5f},
        {moveTowards(3, 10, 2), 5},  {moveTowards(3, 4, 2), 4},   {moveTowards(10, 3, 2), 8},
        {moveTowards(3, 3, 2), 3},   {toDegrees(pi), 180},        {toRadians(90), pi / 2},
        {km(1.5f), 1500},            {sqr(-3), 9},
    };
    for (const ScalarCase& c : cases) EXPECT_FLOAT_EQ(c.got, c.want);
    EXPECT_TRUE(std::isnan(clamp(nan32, 0, 1)));
}

TEST(Scalars, PowersOfTwo) {
    EXPECT_EQ(nextPowerOfTwo(0), 1);
    EXPECT_EQ(nextPowerOfTwo(1), 1);
    EXPECT_EQ(nextPowerOfTwo(5), 8);
    EXPECT_EQ(nextPowerOfTwo(8), 8);
    EXPECT_EQ(nextPowerOfTwo(-3), 1);
    EXPECT_EQ(powerOfTwo(0), 1);
    EXPECT_EQ(powerOfTwo(3), 8);
    EXPECT_EQ(powerOfTwo(-2), 1);
    // Both stop at the largest power of two a signed 32-bit int holds instead of overflowing.
    EXPECT_EQ(powerOfTwo(30), 1 << 30);
    EXPECT_EQ(powerOfTwo(31), 1 << 30);
    EXPECT_EQ(powerOfTwo(100), 1 << 30);
    EXPECT_EQ(nextPowerOfTwo((1 << 30) + 1), 1 << 30);
}

TEST(Scalars, AngleInRange) {
    EXPECT_TRUE(angleInRange(0.1f, -0.5f, 0.5f));
    EXPECT_FALSE(angleInRange(1.0f, -0.5f, 0.5f));
    EXPECT_TRUE(angleInRange(0.1f + 2 * pi, -0.5f, 0.5f));
    EXPECT_TRUE(angleInRange(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(angleInRange(1.1f, 1.0f, 1.0f));
    // An arc that wraps through pi.
    EXPECT_TRUE(angleInRange(pi, 3.0f, -3.0f));
    EXPECT_FALSE(angleInRange(0.0f, 3.0f, -3.0f));
}

TEST(Random, KissFromZeroSeed) {
    seedRandom(0);
    EXPECT_EQ(randomBits(), 609828u);
    EXPECT_EQ(randomBits(), 609882153u);
    EXPECT_EQ(randomBits(), 3975286978u);
    seedRandom(0);
    EXPECT_NEAR(random(), 0.500142, 1e-6);
}

// The presentation's generator is the same algorithm in a separate instance: drawing from
// either leaves the other's sequence where it was.
TEST(Random, ThePresentationDrawsFromItsOwnGenerator) {
    seedRandom(0);
    seedPresentationRandom(0);
    EXPECT_EQ(presentationRandom().bits(), 609828u);
    EXPECT_EQ(randomBits(), 609828u);
    for (int i = 0; i < 100; ++i) presentationRandom().random();
    NoisyWalk walk;
    walk.step(1.0f);
    EXPECT_EQ(randomBits(), 609882153u);
    for (int i = 0; i < 100; ++i) random();
    seedPresentationRandom(0);
    presentationRandom().bits();
    EXPECT_EQ(presentationRandom().bits(), 609882153u);
}

TEST(Random, RangesHold) {
    seedRandom(12345);
    for (int i = 0; i < 10000; ++i) {
        double r = random();
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
        ASSERT_LT(randomInt(7), 7u);
        vector v = randomVector();
        ASSERT_TRUE(v.x > -1 && v.x < 1 && v.y > -1 && v.y < 1 && v.z > -1 && v.z < 1);
    }
    std::vector<std::string> one{"only"};
    EXPECT_EQ(randomElement(one), "only");
}

TEST(NoisyWalk, StillWithZeroAmountAndBounded) {
    NoisyWalk walk;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(walk.step(0), 0.0f);
    seedPresentationRandom(7);
    for (int i = 0; i < 1000; ++i) {
        float s = walk.step(3.0f);
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
        ASSERT_GE(walk.angle, 0.0f);
        ASSERT_LE(walk.angle, 2 * pi);
    }
}

TEST(ReadFile, MissingFileReportsOnStdoutOnly) {
    testing::TempDir dir;
    testing::CaptureStdout out;
    bool found = true;
    EXPECT_EQ(readFile("nothing.txt", found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(out.take(), "Error, file not found: nothing.txt\n");
}

TEST(ReadFile, ReadsWholeFileWithLineEnds) {
    testing::TempDir dir;
    dir.write("a.txt", "one\r\ntwo\n");
    bool found = false;
    EXPECT_EQ(readFile("a.txt", found), "one\r\ntwo\n");
    EXPECT_TRUE(found);
}

TEST(SplitTextLines, Table) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(splitTextLines(""), Lines{});
    EXPECT_EQ(splitTextLines("a"), Lines{"a"});
    EXPECT_EQ(splitTextLines("a\n"), Lines{"a"});
    EXPECT_EQ(splitTextLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(splitTextLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(splitTextLines("\r\n"), Lines{""});
    EXPECT_EQ(splitTextLines("a\rb\r\r\n"), Lines{"a\rb\r"});
}

}  // namespace
}  // namespace zelmora
