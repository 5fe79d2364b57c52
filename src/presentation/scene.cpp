#include "presentation/scene.h"

#include <GL/glew.h>

#include <vector>

#include "flight/aircraft.h"
#include "flight/island.h"
#include "flight/waypoint.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/game.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/effects.h"

namespace zelmora {

SceneView chooseSceneView(bool gunsightView, bool cockpitView) {
    if (gunsightView) return SceneView::gunsight;
    if (cockpitView) return SceneView::cockpit;
    return SceneView::orbit;
}

void Scene::create(Game& game_) {
    game = &game_;
    // Not built yet: the environment, the head-up display, the explosion geometry, the trails
    // and the muzzle flames are made here, in that order.
    reset();
}

void Scene::reset() {
    initEffectQueues();
    // Not built yet: the particle pool is made anew here, then the trails, flames and lightning
    // are cleared.
    orbitCamera = std::make_shared<Camera>();
    cockpitCamera = std::make_shared<Camera>();
    camera = orbitCamera;
    // Not built yet: the environment's sun direction and colours are applied again here.
    showForces = false;
    cockpitView = false;
    lockTarget = false;
    gunsightView = false;
    externalCamera = true;
}

void Scene::update(float dt, Player* player) {
    if (!externalCamera) chooseCamera(dt, player);
    if (camera) camera->update(dt);
    // Not built yet: the environment, then the particles, advance here.
    if (camera) updateRenderers(dt);
    // Not built yet: then, in this order, the head-up display, the detached trails, the expiry
    // of last frame's muzzle flames (not while paused), the lightning, and the effect requests
    // this frame's physics queued.
}

void Scene::chooseCamera(float dt, Player*) {
    switch (chooseSceneView(gunsightView, cockpitView)) {
    case SceneView::gunsight:
        camera = cockpitCamera;
        // The orbit camera stays ready behind the aircraft, aimed at the selected target.
        orbitCamera->update(dt);
        break;
    case SceneView::cockpit:
        camera = cockpitCamera;
        // With the target lock on and a target selected, the cockpit camera pads the target
        // and the orbit camera keeps following it; otherwise the orbit camera rests.
        break;
    case SceneView::orbit:
        camera = orbitCamera;
        break;
    }
}

void Scene::updateRenderers(float dt) {
    // Ids first: a renderer's update may register entities, which wait for the next frame.
    std::vector<int32_t> ids;
    ids.reserve(Entity::entityRegistry().size());
    for (const auto& [id, entity] : Entity::entityRegistry()) ids.push_back(id);
    for (int32_t id : ids) {
        Entity* e = Entity::get(id);
        if (e && e->renderer) e->renderer->update(dt, *camera);
    }
}

void Scene::prepareBullets(float) {
    // Not built yet: the bullet tracers are rebuilt here against the scene's camera.
}

void Scene::draw(const Screen& screen, Player* player) {
    glDepthMask(GL_TRUE);
    // The colour buffer is cleared as well: wherever the sky sphere leaves a pixel uncovered
    // (a camera far above or outside it, a missing sky mesh) the last frame would show through.
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    if (!camera) return;
    camera->apply(sceneNear, sceneFar, screen);
    // Not built yet: the cloud-fog uniforms of the programs are set here.
    drawOpaquePasses();
    glDepthMask(GL_FALSE);
    drawTranslucentPasses(screen, player);
}

void Scene::drawOpaquePasses() {
    glEnable(GL_DEPTH_TEST);
    // Not built yet: the islands first.
    drawAircraft(aircraftList(), *camera);
    // Not built yet: the rockets, then this frame's muzzle flames, then the sky sphere and the
    // cloud sea (after the models, so that the depth test discards the sky behind them).
    drawWaypoints();
}

void Scene::drawWaypoints() {
    if (waypoints().empty()) return;
    Shader* shader = getShader("aircraft");
    shader->use();
    shader->setCamera(*camera);
    // The markers are never tinted nor blown apart; the last aircraft drawn may have been.
    shader->setVec3("tint", {1, 1, 1});
    shader->setFloat("alpha", 1);
    shader->setFloat("explosion_distance", 0);
    for (const auto& [name, waypoint] : waypoints())
        if (waypoint->renderer) waypoint->renderer->render();
}

namespace {
std::vector<Entity*> islandEntities() {
    std::vector<Entity*> list;
    list.reserve(islands().size());
    for (const auto& [id, island] : islands()) list.push_back(island);
    return list;
}
}  // namespace

void Scene::drawTranslucentPasses(const Screen&, Player*) {
    drawShadows(aircraftList(), islandEntities());
    // Not built yet: with the depth test off, the priming point and the speckles, drawn over
    // everything; the priming line and the lightning; the aircraft, rocket and detached trails;
    // the bullets; the particles; the priming line; the exhausts; the explosions.
    if (showForces) drawAllForces(aircraftList());
    // Not built yet: the head-up display, when shown and the player has an aircraft.
}

void Scene::setViewedAircraft(Aircraft& aircraft) {
    // Not built yet: the cockpit camera is mounted at the aircraft renderer's eye point here.
    orbitCamera->follow(aircraft);
    externalCamera = false;
}

}  // namespace zelmora
