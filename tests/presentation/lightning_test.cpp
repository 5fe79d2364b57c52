// Lightning without a window: bolt shapes, the storm's timing, the flash of a strike, the line
// arrays and the level clear.
#include "presentation/lightning.h"

#include <gtest/gtest.h>

#include "flight/flight_world.h"
#include "framework/camera.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

TEST(LightningBolt, MidpointDisplacementKeepsItsEndsAndStaysNearTheLine) {
    seedPresentationRandom(5);
    Lightning bolt;
    const vector top(0, 8000, 0), foot(0, -2000, 0);
    bolt.start(top, foot, 4);
    ASSERT_EQ(bolt.segments, 16);
    ASSERT_EQ(bolt.points.size(), 17u);
    EXPECT_EQ(bolt.points.front(), top);
    EXPECT_EQ(bolt.points.back(), foot);
    // Each level moves its midpoints by at most a quarter of the segment length per axis, so
    // no point strays further from the line than the sum over all levels.
    for (size_t i = 1; i < 16; ++i) {
        const vector p = bolt.points[i];
        ASSERT_TRUE(isFinite(p));
        EXPECT_LT(std::abs(p.x), 10000 * 0.25f * 2 * std::sqrt(3.0f)) << i;
        EXPECT_NE(p, vector(0, 8000 - 625.0f * float(i), 0)) << "displaced";
    }
}

TEST(LightningBolt, LivesThreeTenthsOfASecond) {
    Lightning bolt;
    EXPECT_TRUE(bolt.finished) << "a bolt never started has nothing to draw";
    bolt.start({0, 1, 0}, {0, 0, 0}, 2);
    bolt.update(0.3f);
    EXPECT_FALSE(bolt.finished) << "finished only once the age exceeds the life";
    bolt.update(0);
    EXPECT_FALSE(bolt.finished);
    bolt.update(0.01f);
    EXPECT_TRUE(bolt.finished);
    const float age = bolt.age;
    bolt.update(1);
    EXPECT_EQ(bolt.age, age) << "a finished bolt does not age";
}

