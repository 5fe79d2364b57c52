#include "presentation/rocketRenderer.h"

#include <GL/glew.h>

#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/sound.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/soundManagers.h"

namespace zelmora {

RocketRenderer::RocketRenderer(Rocket& rocket) : Renderer(rocket), resource(rocket.resource) {
    mesh = resource.mesh;
    trail = std::make_unique<Trail>(rocket, resource);
    // Without lag: a rocket's trail starts exactly at its points.
    trail->lag = 0;
    sounds.push_back(addSound<EngineSound>(resource.engineSound, rocket, *rocket.engine));
}

RocketRenderer::~RocketRenderer() {
    detachTrail(std::move(trail));
    stopSounds(sounds);
}

void RocketRenderer::update(float dt, Camera&) {
    auto& rocket = static_cast<Rocket&>(owner);
    if (trail) trail->update(rocket, rocket.aero.get(), nullptr, dt);
}

int32_t RocketRenderer::render() {
    if (!mesh) return 0;
    glPushMatrix();
    applyTransform();
    const int32_t drawn = mesh->drawPart("main");
    glPopMatrix();
    return drawn;
}

std::unique_ptr<RocketRenderer> createRocketRenderer(Rocket& rocket) { return std::make_unique<RocketRenderer>(rocket); }

void installRocketRenderer() {
    setRocketRendererFactory([](Rocket& r) -> std::unique_ptr<Renderer> { return createRocketRenderer(r); });
}

void drawRockets(const std::list<Rocket*>& rockets, const Camera& camera) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (rockets.empty()) return;
    useWholeAircraftProgram(camera);
    for (Rocket* r : rockets)
        if (r->renderer) r->renderer->render();
}

}  // namespace zelmora
