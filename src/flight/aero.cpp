#include "flight/aero.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>

#include "flight/damage.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/physics.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zelmora {

namespace {

// Lift coefficient for |sine of the angle of attack| a: a straight line up to the stall at
// 0.26, a steep fall to nothing at 0.31, and past that the flat plate's sin(2 alpha).
float liftCoefficient(float a) {
    float cl = 0.0f;
    if (a < 0.26f) {
        cl = 4.0f * a;
    } else if (a < 0.31f) {
        cl = 1.04f - (a - 0.26f) * 5.2f * 4.0f;
    }
    // The flat plate's sin(2 asin a), as 2 a sqrt(1 - a^2). A deflected normal is longer than
    // 1, so a may exceed 1, where the flat-plate value is undefined: the curve's value stands
    // then. Written out, because max with a NaN depends on argument order.
    if (a <= 1.0f) {
        const float flatPlate = 2.0f * a * std::sqrt(1.0f - a * a);
        if (flatPlate > cl) cl = flatPlate;
    }
    return cl;
}

float stallMeasure(float a) {
    if (a < 0.21f) return 0.0f;
    if (a < 0.31f) return (a - 0.21f) / 0.1f;
    return 1.0f;
}

using WingLanes = Aero::WingLanes;

#if defined(__x86_64__) || defined(__i386__)
#define ZELMORA_WING_LANES 1

// Eight wings side by side, a whole aircraft at once: each lane does, operation for operation,
// what `Wing::forcesWorld` and the body frame's conversions do for one wing (the lever and the
// point's velocity in double precision as the engine computes them, four lanes to a register,
// the force law in single), so that the results are the same to the bit; the lanes only spare
// the repeated instructions, with dozens of aircraft a good part of the flight model's work.
// The wings' values are kept in the lanes' own layout, and what the step gives them is stored
// there as it comes out: once a frame the pilots and the view read a few of them, while every
// step needs only their sum. The branches of the lift curve become selections between values
// that every lane computes. AVX only (no fused multiply-adds, which would round differently):
// a processor without it takes the wings one at a time.
#pragma GCC push_options
#pragma GCC target("avx")

constexpr size_t wingLanes = WingLanes::width;
static_assert(wingLanes == 8, "one register of floats holds a group");

struct Lanes {
    __m256 x, y, z;
};

// Lanes 0-3 or 4-7 in double precision.
struct DoubleLanes {
    __m256d x, y, z;
};

[[gnu::always_inline]] inline Lanes load(const float* x, const float* y, const float* z) {
    return {_mm256_load_ps(x), _mm256_load_ps(y), _mm256_load_ps(z)};
}

[[gnu::always_inline]] inline void store(const Lanes& v, float* x, float* y, float* z) {
    _mm256_store_ps(x, v.x);
    _mm256_store_ps(y, v.y);
    _mm256_store_ps(z, v.z);
}

template <int half>
[[gnu::always_inline]] inline __m256d widened(__m256 v) {
    return _mm256_cvtps_pd(half == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1));
}

template <int half>
[[gnu::always_inline]] inline DoubleLanes widened(const Lanes& v) {
    return {widened<half>(v.x), widened<half>(v.y), widened<half>(v.z)};
}

[[gnu::always_inline]] inline __m256 narrowed(__m256d low, __m256d high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

[[gnu::always_inline]] inline Lanes narrowed(const DoubleLanes& low, const DoubleLanes& high) {
    return {narrowed(low.x, high.x), narrowed(low.y, high.y), narrowed(low.z, high.z)};
}

// `BodyFrame::rotate` of each lane.
[[gnu::always_inline]] inline DoubleLanes rotateLanes(const double* r, const DoubleLanes& in) {
    const auto row = [&](int i) {
        return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(r + 4 * i), in.x),
                                           _mm256_mul_pd(_mm256_broadcast_sd(r + 4 * i + 1), in.y)),
                             _mm256_mul_pd(_mm256_broadcast_sd(r + 4 * i + 2), in.z));
    };
    return {row(0), row(1), row(2)};
}

