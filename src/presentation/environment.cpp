#include "presentation/environment.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "framework/camera.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/texture.h"

namespace zelmora {

namespace {

Environment* published = nullptr;

ColourBytes lowBytes(int32_t red, int32_t green, int32_t blue) {
    return {uint8_t(red & 0xff), uint8_t(green & 0xff), uint8_t(blue & 0xff)};
}

}  // namespace

CloudFog cloudFog(float heightAboveClouds, vector bottomAmbient) {
    CloudFog fog;
    fog.distance = 300;
    // Below the surface the fog darkens by e for every 3000 m of depth.
    fog.colour = (bottomAmbient * 0.85f + vector(0.05f, 0.05f, 0.05f)) *
                 std::min(std::exp(heightAboveClouds / 3000), 1.0f);
    fog.lowFactor = 1 - clamp(heightAboveClouds / 200, 0, 1);
    fog.factor = clamp(3 * fog.lowFactor - 2, 0, 1);
    return fog;
}

float speckleAlpha(float cameraHeight, float fadeHeight) {
    const float h = std::max(cameraHeight, 0.0f);
    return std::max(0.06f * std::exp(-h / fadeHeight), 0.02f);
}

vector sunDirectionFor(float x, float z, float flash) {
    return normalize(vector(x, 3, z)) + vector(0, 20 * flash, 0);
}

float decayedFlash(float flash, float dt) { return std::max(flash - 0.25f * dt, 0.0f); }

Environment::Environment() : clouds("new_terrain.bmp", 150000, 150000, 2000) {
    previous = published;
    published = this;
}

Environment::~Environment() {
    if (published == this) published = previous;
}

Environment* currentEnvironment() { return published; }

void Environment::applyColours() {
    topAmbient = colourFromBytes(topColour);
    middleAmbient = colourFromBytes(middleColour);
    bottomAmbient = colourFromBytes(bottomColour);
    setAmbient0(topAmbient);
    setAmbient1(middleAmbient);
    setAmbient2(bottomAmbient);
}

bool Environment::setColour(const std::string& band, int32_t red, int32_t green, int32_t blue) {
    ColourBytes* target = band == "top"      ? &topColour
                          : band == "middle" ? &middleColour
                          : band == "bottom" ? &bottomColour
                                             : nullptr;
    if (!target) return false;
    *target = lowBytes(red, green, blue);
    applyColours();
    return true;
}

void Environment::setSunDirection() { zelmora::setSunDirection({-0.5f, 1.5f, -0.5f}); }

void Environment::update(float dt) {
    updateSun(dt);
    updateFlash(dt);
}

void Environment::updateSun(float dt) {
    const float x = sunWalkX.step(5 * dt) - 1;
    const float z = sunWalkZ.step(5 * dt) - 1;
    zelmora::setSunDirection(sunDirectionFor(x, z, lightningFlash));
}

void Environment::updateFlash(float dt) {
    const float a = lightningFlash * 0.5f, b = a * 0.5f;
    setAmbient0(topAmbient + vector(a, a, a));
    setAmbient1(middleAmbient + vector(b, b, b));
    lightningFlash = decayedFlash(lightningFlash, dt);
}

void Environment::prepareFog(const Camera& camera) {
    // A camera with no finite position (a flight model gone wrong) keeps last frame's fog
    // rather than reaching the height map's index arithmetic.
    if (isFinite(camera.position)) {
        const float surface = clouds.heightAt(camera.position);
        heightAboveClouds = camera.position.y - surface;
        fog = cloudFog(heightAboveClouds, bottomAmbient);
    }
    for (const char* program : {"sky", "cloud", "aircraft", "effect", "island"}) applyFog(program);
}

void Environment::applyFog(const std::string& programName) {
    Shader* shader = getShader(programName);
    shader->use();
    shader->setFloat("cfog_distance", fog.distance);
    shader->setFloat("cfog_factor", fog.factor);
    shader->setFloat("cfog_low_factor", fog.lowFactor);
    shader->setVec3("cfog_colour", fog.colour);
}

Mesh* Environment::skyMesh() {
    if (!skyAsked) sky = getMesh("sphere");
    skyAsked = true;
    return sky;
}

void Environment::drawSky(const Camera& camera) {
    getTexture("gradient.png", false)->bind();
    Shader* shader = getShader("sky");
    shader->use();
    shader->setFloat("gradient_above_horizon", 0.75f);
    shader->setFloat("gradient_below_horizon", -1);
    shader->setCamera(camera);
    shader->setVec3("observer_position", camera.position);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    Mesh* mesh = skyMesh();
    if (!mesh || !isFinite(camera.position)) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The sphere follows the camera across the world but stays centred on height 0.
    glTranslatef(camera.position.x, 0, camera.position.z);
    glScalef(skyRadius, skyRadius, skyRadius);
    mesh->drawPart("");
    glPopMatrix();
}

void Environment::drawClouds(const Camera& camera) {
    // The cloud sea is seen only from above.
    if (heightAboveClouds < 0) return;
    Shader* shader = getShader("cloud");
    shader->use();
    shader->setCamera(camera);
    shader->setFloat("sky_size", skyRadius);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_CULL_FACE);
    clouds.draw();
}

void Environment::drawSpeckles(const Camera& camera, const Screen& screen) {
    glColor4f(1, 0.7f, 0.6f, speckleAlpha(camera.position.y, speckleFadeHeight));
    speckles.draw(camera, screen);
}

}  // namespace zelmora
