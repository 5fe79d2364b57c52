#include "presentation/particles.h"

#include <GL/glew.h>

#include <algorithm>

#include "framework/camera.h"
#include "framework/settings.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

void put(std::vector<float>& array, size_t i, vector v) {
    array[3 * i] = v.x;
    array[3 * i + 1] = v.y;
    array[3 * i + 2] = v.z;
}

}  // namespace

float particleBirthFade(float fadeStart) {
    // A NaN fade start counts as 0: the particle fades from its birth.
    const float f = fadeStart > 0 ? std::min(fadeStart, 0.999f) : 0.0f;
    return 1 / (1 - f);
}

void ParticlePool::init(int32_t n) {
    count = std::max(n, 1);
    const auto slots = size_t(count);
    positions.assign(3 * slots, 0);
    velocities.assign(3 * slots, 0);
    colours.assign(4 * slots, 0);
    params.assign(3 * slots, 0);
    rates.assign(3 * slots, 0);
    clock = liveUntil = 0;
}

void ParticlePool::add(const NewParticle& p) {
    if (count == 0) init(particlePoolSize);
    const size_t i = presentationRandom().randomInt(uint32_t(count));
    put(positions, i, p.position);
    put(velocities, i, p.velocity);
    for (size_t c = 0; c < 3; ++c) colours[4 * i + c] = p.colour[c];
    colours[4 * i + 3] = p.alpha;
    const float life = p.life > minimumParticleLife ? p.life : minimumParticleLife;
    const float k = particleBirthFade(p.fadeStart);
    put(params, i, {p.startSize, k, p.shape});
    put(rates, i, {(p.endSize - p.startSize) / life, -k / life, 0});
    liveUntil = std::max(liveUntil, clock + double(life));
}

void ParticlePool::update(float dt) {
    if (dt == 0) return;
    clock += double(dt);
    const float drag = 1 - 0.5f * dt;
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i) {
        positions[i] += velocities[i] * dt;
        velocities[i] *= drag;
        params[i] += rates[i] * dt;
    }
}

ParticlePool& particlePool() {
    ParticlePool& pool = World::current().part<ParticlePool>();
    if (pool.count == 0) pool.init(particlePoolSize);
    return pool;
}

void initParticles(int32_t n) { particlePool().init(n); }
void addParticle(const NewParticle& p) { particlePool().add(p); }
void updateParticles(float dt) { particlePool().update(dt); }

void drawParticles(const Camera& camera) {
    const ParticlePool& pool = particlePool();
    // Every slot is drawn, used or not, in one call; but not at all once nothing is left to see.
    if (!pool.anyLive()) return;
    // With point sprites on, the name "effect" already holds their program (loadViewShaders):
    // the one the fog is given to.
    Shader* shader = getShader("effect");
    shader->use();
    shader->setFloat("alpha_scale", 1);
    shader->setFloat("pixels_per_degree", camera.pixelsPerDegree);
    shader->setInt("setup_for_particles", 2);
    shader->setCamera(camera);
    getTexture("sharp_circle.png", false)->bind();
    setFogDistance(1000);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pool.positions.data());
    glNormalPointer(GL_FLOAT, 0, pool.params.data());
    glColorPointer(4, GL_FLOAT, 0, pool.colours.data());
    glDrawArrays(GL_POINTS, 0, pool.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    shader->setInt("setup_for_particles", 0);
}

}  // namespace zelmora