// a x b, its terms as `BodyFrame::addCross` computes them.
[[gnu::always_inline]] inline DoubleLanes crossLanes(const DoubleLanes& a, const DoubleLanes& b) {
    return {_mm256_sub_pd(_mm256_mul_pd(a.y, b.z), _mm256_mul_pd(a.z, b.y)),
            _mm256_sub_pd(_mm256_mul_pd(a.z, b.x), _mm256_mul_pd(a.x, b.z)),
            _mm256_sub_pd(_mm256_mul_pd(a.x, b.y), _mm256_mul_pd(a.y, b.x))};
}

// The body's velocity at each lane's lever (`BodyFrame::leverVelocity`, before the narrowing).
[[gnu::always_inline]] inline DoubleLanes leverVelocities(const BodyFrame& body, const DoubleLanes& lever) {
    const double* w = body.angular;
    const DoubleLanes angular{_mm256_broadcast_sd(w), _mm256_broadcast_sd(w + 1), _mm256_broadcast_sd(w + 2)};
    const DoubleLanes turning = crossLanes(angular, lever);
    const double* v = body.linear;
    return {_mm256_add_pd(_mm256_broadcast_sd(v), turning.x), _mm256_add_pd(_mm256_broadcast_sd(v + 1), turning.y),
            _mm256_add_pd(_mm256_broadcast_sd(v + 2), turning.z)};
}

[[gnu::always_inline]] inline __m256 select(__m256 mask, __m256 ifTrue, __m256 ifFalse) {
    return _mm256_or_ps(_mm256_and_ps(mask, ifTrue), _mm256_andnot_ps(mask, ifFalse));
}

[[gnu::always_inline]] inline __m256 dotLanes(const Lanes& a, const Lanes& b) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a.x, b.x), _mm256_mul_ps(a.y, b.y)), _mm256_mul_ps(a.z, b.z));
}

[[gnu::always_inline]] inline Lanes scaled(const Lanes& a, __m256 s) {
    return {_mm256_mul_ps(a.x, s), _mm256_mul_ps(a.y, s), _mm256_mul_ps(a.z, s)};
}

// `normalize`: times the reciprocal of the length, and zero for a zero vector.
[[gnu::always_inline]] inline Lanes normalized(const Lanes& a) {
    const __m256 l = _mm256_sqrt_ps(dotLanes(a, a));
    const __m256 zero = _mm256_cmp_ps(l, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const Lanes u = scaled(a, _mm256_div_ps(_mm256_set1_ps(1.0f), l));
    return {_mm256_andnot_ps(zero, u.x), _mm256_andnot_ps(zero, u.y), _mm256_andnot_ps(zero, u.z)};
}

// All ones in the lanes where x, y and z are finite: only there is x times 0 equal to 0.
[[gnu::always_inline]] inline __m256 finiteLanes(const Lanes& a) {
    const __m256 zero = _mm256_setzero_ps();
    const auto finite = [&](__m256 v) { return _mm256_cmp_ps(_mm256_mul_ps(v, zero), zero, _CMP_EQ_OQ); };
    return _mm256_and_ps(_mm256_and_ps(finite(a.x), finite(a.y)), finite(a.z));
}

// `liftCoefficient`, its comparisons as they stand there, so that a NaN goes the same way.
[[gnu::always_inline]] inline __m256 liftCoefficients(__m256 a) {
    const __m256 line = _mm256_mul_ps(_mm256_set1_ps(4.0f), a);
    const __m256 fall = _mm256_sub_ps(
        _mm256_set1_ps(1.04f),
        _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(a, _mm256_set1_ps(0.26f)), _mm256_set1_ps(5.2f)), _mm256_set1_ps(4.0f)));
    const __m256 cl = select(_mm256_cmp_ps(a, _mm256_set1_ps(0.26f), _CMP_LT_OS), line,
                             _mm256_and_ps(_mm256_cmp_ps(a, _mm256_set1_ps(0.31f), _CMP_LT_OS), fall));
    const __m256 flatPlate = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), a),
                                           _mm256_sqrt_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(a, a))));
    const __m256 takeFlat = _mm256_and_ps(_mm256_cmp_ps(a, _mm256_set1_ps(1.0f), _CMP_LE_OS),
                                          _mm256_cmp_ps(flatPlate, cl, _CMP_GT_OS));
    return select(takeFlat, flatPlate, cl);
}