TEST(StrikeFlash, OnlyTheNearerHalfOfTheRingFlashes) {
    struct Case {
        float distance, flash;
    };
    const Case cases[] = {{12001, 0.2f}, {12000, 0.2f}, {19000, 0.1f},
                          {26000, 0},    {30000, 0},    {40000, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(strikeFlash(c.distance, 12000, 40000), c.flash, 1e-3f) << c.distance;
    EXPECT_EQ(strikeFlash(100, 500, 500), 0) << "an empty ring divides by nothing";
}

class Storm : public ::testing::Test {
protected:
    void SetUp() override {
        seedPresentationRandom(11);
        lightningFlash = 0;
        clearLightning();
    }
    void TearDown() override { lightningFlash = 0; }

    // Frames of 1/64 s; returns the strikes made (a double strike counts once).
    int run(float seconds) {
        int strikes = 0;
        const float dt = 1.0f / 64;
        for (float t = 0; t < seconds; t += dt) {
            const float before = storm().strikeCountdown;
            updateLightning(camera, dt);
            if (storm().strikeCountdown > before - dt + 1e-4f) ++strikes;
        }
        return strikes;
    }
    static LightningStorm& storm() { return lightningStorm(); }

    testing::FlightWorld flight;
    Camera camera;
};

TEST_F(Storm, StrikesOncePerIntervalOnAverage) {
    EXPECT_FLOAT_EQ(storm().stormInterval, 0.25f);
    EXPECT_FLOAT_EQ(storm().strikeCountdown, 0.25f)
        << "a clear restarts the countdown at one interval";
    const int strikes = run(100);
    EXPECT_GT(strikes, 340);
    EXPECT_LT(strikes, 460);
    // The list only grows to the most bolts alive at once (about two, now and then a few more).
    EXPECT_LT(storm().bolts.size(), 12u);
}

TEST_F(Storm, TheConsoleStopsTheStormAndTheNextFrameAfterRestartingStrikes) {
    setStormRate(0.0005f);
    EXPECT_FLOAT_EQ(storm().stormInterval, -1);
    EXPECT_EQ(run(5), 0);
    EXPECT_TRUE(storm().bolts.empty());
    setStormRate(4);
    EXPECT_FLOAT_EQ(storm().stormInterval, 0.25f);
    updateLightning(camera, 1.0f / 64);
    EXPECT_FALSE(storm().bolts.empty()) << "the countdown ran below zero while the storm was off";
}

TEST_F(Storm, StrikesLandInTheRingOnTheCloudSea) {
    camera.position = {5000, 700, -3000};
    for (int i = 0; i < 50; ++i) strikeLightning(camera, 20000, 40000);
    ASSERT_GE(storm().bolts.size(), 40u) << "a strike practically never fails";
    for (const Lightning& bolt : storm().bolts) {
        const vector foot = bolt.points.back(), top = bolt.points.front();
        EXPECT_FLOAT_EQ(foot.y, -2000);
        EXPECT_GE(top.y, 3000);
        EXPECT_LE(top.y, 8000);
        const float d = length(vector(foot.x - 5000, 0, foot.z + 3000));
        EXPECT_GT(d, 20000);
        EXPECT_LT(d, 40000);
    }
}

TEST_F(Storm, AStrikeAheadFlashesButNeverLowersABrighterFlash) {
    camera.position = {0, 0, 0};  // looking along -z
    EXPECT_TRUE(strikeSeen(camera, {3000, 3000, -20000}));
    EXPECT_FALSE(strikeSeen(camera, {20000, 3000, -10000}));
    EXPECT_FALSE(strikeSeen(camera, {0, 3000, 20000}));
    int strikes = 0;
    while (lightningFlash == 0 && strikes < 500) {
        strikeLightning(camera, 12000, 40000);
        ++strikes;
    }
    ASSERT_GT(lightningFlash, 0) << "none of 500 strikes fell near and ahead";
    EXPECT_LE(lightningFlash, 0.2f);
    // The flash came from a bolt ahead, in the nearer half of the ring.
    const Lightning& last = storm().bolts.back();
    const vector middle = (last.points.front() + last.points.back()) * 0.5f;
    EXPECT_TRUE(strikeSeen(camera, middle));
    EXPECT_LT(length(vector(middle.x, 0, middle.z)), 26000);
    lightningFlash = 1;
    for (int i = 0; i < 50; ++i) strikeLightning(camera, 12000, 40000);
    EXPECT_EQ(lightningFlash, 1);
}

TEST_F(Storm, LinesFadeWithAgeFromAnInvisibleTop) {
    setStormRate(0);
    strikeLightning(camera, 12000, 40000);
    ASSERT_FALSE(storm().bolts.empty());
    storm().bolts.resize(1);
    updateLightning(camera, 0.15f);
    ASSERT_EQ(storm().vertexCount, 32);
    EXPECT_FLOAT_EQ(storm().colours[3], 0) << "the top vertex";
    for (int v = 1; v < 32; ++v) EXPECT_NEAR(storm().colours[size_t(v) * 4 + 3], 0.5f, 1e-5f) << v;
    EXPECT_FLOAT_EQ(storm().colours[4 * 4 + 2], 0.2f);
    EXPECT_EQ(storm().vertices[1 * 3 + 1], storm().vertices[2 * 3 + 1]) << "segments join";
    // Paused, nothing ages; at 0.3 s it is still drawn; then it is gone but the arrays stay.
    updateLightning(camera, 0);
    EXPECT_NEAR(storm().colours[7], 0.5f, 1e-5f);
    updateLightning(camera, 0.15f);
    EXPECT_EQ(storm().vertexCount, 32);
    updateLightning(camera, 0.01f);
    EXPECT_EQ(storm().vertexCount, 0);
    EXPECT_GE(storm().vertices.size(), 96u);
    // A finished bolt is reused rather than another made.
    strikeLightning(camera, 12000, 40000);
    EXPECT_LE(storm().bolts.size(), 2u);
    EXPECT_FALSE(storm().bolts.front().finished);
}

TEST_F(Storm, TheLevelClearDropsTheBoltsAndKeepsThePace) {
    setStormRate(2);
    strikeLightning(camera, 12000, 40000);
    flight.world->clear();
    EXPECT_TRUE(storm().bolts.empty());
    EXPECT_FLOAT_EQ(storm().stormInterval, 0.5f);
    EXPECT_FLOAT_EQ(storm().strikeCountdown, 0.5f);
}

}  // namespace
}  // namespace zelmora
