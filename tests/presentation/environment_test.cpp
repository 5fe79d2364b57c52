// The environment's numbers without a window: the cloud fog for a camera height and the sky
// bands, the speckles' fade, the sun and the flash decay, and the console's colour bands.
#include "presentation/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

const vector defaultBottom = colourFromBytes({200, 80, 0});

TEST(CloudFog, ThickensAsTheCameraSinksIntoTheClouds) {
    struct Case {
        float height, lowFactor, factor;
    };
    const Case cases[] = {
        {1000, 0, 0}, {200, 0, 0}, {100, 0.5f, 0}, {50, 0.75f, 0.25f}, {200.0f / 3, 2.0f / 3, 0},
        {0, 1, 1},    {-10, 1, 1}, {-3000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const CloudFog fog = cloudFog(c.height, defaultBottom);
        EXPECT_FLOAT_EQ(fog.distance, 300);
        EXPECT_NEAR(fog.lowFactor, c.lowFactor, 1e-5f);
        EXPECT_NEAR(fog.factor, c.factor, 1e-5f);
    }
}

TEST(CloudFog, ColourComesFromTheGlowBelowAndDarkensWithDepth) {
    // Above the clouds: the default bottom colour (0.784, 0.314, 0) × 0.85 + 0.05.
    const CloudFog above = cloudFog(500, defaultBottom);
    EXPECT_NEAR(defaultBottom.x, 0.784f, 1e-3f);
    EXPECT_NEAR(defaultBottom.y, 0.314f, 1e-3f);
    EXPECT_NEAR(above.colour.x, 0.717f, 1e-3f);
    EXPECT_NEAR(above.colour.y, 0.317f, 1e-3f);
    EXPECT_NEAR(above.colour.z, 0.05f, 1e-3f);
    // 3000 below the surface it is darker by e; far above (off the map) never brighter.
    const CloudFog deep = cloudFog(-3000, defaultBottom);
    EXPECT_NEAR(deep.colour.x, above.colour.x / std::exp(1.0f), 1e-5f);
    EXPECT_NEAR(deep.colour.z, above.colour.z / std::exp(1.0f), 1e-5f);
    EXPECT_EQ(cloudFog(10000 + 500, defaultBottom).colour, above.colour);
    // Another bottom band changes the fog with it.
    const CloudFog blue = cloudFog(500, {0, 0, 1});
    EXPECT_NEAR(blue.colour.z, 0.9f, 1e-5f);
    EXPECT_NEAR(blue.colour.x, 0.05f, 1e-5f);
}

TEST(Speckles, FadeWithHeightToAFloor) {
    struct Case {
        float y, alpha;
    };
    const Case cases[] = {{-500, 0.06f},
                          {0, 0.06f},
                          {1500, 0.06f / std::exp(1.0f)},
                          {1500 * std::log(3.0f) + 1, 0.02f},
                          {20000, 0.02f}};
    for (const Case& c : cases) EXPECT_NEAR(speckleAlpha(c.y, 1500), c.alpha, 1e-5f) << c.y;
}

TEST(Sun, WobblesAroundItsBaseAndRisesWithAFlash) {
    const vector calm = sunDirectionFor(-1, -1, 0);
    EXPECT_NEAR(length(calm), 1, 1e-6f);
    EXPECT_NEAR(calm.y, 3 / std::sqrt(11.0f), 1e-6f);
    // A flash of 0.2 adds 4 to the unit direction's height: light from almost straight above.
    const vector flash = sunDirectionFor(-1, -1, 0.2f);
    EXPECT_NEAR(flash.y, calm.y + 4, 1e-5f);
    EXPECT_GT(normalize(flash).y, 0.99f);
}

TEST(Flash, DecaysAQuarterASecondAndStopsAtZero) {
    EXPECT_FLOAT_EQ(decayedFlash(1, 1), 0.75f);
    EXPECT_FLOAT_EQ(decayedFlash(1, 4), 0);
    EXPECT_FLOAT_EQ(decayedFlash(0.1f, 1), 0);
    EXPECT_FLOAT_EQ(decayedFlash(0.5f, 0), 0.5f) << "paused: no decay";
}

class EnvironmentTest : public ::testing::Test {
protected:
    testing::CaptureStdout quiet;
};

TEST_F(EnvironmentTest, ColourBandsTakeTheLowByteAndStayUntilChanged) {
    Environment e;
    EXPECT_EQ(e.topColour, (ColourBytes{200, 180, 130}));
    EXPECT_TRUE(e.setColour("top", 256, 0, 511));
    EXPECT_EQ(e.topColour, (ColourBytes{0, 0, 255}));
    EXPECT_TRUE(e.setColour("bottom", -1, 7, 300));
    EXPECT_EQ(e.bottomColour, (ColourBytes{255, 7, 44}));
    EXPECT_NEAR(e.bottomAmbient.x, 1, 1e-6f) << "applied at once";
    EXPECT_FALSE(e.setColour("sky", 1, 2, 3));
    EXPECT_EQ(e.middleColour, (ColourBytes{200, 190, 100}));
    e.applyColours();
    EXPECT_EQ(e.topColour, (ColourBytes{0, 0, 255}))
        << "applying again keeps the console's colours";
}

TEST_F(EnvironmentTest, TheNewestLivingEnvironmentIsTheConsoles) {
    EXPECT_EQ(currentEnvironment(), nullptr);
    {
        Environment first;
        EXPECT_EQ(currentEnvironment(), &first);
        {
            Environment second;
            EXPECT_EQ(currentEnvironment(), &second);
        }
        EXPECT_EQ(currentEnvironment(), &first);
    }
    EXPECT_EQ(currentEnvironment(), nullptr);
}

TEST_F(EnvironmentTest, TheCloudSeaSpans150KilometresFromItsImage) {
    Environment e;
    ASSERT_GT(e.clouds.columns, 0) << "graphics/new_terrain.bmp is missing from the run directory";
    EXPECT_FLOAT_EQ(e.clouds.sizeX, 150000);
    EXPECT_NE(e.clouds.heightAt({0, 0, 0}), HeightMap::offSurface);
    EXPECT_EQ(e.clouds.heightAt({80000, 0, 0}), HeightMap::offSurface);
    EXPECT_EQ(e.speckles.vertices.size(),
              size_t(Speckles::pointsPerCell * Speckles::cellCount * 3));
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

TEST(CloudSea, HidesTheSkyBelowTheHeightItsLowestPointCovers) {
    constexpr float none = -std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        vector camera;
        float heightAboveClouds, seaReach, hiddenBelow;
    };
    const Case cases[] = {
        // Reaching the whole sky radius, the sea hides the sphere below its own lowest point.
        {"far from the edge", {0, 1200, 0}, 1500, 80000, -1000},
        {"higher up", {0, 9000, 0}, 9300, 80000, -1000},
        // Half the radius to the edge: twice the drop over the radius.
        {"near the edge", {0, 1200, 0}, 1500, 25000, 1200 - 2 * 2200},
        {"inside the clouds", {0, -500, 0}, -10, 80000, none},
        {"right on the surface", {0, -1000, 0}, 0, 80000, -1000},
        {"off the sea", {0, 1200, 0}, 1500, -30, none},
        {"nowhere", {nan32, 1200, 0}, 1500, 80000, none},
        {"a height not known", {0, 1200, 0}, nan32, 80000, none},
    };
    for (const Case& c : cases) {
        const float h = skyHiddenBelow(c.camera, c.heightAboveClouds, -1000, c.seaReach, 50000);
        if (std::isinf(c.hiddenBelow)) {
            EXPECT_EQ(h, none) << c.what;
        } else {
            EXPECT_NEAR(h, c.hiddenBelow, 1e-2f) << c.what;
        }
    }
}

// Twice the area of the corners' shadow on the ground, with the sign of their winding.
float groundArea(const float* corners) {
    const vector a = fromArray(corners), b = fromArray(corners + 3), c = fromArray(corners + 6);
    return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
}

// Whether the ground point p lies under the triangle's corners (either winding), edges included.
bool under(const float* corners, vector p) {
    float signs[3];
    for (int k = 0; k < 3; ++k) {
        const float* a = corners + 3 * k;
        const float* b = corners + 3 * ((k + 1) % 3);
        signs[k] = (b[0] - a[0]) * (p.z - a[2]) - (b[2] - a[2]) * (p.x - a[0]);
    }
    return (signs[0] >= 0 && signs[1] >= 0 && signs[2] >= 0) || (signs[0] <= 0 && signs[1] <= 0 && signs[2] <= 0);
}

// 38 by 38 pixels over 1.6 km: 37 by 37 cells, two triangles each, in tiles of 8 by 8 cells and
// a last row and column of 5, its heights from `seed`.
HeightMap smallSea(uint8_t seed, float heightScale) {
    std::vector<uint8_t> reds(38 * 38);
    for (size_t i = 0; i < reds.size(); ++i) reds[i] = uint8_t(i * seed % 256);
    return HeightMap(reds, 38, 38, 1600, 1600, heightScale);
}

TEST(CloudSea, EveryLevelCoversTheSeaOnceWithSurfaceThatFacesUp) {
    const HeightMap map = smallSea(37, 200);
    const std::vector<CloudTile> tiles = cloudTiles(map, 8);
    ASSERT_EQ(tiles.size(), 25u);
    size_t fineFloats = 0;
    for (const CloudTile& tile : tiles) {
        EXPECT_LT(tile.radius, 0.5f * std::sqrt(2.0f) * 9 * 1600 / 38 + 200) << "a block of cells and its skirts";
        for (size_t l = 0; l < tile.levels.size(); ++l) {
            const CloudLevel& level = tile.levels[l];
            ASSERT_EQ(level.normals.size(), level.vertices.size());
            ASSERT_EQ(level.vertices.size() % 9, 0u);
            for (size_t v = 0; v < level.vertices.size(); v += 9) {
                // Wound as the map's own, and lit from above.
                EXPECT_GT(-groundArea(&level.vertices[v]), 0) << "level " << l;
                EXPECT_GT(level.normals[v + 1], 0) << "level " << l;
            }
            for (size_t v = 0; v < level.vertices.size(); v += 3)
                EXPECT_LE(length(fromArray(&level.vertices[v]) - tile.centre), tile.radius + 1e-3f);
        }
        fineFloats += tile.levels[0].vertices.size();
    }
    EXPECT_EQ(fineFloats, map.triangleVertices.size()) << "the finest level is the map's own triangles";
    // Within the map's jittered rim, each level's surface lies over every point of the ground
    // once: no hole and no overlap, where a tile meets another of the same level as well.
    for (size_t l = 0; l < cloudLevelSteps.size(); ++l)
        for (int x = 0; x < 60; ++x)
            for (int z = 0; z < 60; ++z) {
                const vector p(-700 + 1400 * (x + 0.37f) / 60, 0, -700 + 1400 * (z + 0.61f) / 60);
                int over = 0;
                for (const CloudTile& tile : tiles) {
                    const CloudLevel& level = tile.levels[l];
                    for (size_t v = 0; v < level.vertices.size(); v += 9) over += under(&level.vertices[v], p);
                }
                ASSERT_EQ(over, 1) << "level " << l << " at " << p.x << ", " << p.z;
            }
    EXPECT_TRUE(cloudTiles(HeightMap({}, 0, 0, 10, 10, 1), 8).empty());
}

// A tile's outline: the edges of its triangles that no other of its triangles shares, each as
// its two corners in order.
std::set<std::array<float, 6>> outline(const CloudLevel& level) {
    std::set<std::array<float, 6>> edges;
    for (size_t v = 0; v < level.vertices.size(); v += 9)
        for (int k = 0; k < 3; ++k) {
            const float* a = &level.vertices[v + 3 * size_t(k)];
            const float* b = &level.vertices[v + 3 * size_t((k + 1) % 3)];
            const std::array<float, 6> edge{a[0], a[1], a[2], b[0], b[1], b[2]};
            const std::array<float, 6> reverse{b[0], b[1], b[2], a[0], a[1], a[2]};
            const std::array<float, 6> key = std::min(edge, reverse);
            if (!edges.erase(key)) edges.insert(key);
        }
    return edges;
}

// Every level of a tile is bounded by the very edges of the map's own triangles along it, so
// that tiles of any two levels side by side leave no seam.
TEST(CloudSea, EveryLevelOfATileHasTheOutlineOfItsFinestLevel) {
    const std::vector<CloudTile> tiles = cloudTiles(smallSea(89, 400), 8);
    ASSERT_EQ(tiles.size(), 25u);
    for (size_t t = 0; t < tiles.size(); ++t) {
        const auto fine = outline(tiles[t].levels[0]);
        EXPECT_GE(fine.size(), 4 * 5u) << "tile " << t;
        for (size_t l = 1; l < cloudLevelSteps.size(); ++l) {
            EXPECT_EQ(outline(tiles[t].levels[l]), fine) << "tile " << t << ", level " << l;
            EXPECT_LT(tiles[t].levels[l].vertices.size(), tiles[t].levels[l - 1].vertices.size()) << "coarser";
        }
    }
}

// The buffer keeps each corner's position as it is and its normal in shorts: scaled back and
// normalised, as the cloud program does, it points within a hundredth of a degree of the
// original, the axes' ends included.
TEST(CloudSea, ACornerKeepsItsPositionAndItsNormalsDirection) {
    const float position[3] = {-74999.5f, 1234.25f, 0.001f};
    const vector normals[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, normalize(vector(0.3f, 0.9f, -0.2f)),
                              normalize(vector(-0.01f, 1, 0.02f)), normalize(vector(0.577f, -0.577f, 0.577f))};
    for (const vector& n : normals) {
        const float normal[3] = {n.x, n.y, n.z};
        const CloudCorner corner = cloudCorner(position, normal);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(corner.position[k], position[k]);
        const vector back = normalize(vector(corner.normal[0], corner.normal[1], corner.normal[2]) / 32767.0f);
        EXPECT_GT(dot(back, n), 0.0f);
        EXPECT_LT(length(cross(back, n)), std::sin(toRadians(0.01f))) << n.x << " " << n.y << " " << n.z;
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(corner.normal[k] / 32767.0f - normal[k]), 0.5f / 32767.0f);
    }
}

TEST(CloudSea, FarTilesAreDrawnCoarser) {
    const std::array<float, 2> from{16000, 32000};
    const std::pair<float, size_t> cases[] = {{0, 0}, {15999, 0}, {16000, 1}, {31000, 1}, {32000, 2}, {1e9f, 2}};
    for (const auto& [distance, level] : cases) EXPECT_EQ(cloudLevelAt(distance, from), level) << distance;
}

}  // namespace
}  // namespace zelmora
