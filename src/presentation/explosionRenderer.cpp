#include "presentation/explosionRenderer.h"

#include <GL/glew.h>

#include "flight/explosion.h"
#include "framework/camera.h"
#include "framework/renderer.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/islandRenderer.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

SparkGeometry sparks;

void append(std::vector<float>& array, std::initializer_list<float> values) {
    array.insert(array.end(), values);
}

}  // namespace

const SparkGeometry& sparkGeometry() { return sparks; }

void initExplosionGeometry() {
    sparks = SparkGeometry{};
    RandomGenerator& random = presentationRandom();
    for (int32_t i = 0; i < sparkCount; ++i) {
        vector p = random.randomVector();
        while (!(length(p) < 1)) p = random.randomVector();
        const vector q = p * 0.2f;
        append(sparks.vertices, {p.x, p.y, p.z, q.x, q.y, q.z});
        const float a = 0.7f + 0.3f * float(random.random());
        const float b = 0.6f + 0.4f * float(random.random());
        append(sparks.colours, {a, a, a, b, 0.7f, 0.5f, 0.5f, 0});
        append(sparks.wreckColours, {0.4f * a, 0.4f * a, 0.4f * a, b, 0.2f, 0, 0, 0});
    }
}

SparkLook sparkLook(float age, float duration, float radius) {
    const float t = duration > 0 ? clamp(age / duration, 0, 1) : 1;
    return {radius * t, 1 - t};
}

void drawExplosions(const std::list<Explosion*>& explosions, const Camera& camera) {
    if (explosions.empty() || sparks.vertices.empty()) return;
    setLineWidth(4);
    setPointSize(3);
    setFogDistance(6000);
    Shader* shader = getShader("effect");
    shader->use();
    shader->setCamera(camera);
    getTexture("sharp_circle.png", false)->bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const Explosion* e : explosions)
        if (mayBeSeen(camera, e->position(), e->radius, sceneFar)) drawExplosion(*e);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    shader->setFloat("alpha_scale", 1);
    shader->setInt("setup_for_particles", 0);
}

void drawExplosion(const Explosion& e) {
    const SparkLook look = sparkLook(e.age, e.duration, e.radius);
    if (!(look.scale > 0) || !(look.alpha > 0)) return;
    Shader* shader = getShader("effect");
    const float* colours = e.aircraftDestroyed ? sparks.wreckColours.data() : sparks.colours.data();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    multEntityTransform(e);
    shader->setFloat("alpha_scale", look.alpha);
    glScalef(look.scale, look.scale, look.scale);
    shader->setInt("setup_for_particles", 0);
    glVertexPointer(3, GL_FLOAT, 0, sparks.vertices.data());
    glColorPointer(4, GL_FLOAT, 0, colours);
    glDrawArrays(GL_LINES, 0, 2 * sparkCount);
    // The outer ends only.
    shader->setInt("setup_for_particles", 1);
    glVertexPointer(3, GL_FLOAT, 24, sparks.vertices.data());
    glColorPointer(4, GL_FLOAT, 32, colours);
    glDrawArrays(GL_POINTS, 0, sparkCount);
    glPopMatrix();
}

}  // namespace zelmora