// `stallMeasure`.
[[gnu::always_inline]] inline __m256 stallMeasures(__m256 a) {
    const __m256 rising = _mm256_div_ps(_mm256_sub_ps(a, _mm256_set1_ps(0.21f)), _mm256_set1_ps(0.1f));
    return select(_mm256_cmp_ps(a, _mm256_set1_ps(0.21f), _CMP_LT_OS), _mm256_setzero_ps(),
                  select(_mm256_cmp_ps(a, _mm256_set1_ps(0.31f), _CMP_LT_OS), rising, _mm256_set1_ps(1.0f)));
}

// The six sums of a `ForceSum` (force x, y, z and torque x, y, z) in two registers while the
// wings are added.
struct SumLanes {
    __m256d first;   // force x, y, z, torque x
    __m128d second;  // torque y, z
};

// A float lane mask of lanes 0-3 or 4-7 as a mask of four doubles (the sign bit is what counts).
template <int half>
[[gnu::always_inline]] inline __m256d widenedMask(__m256 mask) {
    const __m128 m = half == 0 ? _mm256_castps256_ps128(mask) : _mm256_extractf128_ps(mask, 1);
    return _mm256_castps_pd(
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_unpacklo_ps(m, m)), _mm_unpackhi_ps(m, m), 1));
}

// Adds four lanes' forces and moments to the sums, lane after lane, as `ForceSum::addWithMoment`
// would add them one wing after another. A lane whose mask is clear adds minus zero, which
// leaves every sum as it is (plus zero would turn a sum of minus zero into plus zero).
[[gnu::always_inline]] inline void addLanes(SumLanes& sums, const DoubleLanes& f, const DoubleLanes& moment,
                                            __m256d mask) {
    const __m256d none = _mm256_set1_pd(-0.0);
    const __m256d fx = _mm256_blendv_pd(none, f.x, mask);
    const __m256d fy = _mm256_blendv_pd(none, f.y, mask);
    const __m256d fz = _mm256_blendv_pd(none, f.z, mask);
    const __m256d mx = _mm256_blendv_pd(none, moment.x, mask);
    const __m256d my = _mm256_blendv_pd(none, moment.y, mask);
    const __m256d mz = _mm256_blendv_pd(none, moment.z, mask);
    // Rows of lanes turned into one wing's terms each.
    const __m256d xy02 = _mm256_unpacklo_pd(fx, fy);
    const __m256d xy13 = _mm256_unpackhi_pd(fx, fy);
    const __m256d zm02 = _mm256_unpacklo_pd(fz, mx);
    const __m256d zm13 = _mm256_unpackhi_pd(fz, mx);
    sums.first = _mm256_add_pd(sums.first, _mm256_permute2f128_pd(xy02, zm02, 0x20));
    sums.first = _mm256_add_pd(sums.first, _mm256_permute2f128_pd(xy13, zm13, 0x20));
    sums.first = _mm256_add_pd(sums.first, _mm256_permute2f128_pd(xy02, zm02, 0x31));
    sums.first = _mm256_add_pd(sums.first, _mm256_permute2f128_pd(xy13, zm13, 0x31));
    const __m256d yz02 = _mm256_unpacklo_pd(my, mz);
    const __m256d yz13 = _mm256_unpackhi_pd(my, mz);
    sums.second = _mm_add_pd(sums.second, _mm256_castpd256_pd128(yz02));
    sums.second = _mm_add_pd(sums.second, _mm256_castpd256_pd128(yz13));
    sums.second = _mm_add_pd(sums.second, _mm256_extractf128_pd(yz02, 1));
    sums.second = _mm_add_pd(sums.second, _mm256_extractf128_pd(yz13, 1));
}

// Each force of lanes 0-3 or 4-7 in double with its moment about the centre of mass, lever
// cross force, into the sums where the force and the wing's place are finite.
template <int half>
[[gnu::always_inline]] inline void addHalf(SumLanes& sums, const Lanes& force, const DoubleLanes& lever,
                                           __m256 applied) {
    const DoubleLanes f = widened<half>(force);
    addLanes(sums, f, crossLanes(lever, f), widenedMask<half>(applied));
}

