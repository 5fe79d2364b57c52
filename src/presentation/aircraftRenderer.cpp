#include "presentation/aircraftRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "flight/aero.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "framework/camera.h"
#include "framework/globals.h"
#include "framework/physics.h"
#include "framework/shaders.h"
#include "framework/sprite.h"
#include "framework/mesh.h"
#include "framework/sound.h"
#include "presentation/scene.h"
#include "presentation/soundManagers.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {
const std::string nullPart = "null";
const std::string mainPart = "main";
const std::string farPart = "far";
}  // namespace

PropellerPose propellerPose(const PropellorData& data, float throttle, float angle, float phase) {
    PropellerPose pose;
    if (throttle < propellerBlurThrottle) {
        pose.part = &data.slowPart;
        pose.angle = angle + phase;
    } else {
        // The blur disc turns slowly, so that it reads as a disc and not as strobing blades.
        pose.part = &data.fastPart;
        pose.angle = angle * 0.03f;
    }
    if (*pose.part == nullPart) pose.part = nullptr;
    return pose;
}

ExplosionLook explosionLook(float explosionTime, float explosionDuration) {
    return {1 - explosionTime / explosionDuration, explosionTime * 20};
}

std::optional<ShadowLook> shadowLook(float height, float radius, float cameraDistance) {
    if (!(radius > 0)) return std::nullopt;
    const float fade = clamp(1 - 0.25f * height / radius, 0, 1);
    return ShadowLook{1.3f * radius * fade, 0.1f * fade, clamp(cameraDistance / 500, 0, 1)};
}

AircraftRenderer::AircraftRenderer(Aircraft& aircraft_)
    : Renderer(aircraft_),
      aircraft(aircraft_),
      resource(*aircraft_.resource),
      cameraPosition(resource.cameraPos),
      cameraDirection(resource.cameraDir) {
    mesh = resource.mesh;
    trail = std::make_unique<Trail>(aircraft_, resource);
    exhausts = createExhausts(resource);
    createSmokeEmitters();
    sounds.push_back(addSound<WindSound>("wind_whistle", aircraft, *aircraft.aero));
    sounds.push_back(addSound<EngineSound>(resource.engineSound, aircraft, *aircraft.engine));
}

AircraftRenderer::~AircraftRenderer() { stopSounds(sounds); }

void applyDamageSmokeLook(ParticleEmitter& smoke) {
    smoke.colour = {0.2f, 0.18f, 0.16f};
    smoke.alpha = 0.45f;
    smoke.spread = 2;
    smoke.startSize = 0.6f;
    smoke.endSize = 4;
    smoke.life = 1.6f;
    smoke.lifeRandom = 0.8f;
    smoke.fadeStart = 0.4f;
}

void AircraftRenderer::createSmokeEmitters() {
    if (!aircraft.components) return;
    for (const auto& component : aircraft.components->components) {
        auto smoke = std::make_unique<ParticleEmitter>(component->pos, 20.0f, owner.id);
        smoke->healthSource = component.get();
        applyDamageSmokeLook(*smoke);
        emitters.push_back(std::move(smoke));
    }
}

std::unique_ptr<AircraftRenderer> createAircraftRenderer(Aircraft& aircraft) {
    return std::make_unique<AircraftRenderer>(aircraft);
}

void installAircraftRenderer() {
    setAircraftRendererFactory([](Aircraft& a) -> std::unique_ptr<Renderer> { return createAircraftRenderer(a); });
}

void AircraftRenderer::update(float dt, Camera& camera) {
    cameraDistance = length(camera.position - owner.position());
    if (trail) trail->update(aircraft, aircraft.aero.get(), aircraft.core, dt);
    for (const auto& emitter : emitters) emitter->update(dt);
    for (Exhaust& exhaust : exhausts) exhaust.update(dt, aircraft);
}

void AircraftRenderer::dispose() {
    detachTrail(std::move(trail));
    stopSounds(sounds);
    emitters.clear();
    exhausts.clear();
    disposed = true;
}

void AircraftRenderer::addDamageEmitter(vector localPoint) {
    if (disposed) return;
    auto hole = std::make_unique<ParticleEmitter>(localPoint, 10.0f, owner.id);
    // Outward from the long axis; a hit on the axis itself blows straight up.
    const vector out{0, localPoint.y, localPoint.z};
    hole->velocity = length(out) > 0 ? normalize(out) * 15 : vector(0, 15, 0);
    hole->colour = {0.7f, 0.8f, 0.5f};
    hole->alpha = 1;
    hole->life = 3;
    hole->startSize = 1;
    hole->endSize = 4;
    emitters.push_back(std::move(hole));
}

