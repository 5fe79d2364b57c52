#include "framework/heightMap.h"

#include "framework/log.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/testImages.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::ImageLayout;
using testing::Rgba;

// A height map read from a BMP made in a fresh directory.
std::unique_ptr<HeightMap> fromImage(int w, int h, ImageLayout layout,
                                     std::function<Rgba(int, int)> colour, float size,
                                     float scale, std::string* log = nullptr) {
    testing::TempDir dir;
    testing::writeBmp("graphics/terrain.bmp", testing::makeSurface(w, h, layout, colour));
    testing::CaptureStdout out;
    auto map = std::make_unique<HeightMap>("terrain.bmp", size, size, scale);
    const std::string text = out.take();
    if (log) *log = text;
    return map;
}

Rgba grey(uint8_t v) { return {v, v, v, 255}; }

TEST(HeightMap, A64By64ImageMakesOneVertexPerPixelAndTwoTrianglesPerCell) {
    seedPresentationRandom(7);
    std::string log;
    auto map = fromImage(64, 64, ImageLayout::bgr24, [](int x, int y) { return grey(uint8_t(x + y)); },
                         150000, 2000, &log);
    EXPECT_EQ(log, "Loading image terrain.bmp for heightmap ... OK\r\n");
    EXPECT_EQ(map->columns, 64);
    EXPECT_EQ(map->rows, 64);
    EXPECT_EQ(map->vertices.size(), 4096u);
    EXPECT_EQ(map->triangleCount, 2 * 63 * 63);
    EXPECT_EQ(map->cornerCount, 3 * 7938);
    EXPECT_EQ(map->triangleVertices.size(), 9u * 7938u);
    ASSERT_EQ(map->triangleNormals.size(), 9u * 7938u);
    for (size_t k = 1; k < map->triangleNormals.size(); k += 3) {
        ASSERT_GT(map->triangleNormals[k], 0.0f) << "every normal points up, triangle " << k / 9;
    }
}

struct HeightCase {
    uint8_t red;
    float expected;  // before the jitter, as a share of the height scale
};

class PixelHeights : public ::testing::TestWithParam<HeightCase> {};

// The jitter moves a vertex by at most 0.15 of the scale up or down.
TEST_P(PixelHeights, FollowTheRedValueWithinTheJitter) {
    seedPresentationRandom(11);
    const uint8_t red = GetParam().red;
    auto map = fromImage(8, 8, ImageLayout::palette8, [red](int, int) { return Rgba{red, 0, 0, 255}; },
                         800, 1000);
    float lowest = 1e9f, highest = -1e9f;
    for (const vector& v : map->vertices) {
        lowest = std::min(lowest, v.y);
        highest = std::max(highest, v.y);
    }
    const float centre = GetParam().expected * 1000;
    EXPECT_GE(lowest, centre - 150.001f);
    EXPECT_LE(highest, centre + 150.001f);
    EXPECT_GT(highest - lowest, 30.0f) << "the heights are jittered";
}

INSTANTIATE_TEST_SUITE_P(Reds, PixelHeights,
                         ::testing::Values(HeightCase{255, 255.0f / 256 - 0.5f},
                                           HeightCase{0, -0.5f}, HeightCase{128, 0.0f}));

TEST(HeightMap, TheGridIsStaggeredAndJitteredByAtMostAQuarterCell) {
    seedPresentationRandom(3);
    auto map = fromImage(16, 8, ImageLayout::bgr24, [](int, int) { return grey(0); }, 160, 10);
    const float cellX = 160.0f / 16, cellZ = 160.0f / 8;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 8; ++j) {
            const vector v = map->vertices[i * 8 + j];
            const float x = i * cellX - 80;
            const float z = j * cellZ - 80 - (i % 2 ? 0.5f * cellZ : 0.0f);
            EXPECT_LE(std::fabs(v.x - x), 0.25f * cellX + 1e-3f) << i << "," << j;
            EXPECT_LE(std::fabs(v.z - z), 0.25f * cellZ + 1e-3f) << i << "," << j;
        }
    }
}

