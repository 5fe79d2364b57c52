#include "framework/renderer.h"

#include <GL/glew.h>
#include <ode/ode.h>

#include "framework/entity.h"
#include "framework/mesh.h"

namespace zelmora {

Renderer::Renderer(Entity& owner_) : owner(owner_) {}

void Renderer::update(float, Camera&) {}

void Renderer::applyTransform() { multEntityTransform(owner); }

void Renderer::dispose() {}

int32_t Renderer::render() {
    if (!mesh) return 0;
    glPushMatrix();
    applyTransform();
    const int32_t drawn = facingOnly ? mesh->drawFacingPart(partName) : mesh->drawPart(partName);
    glPopMatrix();
    return drawn;
}

std::array<float, 16> entityTransform(const Entity& e) {
    const dReal* r = dBodyGetRotation(e.body);
    const vector p = e.position();
    // Column c of the GL matrix is column c of ODE's row-major 3x4 rotation.
    std::array<float, 16> m{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m[column * 4 + row] = static_cast<float>(r[row * 4 + column]);
        }
    }
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1;
    return m;
}

void multEntityTransform(const Entity& e) {
    const std::array<float, 16> m = entityTransform(e);
    glMultMatrixf(m.data());
}

}  // namespace zelmora
