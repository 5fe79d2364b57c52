#include "pilots/avoidanceSpace.h"

#include <ode/ode.h>

#include <algorithm>
#include <limits>

#include "flight/aircraft.h"
#include "framework/entity.h"
#include "framework/physics.h"
#include "pilots/ai.h"

namespace zelmora {

namespace {
void avoidanceNearCallback(void* data, dGeomID o1, dGeomID o2) {
    Geom* a = Geom::fromId(o1);
    Geom* b = Geom::fromId(o2);
    if (!a || !b || !a->entity || !b->entity) return;
    static_cast<AvoidanceSpace*>(data)->pair(*a->entity, *b->entity);
}
}  // namespace

AvoidanceSpace::AvoidanceSpace() { makeSpace(); }

AvoidanceSpace::~AvoidanceSpace() {
    if (space) dSpaceDestroy(space);
}

void AvoidanceSpace::makeSpace() {
    space = dHashSpaceCreate(nullptr);
    // Capsules are at least an aircraft across (10 m and more) and mostly hundreds of metres
    // long (5 s of flight): cells from 16 m to 2 km keep the hash lookups few.
    dHashSpaceSetLevels(space, 4, 11);
    // The capsules belong to their entities, which delete them; the space only holds them.
    dSpaceSetCleanup(space, 0);
}

void AvoidanceSpace::reset() {
    if (space) dSpaceDestroy(space);
    makeSpace();
}

void AvoidanceSpace::collide() {
    for (const auto& [id, e] : Entity::entityRegistry()) {
        if (e->avoidable) add(*e);
    }
    CollisionPass pass(space);
    dSpaceCollide(space, this, &avoidanceNearCallback);
}

void AvoidanceSpace::add(Entity& e) {
    if (AI* pilot = pilotOf(e)) {
        pilot->neighbourIds.clear();
        pilot->neighbourDistances.clear();
    }
    const vector p = e.position();
    const vector v = e.velocity();
    const bool usable = e.alive && e.active && isFinite(p) && isFinite(v) && e.radius > 0.0f;
    if (!e.avoidanceGeom) {
        if (!usable) return;
        e.avoidanceGeom = Geom::capsule(space, 1.0f, 1.0f);
        e.avoidanceGeom->addCategory(1);
        e.avoidanceGeom->addCollides(1);
        e.avoidanceGeom->setEntity(&e);
    }
    Geom& capsule = *e.avoidanceGeom;
    // A wreck (disabled where it died) or a body that blew up to NaN takes no part: its capsule
    // leaves the search instead of handing the broad phase boxes it cannot sort.
    if (!usable) {
        capsule.disable();
        return;
    }
    if (dGeomGetSpace(capsule.id) != space) dSpaceAdd(space, capsule.id);
    capsule.enable();
    vector end = p + v * avoidanceLookAhead;
    // A parked or hovering entity sweeps a sphere: equal ends keep the capsule's last rotation
    // instead of asking for the direction of a zero-length axis.
    if (length(end - p) < 1e-3f) end = p;
    capsule.setCapsuleBetween(p, end, e.radius);
}

void AvoidanceSpace::addNeighbour(Entity& owner, Entity& other) {
    AI* pilot = pilotOf(owner);
    if (!pilot) return;
    const vector d = other.position() - owner.position();
    const float distance = dot(d, d);
    auto& ids = pilot->neighbourIds;
    auto& distances = pilot->neighbourDistances;
    // Ids written by anyone else (a test, a reset) count as the farthest.
    distances.resize(ids.size(), std::numeric_limits<float>::infinity());
    if (ids.size() < maxNeighbours) {
        ids.push_back(other.id);
        distances.push_back(distance);
        return;
    }
    // Full: the nearer one takes the place of the farthest (a NaN distance never wins).
    const auto farthest = std::max_element(distances.begin(), distances.end());
    if (!(distance < *farthest)) return;
    const auto at = farthest - distances.begin();
    ids[static_cast<size_t>(at)] = other.id;
    *farthest = distance;
}

void AvoidanceSpace::pair(Entity& a, Entity& b) {
    addNeighbour(a, b);
    addNeighbour(b, a);
}

}  // namespace zelmora
