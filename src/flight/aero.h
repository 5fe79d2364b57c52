// The aerodynamic model: each wing is a flat plate with a stalling lift curve, tilted by the
// control values; gas bags give buoyancy that weakens with damage. Dynamic pressure is taken as
// rho v^2 (not half of it), the air density is one constant and there is no induced drag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Component;
class ComponentSet;
class Entity;
class ForceSum;
struct AircraftResource;
struct GasBagData;
struct WingData;

inline constexpr float airDensity = 1.2f;  // kg/m^3, the same at every height

// What the force law gives one wing.
struct WingForces {
    vector lift{0.0f, 0.0f, 0.0f};  // world frame, newtons
    vector drag{0.0f, 0.0f, 0.0f};
    float stall = 1.0f;  // 0 to 1
    float dragMagnitude = 0.0f;
    float aoaSine = 0.0f;  // |sine of the angle of attack|
};

class Wing {
public:
    Wing(const WingData& data, ComponentSet& components);

    // The normal tilted by a control value: normal + controlAxis x value, not renormalised.
    [[nodiscard]] vector deflectedNormal(float control) const { return normal + controlAxis * control; }
    // Forces from the air's velocity relative to the wing (world frame, m/s) and the wing normal
    // in the world frame: the whole force law, free of any body, so that it can be checked by
    // hand.
    [[nodiscard]] WingForces forcesWorld(vector air, vector n, float rho) const;

    Component* component;
    vector pos;  // model frame: where the air is measured and the forces act
    vector normal;  // unit length
    float area;
    vector controlAxis;  // (authority, 0, 0)
};

class GasBag {
public:
    GasBag(const GasBagData& data, const Entity& owner, ComponentSet& components);

    // Buoyancy from the bag's health; once a frame (dt unused).
    void update(float dt);

    // The buoyancy point: the resource position less the horizontal part of the centre offset,
    // so that the bag lifts as if the centre of mass lay under the model origin.
    vector pos;
    float lift;  // kg lifted when intact
    vector force{0.0f, 0.0f, 0.0f};  // world frame, newtons
    Component* component;
};

// How a body's wings go through the force law: eight at a time in vector lanes (on a processor
// with AVX), or one after another. Both give the same results to the bit.
enum class WingArithmetic { lanes, oneByOne };

// The one this processor runs.
[[nodiscard]] WingArithmetic wingArithmetic();

class Aero {
public:
    Aero(const AircraftResource& resource, Entity& owner, ComponentSet& components);

    // Elevator, rudder, minus aileron, aileron. Wing i takes value i for every i below both
    // four and the wing count less one: the last wing (the main plane) is never deflected.
    void setControls(float c0, float c1, float c2, float c3);
    // One wing's control value (a rocket's fixed fin deflection).
    void setWingControl(size_t wing, float value);
    // The wing's normal as its control tilts it.
    [[nodiscard]] vector effectiveNormal(size_t wing) const;
    // What the last computation gave the wing; before any, no force and fully stalled.
    [[nodiscard]] WingForces wingForces(size_t wing) const;
    // The larger |sine of the angle of attack| of the aileron wings 2 and 3 (of those there are;
    // 0 without any).
    [[nodiscard]] float aileronAngleOfAttack() const;
    // Every physics step: wing forces from the current motion, plus this frame's buoyancy, into
    // the sum of the step's forces (the owner adds its thrust).
    void addForces(ForceSum& sum);
    void computeForces();
    // The same, the wings computed that way (which must run on this processor).
    void addForces(ForceSum& sum, WingArithmetic how);
    void computeForces(WingArithmetic how);
    // Once a frame.
    void updateGasBags(float dt);

    Entity& owner;
    std::vector<Wing> wings;
    std::vector<GasBag> gasBags;
    float stallAngle = 0.26f;
    std::array<float, 4> controls{0.0f, 0.0f, 0.0f, 0.0f};
    float totalDrag = 0.0f;  // newtons, the wind sound follows it

    // Eight wings side by side (every type has fewer), in the layout the step's arithmetic
    // takes them in: what it reads of them and what it gives them. Lanes past the last wing
    // hold a copy of it as it was made (finite numbers to compute with) and are never read back.
    struct alignas(32) WingLanes {
        static constexpr size_t width = 8;
        float posX[width], posY[width], posZ[width];           // model frame
        float normalX[width], normalY[width], normalZ[width];  // as the controls tilt them
        float area[width];
        Component* components[width];
        // All bits set for a wing whose place is finite: only its forces reach the body.
        uint32_t placed[width];
        float liftX[width], liftY[width], liftZ[width];
        float dragX[width], dragY[width], dragZ[width];
        float stall[width];
        float dragMagnitude[width];
        float aoaSine[width];
        size_t count;  // wings in the group
    };

private:
    // Every wing's forces from the body's motion, each exactly as `Wing::forcesWorld` gives
    // them, and with a sum into it, each at the lever its air was measured at.
    void computeWings(ForceSum* sum, WingArithmetic how);
    void setLaneNormal(size_t wing, vector n);

    std::vector<WingLanes> lanes;
};

}  // namespace zelmora
