#include "flight/aero.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "flight/damage.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/physics.h"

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

// Four wings side by side: each lane does, operation for operation, what `computeForcesWorld`
// and the body frame's conversions do for one wing (the lever and the point's velocity in double
// precision as the engine computes them, the force law in single), so that the results are the
// same to the bit; the lanes only spare the repeated instructions, with dozens of aircraft a
// good part of the flight model's work. The branches of the lift curve become selections
// between values that every lane computes. The helpers are always inlined into the one cloned
// function, so that on processors with AVX all of it runs with four doubles to a register and in
// three-operand forms, which spare the copies that two-operand SSE needs (and without fused
// multiply-adds, which would round differently).
constexpr size_t wingLanes = 4;

struct Lanes {
    __m128 x, y, z;
};

// The wings' values of one vector field; lanes past `count` repeat the last wing.
template <class Field>
[[gnu::always_inline]] inline
Lanes gather(const Wing* wings, size_t count, Field field) {
    const vector& a = field(wings[0]);
    const vector& b = field(wings[std::min<size_t>(1, count - 1)]);
    const vector& c = field(wings[std::min<size_t>(2, count - 1)]);
    const vector& d = field(wings[std::min<size_t>(3, count - 1)]);
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

// Four lanes in double precision: one register with AVX, two without.
using Double4 = double __attribute__((vector_size(32)));
struct DoubleLanes {
    Double4 x, y, z;
};

[[gnu::always_inline]] inline
DoubleLanes widened(const Lanes& v) {
    return {__builtin_convertvector(v.x, Double4), __builtin_convertvector(v.y, Double4),
            __builtin_convertvector(v.z, Double4)};
}
[[gnu::always_inline]] inline
Lanes narrowed(const DoubleLanes& v) {
    return {__builtin_convertvector(v.x, __m128), __builtin_convertvector(v.y, __m128),
            __builtin_convertvector(v.z, __m128)};
}

// The body's rotation and motion, each number in every lane.
struct FrameLanes {
    explicit FrameLanes(const BodyFrame& frame) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) everyLane(rotation[i][j], frame.rotation[4 * i + j]);
            everyLane(linear[i], frame.linear[i]);
            everyLane(angular[i], frame.angular[i]);
        }
    }
    static void everyLane(Double4& lanes, double x) { lanes = Double4{x, x, x, x}; }
    Double4 rotation[3][3];
    Double4 linear[3];
    Double4 angular[3];
};

// `BodyFrame::rotate` of each lane.
[[gnu::always_inline]] inline
DoubleLanes rotateLanes(const FrameLanes& frame, const Lanes& v) {
    const DoubleLanes in = widened(v);
    const Double4(&r)[3][3] = frame.rotation;
    return {r[0][0] * in.x + r[0][1] * in.y + r[0][2] * in.z, r[1][0] * in.x + r[1][1] * in.y + r[1][2] * in.z,
            r[2][0] * in.x + r[2][1] * in.y + r[2][2] * in.z};
}

// a x b, its terms as `BodyFrame::addCross` computes them.
[[gnu::always_inline]] inline
DoubleLanes crossLanes(const Double4* a, const DoubleLanes& b) {
    return {a[1] * b.z - a[2] * b.y, a[2] * b.x - a[0] * b.z, a[0] * b.y - a[1] * b.x};
}

[[gnu::always_inline]] inline
__m128 select(__m128 mask, __m128 ifTrue, __m128 ifFalse) {
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

[[gnu::always_inline]] inline
__m128 dotLanes(const Lanes& a, const Lanes& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

[[gnu::always_inline]] inline
Lanes scaled(const Lanes& a, __m128 s) { return {_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)}; }

// `normalize`: times the reciprocal of the length, and zero for a zero vector.
[[gnu::always_inline]] inline
Lanes normalized(const Lanes& a) {
    const __m128 l = _mm_sqrt_ps(dotLanes(a, a));
    const __m128 zero = _mm_cmpeq_ps(l, _mm_setzero_ps());
    const Lanes u = scaled(a, _mm_div_ps(_mm_set1_ps(1.0f), l));
    return {_mm_andnot_ps(zero, u.x), _mm_andnot_ps(zero, u.y), _mm_andnot_ps(zero, u.z)};
}

// All ones in the lanes where x, y and z are finite: only there is x times 0 equal to 0.
[[gnu::always_inline]] inline
__m128 finiteLanes(const Lanes& a) {
    const __m128 zero = _mm_setzero_ps();
    return _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_mul_ps(a.x, zero), zero), _mm_cmpeq_ps(_mm_mul_ps(a.y, zero), zero)),
                      _mm_cmpeq_ps(_mm_mul_ps(a.z, zero), zero));
}

