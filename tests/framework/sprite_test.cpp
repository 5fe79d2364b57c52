#include "framework/sprite.h"

#include <gtest/gtest.h>

#include "framework/texture.h"
#include "support/testImages.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A texture as the loader leaves it for an image of w × h, without any file or GL.
std::unique_ptr<Texture> textureOf(int w, int h) {
    auto t = std::make_unique<Texture>();
    t->imageWidth = w;
    t->imageHeight = h;
    t->width = nextPowerOfTwo(w);
    t->height = nextPowerOfTwo(h);
    return t;
}

void expectNear(vector a, vector b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(Sprite, AWholeImageSpriteDrawnAtAPointCoversItsScaledSizeUpwardsFromThere) {
    testing::TempDir dir;
    testing::writeBmp("graphics/p.bmp", testing::makeSurface(100, 50, testing::ImageLayout::bgr24,
                                                             [](int, int) {
                                                                 return testing::Rgba{1, 2, 3, 255};
                                                             }));
    testing::CaptureStdout out;
    const Sprite sprite = Sprite::fromImage("p.bmp");
    out.take();
    const auto c = sprite.corners2D(10, 20, 2);
    EXPECT_FLOAT_EQ(c[0].x, 10);
    EXPECT_FLOAT_EQ(c[0].y, 20);
    EXPECT_FLOAT_EQ(c[2].x, 210);
    EXPECT_FLOAT_EQ(c[2].y, 120);
    // The lower image row is at the smaller y, so the picture stands upright in a y-up projection.
    EXPECT_FLOAT_EQ(c[0].v, 50.0f / 64.0f);
    EXPECT_FLOAT_EQ(c[2].v, 0.0f);
    EXPECT_FLOAT_EQ(c[1].u, 100.0f / 128.0f);
    shutdownTextures();
}

TEST(Sprite, TextureCoordinatesAreAgainstThePaddedSize) {
    auto t = textureOf(300, 200);
    const Sprite s(*t, 0, 0, 300, 200, 0, 0);
    EXPECT_FLOAT_EQ(s.uLeft, 0);
    EXPECT_FLOAT_EQ(s.uRight, 300.0f / 512.0f);
    EXPECT_FLOAT_EQ(s.vTop, 0);
    EXPECT_FLOAT_EQ(s.vBottom, 200.0f / 256.0f);
}

TEST(Sprite, TheOriginIsThePointDrawnAtTheGivenPosition) {
    auto t = textureOf(64, 64);
    // A 20 × 10 rectangle at (8, 4) with its origin in the middle.
    const Sprite s(*t, 8, 4, 28, 14, 18, 9);
    const auto c = s.corners2D(100, 100, 1);
    EXPECT_FLOAT_EQ(c[0].x, 90);
    EXPECT_FLOAT_EQ(c[0].y, 95);
    EXPECT_FLOAT_EQ(c[2].x, 110);
    EXPECT_FLOAT_EQ(c[2].y, 105);
    EXPECT_FLOAT_EQ(c[0].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(c[0].v, 14.0f / 64);
    EXPECT_FLOAT_EQ(c[2].u, 28.0f / 64);
    EXPECT_FLOAT_EQ(c[2].v, 4.0f / 64);
}

TEST(Sprite, AQuadOfAWholePowerOfTwoImageStartsAtTheOriginsTextureOffset) {
    auto t = textureOf(64, 32);
    const Sprite s(*t, 0, 0, 64, 32, 16, 24);
    // originU = 16/64 along axisB, originV = (32 - 24)/32 along axisA.
    EXPECT_FLOAT_EQ(s.originU, 0.25f);
    EXPECT_FLOAT_EQ(s.originV, 0.25f);
    const auto c = s.quadCorners({0, 0, 0}, {0, 4, 0}, {8, 0, 0});
    expectNear(c[3].position, {-2, -1, 0}, "c0");
    expectNear(c[0].position, {6, -1, 0}, "c0 + axisB");
    expectNear(c[1].position, {6, 3, 0}, "c0 + axisA + axisB");
    expectNear(c[2].position, {-2, 3, 0}, "c0 + axisA");
    EXPECT_FLOAT_EQ(c[0].u, s.uRight);
    EXPECT_FLOAT_EQ(c[0].v, s.vBottom);
    EXPECT_FLOAT_EQ(c[1].v, s.vTop);
}

TEST(Sprite, ACentredOriginCentresTheQuadAlsoForARectangleSmallerThanTheTexture) {
    auto t = textureOf(100, 100);  // padded to 128 × 128
    const Sprite s(*t, 0, 0, 100, 100, 50, 50);
    const auto c = s.quadCorners({5, 5, 5}, {0, 2, 0}, {2, 0, 0});
    expectNear(c[3].position, {4, 4, 5}, "lower left");
    expectNear(c[1].position, {6, 6, 5}, "upper right");
}

TEST(Sprite, BillboardAxesFaceAlongTheNormalWithThePictureUpright) {
    const BillboardAxes axes = billboardAxes({0, 0, 1}, 3, {0, 1, 0});
    expectNear(axes.axisA, {0, 3, 0}, "axisA runs up");
    expectNear(axes.axisB, {-3, 0, 0}, "axisB runs across, against up × normal");
    // An up that is not square to the normal is straightened.
    const BillboardAxes tilted = billboardAxes({0, 0, 1}, 1, {0, 1, 1});
    expectNear(tilted.axisA, {0, 1, 0}, "straightened up");
}

}  // namespace
}  // namespace zelmora
