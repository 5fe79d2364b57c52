#include "presentation/particleEmitter.h"

#include <cmath>

#include "flight/damage.h"
#include "framework/entity.h"
#include "presentation/particles.h"

namespace zelmora {

float smokeRate(float health) {
    if (!(health <= 0.7f)) return 0;
    return clamp((1 - health) * 60, 20, 60);
}

ParticleEmitter::ParticleEmitter(vector offset_, float rate, int32_t ownerId_)
    : offset(offset_), interval(rate > 0 && std::isfinite(rate) ? 1 / rate : -1), ownerId(ownerId_) {}

void ParticleEmitter::update(float dt) {
    if (silent()) return;
    if (healthSource) {
        const float rate = smokeRate(healthSource->health);
        if (rate == 0) return;
        interval = 1 / rate;
        offset = healthSource->pos;
    }
    // A paused frame leaves the timer as it was; a NaN or negative one would spoil it for good.
    if (!(dt > 0)) return;
    timer += dt;
    int32_t emitted = 0;
    while (timer > 0) {
        if (emitted == maximumEmissionsPerUpdate) {
            // What the cap held back is forgotten, not owed to the next frames.
            timer = 0;
            break;
        }
        emit();
        ++emitted;
        timer -= interval;
    }
}

void ParticleEmitter::emit() {
    RandomGenerator& random = presentationRandom();
    vector position = offset, base = velocity;
    if (const Entity* e = Entity::get(ownerId)) {
        position = e->localToWorld(offset);
        base = e->localPointVelocity(offset);
    }
    addParticle({.position = position,
                 .velocity = base + random.randomVector() * spread,
                 .life = life + float(random.random()) * lifeRandom,
                 .colour = colour,
                 .alpha = alpha,
                 .fadeStart = fadeStart,
                 .startSize = startSize,
                 .endSize = endSize,
                 .shape = shape});
}

}  // namespace zelmora
