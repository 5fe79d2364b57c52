#include "presentation/hud.h"

#include <GL/glew.h>

#include <cmath>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/resources.h"
#include "flight/trapeze.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/renderer.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "pilots/ai.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

// The head-up display's lines and rings fade into the distance more slowly than the models.
constexpr float hudFogDistance = 4000;
constexpr float gateSpacing = 50;
constexpr int firstGate = -2;
// The drift is smoothed at this rate per second.
constexpr float leadSmoothing = 3;
// A quarter of the sight distance: about 14 degrees off the guns.
constexpr float lockedOffset = sightDistance / 4;

void vertex(vector v) { glVertex3f(v.x, v.y, v.z); }

// The entity's model frame on the GL matrix, through its renderer when it has one.
void applyTransformOf(const Entity& entity) {
    if (entity.renderer)
        entity.renderer->applyTransform();
    else
        multEntityTransform(entity);
}

}  // namespace

std::optional<float> clockFaceSize(float radius, float cameraDistance) {
    if (!(radius > 0) || !std::isfinite(radius)) return std::nullopt;
    return radius * clamp(std::pow(cameraDistance / radius, 0.8f), 4, 100);
}

float clockFaceAlpha(float cameraForwardY) { return clamp(std::fabs(cameraForwardY) - 0.4f, 0, 0.3f); }

std::optional<TargetMarkerLook> targetMarkerLook(float distance, float radius) {
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(distance)) return std::nullopt;
    const float near = 25 * radius;
    float size = 6 * radius;
    if (distance > near) size *= distance / near;
    return TargetMarkerLook{size, clamp(distance / near, 0, 0.75f)};
}

std::vector<float> approachGateVertices(int count, float h, float w) {
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(count) * 8 * 3);
    for (int i = 0; i < count; ++i) {
        const float x = gateSpacing * static_cast<float>(firstGate + i);
        const vector corners[4] = {{x, -h, -w}, {x, -h, w}, {x, h, w}, {x, h, -w}};
        for (int edge = 0; edge < 4; ++edge) {
            for (vector v : {corners[edge], corners[(edge + 1) % 4]}) vertices.insert(vertices.end(), {v.x, v.y, v.z});
        }
    }
    return vertices;
}

SightChoice sightsFor(const std::string& gunsight, bool locked) {
    if (gunsight == "diamonds") return {true, locked, false};
    if (gunsight == "circle") return {false, false, true};
    return {};
}

float rangingDistance(std::optional<float> targetDistance) {
    if (!targetDistance || !(*targetDistance <= rangingReach)) return sightDistance;
    return std::max(*targetDistance, 1.0f);
}

void Gunsight::advance(float dt, const Entity& aircraft, const Cannon& cannon, float range) {
    if (!cannon.hasGuns) return;
    aimPoint = cannon.dir * sightDistance;
    if (!(cannon.muzzleSpeed > 0) || !std::isfinite(cannon.muzzleSpeed)) {
        rangingPoint = aimPoint;
        locked = false;
        return;
    }
    const float flightTime = range / cannon.muzzleSpeed;
    // The world velocity of the point the bullets reach, which carries the aircraft's turning,
    // less its part along the nose.
    const vector drift = aircraft.localPointVelocity(cannon.dir * range).without(aircraft.forward());
    const float k = leadSmoothing * dt;
    leadVelocity = drift * k + leadVelocity * (1 - k);
    const vector offset = aircraft.worldToLocalDir(leadVelocity * flightTime) * (sightDistance / range);
    rangingPoint = aimPoint - offset;
    locked = length(offset) < lockedOffset;
}

Hud::Hud() { buildGates(); }

void Hud::buildGates() { gateVertices = approachGateVertices(gateCount, gateHalfHeight, gateHalfWidth); }

void Hud::update(float dt, const Player* player) { updateGunsight(dt, player); }

void Hud::updateGunsight(float dt, const Player* player) {
    const Aircraft* aircraft = player ? player->aircraft() : nullptr;
    if (!aircraft || !aircraft->cannon) return;
    std::optional<float> targetDistance;
    if (const Entity* target = player->targetManager ? player->targetManager->target() : nullptr)
        targetDistance = length(target->position() - aircraft->position());
    gunsight.advance(dt, *aircraft, *aircraft->cannon, rangingDistance(targetDistance));
}

void Hud::draw(const Player& player, const Camera& camera, bool internalView) {
    const Aircraft* aircraft = player.aircraft();
    if (!aircraft) return;
    if (!internalView) drawClockFace(*aircraft, player, camera);
    if (const AI* pilot = pilotOf(*aircraft)) {
        if (const Trapeze* trapeze = pilot->hookedTrapeze()) drawGates(pilot->hookTargetId, *trapeze, camera);
    }
    if (const Entity* target = player.targetManager ? player.targetManager->target() : nullptr)
        drawTargetMarker(*target, camera);
    // The sight and its ranging are worked out for the player's own aircraft: on an aircraft the
    // console's view looks out of they would show the wrong lead.
    if (internalView && camera.followedId == aircraft->id) drawGunsight(*aircraft);
}

