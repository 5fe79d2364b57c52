#include "pilots/lowLevelAI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flight/aero.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/rockets.h"
#include "framework/log.h"
#include "framework/utils.h"
#include "pilots/ai.h"
#include "pilots/pilot_world.h"

namespace zelmora {
namespace {

TEST(ControlLaws, BankToward) {
    struct Case { float bank, bankSine, aileron; };
    const Case cases[] = {
        {0.0f, 0.3f, -30.0f}, {0.0f, 0.6f, -50.0f}, {0.7f, -0.7f, 50.0f},
        {0.2f, 0.1f, 10.0f},  {-0.4f, -0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(bankAileron(c.bank, c.bankSine), c.aileron, 1e-4f) << c.bank << " " << c.bankSine;
    }
}

TEST(ControlLaws, SpeedHeldByPitch) {
    // 10 m/s too fast asks for a climb of 20 m/s; the elevator chases it with gain 0.75.
    EXPECT_FLOAT_EQ(climbRateForSpeed(90, 100), 20.0f);
    EXPECT_FLOAT_EQ(climbRateForSpeed(100, 90), -20.0f);
    struct Case { float climbRate, vy, limit, gain, elevator; };
    const Case cases[] = {
        {20, 0, 30, 0.75f, -15},  {20, -30, 30, 0.75f, -30}, {20, 40, 30, 0.75f, 15},
        {-100, 0, 40, 0.75f, 40}, {5, 5, 40, 3.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(climbRateElevator(c.climbRate, c.vy, c.limit, c.gain), c.elevator)
            << c.climbRate << " " << c.vy;
    }
}

TEST(ControlLaws, ThrottleForSpeedStaysFiniteAndInBounds) {
    for (float speed : {0.0f, 0.5f, 50.0f, 90.0f, 200.0f}) {
        for (float airspeed : {0.0f, 0.3f, 1.0f, 30.0f, 90.0f, 300.0f}) {
            for (float estimate : {0.0f, 0.5f, 1.0f, 1.2f}) {
                const float t = speedThrottle(speed, airspeed, estimate);
                EXPECT_TRUE(std::isfinite(t)) << speed << " " << airspeed;
                EXPECT_GE(t, 0.2f);
                EXPECT_LE(t, 1.0f);
            }
        }
    }
    // On speed the estimate is what the engine needs.
    EXPECT_NEAR(speedThrottle(90, 90, 0.6f), 0.6f, 1e-6f);
    // Parked and asked to hold a standstill: idle, not NaN.
    EXPECT_FLOAT_EQ(speedThrottle(0, 0, 1.0f), 0.2f);
    // Parked and asked for cruise: full power.
    EXPECT_FLOAT_EQ(speedThrottle(90, 0, 0.5f), 1.0f);
}

TEST(ControlLaws, ThrottleToKeepStaysFiniteAndInBounds) {
    for (float target : {-5.0f, 0.0f, 60.0f, 120.0f}) {
        for (float ours : {-5.0f, 0.0f, 0.2f, 60.0f, 120.0f}) {
            for (float distance : {0.0f, 900.0f, 1000.0f, 3000.0f}) {
                const float t = keepDistanceThrottle(target, ours, distance, 1000.0f, 0.8f);
                EXPECT_TRUE(std::isfinite(t)) << target << " " << ours << " " << distance;
                EXPECT_GE(t, 0.0f);
                EXPECT_LE(t, 1.2f);
            }
        }
    }
    EXPECT_NEAR(keepDistanceThrottle(80, 80, 1000, 1000, 0.7f), 0.7f, 1e-6f);
    // 60 m too far back adds one whole unit of throttle.
    EXPECT_NEAR(keepDistanceThrottle(80, 80, 1030, 1000, 0.3f), 0.8f, 1e-6f);
}

TEST(ControlLaws, ThrottleEstimateFollowsSlowly) {
    EXPECT_NEAR(nextThrottleEstimate(1.0f, 0.0f), 120.0f / 121.0f, 1e-6f);
    EXPECT_FLOAT_EQ(nextThrottleEstimate(0.5f, 0.5f), 0.5f);
}

TEST(ControlLaws, CirclingBank) {
    struct Case { bool target; float f, s, bank; };
    const Case cases[] = {
        {false, 0.0f, 0.0f, 0.7f},   // no target: a steady turn
        {true, -0.5f, -0.3f, 0.7f},  // target behind on the right: full bank
        {true, -0.5f, 0.3f, -0.7f},  // behind on the left: full bank the other way
        {true, 0.5f, 0.8f, 0.0f},    // 60 degrees off the nose: the settled circle
        {true, 0.9f, -0.1f, -0.56f}, // near the nose: bank away from it
        {true, 0.0f, 1.0f, -0.7f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(circlingBank(c.target, c.f, c.s), c.bank, 1e-5f) << c.f << " " << c.s;
    }
}

TEST(ControlLaws, Reachability) {
    struct Case { float height, range; bool ahead; float speed; bool reach; };
    const Case cases[] = {
        {-1.0f, 5000.0f, false, 0.0f, true},    // below: always
        {-300.0f, 10.0f, false, 0.0f, true},
        {300.0f, 900.0f, true, 0.0f, true},     // nearly ahead and close
        {300.0f, 2500.0f, false, 0.0f, true},   // a shallow climb (0.12 < 0.15)
        {300.0f, 1500.0f, false, 70.0f, false}, // too steep and too slow to zoom
        {300.0f, 1500.0f, false, 80.0f, true},  // enough speed to zoom up
        {300.0f, 1500.0f, true, 70.0f, false},  // ahead, but beyond 1000 m
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reachable(c.height, c.range, c.ahead, 0.15f, c.speed), c.reach)
            << c.height << " " << c.range << " " << c.speed;
    }
}

// Lengths in frames of the held and released runs of the trigger.
struct Runs {
    int firstHeldFrame = -1;
    std::vector<int> held, released;
};

Runs recordBursts(int frames, float dt, const std::vector<bool>& request) {
    BurstTiming timing;
    Runs runs;
    bool last = false;
    int length = 0;
    for (int i = 0; i < frames; ++i) {
        timing.wantFire = request.empty() ? true : request[i];
        const bool held = timing.stepBursts(dt);
        if (held && runs.firstHeldFrame < 0) runs.firstHeldFrame = i + 1;
        if (held != last && runs.firstHeldFrame >= 0 && i + 1 != runs.firstHeldFrame) {
            (last ? runs.held : runs.released).push_back(length);
            length = 0;
        }
        if (runs.firstHeldFrame >= 0) ++length;
        last = held;
    }
    return runs;
}

TEST(GunBursts, FirstBurstWaitsForAHeldAimThenAlternates) {
    seedRandom(12345);
    const float dt = 1.0f / 64.0f;
    const Runs runs = recordBursts(64 * 20, dt, {});
    // The aim has been held more than 0.2 s after 13 frames (13/64 s = 0.203); frame 14 starts
    // the burst and frame 15 is the first with the trigger held.
    EXPECT_EQ(runs.firstHeldFrame, 15);
    ASSERT_GE(runs.held.size(), 10u);
    ASSERT_GE(runs.released.size(), 10u);
    for (int n : runs.held) {
        EXPECT_GE(n * dt, 0.3f);
        EXPECT_LE(n * dt, 0.6f + dt);
    }
    for (int n : runs.released) {
        // The pause, plus the frame that starts the next burst.
        EXPECT_GE(n * dt, 0.3f);
        EXPECT_LE(n * dt, 0.4f + 2 * dt);
    }
}

TEST(GunBursts, ABreakInTheAimStartsTheHoldOver) {
    seedRandom(7);
    const float dt = 1.0f / 64.0f;
    std::vector<bool> request(64 * 2, true);
    request[10] = false;  // one frame without a firing solution
    const Runs runs = recordBursts(64 * 2, dt, request);
    // Held again from frame 12: 13 more frames of hold, the burst starts at frame 25, the
    // trigger is first held at frame 26.
    EXPECT_EQ(runs.firstHeldFrame, 26);
}

TEST(GunBursts, NoRequestNoFire) {
    seedRandom(99);
    BurstTiming timing;
    for (int i = 0; i < 640; ++i) EXPECT_FALSE(timing.stepBursts(1.0f / 64.0f));
    EXPECT_FALSE(timing.firing);
    EXPECT_EQ(timing.aimHeldTime, 0.0f);
}

}  // namespace
}  // namespace zelmora

// ---- The laws on a real aircraft --------------------------------------------------------------

namespace zelmora {
namespace {

using testing::PilotWorld;

class LowLevelAITest : public ::testing::Test {
protected:
    Aircraft* me() {
        if (!mine) mine = world().fighter(1, {0, 1000, 0}, {-1, 0, 0});
        return mine;
    }
    AI& ai() { return PilotWorld::pilot(me()); }
    LowLevelAI& layer() {
        if (!law) law = std::make_unique<LowLevelAI>(ai());
        return *law;
    }
    // Made on first use: the scene tables build a fresh world per scene instead, and only one
    // world may exist at a time.
    PilotWorld& world() {
        if (!flying) flying = std::make_unique<PilotWorld>();
        return *flying;
    }
    std::unique_ptr<PilotWorld> flying;
    Aircraft* mine = nullptr;
    std::unique_ptr<LowLevelAI> law;
};

TEST_F(LowLevelAITest, BankToReadsTheAircraftsBank) {
    for (float bank : {0.3f, 0.6f, -0.2f}) {
        // Right side down by asin(bank).
        me()->setOrientation({-1, 0, 0}, {0, std::sqrt(1 - bank * bank), -bank});
        ASSERT_NEAR(me()->bankSine(), bank, 1e-5f);
        layer().bankTo(0);
        EXPECT_NEAR(layer().controls.aileron, clamp(-100 * bank, -50, 50), 1e-3f) << bank;
    }
}

TEST_F(LowLevelAITest, SteeringCases) {
    struct Case { const char* what; vector where; float aileron, elevator; };
    // Targets 1000 m out in our local axes (we fly along world -X, left is world +Z).
    const Case cases[] = {
        {"below on the left: roll hard left", {-800, -600, 10}, -50, 0},
        {"below on the right: roll hard right", {-800, -600, -10}, 50, 0},
        {"well off to the left: roll towards it", {-600, 0, 800}, -40, 0},
        // Rolling alone would never bring the nose round.
        {"well off to the left and high: roll and pull", {-600, 300, 700}, -50 * 700 / 969.54f,
         -1500 * 300 / 969.54f},
        {"off to the left and behind: roll and pull hard", {600, 0, 800}, -40, -30},
        {"nearly ahead and a little high: pull", {-995, 50, 0}, 0, -1500 * 50 / 996.25f},
        {"behind, a little to the left: hard pull", {600, 0, 100}, -20 * 100 / 608.28f, -30},
    };
    Aircraft* a = me();
    for (const Case& c : cases) {
        Entity* t = Entity::registerEntity(std::make_unique<Entity>());
        t->setPosition(a->position() + c.where);
        const Target r = Target::onPoint(*me(), t->id, {0, 0, 0});
        layer().controls.reset();
        layer().steer(r);
        EXPECT_NEAR(layer().controls.aileron, c.aileron, 0.01f) << c.what;
        EXPECT_NEAR(layer().controls.elevator, c.elevator, 0.01f) << c.what;
    }
}

TEST_F(LowLevelAITest, FineAimingRollsTowardsTheTargetWhateverTheTrim) {
    // A target a little to the left: with the lift towards our top, a roll to the left swings
    // the nose towards it; flying on the lift towards our belly, a roll to the right does. The
    // elevator's position says nothing about which: a type trimmed nose up holds level flight
    // pushing, and that once rolled the aircraft away into an inverted dive.
    struct Case { const char* what; float g, elevator, aileronSign; };
    const Case cases[] = {
        {"pulling, trimmed to fly level pushing", 1.0f, 15.0f, -1.0f},
        {"pulling, trimmed to fly level pulling", 1.0f, -5.0f, -1.0f},
        {"pulling hard", 4.0f, -30.0f, -1.0f},
        {"pushing, the lift towards the belly", -1.0f, 20.0f, 1.0f},
    };
    Aircraft* a = me();
    Entity* t = Entity::registerEntity(std::make_unique<Entity>());
    t->setPosition(a->position() + vector(-1000, 0, 10));
    for (const Case& c : cases) {
        me()->aero->setControls(c.elevator, 0, 0, 0);
        me()->gLoad = c.g;
        const Target r = Target::onPoint(*me(), t->id, {0, 0, 0});
        layer().controls.reset();
        layer().aimGuns(r);
        EXPECT_EQ(std::copysign(1.0f, layer().controls.aileron), c.aileronSign) << c.what;
        EXPECT_GT(std::fabs(layer().controls.aileron), 5.0f) << c.what;
    }
}

TEST_F(LowLevelAITest, MatchRollAndLevelWings) {
    struct Case { vector targetUp; float aileron; };
    const Case cases[] = {
        {{0, 1, 0}, 0}, {{0, 0.8f, 0.6f}, -30}, {{0, 0.8f, -0.6f}, 30},
        {{0, -1, -0.1f}, 20000}, {{0, -1, 0}, -20000},
    };
    for (const Case& c : cases) {
        Target t;
        t.targetUp = c.targetUp;
        layer().controls.reset();
        layer().matchRoll(t);
        EXPECT_NEAR(layer().controls.aileron, c.aileron, 1e-3f) << toString(c.targetUp);
    }
    layer().finishControls();
    EXPECT_EQ(layer().controls.aileron, -50.0f);
    me()->setOrientation({-1, 0, 0}, {0, std::sqrt(1 - 0.25f), -0.5f});
    layer().controls.reset();
    layer().levelWings();
    EXPECT_NEAR(layer().controls.aileron, -20.0f, 1e-3f);
}

TEST_F(LowLevelAITest, FinishControlsClampsAndEasesThePullInHardRolls) {
    struct Case { float elevator, aileron, rudder, elevatorOut, aileronOut, rudderOut; };
    const Case cases[] = {
        {-45, 40, 0, -35, 40, 0},     // eased by (40 - 10) / 3
        {-80, 100, 70, -36.67f, 50, 50},  // clamped to 50 first, then eased by 40 / 3
        {-45, 10, 0, -45, 10, 0},     // a gentle roll keeps the pull
        {25, 50, 0, 25, 50, 0},       // a small pull is not eased
    };
    for (const Case& c : cases) {
        layer().controls = {c.elevator, c.rudder, c.aileron};
        layer().finishControls();
        EXPECT_NEAR(layer().controls.elevator, c.elevatorOut, 0.01f) << c.elevator << " " << c.aileron;
        EXPECT_FLOAT_EQ(layer().controls.aileron, c.aileronOut);
        EXPECT_FLOAT_EQ(layer().controls.rudder, c.rudderOut);
    }
}

TEST_F(LowLevelAITest, NearStallReadsOnlyWingsTheTypeHas) {
    // A type with two wings (no aileron wings) is never near a stall, whatever the air does.
    Aircraft* glider = createAircraft(world().resource(
        "name Glider\nmass (0 0 0) 500 4 1 6\nradius 4\n"
        "wing (3 0 0) (0 1 0) 1 0.003\nwing (0 0 0) (0 1 0) 10 0\n",
        "glider"));
    ASSERT_NE(glider, nullptr);
    glider->setVelocity({0, -100, 0});  // air from below: a stall on every wing
    LowLevelAI glide(PilotWorld::pilot(glider));
    EXPECT_FALSE(glide.nearStall());
    glide.controls = {-40, 0, 0};
    glide.finishControls();
    EXPECT_EQ(glide.controls.elevator, -40.0f);
    // The fighter falling flat is near a stall and its pull is eased.
    me()->setVelocity({0, -100, 0});
    for (int i = 0; i < 3; ++i) world().frame(0.01f);
    EXPECT_TRUE(layer().nearStall());
    layer().controls = {-20, 0, 0};
    layer().finishControls();
    EXPECT_FLOAT_EQ(layer().controls.elevator, -18.0f);
}

TEST_F(LowLevelAITest, AParkedAircraftOnAutopilotGetsAFiniteThrottle) {
    me()->setVelocity({0, 0, 0});
    me()->engine->throttle = 0;
    me()->engine->targetThrottle = 0;
    ai().autopilot();
    ai().update(1.0f / 64);
    EXPECT_TRUE(std::isfinite(me()->engine->targetThrottle));
    EXPECT_GE(me()->engine->targetThrottle, 0.2f);
}

// A target 700 m dead ahead (inside the gun range) and another aircraft on the gun line, 500 m
// ahead unless told otherwise; the line is checked for 1000 m, and the fighters' spheres are 5 m
// across.
struct GunLine {
    const char* what;
    int blockerFaction;  // -1: nothing on the line
    bool blockerDestroyed;
    bool fires;
    vector blockerAt{-500, 1000, 0};
};

TEST_F(LowLevelAITest, FriendsOnTheLineOfFireHoldTheGuns) {
    const GunLine cases[] = {
        {"clear line", -1, false, true},
        {"a friend 500 m ahead", 1, false, false},
        {"an enemy 500 m ahead", 2, false, true},
        {"a neutral 500 m ahead", 0, false, true},
        {"the wreck of a friend", 1, true, true},
        {"a friend beside the line, its sphere across it", 1, false, false, {-500, 1000, 4.5f}},
        {"a friend beside the line, clear of it", 1, false, true, {-500, 1000, 5.5f}},
        {"a friend beyond the line's end, its sphere reaching back over it", 1, false, false, {-1004.5f, 1000, 0}},
        {"a friend beyond the line's end, clear of it", 1, false, true, {-1005.5f, 1000, 0}},
    };
    for (const GunLine& c : cases) {
        PilotWorld fresh;
        Aircraft* shooter = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* target = fresh.fighter(2, {-700, 1000, 0}, {-1, 0, 0});
        if (c.blockerFaction >= 0) {
            Aircraft* blocker = fresh.fighter(c.blockerFaction, c.blockerAt, {-1, 0, 0});
            if (c.blockerDestroyed) blocker->markDestroyed();
        }
        LowLevelAI guns(PilotWorld::pilot(shooter));
        guns.fireIfAimed(Target::onPoint(*shooter, target->id, {0, 0, 0}));
        EXPECT_EQ(guns.wantFire, c.fires) << c.what;
    }
}

TEST_F(LowLevelAITest, GunsNeedTheAimWithinTheRange) {
    struct Case { vector where; bool fires; };
    const Case cases[] = {
        {{-790, 1000, 0}, true}, {{-810, 1000, 0}, false}, {{-700, 1000, 50}, false},
    };
    for (const Case& c : cases) {
        PilotWorld fresh;
        Aircraft* shooter = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* target = fresh.fighter(2, c.where, {-1, 0, 0});
        LowLevelAI guns(PilotWorld::pilot(shooter));
        guns.fireIfAimed(Target::onPoint(*shooter, target->id, {0, 0, 0}));
        EXPECT_EQ(guns.wantFire, c.fires) << toString(c.where);
    }
}

TEST_F(LowLevelAITest, RocketPairsBetween300And1000MetresAtMostEveryHalfSecond) {
    Aircraft* shooter = createAircraft(world().resource(
        testing::fighterText(1) + "rocket (-1 0 0) 3 (0 -1 2) (0 -1 3) (0 -1 4)\n", "rockets"));
    shooter->setPosition({0, 1000, 0});
    shooter->rocketRack->reload();
    Entity* t = Entity::registerEntity(std::make_unique<Entity>());
    LowLevelAI rockets(PilotWorld::pilot(shooter));
    auto at = [&](float d) {
        t->setPosition({-d, 1000, 0});
        return Target::onPoint(*shooter, t->id, {0, 0, 0});
    };
    rockets.rocketClock = 1.0f;
    rockets.fireRocketsIfAimed(at(250));
    rockets.fireRocketsIfAimed(at(1100));
    EXPECT_EQ(shooter->rocketRack->remaining, 3);
    rockets.fireRocketsIfAimed(at(600));
    EXPECT_EQ(shooter->rocketRack->remaining, 2);
    for (int i = 0; i < 31; ++i) {  // 31/64 s: not yet half a second
        rockets.updateGuns(1.0f / 64);
        rockets.fireRocketsIfAimed(at(600));
    }
    EXPECT_EQ(shooter->rocketRack->remaining, 2);
    rockets.updateGuns(1.0f / 64);
    rockets.fireRocketsIfAimed(at(600));
    EXPECT_EQ(shooter->rocketRack->remaining, 1);
}

TEST_F(LowLevelAITest, ARocketCarrierWithoutGunsChecksItsLineAlongTheRockets) {
    // No cannon line: the gun direction is zero, and the friend on the rockets' line blocks.
    const std::string text = "name Bomber\nmass (0 0 0) 1000 6 1 8\nradius 5\n"
                             "wing (5 0 0) (0 1 0) 2.5 0.003\nwing (5 1 0) (0 0 1) 1.2 0.003\n"
                             "wing (0 0 -3) (0.012 1 0.08) 6 0.003\nwing (0 0 3) (0.012 1 -0.08) 6 0.003\n"
                             "wing (0 0 0) (0 0 1) 2 0\nrocket (-1 0 0) 2 (0 -1 2) (0 -1 3)\nfaction 1\n";
    Aircraft* bomber = createAircraft(world().resource(text, "bomber"));
    bomber->setPosition({0, 1000, 0});
    bomber->rocketRack->reload();
    ASSERT_FALSE(bomber->cannon->hasGuns);
    Aircraft* target = world().fighter(2, {-700, 1000, 0}, {-1, 0, 0});
    Aircraft* friendly = world().fighter(1, {-400, 1000, 0}, {-1, 0, 0});
    LowLevelAI rockets(PilotWorld::pilot(bomber));
    rockets.rocketClock = 1;
    rockets.fireRocketsIfAimed(Target::onPoint(*bomber, target->id, {0, 0, 0}));
    EXPECT_EQ(bomber->rocketRack->remaining, 2);
    friendly->setPosition({-400, 1000, 300});
    rockets.fireRocketsIfAimed(Target::onPoint(*bomber, target->id, {0, 0, 0}));
    EXPECT_EQ(bomber->rocketRack->remaining, 1);
}

TEST_F(LowLevelAITest, SnapShotTakesOnlyEnemyPlanesBetween100And600MetresAlongTheHeading) {
    struct Case { const char* what; vector where; int faction; bool airship; bool takes; };
    const Case cases[] = {
        {"300 m ahead", {-300, 1000, 0}, 2, false, true},
        {"50 m ahead: too near", {-50, 1000, 0}, 2, false, false},
        {"700 m ahead: too far", {-700, 1000, 0}, 2, false, false},
        {"300 m ahead, 20 degrees off", {-282, 1000, 103}, 2, false, false},
        {"an airship", {-300, 1000, 0}, 2, true, false},
        {"a friend", {-300, 1000, 0}, 1, false, false},
    };
    for (const Case& c : cases) {
        PilotWorld fresh;
        Aircraft* shooter = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* other = createAircraft(fresh.resource(
            testing::fighterText(c.faction) + (c.airship ? "gasbag (0 2 0) 1000 5\n" : ""),
            c.airship ? "ship" : "fighter"));
        other->setPosition(c.where);
        LowLevelAI snap(PilotWorld::pilot(shooter));
        EXPECT_EQ(snap.snapShot(*shooter), c.takes) << c.what;
        EXPECT_EQ(snap.wantFire, c.takes && std::fabs(c.where.z) < 1) << c.what;
    }
}

}  // namespace
}  // namespace zelmora
