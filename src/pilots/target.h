// The aiming solution from one entity (an AI's aircraft or a turret) to a point on another: a
// plain value built several times per pilot per frame and never kept across frames, because
// the two entity pointers are only good for the decision at hand.
#pragma once

#include <cmath>

#include "framework/utils.h"

namespace zelmora {

class Entity;
class Cannon;
class RocketRack;

struct Target {
    bool valid = false;  // the id resolved to a live, active entity; nothing else counts without
    float distance = nan32;  // observer to the aim point
    float range = nan32;     // centre to centre
    vector worldDelta;       // aim point minus observer, world axes
    vector worldDir;
    vector relative;         // target centre minus observer, world axes, no aim offset
    vector localDelta;       // worldDelta in the observer's axes
    vector localDir;         // x < 0 in front, y > 0 above, z > 0 on the observer's left
    vector targetUp;         // the target's up axis in the observer's axes
    Entity* target = nullptr;
    Entity* observer = nullptr;

    void setup(Entity& observer, int targetId);
    // The aim point is the target's position plus `offset` (world axes).
    void compute(vector offset);

    // Strict comparisons on localDir, false for NaN. ahead(-0.94): within about 20 degrees.
    [[nodiscard]] bool ahead(float c) const { return localDir.x < c; }
    [[nodiscard]] bool below(float c) const { return localDir.y < c; }
    [[nodiscard]] bool leftOf(float c) const { return localDir.z > c; }
    // True against anything that is not an aircraft; otherwise whether the target's type is
    // slower than the observer's (equal speeds: false).
    [[nodiscard]] bool weAreFaster() const;

    // A point fixed on the target, given in the target's axes.
    [[nodiscard]] static Target onPoint(Entity& observer, int targetId, vector localPoint);
    // The target's centre moved by the relative velocity over the rounds' flight time to the
    // meeting point (`interceptTime`, at most 2 s), scaled by leadFactor.
    [[nodiscard]] static Target intercept(Entity& observer, const Cannon& cannon, int targetId,
                                          float leadFactor);
    // Where the target will be, flying on in its present turn, by the time we could be there
    // at our present speed: the time to its present place (`cutOffTime`), then the time to
    // where it will be by then, and so on, `steps` times in all. Against a faster target each
    // step reaches further round its turn.
    [[nodiscard]] static Target cutOff(Entity& observer, int targetId, int steps = 2);
    // Where the rack's rockets meet the target: its centre moved by the relative velocity over
    // the rockets' flight time, and raised by what they fall in that time.
    [[nodiscard]] static Target rocketIntercept(Entity& observer, const RocketRack& rack, int targetId);
    // A slot in the leader's horizontal frame (x forward, y up, z its left), pushed along the
    // leader's axes by lookAhead and raised or lowered towards the slot's height.
    [[nodiscard]] static Target formationPoint(Entity& observer, int leaderId, vector lookAhead,
                                               vector slot);
};

// Bullet flight time for the lead: range / muzzle speed, capped at 2 s; a gun without a usable
// muzzle speed (0 or not a number) gets the cap instead of poisoning the aim with NaN.
[[nodiscard]] inline float leadTime(float range, float muzzleSpeed) {
    const float t = range / muzzleSpeed;
    if (!std::isfinite(t)) return 2.0f;
    return t > 2.0f ? 2.0f : t;
}
// The rounds' flight time (s) to where a target `relative` to us (world axes) meets them, moving
// at `motion` relative to us; at most the cap of `leadTime`. Inline: every gun pilot asks it
// every frame.
[[nodiscard]] inline float interceptTime(vector relative, vector motion, float muzzleSpeed) {
    // The rounds fly to where the target will be, not to where it is: led by the flight time to
    // its present range, a pass closing at 350 m/s was led 40 % too far sideways and the guns
    // opened beyond 1000 m, so that a jet's head-on passes at a Yak that turns to face it hit it
    // about once in a hundred passes. The meeting is where |relative + motion t| = muzzleSpeed t.
    const float a = dot(motion, motion) - sqr(muzzleSpeed);
    const float b = 2.0f * dot(relative, motion);
    const float c = dot(relative, relative);
    // Rounds no faster than the target never catch it; the cap stands in.
    if (!(a < 0.0f)) return leadTime(length(relative), muzzleSpeed);
    const float time = (-b - std::sqrt(b * b - 4.0f * a * c)) / (2.0f * a);
    return leadTime(time * muzzleSpeed, muzzleSpeed);
}
// The time (s) to cover `distance` at `speed`, at most 30 s.
[[nodiscard]] float cutOffTime(float distance, float speed);
// How far a body flying `velocity` and turning at `angularVelocity` (world axes, rad/s) moves in
// `time` seconds, its turn held steady.
[[nodiscard]] vector turningDisplacement(vector velocity, vector angularVelocity, float time);
// Flight time (s) of a rocket that leaves its launcher at `launchSpeed` and gains
// `acceleration` m/s every second, until it is `distance` metres from the launcher; the cap of
// `leadTime` where it never gets there.
[[nodiscard]] float rocketFlightTime(float distance, float launchSpeed, float acceleration);
// The height correction of a formation point for a slot `slotHeight` metres above the observer.
[[nodiscard]] inline float formationHeightCorrection(float slotHeight) {
    return clamp(50.0f * slotHeight, -10.0f, 100.0f);
}

}  // namespace zelmora
