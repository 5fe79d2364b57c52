#include "presentation/scene.h"

#include <GL/glew.h>

#include <vector>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/explosion.h"
#include "flight/island.h"
#include "flight/rockets.h"
#include "flight/waypoint.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/game.h"
#include "framework/mesh.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/bulletRenderer.h"
#include "presentation/cameras.h"
#include "presentation/effects.h"
#include "presentation/explosionRenderer.h"
#include "presentation/islandRenderer.h"
#include "presentation/lightning.h"
#include "presentation/particles.h"
#include "presentation/rocketRenderer.h"
#include "presentation/trail.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

// How far below the aircraft's heading the outside view starts looking, per unit of heading.
constexpr float orbitStartDrop = 0.15f;

}  // namespace

SceneView chooseSceneView(bool gunsightView, bool cockpitView) {
    if (gunsightView) return SceneView::gunsight;
    if (cockpitView) return SceneView::cockpit;
    return SceneView::orbit;
}

void Scene::create(Game& game_) {
    game = &game_;
    environment = std::make_unique<Environment>();
    hud = std::make_unique<Hud>();
    initExplosionGeometry();
    initTrails();
    initFlames();
    reset();
}

void Scene::reset() {
    initEffectQueues();
    loadEffectSounds();
    initParticles(particlePoolSize);
    clearTrails();
    clearFlames();
    clearLightning();
    orbitCamera = std::make_shared<OrbitingTargetCamera>();
    cockpitCamera = std::make_shared<InternalTargetCamera>();
    camera = orbitCamera;
    if (environment) {
        environment->setSunDirection();
        environment->applyColours();
    }
    showForces = false;
    cockpitView = false;
    lockTarget = false;
    gunsightView = false;
    externalCamera = true;
}

void Scene::update(float dt, Player* player) {
    if (!externalCamera) chooseCamera(dt, player);
    if (camera) camera->update(dt);
    if (environment) environment->update(dt);
    updateParticles(dt);
    if (camera) updateRenderers(dt);
    if (hud) hud->update(dt, player);
    updateTrails(dt);
    expireFlames(dt);
    if (camera) updateLightning(*camera, dt);
    processEffectQueues();
}

