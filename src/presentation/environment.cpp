#include "presentation/environment.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "framework/camera.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

Environment* published = nullptr;

// About 9 km a side: 16 by 16 tiles over the 150 km sea, of which a frame draws a few dozen,
// nearest first. Smaller tiles would be culled closer, but the software renderer pays for each
// tile drawn as for a few dozen triangles.
constexpr int cloudCellsPerTile = 8;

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

namespace {

void appendCorner(CloudLevel& level, vector corner, vector normal) {
    level.vertices.insert(level.vertices.end(), {corner.x, corner.y, corner.z});
    level.normals.insert(level.normals.end(), {normal.x, normal.y, normal.z});
}

void appendTriangle(CloudLevel& level, vector a, vector b, vector c) {
    // As the height map works its normals out.
    const vector normal = normalize(cross(a - b, a - c));
    for (vector corner : {a, b, c}) appendCorner(level, corner, normal);
}

// Twice the area of the triangle's shadow on the ground: negative for one wound as the height
// map winds its own, which face up.
float groundArea(vector a, vector b, vector c) { return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z); }

bool insideOnGround(vector p, vector a, vector b, vector c) {
    return groundArea(a, b, p) < 0 && groundArea(b, c, p) < 0 && groundArea(c, a, p) < 0;
}

// The polygon of `ring` (wound as the map's triangles, as seen from above) in triangles, ear by
// ear: a corner is cut off when it bends the right way and no other corner lies in its triangle.
// The jittered, staggered corners along an edge would fold a fan from the middle over itself.
// All of it lit alike, as the coarse cell it stands for: the slivers that the corners along an
// edge cut would each catch the sun at an angle of their own and show as dark or bright wedges.
void appendPolygon(CloudLevel& level, std::vector<vector> ring, vector normal) {
    auto triangle = [&](vector a, vector b, vector c) {
        for (vector corner : {a, b, c}) appendCorner(level, corner, normal);
    };
    while (ring.size() > 3) {
        const size_t n = ring.size();
        size_t ear = n;
        for (size_t k = 0; k < n && ear == n; ++k) {
            const vector a = ring[(k + n - 1) % n], b = ring[k], c = ring[(k + 1) % n];
            if (groundArea(a, b, c) >= 0) continue;
            bool empty = true;
            for (size_t m = 0; m < n && empty; ++m)
                if (m != k && m != (k + 1) % n && m != (k + n - 1) % n) empty = !insideOnGround(ring[m], a, b, c);
            if (empty) ear = k;
        }
        // Only a polygon folded by rounding has no ear left: its rest as a fan.
        if (ear == n) break;
        triangle(ring[(ear + n - 1) % n], ring[ear], ring[(ear + 1) % n]);
        ring.erase(ring.begin() + std::ptrdiff_t(ear));
    }
    for (size_t k = 1; k + 1 < ring.size(); ++k) triangle(ring[0], ring[k], ring[k + 1]);
}

// The grid lines a coarse level keeps from `first` to `last`: every `step`th and the last.
std::vector<int> linesKept(int first, int last, int step) {
    std::vector<int> lines;
    for (int line = first; line < last; line += step) lines.push_back(line);
    lines.push_back(last);
    return lines;
}

class TileBuilder {
public:
    TileBuilder(const HeightMap& map, int i0, int i1, int j0, int j1)
        : map(map), i0(i0), i1(i1), j0(j0), j1(j1) {}

    // The map's own triangles of the block's cells, in the order it made them.
    void fine(CloudLevel& level) const { cells(level, i0, i1, j0, j1); }

