#include "presentation/cameraClipping.h"

#include <ode/ode.h>

#include <memory>

#include "flight/aircraft.h"
#include "flight/island.h"
#include "flight/world.h"
#include "framework/physics.h"
#include "presentation/cameras.h"

namespace zelmora {

namespace {
// The one capsule the tests reshape, in no space. It lives with the world (so that it goes
// before the physics engine does), made on first use.
class ClippingCapsule : public LevelPart {
public:
    std::unique_ptr<Geom> capsule = Geom::capsule(nullptr, 1, 1);
};

constexpr float capsuleRadius = 0.3f;
constexpr int32_t maxTries = 100;
// A camera this close to its focus has no line to clip (and a capsule no axis).
constexpr float shortest = 1e-4f;

bool touches(Geom& capsule, const Geom* other) {
    if (!other || !other->id) return false;
    dContactGeom contact;
    return dCollide(capsule.id, other->id, 1, &contact, sizeof(contact)) > 0;
}
}  // namespace

bool segmentCollides(vector from, vector to, int32_t ignoreId) {
    if (!World::exists()) return false;
    Geom& capsule = *World::current().part<ClippingCapsule>().capsule;
    capsule.setCapsuleBetween(from, to, capsuleRadius);
    bool hit = false;
    // An island whose bounding sphere the capsule cannot reach is not worth a mesh test.
    const vector middle = (from + to) * 0.5f;
    const float reach = length(to - from) * 0.5f + capsuleRadius;
    for (const auto& [id, island] : islands()) {
        if (length(island->position() - middle) > island->radius + reach) continue;
        hit |= touches(capsule, island->geom.get());
    }
    for (Aircraft* a : allAircraft()) {
        if (a->id == ignoreId) continue;
        if (!(length(a->position() - to) <= a->radius)) continue;
        hit |= touches(capsule, a->geom.get());
    }
    return hit;
}

void clipCamera(OrbitingCamera& camera) {
    const vector focus = camera.focus;
    float len = length(camera.position - focus);
    if (!std::isfinite(len) || len < shortest) return;
    const vector dir = normalize(camera.position - focus);
    vector candidate = camera.position;
    for (int32_t i = 0; i < maxTries; ++i) {
        candidate = focus + dir * len;
        if (!segmentCollides(focus, candidate, camera.followedId)) break;
        len *= 0.9f;
    }
    camera.position = candidate;
}

}  // namespace zelmora