// Up to eight wings' forces, kept in their lanes and, with sums, added to them as
// `ForceSum::addAtLever` adds each at its wing's lever.
[[gnu::always_inline]] inline void computeWingGroup(WingLanes& wings, const BodyFrame& body, vector centreOffset,
                                                    SumLanes* sums) {
    const Lanes pos = load(wings.posX, wings.posY, wings.posZ);
    const Lanes point{_mm256_add_ps(pos.x, _mm256_set1_ps(centreOffset.x)),
                      _mm256_add_ps(pos.y, _mm256_set1_ps(centreOffset.y)),
                      _mm256_add_ps(pos.z, _mm256_set1_ps(centreOffset.z))};
    const DoubleLanes lever0 = rotateLanes(body.rotation, widened<0>(point));
    const DoubleLanes lever1 = rotateLanes(body.rotation, widened<1>(point));
    const Lanes normal = load(wings.normalX, wings.normalY, wings.normalZ);
    const Lanes n =
        narrowed(rotateLanes(body.rotation, widened<0>(normal)), rotateLanes(body.rotation, widened<1>(normal)));
    const __m256 sign = _mm256_set1_ps(-0.0f);
    // The air meets the wing opposite to the point's velocity.
    const Lanes velocity = narrowed(leverVelocities(body, lever0), leverVelocities(body, lever1));
    const Lanes air{_mm256_xor_ps(velocity.x, sign), _mm256_xor_ps(velocity.y, sign),
                    _mm256_xor_ps(velocity.z, sign)};

    Component* const* c = wings.components;
    const __m256 health = _mm256_setr_ps(c[0]->health, c[1]->health, c[2]->health, c[3]->health, c[4]->health,
                                         c[5]->health, c[6]->health, c[7]->health);
    const __m256 v2 = dotLanes(air, air);
    const Lanes u = normalized(air);
    const __m256 s = dotLanes(u, n);
    const __m256 a = _mm256_andnot_ps(sign, s);
    const __m256 cd = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1.3f), s), s), _mm256_set1_ps(0.02f));
    const __m256 pressure = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(airDensity), v2), _mm256_load_ps(wings.area));
    const __m256 dragMagnitude = _mm256_mul_ps(pressure, cd);
    const Lanes drag = scaled(u, dragMagnitude);
    const __m256 cl =
        _mm256_xor_ps(liftCoefficients(a), _mm256_and_ps(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_LT_OS), sign));
    const Lanes d = normalized({_mm256_sub_ps(n.x, _mm256_mul_ps(u.x, s)), _mm256_sub_ps(n.y, _mm256_mul_ps(u.y, s)),
                                _mm256_sub_ps(n.z, _mm256_mul_ps(u.z, s))});
    const Lanes lift = scaled(scaled(d, _mm256_mul_ps(pressure, cl)), health);

    store(lift, wings.liftX, wings.liftY, wings.liftZ);
    store(drag, wings.dragX, wings.dragY, wings.dragZ);
    _mm256_store_ps(wings.dragMagnitude, dragMagnitude);
    _mm256_store_ps(wings.stall, stallMeasures(a));
    _mm256_store_ps(wings.aoaSine, a);
    if (!sums) return;

    const Lanes force{_mm256_add_ps(lift.x, drag.x), _mm256_add_ps(lift.y, drag.y), _mm256_add_ps(lift.z, drag.z)};
    const __m256 applied = _mm256_and_ps(finiteLanes(force), _mm256_load_ps(reinterpret_cast<const float*>(wings.placed)));
    addHalf<0>(*sums, force, lever0, applied);
    if (wings.count > wingLanes / 2) addHalf<1>(*sums, force, lever1, applied);
}

// Every wing of a body, a group of lanes at a time, with the sums (six doubles) or without.
void computeWingsInLanes(std::vector<WingLanes>& groups, const BodyFrame& body, vector centreOffset, double* sums) {
    if (!sums) {
        for (WingLanes& group : groups) computeWingGroup(group, body, centreOffset, nullptr);
        return;
    }
    SumLanes lanes{_mm256_loadu_pd(sums), _mm_loadu_pd(sums + 4)};
    for (WingLanes& group : groups) computeWingGroup(group, body, centreOffset, &lanes);
    _mm256_storeu_pd(sums, lanes.first);
    _mm_storeu_pd(sums + 4, lanes.second);
}

#pragma GCC pop_options

bool lanesRun() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

#endif

