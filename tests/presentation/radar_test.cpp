#include "presentation/radar.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(RadarBlips, FactionColours) {
    struct Case {
        int32_t faction;
        RadarColour colour;
    };
    for (Case c : {Case{0, {1, 1, 0}}, Case{1, {1, 1, 1}}, Case{2, {1, 0.4f, 0.4f}}, Case{7, {1, 1, 1}},
                   Case{-1, {1, 1, 1}}}) {
        SCOPED_TRACE(c.faction);
        const RadarColour got = radarColour(c.faction);
        EXPECT_FLOAT_EQ(got.r, c.colour.r);
        EXPECT_FLOAT_EQ(got.g, c.colour.g);
        EXPECT_FLOAT_EQ(got.b, c.colour.b);
    }
}

TEST(RadarBlips, AlphaFollowsTheClockFace) {
    EXPECT_FLOAT_EQ(radarBlipAlpha(0.3f), 1.05f);
    EXPECT_FLOAT_EQ(radarOutlineAlpha(0.3f), 0.6f);
    EXPECT_EQ(radarBlipAlpha(0), 0);
    EXPECT_EQ(radarOutlineAlpha(0), 0);
}

TEST(RadarBlips, BearingAndDirectionByPlaceAndRange) {
    struct Case {
        vector relative;
        float bearing;
        bool outward;
    };
    for (Case c : {Case{{2000, 0, 0}, 90, true}, Case{{1000, 0, 0}, 90, false}, Case{{1500, 0, 0}, 90, false},
                   Case{{1500.5f, 0, 0}, 90, true}, Case{{0, 0, -800}, 180, false}, Case{{-300, 0, 300}, -45, false},
                   // Straight above: the +Z side, but far in 3-D.
                   Case{{0, 1800, 0}, 0, true}, Case{{0, 0, 0}, 0, false},
                   // The height counts for the range, not for the bearing.
                   Case{{1000, 1200, 0}, 90, true}}) {
        SCOPED_TRACE(::testing::Message() << c.relative.x << " " << c.relative.y << " " << c.relative.z);
        const auto blip = radarBlip(c.relative);
        ASSERT_TRUE(blip);
        EXPECT_NEAR(blip->bearing, c.bearing, 1e-4f);
        EXPECT_EQ(blip->outward, c.outward);
    }
}

TEST(RadarBlips, FarOnesPointOutPastTheRimNearOnesIn) {
    const RadarBlip far = *radarBlip({0, 0, 5000});
    EXPECT_FLOAT_EQ(far.corners[0].z, 1.07f);
    EXPECT_FLOAT_EQ(far.corners[1].z, 0.98f);
    EXPECT_FLOAT_EQ(far.corners[2].z, 0.98f);
    const RadarBlip near = *radarBlip({0, 0, 50});
    EXPECT_FLOAT_EQ(near.corners[0].z, 0.81f);
    EXPECT_FLOAT_EQ(near.corners[1].z, 0.9f);
    EXPECT_FLOAT_EQ(near.corners[2].z, 0.9f);
    for (const RadarBlip& b : {far, near}) {
        EXPECT_FLOAT_EQ(b.corners[0].x, 0);
        EXPECT_FLOAT_EQ(b.corners[1].x, -0.05f);
        EXPECT_FLOAT_EQ(b.corners[2].x, 0.05f);
        for (vector v : b.corners) EXPECT_EQ(v.y, 0);
    }
}

TEST(RadarBlips, NoBlipForABrokenPosition) {
    EXPECT_FALSE(radarBlip({nan32, 0, 100}));
    EXPECT_FALSE(radarBlip({0, std::numeric_limits<float>::infinity(), 100}));
}

}  // namespace
}  // namespace zelmora
