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
    // Not built yet: the rocket's trail (without lag: it starts exactly at the rocket's points)
    // is made here.
    sounds.push_back(addSound<EngineSound>(resource.engineSound, rocket, *rocket.engine));
}

RocketRenderer::~RocketRenderer() {
    // Not built yet: the trail is detached here to fade on its own.
    stopSounds(sounds);
}

void RocketRenderer::update(float, Camera&) {
    // Not built yet: the trail follows the rocket here.
}

void RocketRenderer::render() {
    if (!mesh) return;
    glPushMatrix();
    applyTransform();
    mesh->drawPart("main");
    glPopMatrix();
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