// `liftCoefficient`, its comparisons as they stand there, so that a NaN goes the same way.
[[gnu::always_inline]] inline
__m128 liftCoefficients(__m128 a) {
    const __m128 line = _mm_mul_ps(_mm_set1_ps(4.0f), a);
    const __m128 fall =
        _mm_sub_ps(_mm_set1_ps(1.04f),
                   _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(0.26f)), _mm_set1_ps(5.2f)), _mm_set1_ps(4.0f)));
    const __m128 cl =
        select(_mm_cmplt_ps(a, _mm_set1_ps(0.26f)), line, _mm_and_ps(_mm_cmplt_ps(a, _mm_set1_ps(0.31f)), fall));
    const __m128 flatPlate =
        _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.0f), a), _mm_sqrt_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(a, a))));
    const __m128 takeFlat = _mm_and_ps(_mm_cmple_ps(a, _mm_set1_ps(1.0f)), _mm_cmpgt_ps(flatPlate, cl));
    return select(takeFlat, flatPlate, cl);
}

// `stallMeasure`.
[[gnu::always_inline]] inline
__m128 stallMeasures(__m128 a) {
    const __m128 rising = _mm_div_ps(_mm_sub_ps(a, _mm_set1_ps(0.21f)), _mm_set1_ps(0.1f));
    return select(_mm_cmplt_ps(a, _mm_set1_ps(0.21f)), _mm_setzero_ps(),
                  select(_mm_cmplt_ps(a, _mm_set1_ps(0.31f)), rising, _mm_set1_ps(1.0f)));
}

// Up to four wings from `wings` on: their forces, their drag added to `totalDrag` and, with a
// sum, their forces into it as `ForceSum::addAtLever` adds each at its wing's lever.
[[gnu::always_inline]] inline
void computeWingGroup(Wing* wings, size_t count, const FrameLanes& frame, const Lanes& centreOffset,
                      float& totalDrag, ForceSum* sum) {
    const Lanes pos = gather(wings, count, [](const Wing& w) -> const vector& { return w.pos; });
    const Lanes point{_mm_add_ps(pos.x, centreOffset.x), _mm_add_ps(pos.y, centreOffset.y),
                      _mm_add_ps(pos.z, centreOffset.z)};
    const DoubleLanes lever = rotateLanes(frame, point);
    const Lanes normal = gather(wings, count, [](const Wing& w) -> const vector& { return w.effectiveNormal; });
    const Lanes n = narrowed(rotateLanes(frame, normal));
    const __m128 sign = _mm_set1_ps(-0.0f);
    // The point's velocity (`BodyFrame::leverVelocity`); the air meets the wing opposite to it.
    const DoubleLanes turning = crossLanes(frame.angular, lever);
    const Lanes velocity = narrowed({frame.linear[0] + turning.x, frame.linear[1] + turning.y,
                                     frame.linear[2] + turning.z});
    const Lanes air{_mm_xor_ps(velocity.x, sign), _mm_xor_ps(velocity.y, sign), _mm_xor_ps(velocity.z, sign)};

    alignas(16) float area[wingLanes];
    alignas(16) float health[wingLanes];
    for (size_t k = 0; k < wingLanes; ++k) {
        const Wing& wing = wings[std::min(k, count - 1)];
        area[k] = wing.area;
        health[k] = wing.component->health;
    }
    const __m128 v2 = dotLanes(air, air);
    const Lanes u = normalized(air);
    const __m128 s = dotLanes(u, n);
    const __m128 a = _mm_andnot_ps(sign, s);
    const __m128 cd = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1.3f), s), s), _mm_set1_ps(0.02f));
    const __m128 pressure = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(airDensity), v2), _mm_load_ps(area));
    const __m128 dragMagnitude = _mm_mul_ps(pressure, cd);
    const Lanes drag = scaled(u, dragMagnitude);
    const __m128 cl = _mm_xor_ps(liftCoefficients(a), _mm_and_ps(_mm_cmplt_ps(s, _mm_setzero_ps()), sign));
    const Lanes d = normalized({_mm_sub_ps(n.x, _mm_mul_ps(u.x, s)), _mm_sub_ps(n.y, _mm_mul_ps(u.y, s)),
                                _mm_sub_ps(n.z, _mm_mul_ps(u.z, s))});
    const Lanes lift = scaled(scaled(d, _mm_mul_ps(pressure, cl)), _mm_load_ps(health));

    const __m128 results[] = {lift.x, lift.y, lift.z, drag.x, drag.y, drag.z, dragMagnitude, stallMeasures(a), a};
    alignas(16) float out[std::size(results)][wingLanes];
    for (size_t r = 0; r < std::size(results); ++r) _mm_store_ps(out[r], results[r]);
    for (size_t k = 0; k < count; ++k) {
        Wing& wing = wings[k];
        wing.lift = {out[0][k], out[1][k], out[2][k]};
        wing.drag = {out[3][k], out[4][k], out[5][k]};
        wing.dragMagnitude = out[6][k];
        wing.stall = out[7][k];
        wing.aoaSine = out[8][k];
        totalDrag += out[6][k];
    }
    if (!sum) return;

    // Each force in double with its moment about the centre of mass, lever cross force; added
    // only where the force and the wing's place are finite.
    const Lanes force{_mm_add_ps(lift.x, drag.x), _mm_add_ps(lift.y, drag.y), _mm_add_ps(lift.z, drag.z)};
    const int applied = _mm_movemask_ps(_mm_and_ps(finiteLanes(force), finiteLanes(pos)));
    const DoubleLanes f = widened(force);
    const Double4 arm[] = {lever.x, lever.y, lever.z};
    const DoubleLanes moment = crossLanes(arm, f);
    alignas(32) double terms[6][wingLanes];
    const Double4 rows[] = {f.x, f.y, f.z, moment.x, moment.y, moment.z};
    for (size_t r = 0; r < std::size(rows); ++r) std::memcpy(terms[r], &rows[r], sizeof terms[r]);
    for (size_t k = 0; k < count; ++k) {
        if (!(applied & (1 << k))) continue;
        const double wingForce[3] = {terms[0][k], terms[1][k], terms[2][k]};
        const double moment[3] = {terms[3][k], terms[4][k], terms[5][k]};
        sum->addWithMoment(wingForce, moment);
    }
}

