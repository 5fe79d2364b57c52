// The toolbox every computer-pilot layer is made of: proportional control laws that build a
// demand for elevator, rudder, aileron and throttle, and the gun-burst and rocket timing.
//
// Signs: demands run from -50 to +50; a negative elevator raises the nose; a positive aileron
// rolls towards the right (it increases the bank sine); bank targets are sines of the bank angle.
#pragma once

namespace zelmora {

// ---- The control laws as plain functions of the numbers they read --------------------------

// Aileron that rolls towards a bank target.
[[nodiscard]] float bankAileron(float bank, float bankSine);
// Elevator that chases a climb rate (m/s) with a proportional gain, clamped to +-limit.
[[nodiscard]] float climbRateElevator(float climbRate, float verticalVelocity, float limit,
                                      float gain);
// Speed held by pitch: too slow asks for a descent, too fast for a climb (m/s of climb).
[[nodiscard]] float climbRateForSpeed(float speed, float forwardSpeed);
// The slow running average of the engine's actual throttle.
[[nodiscard]] float nextThrottleEstimate(float estimate, float actualThrottle);
// Throttle for an airspeed, in [0.2, 1]. `airspeed` is the length of our velocity.
[[nodiscard]] float speedThrottle(float speed, float airspeed, float estimate);
// Throttle that holds `wanted` metres behind a point moving with the target, in [0, 1.2].
[[nodiscard]] float keepDistanceThrottle(float targetForwardSpeed, float ourForwardSpeed,
                                         float distance, float wanted, float estimate);
// Bank target of the circling climb. f and s: the target direction against our horizontal
// forward and side axes; without a target the turn is a steady +0.7.
[[nodiscard]] float circlingBank(bool haveTarget, float f, float s);
// Whether a target `height` metres above us at `range` can be reached without circling up.
[[nodiscard]] bool reachable(float height, float range, bool ahead, float maxClimbRatio,
                             float forwardSpeed);

// ---- Gun bursts ---------------------------------------------------------------------------

// Bursts last 0.3 to 0.6 s with pauses of 0.3 to 0.4 s, and a burst starts only once the aim
// has been held for more than 0.2 s.
struct BurstTiming {
    bool wantFire = false;     // guns requested this frame
    bool firing = false;       // a burst is under way
    float burstTimer = 0.0f;   // s left in the burst
    float aimHeldTime = 0.0f;  // s the request has been held without a break
    float pauseTimer = 0.0f;   // s left in the pause between bursts

    // One frame of timing; returns whether the trigger is held in this frame.
    bool stepBursts(float dt);
};

}  // namespace zelmora
