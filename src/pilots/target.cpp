#include "pilots/target.h"

#include <algorithm>
#include <cmath>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "flight/cannon.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/physics.h"

namespace zelmora {

void Target::setup(Entity& observer_, int targetId) {
    observer = &observer_;
    target = Entity::get(targetId);
    if (!target) {
        valid = false;
        return;
    }
    valid = true;
    relative = target->position() - observer->position();
    range = length(relative);
}

void Target::compute(vector offset) {
    const vector aimPoint = target->position() + offset;
    worldDelta = aimPoint - observer->position();
    distance = length(worldDelta);
    worldDir = worldDelta / distance;
    localDelta = observer->worldToLocalDir(worldDelta);
    localDir = localDelta / distance;
    targetUp = observer->worldToLocalDir(target->localToWorldDir({0, 1, 0}));
}

bool Target::weAreFaster() const {
    if (!isAircraft(*target)) return true;
    if (!isAircraft(*observer)) return false;
    const auto& ours = static_cast<const Aircraft&>(*observer).resource;
    const auto& theirs = static_cast<const Aircraft&>(*target).resource;
    return theirs->topSpeed < ours->topSpeed;
}

Target Target::onPoint(Entity& observer, int targetId, vector localPoint) {
    Target t;
    t.setup(observer, targetId);
    if (t.valid) t.compute(t.target->localToWorldDir(localPoint));
    return t;
}

Target Target::intercept(Entity& observer, const Cannon& cannon, int targetId, float leadFactor) {
    Target t;
    t.setup(observer, targetId);
    if (!t.valid) return t;
    const vector motion = t.target->velocity() - observer.velocity();
    t.compute(motion * interceptTime(t.relative, motion, cannon.muzzleSpeed) * leadFactor);
    return t;
}

vector turningDisplacement(vector velocity, vector angularVelocity, float time) {
    const float rate = length(angularVelocity);
    if (!(rate * time > 1e-4f)) return velocity * time;
    const vector axis = angularVelocity / rate;
    const vector along = axis * dot(velocity, axis);
    const vector across = velocity - along;
    const float angle = rate * time;
    return along * time + across * (std::sin(angle) / rate) +
           cross(axis, velocity) * ((1.0f - std::cos(angle)) / rate);
}

float cutOffTime(float distance, float speed) {
    return std::min(distance / std::max(speed, 1.0f), 30.0f);
}

Target Target::cutOff(Entity& observer, int targetId, int steps) {
    Target t;
    t.setup(observer, targetId);
    if (!t.valid) return t;
    // The time to the target's present place, then to where it will be by then, and so on.
    const float speed = length(observer.velocity());
    const vector v = t.target->velocity();
    const vector w = t.target->angularVelocity();
    float time = cutOffTime(t.range, speed);
    for (int step = 1; step < steps; ++step) {
        time = cutOffTime(length(t.relative + turningDisplacement(v, w, time)), speed);
    }
    t.compute(turningDisplacement(v, w, time));
    return t;
}

float rocketFlightTime(float distance, float launchSpeed, float acceleration) {
    // distance = launchSpeed t + acceleration t^2 / 2
    if (!(acceleration > 0.0f)) return leadTime(distance, launchSpeed);
    const float t = (std::sqrt(sqr(launchSpeed) + 2.0f * acceleration * distance) - launchSpeed) / acceleration;
    return std::isfinite(t) ? t : 2.0f;
}

Target Target::rocketIntercept(Entity& observer, const RocketRack& rack, int targetId) {
    Target t;
    t.setup(observer, targetId);
    if (!t.valid) return t;
    const AircraftResource* rocket = rack.rocketResource;
    const float acceleration =
        rocket && rocket->mass.mass > 0.0 ? rocket->maxThrust / static_cast<float>(rocket->mass.mass) : 0.0f;
    // The rockets leave with the launcher's speed and their own, and gain their motor's
    // acceleration: the time to the target's present place, then to where it will be by then.
    const float launchSpeed = length(observer.velocity()) + rocketLaunchSpeed;
    const vector motion = t.target->velocity();
    float time = rocketFlightTime(t.range, launchSpeed, acceleration);
    time = rocketFlightTime(length(t.relative + motion * time), launchSpeed, acceleration);
    vector offset = motion * time + vector(0, 0.5f * gravityAcceleration * sqr(time), 0);
    // The nose is aimed, but the rockets' fins turn them to where they move through the air, the
    // launcher's own velocity plus their launch along the rack: that line is what must point at
    // the meeting place.
    const vector launch =
        observer.velocity() + observer.localToWorldDir(normalize(rack.dir)) * rocketLaunchSpeed;
    if (isFinite(launch) && length(launch) > 0.0f) {
        offset += (observer.forward() - normalize(launch)) * length(t.relative + offset);
    }
    t.compute(offset);
    return t;
}

Target Target::formationPoint(Entity& observer, int leaderId, vector lookAhead, vector slot) {
    Target t;
    t.setup(observer, leaderId);
    if (!t.valid) return t;
    const Entity& leader = *t.target;
    vector p = leader.horizontalForward() * slot.x + vector(0, 1, 0) * slot.y +
               leader.horizontalSide() * slot.z;
    p += leader.localToWorldDir(lookAhead);
    p.y += formationHeightCorrection(t.relative.y + slot.y);
    t.compute(p);
    return t;
}

}  // namespace zelmora
