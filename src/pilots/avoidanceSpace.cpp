#include "pilots/avoidanceSpace.h"

#include <ode/ode.h>

#include <algorithm>
#include <limits>

#include "flight/aircraft.h"
#include "framework/entity.h"
#include "framework/physics.h"
#include "pilots/ai.h"

namespace zelmora {

AvoidanceSpace::AvoidanceSpace() { makeSpace(); }

AvoidanceSpace::~AvoidanceSpace() {
    if (space) dSpaceDestroy(space);
}

void AvoidanceSpace::makeSpace() {
    // Capsules are at least an aircraft across (10 m and more) and mostly hundreds of metres
    // long (5 s of flight): sorting their boxes along one axis finds the pairs with far less
    // work than hashing each into the cells of several levels.
    space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XZY);
    // The capsules belong to their entities, which delete them; the space only holds them.
    dSpaceSetCleanup(space, 0);
}

void AvoidanceSpace::reset() {
    if (space) dSpaceDestroy(space);
    makeSpace();
}

void AvoidanceSpace::collide() {
    members.clear();
    for (const auto& [id, e] : Entity::entityRegistry()) {
        if (e->avoidable) add(*e);
    }
    CollisionPass pass(space);
    candidatePairs(space, pairs);
    for (const CandidatePair& p : pairs) {
        const Geom* a = Geom::fromId(p.first);
        const Geom* b = Geom::fromId(p.second);
        if (a && b && a->entity && b->entity) pair(*a->entity, *b->entity);
    }
}

const AvoidanceSpace::Member* AvoidanceSpace::member(const Entity& e) const {
    const auto found = std::lower_bound(members.begin(), members.end(), e.id,
                                        [](const Member& m, int32_t id) { return m.id < id; });
    return found != members.end() && found->id == e.id && found->entity == &e ? &*found : nullptr;
}

void AvoidanceSpace::add(Entity& e) {
    AI* pilot = pilotOf(e);
    if (pilot) {
        pilot->neighbourIds.clear();
        pilot->neighbourDistances.clear();
    }
    const vector p = e.position();
    // The sweep adds in id order; only those are looked up again by their pairs.
    if (members.empty() || members.back().id < e.id) members.push_back({e.id, &e, pilot, p});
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
    // Each pair asks for two pilots and two positions: those of this sweep's members are read
    // once, when their capsules are placed.
    const Member* ours = member(owner);
    AI* pilot = ours ? ours->pilot : pilotOf(owner);
    if (!pilot) return;
    const Member* theirs = member(other);
    const vector d = (theirs ? theirs->position : other.position()) - (ours ? ours->position : owner.position());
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
