#include "pilots/avoidanceSpace.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "flight/aircraft.h"
#include "framework/entity.h"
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

std::array<double, 6> capsuleBox(vector a, vector b, float radius) {
    // As the geometry has it: placed at the middle (in single precision), its length the span's
    // in single precision, its axis the span's direction in double; the box reaches half the
    // axis times the length beyond the middle along each world axis, plus the radius.
    const vector middle = (a + b) * 0.5f;
    const vector span = a - b;
    const float len = length(span);
    const double along[3] = {span.x, span.y, span.z};
    const double norm = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
    const double centre[3] = {middle.x, middle.y, middle.z};
    std::array<double, 6> box{};
    for (size_t i = 0; i < 3; ++i) {
        const double reach = (norm > 0 ? std::fabs(along[i] / norm * len) * 0.5 : 0.0) + radius;
        box[2 * i] = centre[i] - reach;
        box[2 * i + 1] = centre[i] + reach;
    }
    return box;
}

void AvoidanceSpace::findPairs() {
    // Sweep and prune along X: the capsules are mostly a few hundred metres long, and their boxes
    // overlap far less often than they are near one another.
    sweep.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].swept) sweep.push_back({members[i].box[0], i});
    }
    // Ties may come out in any order: the pairs are put in order of their indices below.
    std::sort(sweep.begin(), sweep.end(), [](const Swept& a, const Swept& b) { return a.left < b.left; });
    const size_t n = sweep.size();
    sweptBoxes.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const std::array<double, 6>& box = members[sweep[k].member].box;
        sweptBoxes[k] = {box[0], box[1], {box[2], box[4]}, {box[3], box[5]}, sweep[k].member};
    }
    // Most boxes that overlap along X miss along Y or Z, in no order a branch could guess: each
    // candidate is written, and kept by counting it only when the boxes overlap.
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        // Room for every later box as a candidate.
        if (found.size() < count + n) found.resize(2 * (count + n));
        const SweptBox& a = sweptBoxes[k];
        const __m128d aLow = _mm_load_pd(a.low);
        const __m128d aHigh = _mm_load_pd(a.high);
        std::pair<size_t, size_t>* out = found.data();
        for (const SweptBox* b = &a + 1; b != sweptBoxes.data() + n; ++b) {
            if (b->left > a.right) break;
            out[count] = {std::min(a.member, b->member), std::max(a.member, b->member)};
            // Touching boxes overlap, as in the engine's own broad phases (and so do boxes
            // with a NaN edge, as there).
            const __m128d miss =
                _mm_or_pd(_mm_cmpgt_pd(_mm_load_pd(b->low), aHigh), _mm_cmpgt_pd(aLow, _mm_load_pd(b->high)));
            count += static_cast<size_t>(_mm_movemask_pd(miss) == 0);
        }
    }
    // Into the order of the pairs' indices: counted out by the second index, then (keeping that
    // order within each first index) by the first.
    countingSort({found.data(), count}, members.size(), &std::pair<size_t, size_t>::second, bySecond);
    countingSort(bySecond, members.size(), &std::pair<size_t, size_t>::first, pairs);
}

void AvoidanceSpace::countingSort(std::span<const std::pair<size_t, size_t>> from, size_t keys,
                                  size_t std::pair<size_t, size_t>::*key, std::vector<std::pair<size_t, size_t>>& to) {
    counts.assign(keys + 1, 0);
    for (const auto& pair : from) ++counts[pair.*key + 1];
    for (size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
    to.resize(from.size());
    for (const auto& pair : from) to[counts[pair.*key]++] = pair;
}

void AvoidanceSpace::add(Entity& e) {
    AI* pilot = pilotOf(e);
    if (pilot) {
        pilot->neighbourIds.clear();
        pilot->neighbourDistances.clear();
    }
    const vector p = e.position();
    // The sweep adds in id order; an entity added out of it takes no part in the pairs.
    if (!members.empty() && members.back().id >= e.id) return;
    members.push_back({e.id, &e, pilot, p, false, {}});
    const vector v = e.velocity();
    // A wreck (disabled where it died) or a body that blew up to NaN takes no part.
    if (!e.alive || !e.active || !isFinite(p) || !isFinite(v) || !(e.radius > 0.0f)) return;
    vector end = p + v * avoidanceLookAhead;
    // A parked or hovering entity sweeps a sphere.
    if (length(end - p) < 1e-3f) end = p;
    Member& m = members.back();
    m.box = capsuleBox(p, end, e.radius);
    m.swept = true;
}

void AvoidanceSpace::addNeighbour(Entity& owner, Entity& other) {
    Member from{owner.id, &owner, pilotOf(owner), owner.position(), false, {}};
    offer(from, {other.id, &other, pilotOf(other), other.position(), false, {}});
}

void AvoidanceSpace::offer(Member& owner, const Member& other) {
    AI* pilot = owner.pilot;
    if (!pilot) return;
    const vector d = other.position - owner.position;
    const float distance = dot(d, d);
    auto& ids = pilot->neighbourIds;
    auto& distances = pilot->neighbourDistances;
    // Ids written by anyone else (a test, a reset) count as the farthest.
    if (distances.size() != ids.size()) {
        distances.resize(ids.size(), std::numeric_limits<float>::infinity());
        owner.farthest = -1;
    }
    if (ids.size() < maxNeighbours) {
        ids.push_back(other.id);
        distances.push_back(distance);
        return;
    }
    // Full: the nearer one takes the place of the farthest (the first of equals; a NaN distance
    // never wins).
    if (owner.farthest < 0)
        owner.farthest = static_cast<int>(std::max_element(distances.begin(), distances.end()) - distances.begin());
    const auto at = static_cast<size_t>(owner.farthest);
    if (!(distance < distances[at])) return;
    ids[at] = other.id;
    distances[at] = distance;
    owner.farthest = -1;
}

void AvoidanceSpace::pair(Entity& a, Entity& b) {
    addNeighbour(a, b);
    addNeighbour(b, a);
}

}  // namespace zelmora
