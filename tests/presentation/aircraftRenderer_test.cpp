/*
 * Pins the numbers behind an aircraft's look: which propeller part shows and at what angle, when
 * the coarse copy is drawn, and how explosions and shadows fade. Each test passes plain values to
 * a free function and checks what comes back, so no world is set up and the tests share no state.
 */
#include "presentation/aircraftRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/resources.h"

namespace zelmora {
namespace {

TEST(AircraftLook, PropellerShowsBladesBelowTheBlurThrottleAndTheDiscFromIt) {
    PropellorData data;
    data.slowPart = "blades";
    data.fastPart = "disc";
    struct Case {
        float throttle;
        const char* part;
        float angle;
    };
    // The switch point 0.175 itself already belongs to the disc. The blades' angle is the sum of
    // the last two arguments, 100 + 30 = 130.
    for (Case c : {Case{0.0f, "blades", 130}, Case{0.17f, "blades", 130}, Case{0.175f, "disc", 3},
                   Case{1.2f, "disc", 3}}) {
        SCOPED_TRACE(c.throttle);
        PropellerPose pose = propellerPose(data, c.throttle, 100, 30);
        // Ends the test before a null part can be dereferenced below.
        ASSERT_NE(pose.part, nullptr);
        EXPECT_EQ(*pose.part, c.part);
        EXPECT_FLOAT_EQ(pose.angle, c.angle);
    }
}

TEST(AircraftLook, PropellerPartNullIsNotDrawn) {
    PropellorData data;
    data.slowPart = "null";
    data.fastPart = "disc";
    // The text "null" hides only its own part: the disc still shows at 0.5.
    EXPECT_EQ(propellerPose(data, 0.1f, 0, 0).part, nullptr);
    ASSERT_NE(propellerPose(data, 0.5f, 0, 0).part, nullptr);
    data.fastPart = "null";
    EXPECT_EQ(propellerPose(data, 0.5f, 0, 0).part, nullptr);
}

// 1280 pixels over 90 degrees; a fighter of 7 m radius spans 32 of them at 178 m.
TEST(AircraftLook, TheCoarseCopyIsForAircraftUnderThirtyTwoPixelsInRadius) {
    const float ppd = 1280.0f / 90;
    struct Case {
        float radius, distance, pixelsPerDegree;
        bool coarse;
    };
    // At 14.2 pixels per degree, 32 pixels are 2.25 degrees, which a 100 m radius spans at about
    // 2550 m. A NaN in any argument keeps the fine copy.
    for (const Case& c : {Case{7, 170, ppd, false}, Case{7, 190, ppd, true}, Case{7, 5000, ppd, true},
                          Case{7, 190, 2 * ppd, false}, Case{100, 2500, ppd, false}, Case{100, 2600, ppd, true},
                          Case{7, 0, ppd, false}, Case{7, NAN, ppd, false}, Case{NAN, 190, ppd, false},
                          Case{7, 190, NAN, false}, Case{7, INFINITY, ppd, true}}) {
        SCOPED_TRACE(std::to_string(c.radius) + " m at " + std::to_string(c.distance));
        EXPECT_EQ(drawnCoarse(c.radius, c.distance, c.pixelsPerDegree), c.coarse);
    }
}

TEST(AircraftLook, ExplosionFadesAndSpreads) {
    ExplosionLook whole = explosionLook(0, 0.5f);
    EXPECT_EQ(whole.alpha, 1);
    EXPECT_EQ(whole.distance, 0);
    ExplosionLook half = explosionLook(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(half.alpha, 0.5f);
    EXPECT_FLOAT_EQ(half.distance, 5);
}

TEST(AircraftLook, ShadowShrinksAndFadesWithHeight) {
    struct Case {
        float height, size, alpha;
    };
    // Size and alpha fall linearly, halved at 20 and zero from 40 up, where a look is still
    // returned.
    for (Case c : {Case{0, 13, 0.1f}, Case{20, 6.5f, 0.05f}, Case{40, 0, 0}, Case{90, 0, 0}}) {
        SCOPED_TRACE(c.height);
        auto look = shadowLook(c.height, 10, 0);
        ASSERT_TRUE(look);
        EXPECT_NEAR(look->size, c.size, 1e-5f);
        EXPECT_NEAR(look->alpha, c.alpha, 1e-6f);
    }
}

TEST(AircraftLook, ShadowLiftsAsTheCameraMovesAway) {
    EXPECT_EQ(shadowLook(0, 10, 0)->lift, 0);
    EXPECT_FLOAT_EQ(shadowLook(0, 10, 250)->lift, 0.5f);
    EXPECT_EQ(shadowLook(0, 10, 500)->lift, 1);
    EXPECT_EQ(shadowLook(0, 10, 5000)->lift, 1);
}

TEST(AircraftLook, NoShadowForAircraftWithoutRadius) {
    EXPECT_FALSE(shadowLook(5, 0, 100));
    EXPECT_FALSE(shadowLook(5, -1, 100));
    // NaN fails every comparison, so a plain "radius <= 0" check would let it through.
    EXPECT_FALSE(shadowLook(5, nan32, 100));
}

}  // namespace
}  // namespace zelmora
