// A particle emitter: a small timer fixed to a point of an entity that adds particles at a rate
// (the smoke of a damaged aircraft). With a damage component as its health source it is silent
// while the component is sound and smokes harder as its health falls.
#pragma once

#include <array>
#include <cstdint>

#include "framework/utils.h"

namespace zelmora {

class Component;

// The most particles one emitter adds in one update, whatever its rate and the frame's length:
// a stalled frame or a rate of millions must not flood the pool (a full pool turns over in
// about fifty of these).
inline constexpr int32_t maximumEmissionsPerUpdate = 120;

class ParticleEmitter {
public:
    // A rate of 0, below 0 or not finite makes a silent emitter, for good.
    ParticleEmitter(vector offset, float rate, int32_t ownerId);
    virtual ~ParticleEmitter() = default;

    virtual void update(float dt);
    // One particle at the emission point, carried with the owner's motion at that point.
    virtual void emit();

    [[nodiscard]] bool silent() const { return interval < 0; }

    std::array<float, 3> colour{0.95f, 0.95f, 0.95f};
    float alpha = 1;
    float life = 0.35f;       // seconds
    float lifeRandom = 0;     // extra life, times a random number in [0, 1)
    vector offset;            // in the owner's frame; a world point when the owner is gone
    vector velocity{0, 0, 0}; // the base velocity when the owner is gone
    float spread = 3;         // size of the random velocity added to each particle
    float fadeStart = 0.65f;
    float startSize = 0.5f;
    float endSize = 0.5f;
    float shape = 1;
    float interval = -1;  // seconds between particles; -1 silent
    float timer = 0;
    int32_t ownerId = 0;
    // A damage component of the owner, which outlives the emitter (the aircraft deletes its
    // renderer, and with it the emitters, before its components).
    const Component* healthSource = nullptr;
};

// The smoke rate of a component with that health, particles per second; none above 0.7 (or for
// a health that is not a number).
[[nodiscard]] float smokeRate(float health);

}  // namespace zelmora
