#include "presentation/bulletRenderer.h"

#include <GL/glew.h>

#include <algorithm>

#include "flight/cannon.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

void put3(float* out, vector v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void BulletGeometry::rebuild(const std::unordered_map<int32_t, Bullet*>& bullets) {
    count = int32_t(bullets.size());
    const size_t n = size_t(count);
    if (6 * n > vertices.size()) {
        vertices.resize(6 * n);
        colours.resize(8 * n);
    }
    size_t i = 0;
    for (const auto& [id, bullet] : bullets) {
        std::copy(bullet->headColour.begin(), bullet->headColour.end(), &colours[8 * i]);
        std::copy(bullet->tailColour.begin(), bullet->tailColour.end(), &colours[8 * i + 4]);
        // Forward is -X: the head a fortieth of the length ahead of the centre, the tail half
        // the length behind.
        put3(&vertices[6 * i], bullet->localToWorld({-bullet->length / 40, 0, 0}));
        put3(&vertices[6 * i + 3], bullet->localToWorld({bullet->length / 2, 0, 0}));
        ++i;
    }
}

BulletGeometry& bulletGeometry() { return World::current().part<BulletGeometry>(); }

void updateBulletGeometry(const std::unordered_map<int32_t, Bullet*>& bullets) { bulletGeometry().rebuild(bullets); }

void drawBullets(const Camera& camera) {
    const BulletGeometry& geometry = bulletGeometry();
    if (geometry.count == 0) return;
    setLineWidth(1);
    setPointSize(1.25f);
    setFogDistance(1000);
    Shader* shader = getShader("effect");
    shader->use();
    shader->setFloat("alpha_scale", 0.8f);
    shader->setCamera(camera);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Each tracer shades from its head colour to its tail colour.
    glVertexPointer(3, GL_FLOAT, 0, geometry.vertices.data());
    glColorPointer(4, GL_FLOAT, 0, geometry.colours.data());
    glDrawArrays(GL_LINES, 0, 2 * geometry.count);
    // Then a bright point at every head.
    shader->setInt("setup_for_particles", 1);
    shader->setFloat("alpha_scale", 0.5f);
    getTexture("sharp_circle.png", false)->bind();
    glVertexPointer(3, GL_FLOAT, 24, geometry.vertices.data());
    glColorPointer(4, GL_FLOAT, 32, geometry.colours.data());
    glDrawArrays(GL_POINTS, 0, geometry.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace zelmora