void Hud::drawGunsight(const Aircraft& aircraft) { drawSights(aircraft); }

void Hud::drawClockFace(const Aircraft& aircraft, const Player& player, const Camera& camera) {
    const float distance = aircraft.renderer ? aircraft.renderer->cameraDistance
                                             : length(camera.position - aircraft.position());
    const std::optional<float> size = clockFaceSize(aircraft.radius, distance);
    if (!size) return;
    setFogDistance(hudFogDistance);
    useNoShader();
    const float alpha = clockFaceAlpha(camera.forward.y);
    glColor4f(1, 1, 1, alpha);
    glDisable(GL_CULL_FACE);
    // Seen from near level it is wholly transparent, the blips on it too: drawn, they would
    // change no pixel and yet cost every pixel of the face. (The fog distance set above is kept
    // either way: the target ring drawn next takes it.)
    if (!(alpha > 0)) return;
    if (!clockFace) clockFace.emplace("clockface.png", 0, 0, 512, 512, 255, 255);
    // Flat, with twelve o'clock toward the nose.
    const vector centre = aircraft.position();
    clockFace->drawBillboard(centre, {0, -1, 0}, *size, aircraft.horizontalForward());
    glPushMatrix();
    glTranslatef(centre.x, centre.y, centre.z);
    glScalef(*size / 2, *size / 2, *size / 2);
    // In world axes: a triangle at the rim points north (+Z), bars mark the other quarters.
    glBegin(GL_TRIANGLES);
    for (vector v : {vector{0, 0, 1.14f}, vector{-0.07f, 0, 0.98f}, vector{0.07f, 0, 0.98f}}) vertex(v);
    glEnd();
    glPushMatrix();
    for (int quarter = 0; quarter < 3; ++quarter) {
        glRotatef(90, 0, 1, 0);
        glBegin(GL_QUADS);
        for (vector v : {vector{0.02f, 0, 0.98f}, vector{0.02f, 0, 1.08f}, vector{-0.02f, 0, 1.08f},
                         vector{-0.02f, 0, 0.98f}})
            vertex(v);
        glEnd();
    }
    glPopMatrix();
    radar.draw(aircraft, player.targetManager ? player.targetManager->target() : nullptr, alpha);
    glPopMatrix();
}

void Hud::drawGates(int32_t airshipId, const Trapeze& trapeze, const Camera& camera) {
    const Entity* airship = Entity::get(airshipId);
    if (!airship) return;
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    setFogDistance(hudFogDistance);
    Shader* shader = getShader("effect");
    shader->use();
    shader->setFloat("alpha_scale", 1);
    shader->setInt("setup_for_particles", 0);
    shader->setCamera(camera);
    glColor4f(0, 0, 0, 0.2f);
    setLineWidth(2);
    applyTransformOf(*airship);
    glTranslatef(trapeze.approachPoint.x, trapeze.approachPoint.y, trapeze.approachPoint.z);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, gateVertices.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(gateVertices.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    useNoShader();
    glPopMatrix();
}

void Hud::drawTargetMarker(const Entity& target, const Camera& camera) {
    const vector v = target.position() - camera.position;
    const float along = length(v);
    const std::optional<TargetMarkerLook> look = targetMarkerLook(along + 0.1f, target.radius);
    // A camera inside the target has no direction to face the ring along.
    if (!look || !(along > 0)) return;
    if (!targetSprite) targetSprite.emplace(*getTexture("circles.png", true), 0, 0, 255, 255, 128, 128);
    useNoShader();
    glColor4f(0, 0, 0, look->alpha);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    targetSprite->drawBillboard(target.position(), -(v / along), look->size, {0, 1, 0});
}

void Hud::drawSights(const Aircraft& aircraft) {
    if (!aircraft.cannon || !aircraft.cannon->hasGuns) return;
    if (!crossSight) {
        crossSight.emplace("cross_sight.png", 0, 0, 64, 64, 31, 31);
        diamondSight.emplace("diamond_sight.png", 0, 0, 128, 128, 63, 63);
        circleSight.emplace("circle_sight.png", 0, 0, 128, 128, 63, 63);
    }
    const SightChoice choice = sightsFor(aircraft.resource->gunsight, gunsight.locked);
    glPushMatrix();
    applyTransformOf(aircraft);
    useNoShader();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // A reflector sight adds light to the view.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Squares facing along the nose (−X), upright, their columns running to the pilot's right.
    const vector up{0, 1, 0}, right{0, 0, -1};
    if (choice.cross) {
        glColor4f(1, 1, 0.7f, 0.15f);
        crossSight->drawQuad(gunsight.aimPoint, up * sightSize, right * sightSize);
    }
    glColor4f(1, 1, 0.7f, 0.2f);
    if (choice.diamond) diamondSight->drawQuad(gunsight.rangingPoint, up * 2 * sightSize, right * 2 * sightSize);
    if (choice.circle) circleSight->drawQuad(gunsight.aimPoint, up * 2 * sightSize, right * 2 * sightSize);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopMatrix();
}

}  // namespace zelmora
