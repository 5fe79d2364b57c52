#include "pilots/avoidanceSpace.h"

#include <ode/ode.h>

#include <algorithm>
#include <limits>

#include "flight/aircraft.h"
#include "framework/entity.h"
#include "framework/physics.h"
#include "pilots/ai.h"

namespace zelmora {

void AvoidanceSpace::reset() {
    members.clear();
    pairs.clear();
}

void AvoidanceSpace::collide() {
    members.clear();
    for (const auto& [id, e] : Entity::entityRegistry()) {
        if (e->avoidable) add(*e);
    }
    findPairs();
    // In the order of the pairs, so that each pilot meets its candidates by rising id.
    for (const auto& [a, b] : pairs) {
        offer(members[a], members[b]);
        offer(members[b], members[a]);
    }
}

void AvoidanceSpace::findPairs() {
    // Sweep and prune along X over the boxes the engine computes for the capsules: mostly a
    // few hundred metres long, they overlap far less often than they are near one another.
    byLeftEdge.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].swept) byLeftEdge.push_back(i);
    }
    std::sort(byLeftEdge.begin(), byLeftEdge.end(),
              [&](size_t a, size_t b) { return members[a].box[0] < members[b].box[0]; });
    pairs.clear();
    for (size_t k = 0; k < byLeftEdge.size(); ++k) {
        const std::array<double, 6>& a = members[byLeftEdge[k]].box;
        for (size_t l = k + 1; l < byLeftEdge.size(); ++l) {
            const std::array<double, 6>& b = members[byLeftEdge[l]].box;
            if (b[0] > a[1]) break;
            // Touching boxes overlap, as in the engine's own broad phases.
            if (b[2] > a[3] || a[2] > b[3] || b[4] > a[5] || a[4] > b[5]) continue;
            pairs.emplace_back(std::min(byLeftEdge[k], byLeftEdge[l]), std::max(byLeftEdge[k], byLeftEdge[l]));
        }
    }
    std::sort(pairs.begin(), pairs.end());
}

void AvoidanceSpace::add(Entity& e) {
    AI* pilot = pilotOf(e);
    if (pilot) {
        pilot->neighbourIds.clear();
        pilot->neighbourDistances.clear();
    }
    const vector p = e.position();
    // The sweep adds in id order; an entity added out of it takes no part in the pairs.
    const bool inOrder = members.empty() || members.back().id < e.id;
    if (inOrder) members.push_back({e.id, &e, pilot, p, false, {}});
    const vector v = e.velocity();
    const bool usable = e.alive && e.active && isFinite(p) && isFinite(v) && e.radius > 0.0f;
    if (!e.avoidanceGeom) {
        if (!usable) return;
        e.avoidanceGeom = Geom::capsule(nullptr, 1.0f, 1.0f);
        e.avoidanceGeom->addCategory(1);
        e.avoidanceGeom->addCollides(1);
        e.avoidanceGeom->setEntity(&e);
    }
    Geom& capsule = *e.avoidanceGeom;
    // A wreck (disabled where it died) or a body that blew up to NaN takes no part.
    if (!usable) {
        capsule.disable();
        return;
    }
    capsule.enable();
    vector end = p + v * avoidanceLookAhead;
    // A parked or hovering entity sweeps a sphere: equal ends keep the capsule's last rotation
    // instead of asking for the direction of a zero-length axis.
    if (length(end - p) < 1e-3f) end = p;
    capsule.setCapsuleBetween(p, end, e.radius);
    if (!inOrder) return;
    Member& m = members.back();
    dGeomGetAABB(capsule.id, m.box.data());
    m.swept = true;
}

void AvoidanceSpace::addNeighbour(Entity& owner, Entity& other) {
    offer({owner.id, &owner, pilotOf(owner), owner.position(), false, {}},
          {other.id, &other, pilotOf(other), other.position(), false, {}});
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