int32_t AircraftRenderer::render() {
    trianglesSent = 0;
    if (!mesh) return 0;
    glPushMatrix();
    applyTransform();
    // The coarse copy holds the control surfaces at rest: a deflection is not a pixel then.
    if (coarse && mesh->part(farPart)) {
        trianglesSent += drawSeenPart(*mesh, farPart);
    } else {
        trianglesSent += drawSeenPart(*mesh, mainPart);
        drawMoveables();
    }
    const bool gearDown = aircraft.undercarriage && aircraft.undercarriage->lowered;
    if (gearDown) trianglesSent += drawSeenPart(*mesh, "undercarriage");
    drawPropellers();
    drawRackedRockets();
    glPopMatrix();
    // Wheels and turrets are drawn only here, through their own renderers (each at its own
    // body), so that they share this aircraft's shader uniforms.
    const auto drawOwn = [&](Renderer& part) {
        trianglesSent += part.render();
    };
    if (gearDown)
        for (Wheel* wheel : aircraft.undercarriage->wheels)
            if (wheel->renderer) drawOwn(*wheel->renderer);
    for (int32_t id : aircraft.turrets)
        if (Entity* turret = Entity::registered(id); turret && turret->renderer) drawOwn(*turret->renderer);
    return trianglesSent;
}

// Loaded rockets hang at the first launch points: two per loaded pair. On an aircraft drawn
// from its coarse copy they are drawn from theirs: four full rockets held more triangles than
// a coarse fighter itself, for a few pixels.
void AircraftRenderer::drawRackedRockets() {
    const RocketRack* rack = aircraft.rocketRack.get();
    if (!rack || !rack->hasRockets || !rack->rocketResource || !rack->rocketResource->mesh) return;
    Mesh& rocket = *rack->rocketResource->mesh;
    const std::string& part = coarse && rocket.part(farPart) ? farPart : mainPart;
    const size_t count = std::min(size_t(std::max(0, 2 * rack->remaining)), rack->launchPoints.size());
    for (size_t i = 0; i < count; ++i) {
        const vector p = rack->launchPoints[i];
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        trianglesSent += drawSeenPart(rocket, part);
        glPopMatrix();
    }
}

int32_t AircraftRenderer::drawSeenPart(Mesh& from, const std::string& part) const {
    return facesStay ? from.drawFacingPart(part) : from.drawPart(part);
}

void AircraftRenderer::drawMoveables() {
    for (const Moveable& m : resource.moveables) {
        // The resource file gives the control index unchecked; only the four controls exist.
        if (m.control < 0 || m.control >= int32_t(aircraft.aero->controls.size())) continue;
        const float degrees = aircraft.aero->controls[size_t(m.control)] * m.scale;
        if (!std::isfinite(degrees) || !isFinite(m.axis) || !isFinite(m.pivot)) continue;
        glPushMatrix();
        glTranslatef(m.pivot.x, m.pivot.y, m.pivot.z);
        glRotatef(degrees, m.axis.x, m.axis.y, m.axis.z);
        glTranslatef(-m.pivot.x, -m.pivot.y, -m.pivot.z);
        trianglesSent += mesh->drawPart(m.part);
        glPopMatrix();
    }
}

void AircraftRenderer::drawPropellers() {
    const auto& propellors = aircraft.engine->propellors;
    const size_t count = std::min(propellors.size(), resource.propellors.size());
    for (size_t i = 0; i < count; ++i) {
        const PropellorData& data = resource.propellors[i];
        const PropellerPose pose =
            propellerPose(data, aircraft.engine->throttle, propellors[i].angle, propellors[i].phase);
        if (!pose.part) continue;
        glPushMatrix();
        glTranslatef(data.pos.x, data.pos.y, data.pos.z);
        glRotatef(pose.angle, data.axis.x, data.axis.y, data.axis.z);
        trianglesSent += mesh->drawPart(*pose.part);
        glPopMatrix();
    }
}

AircraftRenderer* visibleAircraftRenderer(const Aircraft& a) {
    auto* renderer = dynamic_cast<AircraftRenderer*>(a.renderer.get());
    return renderer && renderer->visible ? renderer : nullptr;
}

Shader& useWholeAircraftProgram(const Camera& camera) {
    Shader& shader = *getShader("aircraft");
    shader.use();
    shader.setCamera(camera);
    shader.setVec3("tint", {1, 1, 1});
    shader.setFloat("alpha", 1);
    shader.setFloat("explosion_distance", 0);
    return shader;
}

bool drawnCoarse(float radius, float distance, float pixelsPerDegree) {
    return spansFewerThan(radius, distance, pixelsPerDegree, coarseBelowPixels);
}

