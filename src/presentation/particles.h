// The particle pool: every puff of smoke, gun smoke, launch smoke and island dust is one slot of
// a fixed block of parallel arrays, drawn as points in one call. A new particle overwrites a
// slot chosen at random, live or not; a particle past its life keeps its slot (its fade value
// below 0, which the "effect" program never draws) until it is overwritten. Everything a
// particle does over its life is a linear change per second kept beside its values, so a frame's
// update is three array operations over the whole pool, whether it is empty or full.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "flight/world.h"
#include "framework/utils.h"

namespace zelmora {

class Camera;

// One particle as its maker describes it.
struct NewParticle {
    vector position;
    vector velocity;
    float life = 0.35f;  // seconds
    std::array<float, 3> colour{1, 1, 1};
    float alpha = 1;
    // The fraction of the life (clamped to 0 ... 0.999) during which the particle stays opaque.
    float fadeStart = 0.65f;
    float startSize = 0.5f;  // metres
    float endSize = 0.5f;
    float shape = 1;  // 1 a soft puff, 0 a harder disc
};

// The shortest life a particle gets: a life of 0 (or below, or NaN) would make its rates
// infinite and spread NaN into the picture.
inline constexpr float minimumParticleLife = 0.001f;

// The level's pool. Slots never used hold zeros: size 0, alpha 0, nothing to see.
class ParticlePool : public LevelPart {
public:
    // n slots, every array zero; n below 1 is one slot, so that a slot can always be chosen.
    void init(int32_t n);
    void add(const NewParticle& p);
    // Moves, slows (about half the speed per second), grows and fades every slot.
    void update(float dt);
    // A level starts with an empty pool of the same size.
    void clearLevel() override { init(count); }
    // Whether any particle may still be seen: none is once the longest life given has run out.
    [[nodiscard]] bool anyLive() const { return clock < liveUntil; }

    [[nodiscard]] vector position(int32_t i) const { return fromArray(&positions[3 * size_t(i)]); }
    [[nodiscard]] vector velocity(int32_t i) const { return fromArray(&velocities[3 * size_t(i)]); }
    [[nodiscard]] float size(int32_t i) const { return params[3 * size_t(i)]; }
    [[nodiscard]] float fade(int32_t i) const { return params[3 * size_t(i) + 1]; }

    int32_t count = 0;
    std::vector<float> positions;   // 3 a slot, world frame
    std::vector<float> velocities;  // 3 a slot, metres per second
    std::vector<float> colours;     // 4 a slot: red, green, blue, alpha
    std::vector<float> params;      // 3 a slot: size, fade value, shape
    std::vector<float> rates;       // 3 a slot: change of the params per second
    // Seconds simulated since the pool was made, and when its last particle runs out.
    double clock = 0;
    double liveUntil = 0;
};

// The pool size of every level.
inline constexpr int32_t particlePoolSize = 6000;

// The current world's pool, made empty with the pool size on first use.
[[nodiscard]] ParticlePool& particlePool();
void initParticles(int32_t n);
void addParticle(const NewParticle& p);
void updateParticles(float dt);
// Every slot in one call of points through the "effect" program: the normal of each point
// carries its size, fade value and shape.
void drawParticles(const Camera& camera);

// The fade value a particle is born with: 1 / (1 - f), f the fade start clamped to 0 ... 0.999.
// It sinks to 0 at the end of the life; the program draws it as opacity min(fade, 1).
[[nodiscard]] float particleBirthFade(float fadeStart);

}  // namespace zelmora
