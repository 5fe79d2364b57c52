#include "pilots/avoidanceAI.h"

#include <cmath>

#include "framework/entity.h"
#include "pilots/ai.h"
#include "pilots/target.h"

namespace zelmora {

namespace {
double preciseDot(vector a, vector b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// The first touch of two spheres that the closing may bring together within the horizon. Kept
// out of line, so that the two quick answers before it are made inside the reflex's loop over
// its neighbours, which ask for them a million times in a two-minute battle of 64.
[[gnu::noinline]] float firstTouch(vector relativePosition, vector relativeVelocity, float reach,
                                   float horizon) {
    // Solved in double: over a 5 s look-ahead the terms of the discriminant reach 1e12 and
    // cancel, which single precision cannot resolve.
    const double a = preciseDot(relativeVelocity, relativeVelocity);
    const double b = 2.0 * preciseDot(relativeVelocity, relativePosition);
    const double c = preciseDot(relativePosition, relativePosition) - double(reach) * reach;
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) return -1.0f;
    const double root = std::sqrt(d);
    const double lo = (-b - root) / (2.0 * a);
    const double hi = (-b + root) / (2.0 * a);
    if (lo > 0.0 && lo < horizon) return static_cast<float>(lo);
    if (hi > 0.0 && hi < horizon) return static_cast<float>(hi);
    return -1.0f;
}
}  // namespace

float timeToCollision(vector relativePosition, vector relativeVelocity, float reach,
                      float horizon) {
    const float distance = length(relativePosition);
    if (distance < reach) return 0.0f;
    // Farther apart than the closing can cover within the horizon: no touch. Most neighbours
    // are; the margin is far above what the rounding of either test can be.
    if (distance > reach + length(relativeVelocity) * horizon + 1.0f + 1e-3f * distance) return -1.0f;
    return firstTouch(relativePosition, relativeVelocity, reach, horizon);
}

float timeToCollision(const Entity& a, const Entity& b, float horizon) {
    return timeToCollision(a.position() - b.position(), a.velocity() - b.velocity(),
                           a.radius + b.radius, horizon);
}

float avoidanceElevator(bool threatBelow, float time) {
    const float strength = 50.0f * (1.0f - time / 2.0f);
    return threatBelow ? -strength : strength;
}

bool threatBelow(const Entity& us, const Entity& threat) {
    // Judged by each pilot's own wing plane, two aircraft that meet nose to nose (the usual
    // gun pass: each aims at the other) see each other on the same side, just below or just
    // above the nose, and both dodge the same way into each other. Judged across the plane
    // that the two wing planes share, what one sees below the other sees above, and the pair
    // always splits; a dead-level meeting is settled by the ids.
    const vector ourUp = us.localToWorldDir({0, 1, 0});
    vector common = ourUp + threat.localToWorldDir({0, 1, 0});
    if (!(length(common) > 1e-3f)) common = ourUp;  // back to back: our own wing plane
    const float side = dot(threat.position() - us.position(), common);
    if (side != 0.0f) return side < 0.0f;
    return threat.id > us.id;
}

AvoidanceAI::AvoidanceAI(AI& ai) : LowLevelAI(ai) {}

void AvoidanceAI::findThreat(float horizon) {
    threatId = 0;
    threatTime = -1.0f;
    // Our own motion once, not once for each neighbour.
    const vector position = aircraft.position();
    const vector velocity = aircraft.velocity();
    for (int id : ai.neighbourIds) {
        const Entity* other = Entity::get(id);
        // Small things (wheels, debris) are not worth a dodge.
        if (!other || other->radius < 0.5f * aircraft.radius) continue;
        const float t = timeToCollision(position - other->position(), velocity - other->velocity(),
                                        aircraft.radius + other->radius, horizon);
        if (t == -1.0f) continue;
        if (threatId == 0 || t < threatTime) {
            threatId = id;
            threatTime = t;
        }
    }
}

void AvoidanceAI::update(float dt) {
    findThreat(2.0f);
    if (threatId == 0) return;
    const Target t = Target::onPoint(aircraft, threatId, {0, 0, 0});
    if (!t.valid) return;
    controls.reset();
    controls.elevator = avoidanceElevator(threatBelow(aircraft, *t.target), threatTime);
    throttle = 1.0f;
    applyControls(dt);
}

}  // namespace zelmora
