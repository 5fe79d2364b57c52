#include "presentation/panoramicRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zelmora {
namespace {

Screen window(int32_t w, int32_t h) {
    Screen s;
    s.set(w, h, 0);
    return s;
}

TEST(PanoramicNumbers, ImageIsAQuarterLargerOnlyBelowAThousandPixels) {
    struct Case {
        int32_t w, h, imageW, imageH;
    };
    for (Case c : {Case{640, 400, 800, 500}, Case{999, 600, 1248, 750}, Case{1000, 600, 1000, 600},
                   Case{1280, 800, 1280, 800}}) {
        const Screen image = panoramicImageSize(window(c.w, c.h));
        EXPECT_EQ(image.width, c.imageW) << c.w;
        EXPECT_EQ(image.height, c.imageH) << c.w;
        EXPECT_FLOAT_EQ(image.aspect, window(c.w, c.h).aspect) << "always the window's shape";
    }
}

TEST(PanoramicNumbers, GridCoversTheWindowCornerToCorner) {
    struct Case {
        int32_t w, h, columns, rows, triangles;
    };
    for (Case c : {Case{640, 400, 31, 20, 1140}, Case{1280, 800, 31, 20, 1140}, Case{800, 600, 26, 20, 950},
                   Case{1920, 1080, 34, 20, 1254}}) {
        const PanoramicMesh m = buildPanoramicMesh(c.w, c.h, 19);
        EXPECT_EQ(m.columns, c.columns) << c.w;
        EXPECT_EQ(m.rows, c.rows) << c.w;
        EXPECT_EQ(m.triangleCount, c.triangles) << c.w;
        ASSERT_EQ(m.vertices.size(), size_t(9 * c.triangles));
        float maxX = 0, maxY = 0;
        for (size_t i = 0; i < m.vertices.size(); i += 3) {
            maxX = std::max(maxX, m.vertices[i]);
            maxY = std::max(maxY, m.vertices[i + 1]);
            EXPECT_EQ(m.vertices[i + 2], 0);
        }
        EXPECT_FLOAT_EQ(maxX, float(c.w));
        EXPECT_FLOAT_EQ(maxY, float(c.h));
    }
    const PanoramicMesh m = buildPanoramicMesh(640, 400, 19);
    const float first[9] = {0, 0, 0, 640.0f / 30, 400.0f / 19, 0, 0, 400.0f / 19, 0};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.vertices[i], first[i]);
    EXPECT_EQ(buildPanoramicMesh(640, 0, 19).columns, 2) << "a window of no height divides by nothing";
}

// The cells (column, row) of a 640 x 400 window's grid (30 by 19 cells, each 21.33 by 21.05
// pixels) that a set of covered rectangles leaves showing, from the runs.
std::vector<std::pair<int, int>> cellsShowing(const std::vector<ScreenRect>& covered) {
    const PanoramicMesh mesh = buildPanoramicMesh(640, 400, 19);
    CellRuns runs;
    runs.firsts = {7};  // what a previous frame left must not stay
    cellsLeftShowing(mesh, 640, 400, covered, runs);
    EXPECT_EQ(runs.firsts.size(), runs.counts.size());
    std::vector<std::pair<int, int>> cells;
    for (size_t r = 0; r < runs.firsts.size(); ++r) {
        EXPECT_EQ(runs.firsts[r] % 6, 0);
        EXPECT_EQ(runs.counts[r] % 6, 0);
        EXPECT_GT(runs.counts[r], 0);
        // Runs are separated by a left-out cell: two that touch would be one.
        if (r > 0) {
            EXPECT_GT(runs.firsts[r], runs.firsts[r - 1] + runs.counts[r - 1]);
        }
        for (int corner = runs.firsts[r]; corner < runs.firsts[r] + runs.counts[r]; corner += 6)
            cells.emplace_back(corner / 6 / 19, corner / 6 % 19);
    }
    return cells;
}