    // A coarse cell inside the tile is two triangles. One on the tile's edge is the polygon of
    // its corners and every corner of the map along that edge, so that the tile meets its
    // neighbour, at whatever level, along the same line of the same corners: no seam can open.
    // A cell one map cell across, left over at the end of a row, keeps the map's triangles.
    void coarse(CloudLevel& level, int step) const {
        const std::vector<int> is = linesKept(i0, i1, step), js = linesKept(j0, j1, step);
        for (size_t a = 0; a + 1 < is.size(); ++a)
            for (size_t b = 0; b + 1 < js.size(); ++b) {
                const int ia = is[a], ib = is[a + 1], ja = js[b], jb = js[b + 1];
                if (ib - ia < 2 || jb - ja < 2) {
                    cells(level, ia, ib, ja, jb);
                    continue;
                }
                // The corners wound as the map winds its own, so that the same side faces up.
                const vector p = at(ib, ja), q = at(ia, ja), r = at(ia, jb), s = at(ib, jb);
                // Every corner along a side on the tile's edge or beside a cell kept fine.
                auto narrow = [](const std::vector<int>& lines, size_t k) { return lines[k + 1] - lines[k] < 2; };
                const bool low = b == 0 || narrow(js, b - 1), high = b + 2 == js.size() || narrow(js, b + 1);
                const bool left = a == 0 || narrow(is, a - 1), right = a + 2 == is.size() || narrow(is, a + 1);
                if (!(low || left || high || right)) {
                    appendTriangle(level, p, q, r);
                    appendTriangle(level, p, r, s);
                    continue;
                }
                std::vector<vector> ring;
                side(ring, ib, ja, ia, ja, low);
                side(ring, ia, ja, ia, jb, left);
                side(ring, ia, jb, ib, jb, high);
                side(ring, ib, jb, ib, ja, right);
                appendPolygon(level, ring, normalize(cross(p - q, p - r) + cross(p - r, p - s)));
            }
    }

private:
    [[nodiscard]] vector at(int i, int j) const { return map.vertices[size_t(i) * size_t(map.rows) + size_t(j)]; }

    // The map's own triangles of the cells from line i to toI and j to toJ, in the order it
    // made them.
    void cells(CloudLevel& level, int i, int toI, int j, int toJ) const {
        for (int ci = i; ci < toI; ++ci)
            for (int cj = j; cj < toJ; ++cj) {
                const size_t first = 2 * (size_t(ci) * size_t(map.rows - 1) + size_t(cj)) * 9;
                level.vertices.insert(level.vertices.end(), &map.triangleVertices[first],
                                      &map.triangleVertices[first] + 18);
                level.normals.insert(level.normals.end(), &map.triangleNormals[first],
                                     &map.triangleNormals[first] + 18);
            }
    }

    // The corners of one side of a cell from (i, j) up to, not including, (toI, toJ): every one
    // of the map's along a tile's edge, else the first alone.
    void side(std::vector<vector>& ring, int i, int j, int toI, int toJ, bool everyCorner) const {
        const int steps = std::max(std::abs(toI - i), std::abs(toJ - j));
        const int di = (toI > i) - (toI < i), dj = (toJ > j) - (toJ < j);
        for (int k = 0; k < (everyCorner ? steps : 1); ++k) ring.push_back(at(i + k * di, j + k * dj));
    }

    const HeightMap& map;
    int i0, i1, j0, j1;  // the block's first and last grid lines across and along
};

void bound(CloudTile& tile) {
    vector low(0, 0, 0), high(0, 0, 0);
    bool first = true;
    for (const CloudLevel& level : tile.levels)
        for (size_t v = 0; v < level.vertices.size(); v += 3) {
            const vector p = fromArray(&level.vertices[v]);
            low = first ? p : vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = first ? p : vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            first = false;
        }
    tile.centre = (low + high) * 0.5f;
    tile.radius = length(high - low) * 0.5f;
}

}  // namespace

std::vector<CloudTile> cloudTiles(const HeightMap& map, int cellsPerTile) {
    if (map.columns < 2 || map.rows < 2 || map.triangleVertices.empty() || cellsPerTile < 1) return {};
    std::vector<CloudTile> tiles;
    for (int i0 = 0; i0 < map.columns - 1; i0 += cellsPerTile)
        for (int j0 = 0; j0 < map.rows - 1; j0 += cellsPerTile) {
            const TileBuilder block(map, i0, std::min(i0 + cellsPerTile, map.columns - 1), j0,
                                    std::min(j0 + cellsPerTile, map.rows - 1));
            CloudTile tile;
            for (size_t level = 0; level < cloudLevelSteps.size(); ++level) {
                if (cloudLevelSteps[level] == 1)
                    block.fine(tile.levels[level]);
                else
                    block.coarse(tile.levels[level], cloudLevelSteps[level]);
            }
            bound(tile);
            tiles.push_back(std::move(tile));
        }
    return tiles;
}

