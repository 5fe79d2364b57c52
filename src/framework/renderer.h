// The drawing side of one entity: its mesh (or one part of it) at the owner's body transform.
// Plain renderers draw wheels, turrets and waypoint markers; the aircraft, rocket and island
// renderers derive from it. The entity owns its renderer and deletes it in `destroy`, so the
// owner reference never outlives the owner.
#pragma once

#include <array>
#include <string>

#include "framework/utils.h"

namespace zelmora {

class Camera;
class Entity;
class Mesh;

class Renderer {
public:
    explicit Renderer(Entity& owner);
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Once a frame before drawing, for every live entity's renderer; nothing here.
    virtual void update(float dt, Camera& camera);
    // Multiplies the current GL matrix by the owner's transform.
    virtual void applyTransform();
    // The owner is being destroyed (the aircraft renderer lets its trail fade); nothing here.
    virtual void dispose();
    // Push, transform, draw the part (every part when the name is empty), pop. Without a mesh
    // (a failed load) nothing is drawn. Gives the triangles handed to the driver.
    virtual int32_t render();

    Entity& owner;
    Mesh* mesh = nullptr;  // into the whole-run mesh cache; set by the creator
    float cameraDistance = 100;  // metres; kept up to date by the renderers that need it
    std::string partName;
    // Only the faces towards the camera are handed over (`Mesh.drawFacingPart`): for a mesh
    // drawn with back faces culled by a program that keeps every corner where the mesh has it.
    bool facingOnly = false;
    bool visible = true;  // honoured by the aircraft and trail drawing, not by `render`
    vector tint{1, 1, 1};  // red, green, blue factors for the aircraft shader
};

// The owner's model-to-world matrix in OpenGL's column-major order: the body rotation (ODE keeps
// it row-major) and the translation `position()` (the model origin, not the centre of mass).
[[nodiscard]] std::array<float, 16> entityTransform(const Entity& e);
// glMultMatrixf of `entityTransform`: drawing in e's model coordinates then lands in the world.
void multEntityTransform(const Entity& e);

}  // namespace zelmora