TEST(PanoramicNumbers, CellsUnderWhatIsDrawnOverThemAreLeftOut) {
    const float w = 640.0f / 30, h = 400.0f / 19;
    struct Case {
        const char* what;
        std::vector<ScreenRect> covered;
        std::vector<std::pair<int, int>> leftOut;
    };
    const std::vector<Case> cases = {
        {"nothing covered", {}, {}},
        {"an empty rectangle", {{100, 100, 100, 300}}, {}},
        {"one cell with a pixel to spare", {{3 * w - 1, 2 * h - 1, 4 * w + 1, 3 * h + 1}}, {{3, 2}}},
        {"one cell without the pixel to spare", {{3 * w - 0.5f, 2 * h - 1, 4 * w + 1, 3 * h + 1}}, {}},
        {"two cells of a column", {{3 * w - 1, 2 * h - 1, 4 * w + 1, 4 * h + 1}}, {{3, 2}, {3, 3}}},
        {"two cells side by side", {{3 * w - 1, 2 * h - 1, 5 * w + 1, 3 * h + 1}}, {{3, 2}, {4, 2}}},
        {"a cross of two", {{3 * w - 1, -1, 4 * w + 1, 2 * h + 1}, {-1, h - 1, 5 * w + 1, 2 * h + 1}},
         {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto showing = cellsShowing(c.covered);
        EXPECT_EQ(showing.size(), size_t(30 * 19) - c.leftOut.size());
        for (const auto& cell : c.leftOut)
            EXPECT_EQ(std::count(showing.begin(), showing.end(), cell), 0) << cell.first << ", " << cell.second;
    }
    // The whole window covered: nothing is laid.
    EXPECT_TRUE(cellsShowing({{-1, -1, 641, 401}}).empty());
}

TEST(PanoramicNumbers, UniformsAndTheWideScreenCrop) {
    const PostUniforms u = postUniforms(800.0f / 1024, 500.0f / 512, 1.6f, 1.6f, 90, 0.25f);
    EXPECT_FLOAT_EQ(u.sMax, 0.78125f);
    EXPECT_FLOAT_EQ(u.tMax, 0.9765625f);
    EXPECT_NEAR(u.verticalFov, 0.785398f, 1e-5f);
    EXPECT_FLOAT_EQ(u.centreS, 0.390625f);
    EXPECT_FLOAT_EQ(u.centreT, 0.48828125f);
    EXPECT_NEAR(u.scaleS, 0.244141f, 1e-5f);
    EXPECT_NEAR(u.scaleT, 0.488281f, 1e-5f);
    EXPECT_EQ(u.tunnelVision, 0.25f);
    struct Case {
        float aspect, fov, halfDegrees;
    };
    for (Case c : {Case{1.78f, 90, 41}, Case{1.6f, 90, 45}, Case{4.0f / 3, 100, 50}, Case{1.78f, 70, 35},
                   Case{1.6f, 0, 0.5f}, Case{1.6f, 200, 89.5f}}) {
        const PostUniforms v = postUniforms(1, 1, c.aspect, c.aspect, c.fov, 0);
        EXPECT_NEAR(v.verticalFov, toRadians(c.halfDegrees), 1e-5f) << c.aspect << " " << c.fov;
        EXPECT_TRUE(std::isfinite(v.scaleS) && std::isfinite(v.scaleT));
    }
}

// The re-mapping for a 1280 x 800 window at 90 degrees of view: the picture fills the window
// exactly (edges on edges, corners on corners, middle on middle), nothing is sampled outside it,
// and the middle is magnified while the rim is drawn in.
TEST(PanoramicNumbers, TheReMappingFillsTheWindowFromThePictureAlone) {
    const float sMax = 1, tMax = 1;
    const PostUniforms u = postUniforms(sMax, tMax, 1.6f, 1.6f, 90, 0);
    struct Case {
        float x, y, s, t;
    };
    for (Case c : {Case{0, 0, 0.5f, 0.5f}, Case{-1, 0, 0, 0.5f}, Case{1, 0, 1, 0.5f}, Case{0, -1, 0.5f, 0},
                   Case{0, 1, 0.5f, 1}, Case{1, 1, 1, 1}, Case{-1, 1, 0, 1}, Case{-1, -1, 0, 0}}) {
        const PicturePoint p = panoramicPicturePoint(u, c.x, c.y);
        EXPECT_NEAR(p.s, c.s, 1e-5f) << c.x << " " << c.y;
        EXPECT_NEAR(p.t, c.t, 1e-5f) << c.x << " " << c.y;
    }
    // Near the middle a window step covers less of the picture than the flat 1:1 would (a
    // magnification of tan b / b, b = 33.75 degrees), and near the edge more.
    const float step = 0.01f;
    const float middle = (panoramicPicturePoint(u, step, 0).s - 0.5f) / (step / 2);
    const float edge = (1 - panoramicPicturePoint(u, 1 - step, 0).s) / (step / 2);
    const float b = toRadians(33.75f);
    EXPECT_NEAR(middle, b / std::tan(b), 1e-3f);
    EXPECT_GT(edge, 1.2f);
    // Each axis alone: s follows x whatever y is, and both rise steadily.
    float last = -1;
    for (int i = -10; i <= 10; ++i) {
        const float x = static_cast<float>(i) / 10;
        const PicturePoint low = panoramicPicturePoint(u, x, -0.7f), high = panoramicPicturePoint(u, x, 0.9f);
        EXPECT_EQ(low.s, high.s) << x;
        EXPECT_GT(low.s, last) << x;
        last = low.s;
    }
}

TEST(PanoramicNumbers, TheReMappingStaysInsideAPaddedPictureAtAnyView) {
    // An 800 x 500 picture in a 1024 x 512 texture; views from the narrowest to the widest, on
    // a 4:3, a 16:10 and a cropped 16:9 window.
    struct Case {
        float aspect, fov;
    };
    for (Case c : {Case{4.0f / 3, 1}, Case{1.6f, 40}, Case{1.6f, 90}, Case{1.78f, 110}, Case{1.6f, 179},
                   Case{1.6f, 0}}) {
        const PostUniforms u = postUniforms(800.0f / 1024, 500.0f / 512, c.aspect, c.aspect, c.fov, 0);
        for (float x : {-1.0f, -0.5f, 0.0f, 0.999f, 1.0f})
            for (float y : {-1.0f, 0.3f, 1.0f}) {
                const PicturePoint p = panoramicPicturePoint(u, x, y);
                SCOPED_TRACE(std::to_string(c.aspect) + " " + std::to_string(c.fov) + " at " + std::to_string(x) +
                             ", " + std::to_string(y));
                EXPECT_GE(p.s, 0);
                EXPECT_LE(p.s, u.sMax);
                EXPECT_GE(p.t, 0);
                EXPECT_LE(p.t, u.tMax);
            }
        EXPECT_NEAR(panoramicPicturePoint(u, 1, 1).s, u.sMax, 1e-5f) << "the corner shows the picture's corner";
    }
}

TEST(PanoramicNumbers, TunnelVisionDarkensFromTheRimInwards) {
    struct Case {
        float x, y, tunnelVision, low, high;
    };
    for (Case c : {Case{0, 0, 1, 0, 0},            // the middle never darkens
                   Case{1, 1, 0, 0, 0},            // nor anything without tunnel vision
                   Case{1, 1, 1, 1, 1},            // the corner is black at the fullest
                   Case{1, 1, 0.3f, 0.3f, 0.3f},   // past the rim: as dark as tunnel vision is
                   Case{1, 0, 0.1f, 0, 0},         // the side edges are still inside the rim
                   Case{1, 0, 0.8f, 0.3f, 0.8f},   // until it closes in
                   Case{0, 1, 0.3f, 0, 0},         // the rim is wider than high
                   Case{1, 0, 0.3f, 0.05f, 0.2f}, Case{0.5f, 0, 0.8f, 0, 0.2f},
                   Case{1, 1, 5, 1, 1},            // beyond 1 counts as 1
                   Case{1, 1, -1, 0, 0}, Case{1, 1, std::nanf(""), 0, 0}}) {
        const float shade = tunnelShade(c.x, c.y, c.tunnelVision);
        EXPECT_GE(shade, c.low) << c.x << " " << c.y << " " << c.tunnelVision;
        EXPECT_LE(shade, c.high) << c.x << " " << c.y << " " << c.tunnelVision;
    }
    // It narrows the view too.
    const PostUniforms clear = postUniforms(1, 1, 1.6f, 1.6f, 90, 0), tunnel = postUniforms(1, 1, 1.6f, 1.6f, 90, 1);
    EXPECT_LT(panoramicPicturePoint(tunnel, 1, 1).s, panoramicPicturePoint(clear, 1, 1).s);
    EXPECT_EQ(postUniforms(1, 1, 1.6f, 1.6f, 90, std::nanf("")).tunnelVision, 0) << "the program never sees NaN";
}

}  // namespace
}  // namespace zelmora