size_t cloudLevelAt(float distance, const std::array<float, cloudLevelSteps.size() - 1>& from) {
    size_t level = 0;
    while (level < from.size() && distance >= from[level]) ++level;
    return level;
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

bool Environment::coversPicture(const Camera& camera) {
    if (!skyMesh() || !isFinite(camera.position)) return false;
    // The sphere's faces lie a little inside its radius; a camera far above its centre would
    // see past the rim, or have the far plane cut the sphere's far side away.
    const float height = std::abs(camera.position.y);
    return height < 0.9f * skyRadius && skyRadius + height < sceneFar;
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

void Environment::drawClouds(const Camera& camera, float aspect, DrawingBacklog* backlog) {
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
        if (!insideViewSides(camera, tile.centre, tile.radius, aspect)) continue;
        tilesInView.emplace_back(length(tile.centre - camera.position), t);
    }
    // Nearest first: the swells of the near tiles then hide the far ones from the depth test
    // before their pixels are shaded.
    std::sort(tilesInView.begin(), tilesInView.end());
    firsts.clear();
    counts.clear();
    for (const auto& [distance, t] : tilesInView) {
        const CloudLevel& level = cloudSea[t].levels[cloudLevelAt(distance, coarseCloudsFrom)];
        firsts.push_back(level.first);
        counts.push_back(level.count);
    }
    if (firsts.empty()) return;
    // One call for the whole sea: the software renderer pays for every call its own setting up,
    // as dearly as for a hundred triangles.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, cloudBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(CloudCorner), reinterpret_cast<const void*>(offsetof(CloudCorner, position)));
    glNormalPointer(GL_SHORT, sizeof(CloudCorner), reinterpret_cast<const void*>(offsetof(CloudCorner, normal)));
    glMultiDrawArrays(GL_TRIANGLES, firsts.data(), counts.data(), GLsizei(firsts.size()));
    if (backlog) backlog->add(std::accumulate(counts.begin(), counts.end(), 0) / 3);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

CloudCorner cloudCorner(const float* position, const float* normal) {
    CloudCorner corner{};
    for (int k = 0; k < 3; ++k) {
        corner.position[k] = position[k];
        corner.normal[k] = int16_t(std::lround(std::clamp(normal[k], -1.0f, 1.0f) * 32767.0f));
    }
    return corner;
}

void Environment::compileCloudSea() {
    cloudSea = cloudTiles(clouds, cloudCellsPerTile);
    size_t total = 0;
    for (const CloudTile& tile : cloudSea)
        for (const CloudLevel& level : tile.levels) total += level.vertices.size() / 3;
    // Sized once and filled as each level gives its own arrays up: the sea is built only once,
    // but at the first frame, where anything held twice over raises the peak for the whole run.
    std::vector<CloudCorner> corners;
    corners.reserve(total);
    for (CloudTile& tile : cloudSea)
        for (CloudLevel& level : tile.levels) {
            level.first = int32_t(corners.size());
            level.count = int32_t(level.vertices.size() / 3);
            for (size_t v = 0; v < level.vertices.size(); v += 3)
                corners.push_back(cloudCorner(&level.vertices[v], &level.normals[v]));
            // The buffer holds its own copy; the tile keeps only what culls it.
            level.vertices = std::vector<float>();
            level.normals = std::vector<float>();
        }
    clouds.releaseDrawingArrays();
    if (corners.empty()) return;
    glGenBuffersARB(1, &cloudBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, cloudBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.size() * sizeof(CloudCorner)), corners.data(),
                    GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void Environment::drawSpeckles(const Camera& camera, const Screen& screen, const std::vector<ScreenRect>& hidden) {
    glColor4f(1, 0.7f, 0.6f, speckleAlpha(camera.position.y, speckleFadeHeight));
    speckles.draw(camera, screen, hidden);
}

}  // namespace zelmora
