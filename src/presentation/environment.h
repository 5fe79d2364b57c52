// The world's backdrop: a sky sphere with its colour gradient, the cloud sea as a height map seen
// only from above, the cloud fog that thickens as the camera sinks into the clouds, the three
// ambient sky colours and the sun, which wobbles slowly and is lifted by lightning flashes. It
// also draws the speckles, with a colour that fades with height.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/heightMap.h"
#include "framework/utils.h"
#include "presentation/speckles.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

class Camera;
class DrawingBacklog;
class Mesh;
struct Screen;

// The four "cfog_" uniforms of every world program.
struct CloudFog {
    float distance = 300;
    float factor = 0;
    float lowFactor = 0;
    vector colour{0, 0, 0};
};

// The cloud fog for a camera that far above the cloud surface (negative inside it).
[[nodiscard]] CloudFog cloudFog(float heightAboveClouds, vector bottomAmbient);
// The speckles' alpha at that camera height.
[[nodiscard]] float speckleAlpha(float cameraHeight, float fadeHeight);
// The sun's direction (not yet normalised) from the two wobbles and the flash.
[[nodiscard]] vector sunDirectionFor(float x, float z, float flash);
// The flash after dt seconds of decay.
[[nodiscard]] float decayedFlash(float flash, float dt);

// The height below which the sky sphere (centred on height 0 under the camera, `skyRadius` round)
// lies wholly behind the cloud sea, for a camera at `camera` that far above the surface under it
// (negative inside the clouds), over a sea whose lowest point is `seaLowest` and which reaches at
// least `seaReach` from the camera in every direction. Every ray from the camera that points
// below that height on the sphere meets the sea first. Minus infinity when nothing is hidden: a
// camera inside the clouds, off the sea or not anywhere.
[[nodiscard]] float skyHiddenBelow(vector camera, float heightAboveClouds, float seaLowest, float seaReach,
                                   float skyRadius);

// The cloud sea's levels of detail, finest first: the map's own cells, then every second and
// every fourth of its columns and rows. The far sea drawn fine is a band of thin slivers, each
// of which the software renderer sets up and shades block by block for a row or two of pixels.
inline constexpr std::array<int, 3> cloudLevelSteps{1, 2, 4};

// One level of a tile: three corners a triangle until the buffer holds them, then their run.
struct CloudLevel {
    std::vector<float> vertices, normals;
    int32_t first = 0, count = 0;
};

// One corner as the cloud sea's buffer holds it: the normal in shorts, which the GL scales back
// to within 1/32767 (the cloud program normalises it), so that the buffer, kept for the whole
// run, takes three quarters of what six floats would.
#pragma pack(push, 1)
struct CloudCorner {
    float position[3];
    int16_t normal[3];
};
#pragma pack(pop)
static_assert(sizeof(CloudCorner) == 18);

// The corner of the cloud sea's buffer for that position and unit normal.
[[nodiscard]] CloudCorner cloudCorner(const float* position, const float* normal);

// A square block of the cloud sea's cells at every level, so that what lies behind the camera
// or beyond the sky is not drawn, and what lies far is drawn coarse.
struct CloudTile {
    std::array<CloudLevel, cloudLevelSteps.size()> levels;
    vector centre{0, 0, 0};
    float radius = 0;
};

// The height map in tiles of `cellsPerTile` cells a side (fewer along the last). The finest
// level is the map's own triangles; a coarser one joins the tile's every second or fourth column
// and row, and its last, with the map's own corners, and follows every one of the map's corners
// along the tile's edges: tiles of any two levels meet without a seam.
[[nodiscard]] std::vector<CloudTile> cloudTiles(const HeightMap& map, int cellsPerTile);

// The level for a tile whose centre lies that far from the camera, given the distances from
// which each coarser level is drawn.
[[nodiscard]] size_t cloudLevelAt(float distance, const std::array<float, cloudLevelSteps.size() - 1>& from);

class Environment {
public:
    // The sphere mesh and the programs are asked for at the first draw; the cloud sea is built
    // here from "graphics/new_terrain.bmp" (an empty surface when it cannot be read).
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    void applyColours();
    void setSunDirection();
    void update(float dt);
    void updateFlash(float dt);
    void updateSun(float dt);
    void drawSpeckles(const Camera& camera, const Screen& screen, const std::vector<ScreenRect>& hidden = {});
    void prepareFog(const Camera& camera);
    void applyFog(const std::string& programName);
    // For a window of that aspect (width over height); any up to 2:1 when not told.
    void drawClouds(const Camera& camera, float aspect = 2, DrawingBacklog* backlog = nullptr);
    void drawSky(const Camera& camera);
    // Whether the sky and the cloud sea between them paint every pixel of the camera's picture:
    // the sphere is there, whole round the camera and inside the far plane. The sea covers all
    // that the sky leaves out below the horizon (see `skyHiddenBelow`).
    [[nodiscard]] bool coversPicture(const Camera& camera);
    // The console's `colour`: "top", "middle" or "bottom", each integer reduced to its low byte;
    // false (and nothing changes) for any other band.
    bool setColour(const std::string& band, int32_t red, int32_t green, int32_t blue);

    Speckles speckles;
    HeightMap clouds;
    // Made from `clouds` at the first draw, with the buffer that holds every tile's corners
    // and normals, interleaved.
    std::vector<CloudTile> cloudSea;
    uint32_t cloudBuffer = 0;
    // The distances from the camera beyond which a tile is drawn at each coarser level: the
    // horizon's veil has begun to hide the facets there (from 12.5 km), and most of the sea in
    // a level view lies farther. A test may move them.
    std::array<float, cloudLevelSteps.size() - 1> coarseCloudsFrom{24000, 40000};
    float skyRadius = km(50);
    float speckleFadeHeight = 1500;
    vector topAmbient, middleAmbient, bottomAmbient;
    ColourBytes topColour{200, 180, 130};
    ColourBytes middleColour{200, 190, 100};
    ColourBytes bottomColour{200, 80, 0};
    CloudFog fog;
    // A camera that is nowhere leaves the last good value; the first frame counts as far above.
    float heightAboveClouds = -HeightMap::offSurface;
    // The sky is not drawn where the cloud sea certainly covers it (see `skyHiddenBelow`): the
    // software renderer pays for every pixel of the sphere, hidden or not. A test may turn it off
    // to compare.
    bool clipHiddenSky = true;
    NoisyWalk sunWalkX, sunWalkZ;

private:
    // The sky mesh, asked for once: a missing one is reported by its loader at the first draw
    // only, not every frame.
    Mesh* skyMesh();
    void compileCloudSea();
    // The horizontal distance from `p` to the edge of the sea's inner part, where every column of
    // the map has its surface; negative outside it.
    [[nodiscard]] float seaReachFrom(vector p) const;
    // The tiles in view, nearest first, as the one draw call wants them; kept between frames.
    std::vector<std::pair<float, size_t>> tilesInView;
    std::vector<int32_t> firsts, counts;
    Mesh* sky = nullptr;
    bool skyAsked = false;
    // The sea's lowest point and the inner box of its grid, x and z.
    float seaLowest = 0;
    float seaMinX = 0, seaMaxX = 0, seaMinZ = 0, seaMaxZ = 0;
    Environment* previous = nullptr;
};

// The environment the console's `colour` reaches: the newest that lives (the scene's), or null.
[[nodiscard]] Environment* currentEnvironment();

// Fixed fog distance of the opaque passes, set every frame before them.
inline constexpr float opaqueFogDistance = 6000;

}  // namespace zelmora