TEST(HeightMap, HeightsAreContinuousAcrossTheSurfaceAndMatchTheVertices) {
    seedPresentationRandom(5);
    auto map = fromImage(32, 32, ImageLayout::bgr24,
                         [](int x, int y) { return grey(uint8_t(x * 5 + y * 3)); }, 3200, 400);
    // Near a vertex (inside its triangles) the surface is at the vertex's height.
    int checked = 0;
    for (int i = 2; i < 30; i += 5) {
        for (int j = 2; j < 30; j += 5) {
            const vector v = map->vertices[i * 32 + j];
            for (vector d : {vector(0.3f, 0, 0.1f), vector(-0.2f, 0, 0.3f), vector(0.1f, 0, -0.3f)}) {
                const float h = map->heightAt(v + d);
                ASSERT_NE(h, HeightMap::offSurface) << i << "," << j;
                EXPECT_NEAR(h, v.y, 0.05f * 400) << i << "," << j;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(HeightMap, TheInteriorHasNoHolesWhereTheJitterMovedATriangleAway) {
    seedPresentationRandom(99);
    auto map = fromImage(64, 64, ImageLayout::bgr24,
                         [](int x, int y) { return grey(uint8_t((x * 37 + y * 91) & 255)); },
                         150000, 2000);
    // Well inside the triangulated area, every point has a height.
    seedRandom(1234);
    int holes = 0;
    const float inner = 150000.0f * 0.45f;
    for (int k = 0; k < 200000; ++k) {
        const vector p(static_cast<float>(random() * 2 - 1) * inner, 0,
                       static_cast<float>(random() * 2 - 1) * inner);
        if (map->heightAt(p) == HeightMap::offSurface) ++holes;
    }
    EXPECT_EQ(holes, 0);
}

// Each triangle is listed at each of its three corners, once, in the order the triangles were
// made (the order a height look-up tries them in); an inner vertex has six, a corner one or two.
TEST(HeightMap, EveryTriangleIsListedAtEachOfItsCornersInTheOrderMade) {
    seedPresentationRandom(5);
    auto map = fromImage(9, 7, ImageLayout::bgr24, [](int x, int y) { return grey(uint8_t(x * 20 + y * 3)); },
                         900, 100);
    // A triangle's place in the drawing arrays, found from its corners.
    auto madeAt = [&](const Triangle& t) {
        for (int k = 0; k < map->triangleCount; ++k) {
            const float* corners = &map->triangleVertices[size_t(k) * 9];
            if (fromArray(corners) == map->vertices[t.a] && fromArray(corners + 3) == map->vertices[t.b] &&
                fromArray(corners + 6) == map->vertices[t.c])
                return k;
        }
        return -1;
    };
    size_t listed = 0;
    for (int n = 0; n < int(map->vertices.size()); ++n) {
        int previous = -1;
        for (const Triangle& t : map->trianglesAt(n)) {
            EXPECT_TRUE(t.a == n || t.b == n || t.c == n) << "vertex " << n;
            const int k = madeAt(t);
            ASSERT_GE(k, 0) << "vertex " << n;
            EXPECT_GT(k, previous) << "vertex " << n;
            previous = k;
            ++listed;
        }
    }
    EXPECT_EQ(listed, 3u * size_t(map->triangleCount));
    EXPECT_EQ(map->trianglesAt(3 * 7 + 3).size(), 6u) << "an inner vertex";
    EXPECT_EQ(map->trianglesAt(0).size() + map->trianglesAt(6).size(), 3u) << "the corners of the first column";
}

// The cloud sea's map is kept for the whole run, for its heights alone: once its drawing arrays
// are given up it holds its vertices and little else. An index of each vertex's triangles would
// hold every triangle three times over, six times what the vertices take.
TEST(HeightMap, OnceItsDrawingArraysAreGoneAMapHoldsLittleBeyondItsVertices) {
    seedPresentationRandom(3);
    const size_t before = testing::heapInUseBytes();
    auto map = fromImage(128, 128, ImageLayout::bgr24, [](int x, int y) { return grey(uint8_t(x + y)); }, 12800, 300);
    map->releaseDrawingArrays();
    const size_t held = testing::heapInUseBytes() - before;
    const size_t vertexBytes = map->vertices.size() * sizeof(vector);
    EXPECT_GE(held, vertexBytes);
    EXPECT_LT(held, vertexBytes + vertexBytes / 2) << "held " << held << " bytes for " << vertexBytes
                                                   << " bytes of vertices";
    EXPECT_NE(map->heightAt(map->vertices[64 * 128 + 64] + vector(1, 0, 1)), HeightMap::offSurface);
}

// Once the drawing arrays are given up, heights are looked up as before and the surface's own
// list draws nothing rather than reading freed arrays.
TEST(HeightMap, HeightsOutliveTheDrawingArrays) {
    seedPresentationRandom(8);
    auto map = fromImage(16, 16, ImageLayout::bgr24, [](int x, int y) { return grey(uint8_t(x * 9 + y * 5)); },
                         1600, 300);
    std::vector<float> before;
    for (float x = -700; x <= 700; x += 35) before.push_back(map->heightAt({x, 0, x * 0.3f}));
    map->releaseDrawingArrays();
    EXPECT_EQ(map->triangleVertices.capacity(), 0u);
    EXPECT_EQ(map->triangleNormals.capacity(), 0u);
    std::vector<float> after;
    for (float x = -700; x <= 700; x += 35) after.push_back(map->heightAt({x, 0, x * 0.3f}));
    EXPECT_EQ(after, before);
}

TEST(HeightMap, PointsOffTheSurfaceOrNotFiniteHaveNoHeight) {
    seedPresentationRandom(2);
    auto map = fromImage(8, 8, ImageLayout::bgr24, [](int, int) { return grey(200); }, 80, 10);
    const float inf = std::numeric_limits<float>::infinity();
    for (vector p : {vector(1000, 0, 0), vector(0, 0, -1000), vector(-50, 0, 0), vector(45, 0, 45),
                     vector(nan32, 0, 0), vector(0, 0, inf), vector(3e38f, 0, 3e38f)}) {
        EXPECT_EQ(map->heightAt(p), HeightMap::offSurface) << toString(p);
    }
    EXPECT_NE(map->heightAt({0, 0, 0}), HeightMap::offSurface);
}

TEST(HeightMap, AMissingImageGivesAnEmptySurfaceAndAPrintedLine) {
    testing::TempDir dir;
    testing::CaptureStdout out;
    HeightMap map("absent.bmp", 100, 100, 10);
    const std::string log = out.take();
    EXPECT_EQ(log.find("Loading image absent.bmp for heightmap ... there was a problem\r\n"), 0u) << log;
    EXPECT_EQ(map.triangleCount, 0);
    EXPECT_TRUE(map.vertices.empty());
    EXPECT_EQ(map.heightAt({0, 0, 0}), HeightMap::offSurface);
}

TEST(HeightMap, CellIndexRoundsHalvesToEvenAndShiftsOddColumns) {
    // A 4 × 4 grid over 40 × 40: cells of 10, so x = -20 is column 0.
    const HeightMap map(std::vector<uint8_t>(16, 0), 4, 4, 40, 40, 0);
    EXPECT_EQ(map.cellIndex({-20, 0, -20}), 0);
    EXPECT_EQ(map.cellIndex({-15, 0, -20}), 0) << "column 0.5 rounds to 0";
    EXPECT_EQ(map.cellIndex({-5, 0, -20}), 2 * 4) << "column 1.5 rounds to 2";
    // Column 1 is shifted back half a cell: its rows 0 and 1 lie at z = -25 and -15.
    EXPECT_EQ(map.cellIndex({-10, 0, -15}), 1 * 4 + 1);
    EXPECT_EQ(map.cellIndex({-10, 0, -20}), 1 * 4 + 0) << "row 0.5 rounds to 0";
    EXPECT_EQ(map.cellIndex({-10, 0, -10}), 1 * 4 + 2) << "row 1.5 rounds to 2";
}

}  // namespace
}  // namespace zelmora