// One wing at a time: the same law and the same sums in the same order, only without the
// lanes.
void computeWingsOneByOne(const std::vector<Wing>& wings, std::vector<WingLanes>& groups, const BodyFrame& body,
                          vector centreOffset, ForceSum* sum) {
    double lever[3];
    for (size_t i = 0; i < wings.size(); ++i) {
        WingLanes& g = groups[i / WingLanes::width];
        const size_t k = i % WingLanes::width;
        const vector q = wings[i].pos + centreOffset;
        body.rotate(q.x, q.y, q.z, lever);
        const vector n{g.normalX[k], g.normalY[k], g.normalZ[k]};
        const WingForces r = wings[i].forcesWorld(-body.leverVelocity(lever), body.directionToWorld(n), airDensity);
        g.liftX[k] = r.lift.x;
        g.liftY[k] = r.lift.y;
        g.liftZ[k] = r.lift.z;
        g.dragX[k] = r.drag.x;
        g.dragY[k] = r.drag.y;
        g.dragZ[k] = r.drag.z;
        g.stall[k] = r.stall;
        g.dragMagnitude[k] = r.dragMagnitude;
        g.aoaSine[k] = r.aoaSine;
        if (sum && isFinite(wings[i].pos)) sum->addAtLever(r.lift + r.drag, lever);
    }
}


}  // namespace

Wing::Wing(const WingData& data, ComponentSet& components)
    : component(&components.add(data.pos, data.area + 1.5f, -1.0f)),
      pos(data.pos),
      normal(normalize(data.normal)),
      area(data.area),
      controlAxis(data.authority, 0.0f, 0.0f) {}

WingForces Wing::forcesWorld(vector air, vector n, float rho) const {
    WingForces out;
    const float v2 = dot(air, air);
    const vector u = normalize(air);
    const float s = dot(u, n);
    const float a = std::fabs(s);
    out.aoaSine = a;

    const float cd = 1.3f * s * s + 0.02f;
    const float pressure = rho * v2 * area;
    out.dragMagnitude = pressure * cd;
    out.drag = u * out.dragMagnitude;

    float cl = liftCoefficient(a);
    out.stall = stallMeasure(a);
    if (s < 0.0f) cl = -cl;
    // The part of the normal square to the airflow.
    const vector d = normalize(n - u * s);
    out.lift = d * (pressure * cl) * component->health;
    return out;
}

GasBag::GasBag(const GasBagData& data, const Entity& owner, ComponentSet& components)
    : pos(data.pos - vector(owner.centreOffset.x, 0.0f, owner.centreOffset.z)),
      lift(data.lift),
      // Hits are taken in model coordinates, so the damage sphere sits on the drawn bag.
      component(&components.add(data.pos, data.radius * data.radius, data.radius)) {
    update(0.0f);
}

void GasBag::update(float /*dt*/) {
    const float g = Globals::physics ? Globals::physics->gravity : -gravityAcceleration;
    force = vector(0.0f, -g * lift, 0.0f) * (0.5f + 0.5f * component->health);
}

Aero::Aero(const AircraftResource& resource, Entity& owner, ComponentSet& components) : owner(owner) {
    wings.reserve(resource.wings.size());
    for (const WingData& data : resource.wings) wings.emplace_back(data, components);
    gasBags.reserve(resource.gasBags.size());
    for (const GasBagData& data : resource.gasBags) gasBags.emplace_back(data, owner, components);
    constexpr size_t width = WingLanes::width;
    lanes.resize((wings.size() + width - 1) / width);
    for (size_t i = 0; i < lanes.size() * width; ++i) {
        WingLanes& g = lanes[i / width];
        const size_t k = i % width;
        const Wing& wing = wings[std::min(i, wings.size() - 1)];
        g.posX[k] = wing.pos.x;
        g.posY[k] = wing.pos.y;
        g.posZ[k] = wing.pos.z;
        g.area[k] = wing.area;
        g.components[k] = wing.component;
        g.placed[k] = i < wings.size() && isFinite(wing.pos) ? ~0u : 0u;
        g.count = std::min(wings.size() - i / width * width, width);
        g.liftX[k] = g.liftY[k] = g.liftZ[k] = 0.0f;
        g.dragX[k] = g.dragY[k] = g.dragZ[k] = 0.0f;
        const WingForces none;
        g.stall[k] = none.stall;
        g.dragMagnitude[k] = none.dragMagnitude;
        g.aoaSine[k] = none.aoaSine;
    }
    for (size_t i = 0; i < lanes.size() * width; ++i) {
        const Wing& wing = wings[std::min(i, wings.size() - 1)];
        lanes[i / width].normalX[i % width] = wing.normal.x;
        lanes[i / width].normalY[i % width] = wing.normal.y;
        lanes[i / width].normalZ[i % width] = wing.normal.z;
    }
}

