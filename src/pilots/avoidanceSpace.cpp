#include "pilots/avoidanceSpace.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "flight/aircraft.h"
#include "framework/entity.h"
#include "pilots/ai.h"

namespace zelmora {

void AvoidanceSpace::reset() {
    members.clear();
    sweptLast.clear();
    for (auto& order : edges) order.clear();
}

void AvoidanceSpace::collide() {
    members.clear();
    for (const auto& [id, e] : Entity::entityRegistry()) {
        if (e->avoidable) add(*e);
    }
    findPairs();
    // Each pilot meets its candidates by rising id; what one pilot keeps does not depend on
    // what another is offered.
    for (size_t i = 0; i < members.size(); ++i) offerPartners(i);
}

void AvoidanceSpace::offerPartners(size_t member) {
    Member& owner = members[member];
    AI* pilot = owner.pilot;
    if (!pilot || !owner.swept) return;
    // Emptied when the owner was added: the first few fill the list as they come.
    const bool fresh = pilot->neighbourIds.empty() && pilot->neighbourDistances.empty();
    size_t taken = 0;
    const size_t row = member * words;
    for (size_t w = 0; w < words; ++w) {
        uint64_t bits = overlaps[0][row + w] & overlaps[1][row + w] & overlaps[2][row + w];
        for (; bits != 0; bits &= bits - 1, ++taken) {
            const Member& other = members[64 * w + static_cast<size_t>(std::countr_zero(bits))];
            if (!fresh || taken >= maxNeighbours) {
                offer(owner, other);
                continue;
            }
            const vector d = other.position - owner.position;
            pilot->neighbourIds.push_back(other.id);
            pilot->neighbourDistances.push_back(dot(d, d));
        }
    }
}

namespace {
// The box of `placeCapsuleBox`, inline in the sweep, which places one for every aircraft each
// frame.
inline void placeBox(vector a, vector b, float radius, double* box) {
    // As the geometry has it: placed at the middle (in single precision), its length the span's
    // in single precision, its axis the span's direction in double; the box reaches half the
    // axis times the length beyond the middle along each world axis, plus the radius.
    const vector middle = (a + b) * 0.5f;
    const vector span = a - b;
    const float len = length(span);
    const double along[3] = {span.x, span.y, span.z};
    const double norm = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
    // The three axes two at a time (the third beside nothing), each lane the same arithmetic,
    // in the same order, as one axis alone.
    __m128d reach[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
    const __m128d axes[2] = {_mm_set_pd(along[1], along[0]), _mm_set_sd(along[2])};
    if (norm > 0) {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        for (size_t i = 0; i < 2; ++i) {
            const __m128d share = _mm_mul_pd(_mm_div_pd(axes[i], _mm_set1_pd(norm)), _mm_set1_pd(len));
            reach[i] = _mm_mul_pd(_mm_and_pd(share, magnitude), _mm_set1_pd(0.5));
        }
    }
    const __m128d centres[2] = {_mm_set_pd(middle.y, middle.x), _mm_set_sd(middle.z)};
    for (size_t i = 0; i < 2; ++i) {
        const __m128d r = _mm_add_pd(reach[i], _mm_set1_pd(radius));
        const __m128d low = _mm_sub_pd(centres[i], r);
        const __m128d high = _mm_add_pd(centres[i], r);
        _mm_storeu_pd(&box[4 * i], _mm_unpacklo_pd(low, high));
        if (i == 0) _mm_storeu_pd(&box[2], _mm_unpackhi_pd(low, high));
    }
}
}  // namespace

std::array<double, 6> capsuleBox(vector a, vector b, float radius) {
    std::array<double, 6> box;
    placeBox(a, b, radius, box.data());
    return box;
}

void placeCapsuleBox(vector a, vector b, float radius, double* box) { placeBox(a, b, radius, box); }

void AvoidanceSpace::findPairs() {
    // Sweep and prune along each axis, kept from sweep to sweep: an aircraft's capsule overlaps
    // many others along one axis and few along all three.
    sweptNow.clear();
    for (const Member& m : members) sweptNow.push_back(m.swept ? m.id : -m.id);
    if (sweptNow == sweptLast) {
        for (size_t axis = 0; axis < 3; ++axis) updateAxis(axis);
        return;
    }
    std::swap(sweptNow, sweptLast);
    words = (members.size() + 63) / 64;
    for (size_t axis = 0; axis < 3; ++axis) rebuildAxis(axis);
}

namespace {
void setBit(std::vector<uint64_t>& rows, size_t words, uint32_t i, uint32_t j) {
    rows[i * words + j / 64] |= uint64_t{1} << (j % 64);
}
void clearBit(std::vector<uint64_t>& rows, size_t words, uint32_t i, uint32_t j) {
    rows[i * words + j / 64] &= ~(uint64_t{1} << (j % 64));
}
}  // namespace

void AvoidanceSpace::rebuildAxis(size_t axis) {
    std::vector<Edge>& order = edges[axis];
    std::vector<uint64_t>& rows = overlaps[axis];
    order.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (!members[i].swept) continue;
        const auto place = static_cast<uint32_t>(6 * i + 2 * axis);
        order.push_back({boxEdges[place], place});
        order.push_back({boxEdges[place + 1], place + 1});
    }
    std::sort(order.begin(), order.end(), [](const Edge& a, const Edge& b) { return a.before(b); });
    rows.assign(members.size() * words, 0);
    // A box overlaps every box still open where its lower edge comes.
    openBoxes.clear();
    for (const Edge& e : order) {
        if (e.upper()) {
            std::erase(openBoxes, e.member());
            continue;
        }
        for (uint32_t other : openBoxes) {
            setBit(rows, words, e.member(), other);
            setBit(rows, words, other, e.member());
        }
        openBoxes.push_back(e.member());
    }
}

void AvoidanceSpace::updateAxis(size_t axis) {
    std::vector<Edge>& order = edges[axis];
    std::vector<uint64_t>& rows = overlaps[axis];
    if (order.empty()) return;
    // Each edge takes this sweep's value as the pass comes to it: those before it, all that it
    // can pass, already have theirs. Each edge that moves down past another swaps places with it
    // once. A lower edge passing an upper one down starts an overlap; an upper edge passing a
    // lower one down ends it.
    order[0].value = boxEdges[order[0].place];
    for (size_t k = 1; k < order.size(); ++k) {
        order[k].value = boxEdges[order[k].place];
        // Nearly every edge stays behind the one before it.
        if (order[k].value > order[k - 1].value || !order[k].before(order[k - 1])) continue;
        const Edge moving = order[k];
        size_t at = k;
        for (; at > 0 && moving.before(order[at - 1]); --at) {
            const Edge& passed = order[at - 1];
            if (moving.upper() != passed.upper()) {
                const uint32_t a = moving.member();
                const uint32_t b = passed.member();
                if (moving.upper()) {
                    clearBit(rows, words, a, b);
                    clearBit(rows, words, b, a);
                } else {
                    setBit(rows, words, a, b);
                    setBit(rows, words, b, a);
                }
            }
            order[at] = passed;
        }
        order[at] = moving;
    }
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
    members.push_back({e.id, &e, pilot, p, false});
    // Grown a few members at a time, never emptied: only swept members' edges are read.
    if (boxEdges.size() < 6 * members.size()) boxEdges.resize(6 * members.size() + 6 * 16);
    const vector v = e.velocity();
    // A wreck (disabled where it died) or a body that blew up to NaN takes no part.
    if (!e.alive || !e.active || !isFinite(p) || !isFinite(v) || !(e.radius > 0.0f)) return;
    vector end = p + v * avoidanceLookAhead;
    // A parked or hovering entity sweeps a sphere.
    if (length(end - p) < 1e-3f) end = p;
    Member& m = members.back();
    double* box = boxEdges.data() + 6 * (members.size() - 1);
    placeBox(p, end, e.radius, box);
    // A path so fast that it runs out of numbers within the look-ahead takes no part either
    // (the edges are far below the largest double: only one not finite makes the sum so).
    m.swept = std::isfinite(box[0] + box[1] + box[2] + box[3] + box[4] + box[5]);
}

void AvoidanceSpace::addNeighbour(Entity& owner, Entity& other) {
    Member from{owner.id, &owner, pilotOf(owner), owner.position(), false};
    offer(from, {other.id, &other, pilotOf(other), other.position(), false});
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
