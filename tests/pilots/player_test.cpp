#include "pilots/player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/trapeze.h"
#include "framework/globals.h"
#include "pilots/flightManager.h"
#include "pilots/pilot_world.h"
#include "pilots/targetManager.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct GForceCase {
    const char* name;
    GForce start;
    float g;
    float seconds;
    GForce expected;
    float tunnelVision;
};

// Steps of 1/64 s, as the frames give them.
GForce hold(GForce levels, float g, float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 64)); ++i) levels = gForceAfter(levels, g, 1.0f / 64);
    return levels;
}

TEST(GForce, BuildsBeyondTheLimitsAndDrainsWithin) {
    const GForceCase cases[] = {
        {"8 g builds black-out at 0.05 per second", {}, 8, 4, {0.2f, 0}, 0.22f},
        {"8 g stops black-out at 0.85", {}, 8, 40, {0.85f, 0}, 0.935f},
        {"-5 g builds red-out at 0.3 per second", {}, -5, 2, {0, 0.6f}, 0.36f},
        {"-5 g stops red-out at 1", {}, -5, 10, {0, 1}, 0.6f},
        {"6 g drains black-out at 0.15 per second", {0.6f, 0}, 6, 2, {0.3f, 0}, 0.33f},
        {"-3 g drains red-out at 0.3 per second", {0, 0.9f}, -3, 2, {0, 0.3f}, 0.18f},
        {"1 g drains both to nothing", {0.5f, 0.5f}, 1, 10, {0, 0}, 0},
        {"a NaN load counts as 1 g", {0.5f, 0.6f}, nan, 2, {0.2f, 0}, 0.22f},
        {"an infinite load counts as 1 g", {0.3f, 0}, INFINITY, 1, {0.15f, 0}, 0.165f},
    };
    for (const GForceCase& c : cases) {
        const GForce after = hold(c.start, c.g, c.seconds);
        EXPECT_NEAR(after.blackout, c.expected.blackout, 1e-4) << c.name;
        EXPECT_NEAR(after.redout, c.expected.redout, 1e-4) << c.name;
        EXPECT_NEAR(after.tunnelVision(), c.tunnelVision, 1e-4) << c.name;
    }
}

class PlayerTest : public ::testing::Test {
protected:
    PilotWorld world;
    Player player;
    Aircraft* own = world.fighter(1, {0, 1000, 0}, {1, 0, 0});
};

TEST_F(PlayerTest, TheGlobalsFollowTheAircraftsLoadAndRecoverFromNaN) {
    player.setAircraft(own);
    own->gLoad = 8;
    for (int i = 0; i < 64 * 4; ++i) player.updateBlackout(1.0f / 64);
    EXPECT_NEAR(blackout, 0.2f, 1e-4);
    EXPECT_NEAR(tunnelVision, 0.22f, 1e-4);
    own->gLoad = nan;
    for (int i = 0; i < 64; ++i) player.updateBlackout(1.0f / 64);
    EXPECT_NEAR(blackout, 0.05f, 1e-4);
    EXPECT_TRUE(std::isfinite(player.blackout));
    own->gLoad = -5;
    for (int i = 0; i < 64; ++i) player.updateBlackout(1.0f / 64);
    EXPECT_NEAR(redout, 0.3f, 1e-4);
    EXPECT_EQ(player.redout, redout);
}

TEST_F(PlayerTest, ADestroyedAircraftIsDroppedAndTheGForceGoesAtOnce) {
    player.setAircraft(own);
    own->gLoad = -6;
    player.update(1);
    ASSERT_GT(redout, 0);
    own->disable();
    player.update(1.0f / 64);
    EXPECT_EQ(player.aircraft(), nullptr);
    EXPECT_EQ(player.aircraftId, 0);
    EXPECT_EQ(blackout, 0);
    EXPECT_EQ(redout, 0);
    EXPECT_EQ(tunnelVision, 0);
}

TEST_F(PlayerTest, ANewAircraftStartsWithoutTargetOrGForce) {
    Aircraft* other = world.fighter(2, {500, 1000, 0}, {1, 0, 0});
    player.setAircraft(own);
    player.targetManager->setTarget(other);
    own->gLoad = 9;
    player.update(2);
    player.setAircraft(other);
    EXPECT_EQ(player.aircraft(), other);
    EXPECT_FALSE(player.targetManager->hasTarget);
    EXPECT_EQ(player.blackout, 0);
    EXPECT_EQ(blackout, 0);
}

TEST_F(PlayerTest, TheUpdateClearsThePilotsGoingDownFlag) {
    player.setAircraft(own);
    PilotWorld::pilot(own).goingDown = true;
    player.update(1.0f / 64);
    EXPECT_FALSE(PilotWorld::pilot(own).goingDown);
}

TEST_F(PlayerTest, TheHookTakesOnlyATargetsTrapeze) {
    Aircraft* ship = world.fighter(1, {0, 1100, 0}, {1, 0, 0}, 20, 0.5f,
                                   "gasbag (0 2 0) 500 3\ntrapeze (5 -20 0)\n");
    Aircraft* plane = world.fighter(2, {300, 1000, 0}, {1, 0, 0});
    ASSERT_NE(ship->trapeze(), nullptr);
    AI& pilot = PilotWorld::pilot(own);
    struct Case {
        const char* name;
        bool inhabited;
        Aircraft* target;
        bool hooks;
    } cases[] = {
        {"no target", true, nullptr, false},
        {"a target without a trapeze", true, plane, false},
        {"no player aircraft", false, ship, false},
        {"an airship's trapeze", true, ship, true},
    };
    for (const Case& c : cases) {
        player.setAircraft(c.inhabited ? own : nullptr);
        pilot.hookTargetId = 0;
        pilot.hookTrapeze = nullptr;
        player.targetManager->setTarget(c.target);
        player.setHookTarget();
        EXPECT_EQ(pilot.hookTargetId, c.hooks ? ship->id : 0) << c.name;
        EXPECT_EQ(pilot.hookTrapeze, c.hooks ? ship->trapeze() : nullptr) << c.name;
    }
}

}  // namespace
}  // namespace zelmora
