#include "flight/engine.h"

#include <algorithm>

#include "flight/damage.h"
#include "flight/resources.h"
#include "framework/entity.h"

namespace zelmora {

Propellor::Propellor(const PropellorData& data, Engine& engine)
    : pos(data.pos), axis(data.axis), phase(static_cast<float>(random() * 360.0)), engine(&engine) {}

void Propellor::spin(float dt) {
    // 15 turns a second at full throttle; the angle is kept within 360 turns.
    angle += 5400.0f * engine->throttle * dt;
    if (angle > 129600.0f) angle -= 129600.0f;
}

Engine::Engine(const AircraftResource& resource, Entity& owner)
    : owner(owner),
      maxThrust(resource.maxThrust),
      maxPropPower(resource.maxPropPower),
      hasPropPower(resource.hasPropPower) {
    propellors.reserve(resource.propellors.size());
    for (const PropellorData& data : resource.propellors) propellors.emplace_back(data, *this);
}

float Engine::thrustFor(float throttleSetting, float v) const {
    if (!hasPropPower) return throttleSetting * maxThrust;
    // Constant power above 50 m/s; below it the thrust falls off linearly towards a sixth of
    // the 50 m/s figure at standstill, so that the law stays finite there.
    if (v < 50.0f) return (v + 10.0f) / 60.0f * throttleSetting * maxPropPower / 50.0f;
    return throttleSetting * maxPropPower / v;
}

void Engine::update(float dt, const Component* core) {
    for (Propellor& p : propellors) p.spin(dt);
    throttle = moveTowards(throttle, targetThrottle, 0.2f * dt);
    // A damaged core cannot give full power; a dead one gives none.
    if (core) throttle = std::min(throttle, 1.2f * core->health);
    thrustMagnitude = thrustFor(throttle, owner.forwardSpeed());
    // Fixed in the world now and used unchanged by every step until the next update.
    thrust = owner.localToWorldDir(thrustAxis) * thrustMagnitude;
}

void Engine::applyThrust() { owner.addForceAtLocalPoint(thrust, -owner.centreOffset); }

void Engine::addThrust(ForceSum& sum) const { sum.add(thrust, -owner.centreOffset); }

}  // namespace zelmora