void drawAircraft(const std::vector<Aircraft*>& list, Camera& camera, float aspect, DrawingBacklog* backlog) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    Shader* shader = getShader("aircraft");
    shader->use();
    shader->setCamera(camera);
    for (Aircraft* a : list) {
        AircraftRenderer* renderer = visibleAircraftRenderer(*a);
        if (!renderer) continue;
        const ExplosionLook look = explosionLook(a->explosionTime, a->explosionDuration);
        // Out of view it is not drawn at all: the software renderer pays for every triangle of
        // it, seen or not. Its pieces fly out as it blows apart, and its centre of mass need
        // not be the mesh's.
        const float reach = a->radius + length(a->centreOffset) + std::max(look.distance, 0.0f);
        // The cone round the picture's diagonal first, then the picture's own side planes: in a
        // wide view the cone takes in aircraft well above and below it.
        if (!mayBeSeen(camera, a->position(), reach, sceneFar) ||
            !insideViewSides(camera, a->position(), reach, aspect))
            continue;
        renderer->coarse = drawnCoarse(a->radius, length(a->position() - camera.position), camera.pixelsPerDegree);
        shader->setVec3("tint", renderer->tint);
        shader->setFloat("alpha", look.alpha);
        shader->setFloat("explosion_distance", look.distance);
        renderer->facesStay = look.distance == 0;
        const int32_t drawn = renderer->render();
        if (backlog) backlog->add(drawn);
    }
}

void AircraftRenderer::drawShadow(const Sprite& sprite, std::span<Entity* const> islands) {
    const std::optional<ShadowLook> look = shadowLook(0, owner.radius, cameraDistance);
    if (!look || !Globals::physics) return;
    const vector centre = owner.localToWorld(-owner.centreOffset);
    bool hit = false;
    const Contact contact =
        Globals::physics->rayCast(centre, {0, -1, 0}, 10 * owner.radius, islands, hit);
    if (!hit || !isFinite(contact.normal)) return;
    const ShadowLook shadow = *shadowLook(contact.depth, owner.radius, cameraDistance);
    glColor4f(0, 0, 0, shadow.alpha);
    sprite.drawBillboard(contact.position + vector(0, shadow.lift, 0), -contact.normal, shadow.size,
                         {1, 0, 0});
}

void drawShadows(const std::vector<Aircraft*>& list, std::span<Entity* const> islands) {
    useNoShader();
    // Its texture comes from the cache each frame (a hash look-up): a sprite kept across the
    // cache's shut-down would point at a freed texture.
    const Sprite sprite("sharp_circle.png", 0, 0, 255, 255, 127, 127);
    // Which way a surface normal from the ray faces depends on the island mesh's winding;
    // without culling the disc shows either way. The passes after this one expect the culling
    // the aircraft pass left them.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    for (Aircraft* a : list)
        if (AircraftRenderer* renderer = visibleAircraftRenderer(*a)) renderer->drawShadow(sprite, islands);
    glColor4f(1, 1, 1, 1);
    if (culling) glEnable(GL_CULL_FACE);
}

namespace {
constexpr float forceScale = 0.0003f;  // metres of line per newton

void forceLine(vector from, vector force, float r, float g, float b) {
    const vector to = from + force * forceScale;
    glColor3f(r, g, b);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
}
}  // namespace

void AircraftRenderer::drawForces() {
    const Aero& aero = *aircraft.aero;
    glBegin(GL_LINES);
    for (size_t i = 0; i < aero.wings.size(); ++i) {
        const vector p = owner.localToWorld(aero.wings[i].pos);
        const WingForces forces = aero.wingForces(i);
        forceLine(p, forces.lift, 0.5f, 0.5f, 1.0f);
        forceLine(p, forces.drag, 1.0f, 0.5f, 0.5f);
    }
    for (const GasBag& bag : aero.gasBags) forceLine(owner.localToWorld(bag.pos), bag.force, 1, 1, 1);
    const vector centre = owner.localToWorld(-owner.centreOffset);
    forceLine(centre, {0, -gravityAcceleration * owner.massData().mass, 0}, 0.5f, 1.0f, 0.5f);
    forceLine(centre, aircraft.engine->thrust, 1.0f, 1.0f, 0.0f);
    glEnd();
}

void drawAllForces(const std::vector<Aircraft*>& list) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glLineWidth(2);
    useNoShader();
    for (Aircraft* a : list)
        if (auto* renderer = dynamic_cast<AircraftRenderer*>(a->renderer.get())) renderer->drawForces();
}

}  // namespace zelmora