// Every wing of a body, a group of lanes at a time.
[[gnu::target_clones("avx", "default")]]
void computeWingsOf(std::vector<Wing>& wings, const BodyFrame& body, vector centreOffset, float& totalDrag,
                    ForceSum* sum) {
    const FrameLanes frame(body);
    const Lanes offset{_mm_set1_ps(centreOffset.x), _mm_set1_ps(centreOffset.y), _mm_set1_ps(centreOffset.z)};
    totalDrag = 0.0f;
    for (size_t first = 0; first < wings.size(); first += wingLanes)
        computeWingGroup(&wings[first], std::min(wings.size() - first, wingLanes), frame, offset, totalDrag, sum);
}

}  // namespace

Wing::Wing(const WingData& data, ComponentSet& components)
    : component(&components.add(data.pos, data.area + 1.5f, -1.0f)),
      pos(data.pos),
      normal(normalize(data.normal)),
      area(data.area),
      controlAxis(data.authority, 0.0f, 0.0f),
      effectiveNormal(normal) {}

void Wing::setControl(float value) { effectiveNormal = normal + controlAxis * value; }

void Wing::computeForcesWorld(vector air, vector n, float rho) {
    const float v2 = dot(air, air);
    const vector u = normalize(air);
    const float s = dot(u, n);
    const float a = std::fabs(s);
    aoaSine = a;

    const float cd = 1.3f * s * s + 0.02f;
    const float pressure = rho * v2 * area;
    dragMagnitude = pressure * cd;
    drag = u * dragMagnitude;

    float cl = liftCoefficient(a);
    stall = stallMeasure(a);
    if (s < 0.0f) cl = -cl;
    // The part of the normal square to the airflow.
    const vector d = normalize(n - u * s);
    lift = d * (pressure * cl) * component->health;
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
}

void Aero::setControls(float c0, float c1, float c2, float c3) {
    controls = {c0, c1, c2, c3};
    // Signed: with no wings the count less one is -1, not a huge unsigned number.
    const int passed = std::min(static_cast<int>(wings.size()) - 1, 4);
    for (int i = 0; i < passed; ++i) wings[i].setControl(controls[i]);
}

float Aero::aileronAngleOfAttack() const {
    float a = 0.0f;
    for (size_t i = 2; i < 4 && i < wings.size(); ++i) a = std::max(a, wings[i].aoaSine);
    return a;
}

void Aero::computeWings(ForceSum* sum) { computeWingsOf(wings, owner.bodyFrame(), owner.centreOffset, totalDrag, sum); }

void Aero::computeForces() { computeWings(nullptr); }

void Aero::addForces(ForceSum& sum) {
    // Each wing's force goes in at the lever its air was measured at, in wing order: the same
    // sums in the same order as adding them one by one at their points.
    computeWings(&sum);
    for (const GasBag& bag : gasBags) sum.add(bag.force, bag.pos);
}

void Aero::updateGasBags(float dt) {
    for (GasBag& bag : gasBags) bag.update(dt);
}

}  // namespace zelmora
