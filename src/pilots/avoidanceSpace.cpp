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
    sweep.clear();
    sweptLast.clear();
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
    uint64_t* row = partnerBits.data() + member * words;
    // Emptied when the owner was added: the first few fill the list as they come.
    const bool fresh = pilot && pilot->neighbourIds.empty() && pilot->neighbourDistances.empty();
    size_t taken = 0;
    for (size_t w = 0; w < words; ++w) {
        uint64_t bits = row[w];
        row[w] = 0;
        if (!pilot) continue;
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

std::array<double, 6> capsuleBox(vector a, vector b, float radius) {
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
    std::array<double, 6> box;
    for (size_t i = 0; i < 2; ++i) {
        const __m128d r = _mm_add_pd(reach[i], _mm_set1_pd(radius));
        const __m128d low = _mm_sub_pd(centres[i], r);
        const __m128d high = _mm_add_pd(centres[i], r);
        _mm_storeu_pd(&box[4 * i], _mm_unpacklo_pd(low, high));
        if (i == 0) _mm_storeu_pd(&box[2], _mm_unpackhi_pd(low, high));
    }
    return box;
}

namespace {
// Quick on a range that is nearly in order.
template <class T, class Less>
void insertionSort(T* first, T* last, Less less) {
    for (T* k = first + (first != last); k < last; ++k) {
        const T moving = *k;
        T* at = k;
        for (; at > first && less(moving, at[-1]); --at) *at = at[-1];
        *at = moving;
    }
}
}  // namespace

void AvoidanceSpace::sortSweep() {
    const auto byLeft = [](const Swept& a, const Swept& b) { return a.left < b.left; };
    sweptNow.clear();
    for (const Member& m : members) sweptNow.push_back(m.swept ? m.id : -m.id);
    if (sweptNow == sweptLast) {
        for (Swept& s : sweep) s.left = members[s.member].box[0];
        // Ties may stay in any order: the pairs found are the same.
        insertionSort(sweep.data(), sweep.data() + sweep.size(), byLeft);
        return;
    }
    std::swap(sweptNow, sweptLast);
    sweep.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].swept) sweep.push_back({members[i].box[0], i});
    }
    std::sort(sweep.begin(), sweep.end(), byLeft);
}

void AvoidanceSpace::findPairs() {
    // Sweep and prune along X: the capsules are mostly a few hundred metres long, and their boxes
    // overlap far less often than they are near one another.
    sortSweep();
    const size_t n = sweep.size();
    sweptBoxes.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const std::array<double, 6>& box = members[sweep[k].member].box;
        sweptBoxes[k] = {box[0], box[1], {box[2], box[4]}, {box[3], box[5]}, static_cast<uint32_t>(sweep[k].member)};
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
        std::pair<uint32_t, uint32_t>* out = found.data();
        for (const SweptBox* b = &a + 1; b != sweptBoxes.data() + n; ++b) {
            if (b->left > a.right) break;
            out[count] = {a.member, b->member};
            // Touching boxes overlap, as in the engine's own broad phases (and so do boxes
            // with a NaN edge, as there).
            const __m128d miss =
                _mm_or_pd(_mm_cmpgt_pd(_mm_load_pd(b->low), aHigh), _mm_cmpgt_pd(aLow, _mm_load_pd(b->high)));
            count += static_cast<size_t>(_mm_movemask_pd(miss) == 0);
        }
    }
    // Each pair both ways, as a bit in a row for each member: a row read in order gives its
    // partners by rising index, however long the list.
    words = (members.size() + 63) / 64;
    if (partnerBits.size() < members.size() * words) partnerBits.resize(members.size() * words);
    for (size_t i = 0; i < count; ++i) {
        const auto [a, b] = found[i];
        partnerBits[a * words + b / 64] |= uint64_t{1} << (b % 64);
        partnerBits[b * words + a / 64] |= uint64_t{1} << (a % 64);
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
