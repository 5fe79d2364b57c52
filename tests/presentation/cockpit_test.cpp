#include "presentation/cockpit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmora {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(CockpitNumbers, AirspeedNeedleIsStretchedBelowAHundredKnots) {
    struct Case {
        float knots, angle;
    };
    for (Case c : {Case{0, 270}, Case{50, 257.5f}, Case{99, 270 - 99 * 99 / 200.0f}, Case{100, 220},
                   Case{200, 120}, Case{320, 0}, Case{400, -80}}) {
        SCOPED_TRACE(c.knots);
        EXPECT_NEAR(airspeedNeedleAngle(c.knots), c.angle, 1e-4f);
    }
    // The instrument reads metres per second off the aircraft: 100 knots is 51.44 m/s.
    EXPECT_NEAR(airspeedNeedleAngle(51.4444f * knotsPerMetrePerSecond), 220, 0.01f);
}

TEST(CockpitNumbers, AltimeterHandsTurnClockwiseWithHeight) {
    struct Case {
        float height, longHand, shortHand;
    };
    for (Case c : {Case{0, 90, 90}, Case{250, 0, 81}, Case{1000, -270, 54}, Case{2500, -810, 0},
                   Case{-250, 180, 99}}) {
        SCOPED_TRACE(c.height);
        const AltimeterHands hands = altimeterHands(c.height);
        EXPECT_NEAR(hands.longHand, c.longHand, 1e-3f);
        EXPECT_NEAR(hands.shortHand, c.shortHand, 1e-3f);
    }
}

TEST(CockpitNumbers, ElevatorBarTurnsRedBeyondHalfDeflection) {
    struct Case {
        float elevator, alpha;
        Colour colour;
    };
    for (Case c : {Case{0, 1, {1, 1, 1, 0.4f}}, Case{20, 1, {1, 1, 1, 0.4f}}, Case{-25, 1, {1, 1, 1, 0.4f}},
                   Case{-30, 1, {1, 0.8f, 0.8f, 0.5f}}, Case{-30, 0.5f, {1, 0.8f, 0.8f, 0.25f}},
                   Case{50, 1, {1, 0, 0, 0.9f}}, Case{-80, 1, {1, 0, 0, 0.9f}}, Case{50, 0, {1, 0, 0, 0}}}) {
        SCOPED_TRACE(::testing::Message() << c.elevator << " at " << c.alpha);
        const Colour got = elevatorBarColour(c.elevator, c.alpha);
        EXPECT_FLOAT_EQ(got.r, c.colour.r);
        EXPECT_NEAR(got.g, c.colour.g, 1e-6f);
        EXPECT_NEAR(got.b, c.colour.b, 1e-6f);
        EXPECT_NEAR(got.a, c.colour.a, 1e-6f);
    }
}

TEST(CockpitNumbers, GMeterShowsOnlyHighOrNegativeLoads) {
    struct Case {
        float g;
        const char* text;
    };
    for (Case c : {Case{1, ""}, Case{4.9f, ""}, Case{5.0f, "5G"}, Case{5.3f, "5G"}, Case{9.99f, "9G"},
                   Case{-1.5f, ""}, Case{-1.99f, ""}, Case{-2.0f, "-2G"}, Case{-2.3f, "-2G"},
                   // What the physics may hand over after a collision: never cast as it stands.
                   Case{1e30f, "999G"}, Case{-1e30f, "-999G"}, Case{inf, ""}, Case{-inf, ""},
                   Case{std::nanf(""), ""}}) {
        SCOPED_TRACE(c.g);
        EXPECT_EQ(gMeterText(c.g), c.text);
    }
}

TEST(CockpitNumbers, PanelIsDrawnLargerOnWideScreens) {
    EXPECT_FLOAT_EQ(panelScale(400, 0), 0.63f);
    EXPECT_FLOAT_EQ(panelScale(400, 1), 0.70f);
    EXPECT_FLOAT_EQ(panelScale(800, 1), 1.40f);
    EXPECT_FLOAT_EQ(panelScale(400, 0.5f), 0.665f);
}

TEST(CockpitNumbers, HorizonBarSinksAsTheNoseRisesAndGoesPastSixtyFiveDegrees) {
    struct Case {
        float pitchSine;
        bool shown;
        float halfWidth, height;
    };
    const float p5 = 0.55f;
    for (Case c : {Case{0, true, 47, 0}, Case{0.5f, true, 47 * std::sqrt(1 - p5 * p5), -47 * p5},
                   Case{-0.5f, true, 47 * std::sqrt(1 - p5 * p5), 47 * p5},
                   Case{0.89f, true, 47 * std::sqrt(1 - 0.979f * 0.979f), -47 * 0.979f},
                   // The bar would be shorter than the gap it leaves round the centre.
                   Case{0.9f, false, 0, 0}, Case{0.95f, false, 0, 0}, Case{-1, false, 0, 0},
                   Case{std::nanf(""), false, 0, 0}}) {
        SCOPED_TRACE(c.pitchSine);
        const auto bar = horizonBar(c.pitchSine);
        ASSERT_EQ(bar.has_value(), c.shown);
        if (!bar) continue;
        EXPECT_NEAR(bar->halfWidth, c.halfWidth, 1e-4f);
        EXPECT_NEAR(bar->height, c.height, 1e-4f);
    }
}

TEST(CockpitNumbers, GroundShadingStaysOnTheDial) {
    EXPECT_FLOAT_EQ(groundShadingTop(0), 0);
    EXPECT_FLOAT_EQ(groundShadingTop(0.5f), -47 * 0.55f);
    // Nose straight up: no ground; straight down: all ground, and never past the rim.
    EXPECT_FLOAT_EQ(groundShadingTop(1), -47);
    EXPECT_FLOAT_EQ(groundShadingTop(-1), 47);
}

}  // namespace
}  // namespace zelmora
