// The damage model: every aircraft (and rocket) carries a set of components, its core sphere,
// one point per wing and one sphere per gas bag, whose health hits lower at random. Wing health
// scales lift, gas-bag health buoyancy, and core health caps the throttle and decides when the
// aircraft is destroyed (Aircraft.takeHit, checkDamage and markDestroyed live in damage.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Component {
public:
    Component(vector pos, float strength, float radius) : pos(pos), radius(radius), strength(strength) {}

    // health = max(0, health - r x amount / strength), one random r in (0, 1) per call.
    void damage(float amount);
    [[nodiscard]] bool isPoint() const { return !(radius > 0.0f); }

    vector pos;  // model frame
    float radius;  // above 0 for a sphere; a point component has -1
    float health = 1.0f;  // 1 intact down to 0 destroyed
    float strength;  // divides every hit
};

class ComponentSet {
public:
    // Components keep their addresses for as long as the set lives: wings and gas bags and the
    // renderer's smoke emitters hold them.
    Component& add(vector pos, float strength, float radius);
    void hit(vector localPos, float amount);
    void hitNearest(vector localPos, float amount);
    void hitInRadius(vector localPos, float amount);
    void repairAll(float amount);
    [[nodiscard]] Component* nearestPointComponent(vector localPos) const;
    // Every component at full health.
    [[nodiscard]] bool intact() const;

    [[nodiscard]] size_t size() const { return components.size(); }
    [[nodiscard]] Component& operator[](size_t i) const { return *components[i]; }

    std::vector<std::unique_ptr<Component>> components;
};

// What remains of a destroyed aircraft for the debriefing.
struct AircraftRecord {
    std::string name;  // the type's display name
    int32_t faction = 0;
};

}  // namespace zelmora
