#include "presentation/environment.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "framework/camera.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/scene.h"

namespace zelmora {

namespace {

Environment* published = nullptr;

// About 9 km a side: 16 by 16 tiles over the 150 km sea, of which a frame draws a few dozen,
// nearest first. Smaller tiles sort the swells better front to back, so that more of the sea
// that lies behind nearer swells fails the depth test before it is shaded.
constexpr float cloudTileSize = 150000.0f / 16;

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

std::vector<CloudTile> cloudTiles(const HeightMap& map, float tileSize) {
    const size_t count = map.triangleVertices.size() / 9;
    if (count == 0) return {};
    float minX = map.triangleVertices[0], minZ = map.triangleVertices[2];
    for (size_t v = 0; v < count * 3; ++v) {
        minX = std::min(minX, map.triangleVertices[v * 3]);
        minZ = std::min(minZ, map.triangleVertices[v * 3 + 2]);
    }
    std::map<std::pair<long, long>, CloudTile> tiles;
    for (size_t t = 0; t < count; ++t) {
        const float* corners = &map.triangleVertices[t * 9];
        const float cx = (corners[0] + corners[3] + corners[6]) / 3;
        const float cz = (corners[2] + corners[5] + corners[8]) / 3;
        CloudTile& tile = tiles[{long((cx - minX) / tileSize), long((cz - minZ) / tileSize)}];
        tile.vertices.insert(tile.vertices.end(), corners, corners + 9);
        const float* normals = &map.triangleNormals[t * 9];
        tile.normals.insert(tile.normals.end(), normals, normals + 9);
    }
    std::vector<CloudTile> list;
    for (auto& [key, tile] : tiles) {
        vector low = fromArray(&tile.vertices[0]), high = low;
        for (size_t v = 0; v < tile.vertices.size(); v += 3) {
            const vector p = fromArray(&tile.vertices[v]);
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        tile.centre = (low + high) * 0.5f;
        tile.radius = length(high - low) * 0.5f;
        list.push_back(std::move(tile));
    }
    return list;
}

float skyHiddenBelow(vector camera, float heightAboveClouds, float seaLowest, float seaReach, float skyRadius) {
    constexpr float none = -std::numeric_limits<float>::infinity();
    if (!(heightAboveClouds >= 0) || !isFinite(camera) || !(seaReach > 0) || !(skyRadius > 0)) return none;
    // A ray that drops more than (y - lowest) over the reach meets the sea within the reach,
    // since the surface nowhere lies below its lowest point. A point of the sphere at height h lies
    // at most a sky radius away across, so below y - radius * (y - lowest) / reach it is seen
    // only along such rays.
    const float reach = std::min(seaReach, skyRadius);
    return camera.y - skyRadius * (camera.y - seaLowest) / reach;
}

float decayedFlash(float flash, float dt) { return std::max(flash - 0.25f * dt, 0.0f); }

Environment::Environment() : clouds("new_terrain.bmp", 150000, 150000, 2000) {
    previous = published;
    published = this;
    if (clouds.vertices.empty() || clouds.columns < 2 || clouds.rows < 2) return;
    seaLowest = clouds.vertices.front().y;
    seaMinX = seaMaxX = clouds.vertices.front().x;
    seaMinZ = seaMaxZ = clouds.vertices.front().z;
    for (const vector& v : clouds.vertices) {
        seaLowest = std::min(seaLowest, v.y);
        seaMinX = std::min(seaMinX, v.x);
        seaMaxX = std::max(seaMaxX, v.x);
        seaMinZ = std::min(seaMinZ, v.z);
        seaMaxZ = std::max(seaMaxZ, v.z);
    }
    // The edge columns and rows are jittered and staggered by up to a cell: two cells in, the
    // surface is everywhere.
    const float cellX = clouds.sizeX / float(clouds.columns), cellZ = clouds.sizeZ / float(clouds.rows);
    seaMinX += 2 * cellX;
    seaMaxX -= 2 * cellX;
    seaMinZ += 2 * cellZ;
    seaMaxZ -= 2 * cellZ;
}

float Environment::seaReachFrom(vector p) const {
    if (clouds.vertices.empty()) return -1;
    return std::min(std::min(p.x - seaMinX, seaMaxX - p.x), std::min(p.z - seaMinZ, seaMaxZ - p.z));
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
    // The cloud pass draws every tile that reaches inside the sky's radius; a kilometre less
    // leaves room for the tiles' rounded bounds. The plane is set in world coordinates: the
    // model-view matrix is still the camera's alone.
    const float seaReach = std::min(seaReachFrom(camera.position), skyRadius - 1000);
    const float hidden = clipHiddenSky && !cloudSea.empty()
                             ? skyHiddenBelow(camera.position, heightAboveClouds, seaLowest, seaReach, skyRadius)
                             : -std::numeric_limits<float>::infinity();
    const bool clip = std::isfinite(hidden);
    if (clip) {
        const GLdouble plane[4] = {0, 1, 0, -double(hidden)};
        glClipPlane(GL_CLIP_PLANE0, plane);
        glEnable(GL_CLIP_PLANE0);
    }
    glTranslatef(camera.position.x, 0, camera.position.z);
    glScalef(skyRadius, skyRadius, skyRadius);
    mesh->drawPart("");
    glPopMatrix();
    if (clip) glDisable(GL_CLIP_PLANE0);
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
    if (cloudSea.empty()) compileCloudSea();
    // The sky sphere hides whatever lies outside it, and the camera sees only ahead.
    const vector skyCentre(camera.position.x, 0, camera.position.z);
    tilesInView.clear();
    for (size_t t = 0; t < cloudSea.size(); ++t) {
        const CloudTile& tile = cloudSea[t];
        if (length(tile.centre - skyCentre) - tile.radius > skyRadius) continue;
        if (!mayBeSeen(camera, tile.centre, tile.radius, sceneFar)) continue;
        tilesInView.emplace_back(length(tile.centre - camera.position), t);
    }
    // Nearest first: the swells of the near tiles then hide the far ones from the depth test
    // before their pixels are shaded.
    std::sort(tilesInView.begin(), tilesInView.end());
    firsts.clear();
    counts.clear();
    for (const auto& [distance, t] : tilesInView) {
        firsts.push_back(cloudSea[t].first);
        counts.push_back(cloudSea[t].count);
    }
    if (firsts.empty()) return;
    // One call for the whole sea: the software renderer pays for every call its own setting up,
    // as dearly as for a hundred triangles.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, cloudBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    constexpr GLsizei stride = 6 * sizeof(float);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glMultiDrawArrays(GL_TRIANGLES, firsts.data(), counts.data(), GLsizei(firsts.size()));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void Environment::compileCloudSea() {
    cloudSea = cloudTiles(clouds, cloudTileSize);
    std::vector<float> corners;
    corners.reserve(clouds.triangleVertices.size() * 2);
    for (CloudTile& tile : cloudSea) {
        tile.first = int32_t(corners.size() / 6);
        tile.count = int32_t(tile.vertices.size() / 3);
        for (size_t v = 0; v < tile.vertices.size(); v += 3) {
            corners.insert(corners.end(), &tile.vertices[v], &tile.vertices[v] + 3);
            corners.insert(corners.end(), &tile.normals[v], &tile.normals[v] + 3);
        }
        // The buffer holds its own copy; the tile keeps only what culls it.
        tile.vertices = std::vector<float>();
        tile.normals = std::vector<float>();
    }
    clouds.releaseDrawingArrays();
    if (corners.empty()) return;
    glGenBuffersARB(1, &cloudBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, cloudBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.size() * sizeof(float)), corners.data(),
                    GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void Environment::drawSpeckles(const Camera& camera, const Screen& screen) {
    glColor4f(1, 0.7f, 0.6f, speckleAlpha(camera.position.y, speckleFadeHeight));
    speckles.draw(camera, screen);
}

}  // namespace zelmora
