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
    // The pairs come by their owners' ids, the members are in id order: two cursors find each
    // pair's members without a search.
    size_t first = 0;
    size_t second = 0;
    int32_t run = 0;
    for (const CandidatePair& p : pairs) {
        const Geom* a = Geom::fromId(p.first);
        const Geom* b = Geom::fromId(p.second);
        if (!a || !b || !a->entity || !b->entity) continue;
        while (first < members.size() && members[first].id < p.firstId) ++first;
        if (p.firstId != run) {
            run = p.firstId;
            second = first;
        }
        while (second < members.size() && members[second].id < p.secondId) ++second;
        const Member* ma = first < members.size() && members[first].entity == a->entity ? &members[first] : nullptr;
        const Member* mb = second < members.size() && members[second].entity == b->entity ? &members[second] : nullptr;
        // An entity that left the sweep (no longer avoidable) with its capsule still in the
        // space is read afresh.
        const Member ea = ma ? *ma : Member{a->entity->id, a->entity, pilotOf(*a->entity), a->entity->position()};
        const Member eb = mb ? *mb : Member{b->entity->id, b->entity, pilotOf(*b->entity), b->entity->position()};
        offer(ea, eb);
        offer(eb, ea);
    }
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
    offer({owner.id, &owner, pilotOf(owner), owner.position()}, {other.id, &other, pilotOf(other), other.position()});
}

void AvoidanceSpace::offer(const Member& owner, const Member& other) {
    AI* pilot = owner.pilot;
    if (!pilot) return;
    const vector d = other.position - owner.position;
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
