#include "pilots/target.h"

#include <cmath>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "flight/cannon.h"
#include "framework/entity.h"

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
    if (target->kind != "aircraft") return true;
    if (observer->kind != "aircraft") return false;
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

float leadTime(float range, float muzzleSpeed) {
    const float t = range / muzzleSpeed;
    if (!std::isfinite(t)) return 2.0f;
    return t > 2.0f ? 2.0f : t;
}

Target Target::intercept(Entity& observer, const Cannon& cannon, int targetId, float leadFactor) {
    Target t;
    t.setup(observer, targetId);
    if (!t.valid) return t;
    const float lead = leadTime(t.range, cannon.muzzleSpeed);
    t.compute((t.target->velocity() - observer.velocity()) * lead * leadFactor);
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
