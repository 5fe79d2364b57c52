#include "presentation/lightning.h"

#include <GL/glew.h>

#include <cmath>

#include "framework/camera.h"
#include "framework/shaders.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

void Lightning::start(vector from, vector to, int32_t depth_) {
    finished = false;
    generate(from, to, depth_);
    age = 0;
}

void Lightning::update(float dt) {
    if (finished) return;
    age += dt;
    if (age > life) finished = true;
}

void Lightning::generate(vector from, vector to, int32_t depth_) {
    depth = depth_;
    segments = powerOfTwo(depth);
    points.assign(size_t(segments) + 1, from);
    points.back() = to;
    for (int32_t level = 1; level <= depth; ++level) {
        const int32_t half = powerOfTwo(depth - level);
        for (int32_t j = 0; j < powerOfTwo(level - 1); ++j) {
            const int32_t m = j * 2 * half + half;
            points[size_t(m)] =
                displaceMidpoint(points[size_t(m - half)], points[size_t(m + half)]);
        }
    }
}

vector Lightning::displaceMidpoint(vector a, vector b) const {
    return (a + b) * 0.5f + presentationRandom().randomVector() * (0.25f * length(b - a));
}

void LightningStorm::clearLevel() {
    bolts.clear();
    vertexCount = 0;
    strikeCountdown = stormInterval;
}

Lightning& LightningStorm::newBolt() {
    for (Lightning& bolt : bolts)
        if (bolt.finished) return bolt;
    return bolts.emplace_back();
}

float strikeFlash(float distance, float minDistance, float maxDistance) {
    if (!(maxDistance > minDistance)) return 0;
    const float v = 1 - (distance - minDistance) / (maxDistance - minDistance);
    return clamp(2 * v - 1, 0, 1) * 0.2f;
}

bool strikeSeen(const Camera& camera, vector point) {
    return dot(camera.forward, normalize(point - camera.position)) > 0.7f;
}

void LightningStorm::strike(const Camera& camera, float minDistance, float maxDistance) {
    RandomGenerator& r = presentationRandom();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const float x = (2 * float(r.random()) - 1) * maxDistance;
        const float z = (2 * float(r.random()) - 1) * maxDistance;
        const float d = std::sqrt(x * x + z * z);
        if (!(minDistance < d && d < maxDistance)) continue;
        const vector foot(camera.position.x + x, -2000, camera.position.z + z);
        const vector top = foot + vector(0, 5000 + 5000 * float(r.random()), 0);
        newBolt().start(top, foot, 4);
        // Now and then a second bolt along the same line, with its own shape.
        if (r.random() < 0.1) newBolt().start(top, foot, 4);
        const float flash = strikeFlash(d, minDistance, maxDistance);
        if (strikeSeen(camera, (top + foot) * 0.5f) && lightningFlash < flash)
            lightningFlash = flash;
        return;
    }
}

void LightningStorm::update(const Camera& camera, float dt) {
    strikeCountdown -= dt;
    if (strikeCountdown < 0 && stormInterval > 0) {
        strike(camera, 12000, 40000);
        strikeCountdown = float(presentationRandom().random()) * 2 * stormInterval;
    }
    for (Lightning& bolt : bolts) bolt.update(dt);
    rebuildLines();
}

void LightningStorm::rebuildLines() {
    vertexCount = 0;
    size_t needed = 0;
    for (const Lightning& bolt : bolts)
        if (!bolt.finished) needed += size_t(bolt.segments) * 2;
    if (vertices.size() < needed * 3) vertices.resize(needed * 3);
    if (colours.size() < needed * 4) colours.resize(needed * 4);
    auto put = [this](vector p, float alpha) {
        const size_t v = size_t(vertexCount) * 3, c = size_t(vertexCount) * 4;
        vertices[v] = p.x, vertices[v + 1] = p.y, vertices[v + 2] = p.z;
        colours[c] = 1, colours[c + 1] = 1, colours[c + 2] = 0.2f, colours[c + 3] = alpha;
        ++vertexCount;
    };
    for (const Lightning& bolt : bolts) {
        if (bolt.finished) continue;
        const float a = 1 - bolt.age / bolt.life;
        for (int32_t s = 0; s < bolt.segments; ++s) {
            // The top fades in from nothing, so the bolt seems to come out of the sky.
            put(bolt.points[size_t(s)], s == 0 ? 0 : a);
            put(bolt.points[size_t(s) + 1], a);
        }
    }
}

void LightningStorm::draw(const Camera& camera) {
    if (vertexCount == 0) return;
    setLineWidth(3);
    setFogDistance(10000);
    Shader* shader = getShader("effect");
    shader->use();
    shader->setInt("setup_for_particles", 0);
    shader->setFloat("alpha_scale", 1);
    shader->setCamera(camera);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_LINES, 0, vertexCount);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

LightningStorm& lightningStorm() { return World::current().part<LightningStorm>(); }

void clearLightning() { lightningStorm().clearLevel(); }

void strikeLightning(const Camera& camera, float minDistance, float maxDistance) {
    lightningStorm().strike(camera, minDistance, maxDistance);
}

void updateLightning(const Camera& camera, float dt) { lightningStorm().update(camera, dt); }

void drawLightning(const Camera& camera) { lightningStorm().draw(camera); }

void setStormRate(float strikesPerSecond) {
    lightningStorm().stormInterval = strikesPerSecond < 0.001f ? -1 : 1 / strikesPerSecond;
}

}  // namespace zelmora
