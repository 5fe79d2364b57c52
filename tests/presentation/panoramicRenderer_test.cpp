#include "presentation/panoramicRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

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

// The frames the view may draw straight into the window: the pass would change nothing.
TEST(PanoramicNumbers, OnlyAnUntouchedPictureSkipsThePass) {
    struct Case {
        int32_t width, height;
        float fov, tunnelVision;
        bool identity;
    };
    for (const Case& c : {Case{1280, 800, 90, 0, true}, Case{1280, 800, 90, 0.01f, false},
                          Case{640, 400, 90, 0, true},      // not re-mapped: no need of the larger image
                          Case{1920, 1080, 90, 0, false},   // the wide screen crops the view
                          Case{1920, 1080, 70, 0, true}, Case{1280, 800, 200, 0, false},
                          Case{1280, 800, 90, std::nanf(""), false}}) {
        Screen window;
        window.set(c.width, c.height, 0);
        EXPECT_EQ(postPassIsIdentity(window, c.fov, c.tunnelVision), c.identity)
            << c.width << " " << c.fov << " " << c.tunnelVision;
    }
}

}  // namespace
}  // namespace zelmora