void Scene::chooseCamera(float dt, Player* player) {
    // The player's selected target; 0 for none.
    const int32_t targetId = player ? player->targetManager->targetId() : 0;
    const bool hasTarget = player && player->targetManager->hasTarget;
    cockpitCamera->gunsight = false;
    switch (chooseSceneView(gunsightView, cockpitView)) {
    case SceneView::gunsight:
        camera = cockpitCamera;
        cockpitCamera->gunsight = true;
        // The orbit camera stays ready behind the aircraft, aimed at the selected target.
        orbitCamera->setTargetId(targetId);
        orbitCamera->update(dt);
        orbitCamera->keepTarget = true;
        break;
    case SceneView::cockpit:
        camera = cockpitCamera;
        if (lockTarget && hasTarget) {
            cockpitCamera->setTargetId(targetId);
            cockpitCamera->padlock = true;
            orbitCamera->setTargetId(targetId);
            orbitCamera->update(dt);
            orbitCamera->keepTarget = true;
        } else {
            cockpitCamera->padlock = false;
            orbitCamera->keepTarget = false;
        }
        break;
    case SceneView::orbit:
        camera = orbitCamera;
        if (lockTarget) orbitCamera->setTargetId(targetId);
        orbitCamera->keepTarget = lockTarget;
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

void Scene::prepareBullets(float) { updateBulletGeometry(bullets()); }

void Scene::draw(const Screen& screen, Player* player) {
    glDepthMask(GL_TRUE);
    // The colour buffer is cleared as well wherever the sky sphere could leave a pixel uncovered
    // (a camera far above or outside it, a missing sky mesh, no environment): the last frame
    // would show through. Otherwise the clear is left out: the software renderer pays for it
    // as for a pass over the whole picture.
    const bool covered = camera && environment && environment->coversPicture(*camera);
    measured("clear", [&] { glClear(GL_DEPTH_BUFFER_BIT | (covered ? 0 : GL_COLOR_BUFFER_BIT)); });
    if (!camera) return;
    if (!hiddenAreas.empty()) measured("mask", [&] { maskHiddenAreas(screen); });
    // Every list a mesh of the level can draw is made now, not when a part is first seen
    // minutes into the flight.
    loadEffectMeshes();
    compileLoadedMeshes();
    camera->apply(sceneNear, sceneFar, screen);
    if (environment) environment->prepareFog(*camera);
    drawOpaquePasses(screen);
    // The software renderer draws nothing of what it is handed until it is flushed, and the
    // picture is first needed when the post pass reads it: flushed here, its threads fill the
    // cloud sea and the sky while this thread hands over the translucent passes, which it
    // gathers meanwhile in a second list of its own (some 1.5 MiB more at the game's peak).
    glFlush();
    glDepthMask(GL_FALSE);
    drawTranslucentPasses(screen, player);
}

void Scene::maskHiddenAreas(const Screen& screen) const {
    screen.setOrtho();
    useNoShader();
    // Depth alone, all of it at the near plane: every later fragment there fails the depth test
    // before it is shaded. The pixels' colours stay what they were: nothing will show them.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthRange(0, 0);
    // Counter-clockwise, facing the viewer, for face culling left on.
    glBegin(GL_QUADS);
    for (const ScreenRect& r : hiddenAreas) {
        glVertex2f(r.left, r.bottom);
        glVertex2f(r.right, r.bottom);
        glVertex2f(r.right, r.top);
        glVertex2f(r.left, r.top);
    }
    glEnd();
    glDepthRange(0, 1);
    glDepthFunc(GL_LESS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Scene::drawOpaquePasses(const Screen& screen) {
    glEnable(GL_DEPTH_TEST);
    // Set every frame: otherwise the models would be fogged by whichever translucent pass last
    // set a distance, which changes with the view.
    setFogDistance(opaqueFogDistance);
    // The islands', the aircraft's, the cloud sea's and the sky's programs write alpha 1 (an
    // aircraft's see-through parts drop pixels instead): blending them would change no pixel,
    // yet cost the software renderer a read and a blend of every pixel they cover, the whole
    // picture over. The flames are blended.
    glDisable(GL_BLEND);
    DrawingBacklog backlog(drawingBacklogLimit);
    measured("islands", [&] { drawIslands(islands(), *camera, screen.aspect, &backlog); });
    if (!worldOnly) {
        measured("aircraft", [&] { drawAircraft(aircraftList(), *camera, screen.aspect, &backlog); });
        measured("rockets", [&] { drawRockets(rocketList(), *camera); });
        glEnable(GL_BLEND);
        measured("flames", [] { drawFlames(); });
    }
    glEnable(GL_BLEND);
    // The cloud sea and the sky sphere come after the models, so that the depth test discards
    // the sky behind them; the clouds before the sky, so that the sky is not shaded where the
    // nearer clouds cover it (the picture is the same either way: all of the sea that lies
    // beyond the sphere is hidden by it).
    if (environment) {
        glDisable(GL_BLEND);
        measured("clouds", [&] { environment->drawClouds(*camera, screen.aspect, &backlog); });
        measured("sky", [&] { environment->drawSky(*camera); });
        glEnable(GL_BLEND);
    }
    drawWaypoints();
}

void Scene::drawWaypoints() {
    if (waypoints().empty()) return;
    // The markers are never tinted nor blown apart; the last aircraft drawn may have been.
    useWholeAircraftProgram(*camera);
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

void Scene::drawTranslucentPasses(const Screen& screen, Player* player) {
    if (!worldOnly) measured("shadows", [] { drawShadows(aircraftList(), islandEntities()); });
    // The speckles are drawn over everything, with the depth test off.
    glDisable(GL_DEPTH_TEST);
    drawPrimingPoint();
    if (environment) measured("speckles", [&] { environment->drawSpeckles(*camera, screen, hiddenAreas); });
    glEnable(GL_DEPTH_TEST);
    if (worldOnly) return;
    drawPrimingLine();
    measured("lightning", [&] { drawLightning(*camera); });
    measured("trails", [&] { drawTrails(aircraftList(), rocketList(), *camera); });
    measured("bullets", [&] { drawBullets(*camera); });
    measured("particles", [&] { drawParticles(*camera); });
    drawPrimingLine();
    measured("exhausts", [&] { drawExhausts(aircraftList(), *camera); });
    measured("explosions", [&] { drawExplosions(explosionList(), *camera); });
    if (showForces) drawAllForces(aircraftList());
    // On board, whether in the cockpit or the gunsight view, the camera is the cockpit camera.
    if (hud && showHud && player && player->aircraft())
        measured("hud", [&] { hud->draw(*player, *camera, camera == cockpitCamera); });
}

void Scene::setViewedAircraft(Aircraft& aircraft) {
    if (auto* renderer = dynamic_cast<AircraftRenderer*>(aircraft.renderer.get()))
        cockpitCamera->mount(aircraft, renderer->cameraPosition, renderer->cameraDirection);
    orbitCamera->follow(aircraft);
    // From then on the player turns it with the right mouse button.
    lookBehind(*orbitCamera, aircraft);
    externalCamera = false;
}

void lookBehind(Camera& camera, const Entity& aircraft) {
    camera.lookAlong(aircraft.forward() - vector{0, orbitStartDrop, 0});
}

}  // namespace zelmora
