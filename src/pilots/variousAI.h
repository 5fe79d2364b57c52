// The layers that carry out orders: steady flight (the autopilots, climb to safety, station
// keeping in formation) and the attacks (gun dog fight, rocket run, circling wait near a leader).
// Each overrides only `update`.
#pragma once

#include "framework/utils.h"
#include "pilots/lowLevelAI.h"

namespace zelmora {

// Holds the altitude, heading and airspeed the aircraft had when the order was given.
class AutopilotAI : public LowLevelAI {
public:
    explicit AutopilotAI(AI& ai);
    void update(float dt) override;

    float altitude = nan32;  // m
    float speed = nan32;     // m/s
    vector heading;          // horizontal unit vector of the course
    vector side;             // horizontal unit vector on the course's left
};

// The plane autopilot first, then a rudder and buoyancy-aware climb demand of its own.
class AirshipAutopilotAI : public AutopilotAI {
public:
    using AutopilotAI::AutopilotAI;
    void update(float dt) override;
};

// Fixed bank and climb rate (the title fly-by and scripts steer it by writing them); the
// throttle is the one stored when the order was given.
class SimpleAutopilotAI : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    void update(float dt) override;

    float climbRate = 0.0f;  // m/s
    float bank = 0.0f;       // sine of the bank angle
    float altitude = 0.0f;   // m, held when holdAltitude
    bool holdAltitude = false;
};

// Flies an undamaged aircraft out of a spin (slow, sinking and slewing round, as a collision
// can leave it): the stick forward and the rudder against the yaw at full throttle, until it
// flies again.
class SpinRecoveryAI : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    void update(float dt) override;
};

// Takes over below -800 m, or in a dive that will be there within `lookAhead`, and hands back
// above -500 m: wings level, lift side up, then a climb.
class ClimbToSafetyAI : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    void update(float dt) override;

    bool engaged = false;
    // The climb rate asked for, as a share of forward speed.
    static constexpr float recoveryClimbRatio = 0.15f;
    // How far ahead (s) a dive's sink is judged.
    static constexpr float lookAhead = 1.0f;

private:
    void rollUpright();
};

// Station keeping on a leader: offset in its horizontal frame (x forward, y up, z its left).
class FormationAI : public LowLevelAI {
public:
    FormationAI(AI& ai, int leaderId, vector offset);
    void update(float dt) override;

    vector offset;
    int leaderId = 0;

private:
    void keepDistance(const Target& t);
};

class DogFightAI : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    void update(float dt) override;

    // Where the throttle holds an attacker behind a plane in its sights (m).
    static constexpr float firingDistance = 300.0f;
    bool extending = false;  // the last frame extended
    // An extension ran out: the turn back is flown until the target is within 60 degrees of
    // the nose, before another extension may start.
    bool turningBack = false;

    // A target this many radians of turn away from flying on steadily over the time to cut it
    // off turns too hard for its path to be foreseen.
    static constexpr float steadyTurn = 0.6f;
    // A target whose angular velocity has stayed within `turnTolerance` (rad/s) of one that
    // differs from flying straight by more than that, for `heldTurnTime` (s), holds its turn,
    // and is cut off `heldTurnCutOffSteps` steps ahead (`Target::cutOff`) instead of two.
    static constexpr float turnTolerance = 0.01f;
    static constexpr float heldTurnTime = 3.0f;
    static constexpr int heldTurnCutOffSteps = 3;
    // A target on our tail (its nose within this cosine of us) with a friend after it, within
    // `dragFriendRange` (m) and pointing at it within `dragFriendCosine`, is dragged straight.
    static constexpr float dragTailCosine = 0.8f;
    static constexpr float dragFriendRange = 1000.0f;
    static constexpr float dragFriendCosine = 0.9f;
    int turnOf = 0;          // the target whose turn is watched
    vector heldTurn;         // its angular velocity when the present turn began (rad/s)
    float turnHeldFor = 0;   // s
    [[nodiscard]] bool targetHoldsATurn() const {
        return turnHeldFor >= heldTurnTime && length(heldTurn) > turnTolerance;
    }

private:
    void closeTo(const Target& t);
    [[nodiscard]] bool worthCuttingOff(const Target& t) const;
    [[nodiscard]] bool dragsForAFriend(const Target& t) const;
    void watchTurn(const Entity& target, float dt);
};

class RocketAttackAI : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    void update(float dt) override;
};

// Circles the leader at cruise speed.
class KeepOnBeamAI : public LowLevelAI {
public:
    KeepOnBeamAI(AI& ai, int leaderId);
    void update(float dt) override;

    int leaderId = 0;
};

// The bank target of the plane autopilot: f and s are the course and its left side against our
// horizontal forward axis.
[[nodiscard]] float autopilotBank(float f, float s);
// Climb-rate target and gain of the plane autopilot for a height error (m, positive: too low).
[[nodiscard]] float autopilotClimbRate(float heightError, float maxClimbRatio, float forwardSpeed);
[[nodiscard]] float autopilotGain(float heightError);

}  // namespace zelmora
