// The toolbox every computer-pilot layer is made of: proportional control laws that build a
// demand for elevator, rudder, aileron and throttle, and the gun-burst and rocket timing.
//
// Signs: demands run from -50 to +50; a negative elevator raises the nose; a positive aileron
// rolls towards the right (it increases the bank sine); bank targets are sines of the bank angle.
#pragma once

#include "flight/controls.h"
#include "framework/utils.h"
#include "pilots/target.h"

namespace zelmora {

class AI;
class Aircraft;
class Entity;

// Every demand runs from -fullDeflection to +fullDeflection, full stick to full stick.
inline constexpr float fullDeflection = 50.0f;
// Holding a speed, or a fixed climb rate, by pitch: the elevator's limit and its gain on the
// climb-rate error.
inline constexpr float speedPitchLimit = 30.0f;
inline constexpr float speedPitchGain = 0.75f;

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

// ---- The layer base ------------------------------------------------------------------------

// Each order behaviour, the avoidance reflex and climb to safety derive from it and override only
// `update`. A layer builds `controls` and `throttle` each frame and hands them over with
// `applyControls`; one that returns before that leaves the aircraft's controls where they were.
// A plain LowLevelAI is the do-nothing behaviour of a pilot without an order.
class LowLevelAI : public BurstTiming {
public:
    explicit LowLevelAI(AI& ai);
    virtual ~LowLevelAI() = default;
    LowLevelAI(const LowLevelAI&) = delete;
    LowLevelAI& operator=(const LowLevelAI&) = delete;

    virtual void update(float dt);

    // Moves the control surfaces towards the demand at their rate limits and sets the engine's
    // target; marks the pilot's controls as taken this frame.
    void applyControls(float dt);
    // Gun timing, run every frame by the pilot whatever layer flew.
    void updateGuns(float dt);

    void bankTo(float bank);
    void pitchForClimbRate(float climbRate, float limit, float gain);
    void holdSpeedByPitch(float speed);
    // Pursuit: roll the target onto the lift line, then pull it onto the nose.
    void steer(const Target& t);
    // The pull of the pursuit: the target's height over the wing plane onto the nose, or a hard
    // pull for a target behind.
    void pullTowards(const Target& t);
    // Fine aiming once the target is near the nose.
    void aimGuns(const Target& t);
    // Clamps the demand, eases the pull in hard rolls and near a stall.
    void finishControls();
    [[nodiscard]] bool nearStall() const;
    [[nodiscard]] bool canReach(const Target& t) const;
    void matchRoll(const Target& t);
    void levelWings();
    // Fine gun aiming with the target's roll matched within 2000 m, wings level beyond.
    void aimGunsAndRoll(const Target& t);
    void throttleForSpeed(float speed);
    void throttleToKeep(const Target& t, float distance);
    // A banked turn around the target at a held speed; -1 means the type's cruise speed.
    void climbTowards(const Target& t, float speed);
    void fireIfAimed(const Target& t);
    // An opportunistic shot at an enemy plane near `reference`'s heading; false when none.
    bool snapShot(Entity& reference);
    void fireRocketsIfAimed(const Target& t);
    // No friend's bounding sphere on the gun line within `length` metres.
    [[nodiscard]] bool lineOfFireClear(float length) const;

    AI& ai;
    Aircraft& aircraft;
    Controls controls;
    float rocketClock = 0.0f;       // s since this behaviour last fired a rocket pair
    float throttle = 1.0f;          // demand handed to the engine
    float throttleEstimate = 1.0f;  // slow average of the engine's actual throttle

    [[nodiscard]] bool hasGuns() const;

protected:
    [[nodiscard]] bool lineOfFireClear(float length, vector localDirection) const;
};

}  // namespace zelmora
