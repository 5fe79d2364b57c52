#include "presentation/speckles.h"

#include <GL/glew.h>

#include <cmath>

#include "framework/camera.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

Speckles::Speckles() {
    basePoints.resize(pointsPerCell * 3);
    for (float& f : basePoints)
        f = static_cast<float>(presentationRandom().random()) * cellSize - cellSize / 2;
    vertices.reserve(basePoints.size() * cellCount);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                for (size_t p = 0; p < basePoints.size(); p += 3) {
                    vertices.push_back(basePoints[p] + float(i) * cellSize);
                    vertices.push_back(basePoints[p + 1] + float(j) * cellSize);
                    vertices.push_back(basePoints[p + 2] + float(k) * cellSize);
                }
}

vector speckleBlockOffset(vector position, vector forward, float cellSize) {
    const vector c = position / cellSize + forward;
    // std::round takes halves away from zero.
    return vector(std::round(c.x), std::round(c.y), std::round(c.z)) * cellSize;
}

float specklePointSize(int32_t screenWidth) { return float(screenWidth) * 6 / 400; }

void Speckles::draw(const Camera& camera, const Screen& screen) {
    const vector t = speckleBlockOffset(camera.position, camera.forward, cellSize);
    // A camera that is not anywhere has no motes round it.
    if (!isFinite(t)) return;
    if (buffer == 0) {
        glGenBuffersARB(1, &buffer);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)),
                        vertices.data(), GL_STATIC_DRAW_ARB);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    setPointSize(specklePointSize(screen.width));
    setFogDistance(1.5f * cellSize);
    Shader* shader = getShader("speckles");
    shader->use();
    shader->setCamera(camera);
    getTexture("sharp_circle.png", false)->bind();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(t.x, t.y, t.z);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    glDrawArrays(GL_POINTS, 0, GLsizei(vertices.size() / 3));
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

void Speckles::release() {
    if (buffer != 0) glDeleteBuffersARB(1, &buffer);
    buffer = 0;
}

}  // namespace zelmora
