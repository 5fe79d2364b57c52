// Thrust: a throttle that follows the pilot's setting at 0.2 per second, capped by the core's
// health, and one of two laws, a jet's constant thrust or a propeller's constant power.
// Propellers only turn for the drawing.
#pragma once

#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Component;
class Engine;
class Entity;
class ForceSum;
struct AircraftResource;
struct PropellorData;

class Propellor {
public:
    Propellor(const PropellorData& data, Engine& engine);

    void spin(float dt);

    vector pos;
    vector axis;
    float angle = 0.0f;  // degrees
    float phase;  // degrees, random in [0, 360)
    Engine* engine;
};

class Engine {
public:
    Engine(const AircraftResource& resource, Entity& owner);

    // Once a frame: propellers, throttle lag and cap, and the thrust for the next frame's steps.
    // core is null for a rocket.
    void update(float dt, const Component* core);
    // Every physics step: the frame's thrust at the centre of mass.
    void applyThrust();
    // The same thrust into a sum of the step's forces.
    void addThrust(ForceSum& sum) const;

    // The thrust law alone, newtons, for a throttle and a speed along the nose (m/s).
    [[nodiscard]] float thrustFor(float throttleSetting, float forwardSpeed) const;

    Entity& owner;
    float throttle = 0.0f;  // in use; at most 1.2 x core health
    float targetThrottle = 0.0f;  // asked for
    vector thrustAxis{-1.0f, 0.0f, 0.0f};
    vector thrust{0.0f, 0.0f, 0.0f};  // world frame, newtons
    float maxThrust;  // newtons at full throttle (jet law)
    float maxPropPower;  // thrust x speed (propeller law)
    bool hasPropPower;
    float thrustMagnitude = 0.0f;
    std::vector<Propellor> propellors;
};

}  // namespace zelmora