void Aero::setLaneNormal(size_t wing, vector n) {
    WingLanes& g = lanes[wing / WingLanes::width];
    const size_t k = wing % WingLanes::width;
    g.normalX[k] = n.x;
    g.normalY[k] = n.y;
    g.normalZ[k] = n.z;
}

void Aero::setWingControl(size_t wing, float value) { setLaneNormal(wing, wings[wing].deflectedNormal(value)); }

vector Aero::effectiveNormal(size_t wing) const {
    const WingLanes& g = lanes[wing / WingLanes::width];
    const size_t k = wing % WingLanes::width;
    return {g.normalX[k], g.normalY[k], g.normalZ[k]};
}

WingForces Aero::wingForces(size_t wing) const {
    const WingLanes& g = lanes[wing / WingLanes::width];
    const size_t k = wing % WingLanes::width;
    WingForces out;
    out.lift = {g.liftX[k], g.liftY[k], g.liftZ[k]};
    out.drag = {g.dragX[k], g.dragY[k], g.dragZ[k]};
    out.stall = g.stall[k];
    out.dragMagnitude = g.dragMagnitude[k];
    out.aoaSine = g.aoaSine[k];
    return out;
}

void Aero::setControls(float c0, float c1, float c2, float c3) {
    controls = {c0, c1, c2, c3};
    // Signed: with no wings the count less one is -1, not a huge unsigned number.
    const int passed = std::min(static_cast<int>(wings.size()) - 1, 4);
    for (int i = 0; i < passed; ++i) setWingControl(static_cast<size_t>(i), controls[static_cast<size_t>(i)]);
}

float Aero::aileronAngleOfAttack() const {
    float a = 0.0f;
    for (size_t i = 2; i < 4 && i < wings.size(); ++i) a = std::max(a, lanes[0].aoaSine[i]);
    return a;
}

WingArithmetic wingArithmetic() {
#if defined(ZELMORA_WING_LANES)
    if (lanesRun()) return WingArithmetic::lanes;
#endif
    return WingArithmetic::oneByOne;
}

void Aero::computeWings(ForceSum* sum, WingArithmetic how) {
#if defined(ZELMORA_WING_LANES)
    if (how == WingArithmetic::lanes) {
        assert(lanesRun() && "the wings' lanes need AVX");
        computeWingsInLanes(lanes, owner.bodyFrame(), owner.centreOffset, sum ? sum->sums() : nullptr);
    } else {
        computeWingsOneByOne(wings, lanes, owner.bodyFrame(), owner.centreOffset, sum);
    }
#else
    assert(how == WingArithmetic::oneByOne && "the wings' lanes need AVX");
    computeWingsOneByOne(wings, lanes, owner.bodyFrame(), owner.centreOffset, sum);
#endif
    // In wing order, as the wind sound has always summed it.
    totalDrag = 0.0f;
    for (const WingLanes& g : lanes) {
        for (size_t k = 0; k < g.count; ++k) totalDrag += g.dragMagnitude[k];
    }
}

void Aero::computeForces() { computeForces(wingArithmetic()); }

void Aero::computeForces(WingArithmetic how) { computeWings(nullptr, how); }

void Aero::addForces(ForceSum& sum) { addForces(sum, wingArithmetic()); }

void Aero::addForces(ForceSum& sum, WingArithmetic how) {
    // Each wing's force goes in at the lever its air was measured at, in wing order: the same
    // sums in the same order as adding them one by one at their points.
    computeWings(&sum, how);
    for (const GasBag& bag : gasBags) sum.add(bag.force, bag.pos);
}

void Aero::updateGasBags(float dt) {
    for (GasBag& bag : gasBags) bag.update(dt);
}

}  // namespace zelmora
