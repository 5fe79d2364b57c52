#include "pilots/lowLevelAI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/utils.h"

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
