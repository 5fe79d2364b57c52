// The undercarriage: one wheel entity per wheel of the type, joined to the aircraft by a
// suspension joint while the gear is down and switched off while it is up. Wheels can brake.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/entity.h"
#include "framework/utils.h"

struct dxJoint;
struct dxJointGroup;
struct dxWorld;

namespace zelmora {

class Aircraft;
class Undercarriage;
struct AircraftResource;
struct WheelData;

class Wheel : public Entity {
public:
    Wheel(const WheelData& data, Aircraft& aircraft);

    // A wheel that goes on its own (it left the world) first leaves its undercarriage's list.
    void destroy() override;
    void createGeometry();
    // Puts the wheel where the aircraft carries it and joins it by a new suspension joint.
    void attach(Aircraft& aircraft, dxJointGroup* group);
    // Switches the wheel off; its body waits in the parking world until the next `attach`.
    void park();
    // The axle motor's target speed is 0, so its maximum torque is a brake of that strength.
    void setBrake(float torque);
    // Moves the wheel with its aircraft (position, rotation, velocity) without a new joint.
    void followAircraft();
    // The velocity of the aircraft's body at a world point.
    [[nodiscard]] vector aircraftPointVelocity(vector w) const;

    vector pos;  // wheel centre in the aircraft's model frame
    float mass = 0;
    Aircraft& aircraft;
    dxJoint* joint = nullptr;  // none while the gear is up
    float brakeTorque = 0;
    // The undercarriage that lists this wheel; none once it has let the wheel go.
    Undercarriage* undercarriage = nullptr;

private:
    // A fresh body in that world with the wheel's mass and damping.
    void renewBodyIn(dxWorld* world);
};

class Undercarriage {
public:
    Undercarriage(const AircraftResource& resource, Aircraft& aircraft);
    ~Undercarriage();
    Undercarriage(const Undercarriage&) = delete;
    Undercarriage& operator=(const Undercarriage&) = delete;

    void removeWheels();
    // Takes a wheel that is being destroyed without its aircraft out of every list here.
    void dropWheel(const Wheel& wheel);
    void lower();
    void raise();
    void brakesOn();
    void brakesOff();
    void update(float dt);
    void placeOnGround(vector ground);
    // Drops every suspension joint and switches the wheels off at once, lock-out or not (a
    // destroyed aircraft's wreck).
    void detachWheels();
    // After the aircraft was moved by hand: the lowered wheels go with it instead of being
    // dragged across the world by their joints.
    void followAircraft();

    Aircraft& aircraft;
    dxJointGroup* jointGroup = nullptr;
    bool lowered = false;
    float timer = 0;  // s until the gear may move again
    std::vector<Wheel*> wheels;  // the registry owns them
    std::vector<int32_t> wheelIds;
    std::vector<vector> wheelPositions;
};

// A wheel radius or mass that ODE cannot take (zero, negative or not finite) makes no wheel.
Wheel* createWheel(const WheelData& data, Aircraft& aircraft, const AircraftResource& resource);

inline constexpr float gearLockout = 1.0f;       // s between gear moves
inline constexpr float brakeTorqueOn = 2500.0f;  // N m
inline constexpr float brakeTorqueOff = 5.0f;    // released brakes keep a slight drag

}  // namespace zelmora
