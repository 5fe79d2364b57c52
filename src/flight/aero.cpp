#include "flight/aero.h"

#include <algorithm>
#include <cmath>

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

void Aero::computeWing(Wing& wing, double lever[3]) {
    const vector q = wing.pos + owner.centreOffset;
    const BodyFrame& frame = owner.bodyFrame();
    frame.rotate(q.x, q.y, q.z, lever);
    wing.computeForcesWorld(-frame.leverVelocity(lever), frame.directionToWorld(wing.effectiveNormal),
                            airDensity);
    totalDrag += wing.dragMagnitude;
}

void Aero::computeForces() {
    totalDrag = 0.0f;
    double lever[3];
    for (Wing& wing : wings) computeWing(wing, lever);
}

void Aero::addForces(ForceSum& sum) {
    // Each wing's force goes into the sum as soon as it is known, at the lever its air was
    // measured at: the same sums in the same order as computing every wing first and adding
    // them one by one, with one rotation of the wing's point instead of two.
    totalDrag = 0.0f;
    double lever[3];
    for (Wing& wing : wings) {
        computeWing(wing, lever);
        if (isFinite(wing.pos)) sum.addAtLever(wing.lift + wing.drag, lever);
    }
    for (const GasBag& bag : gasBags) sum.add(bag.force, bag.pos);
}

void Aero::updateGasBags(float dt) {
    for (GasBag& bag : gasBags) bag.update(dt);
}

}  // namespace zelmora
