#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "framework/sprite.h"
#include "framework/texture.h"
#include "support/testImages.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::ImageLayout;
using testing::Rgba;

const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

// Bottom-left quarter red, top-left green, the right half blue.
Rgba quarters(int x, int y) {
    if (x >= 150) return blue;
    return y >= 100 ? red : green;
}

::testing::AssertionResult looksLike(std::array<uint8_t, 4> pixel, Rgba want) {
    for (int k = 0; k < 3; ++k) {
        const int got = pixel[k];
        const int expected = k == 0 ? want.r : (k == 1 ? want.g : want.b);
        if (std::abs(got - expected) > 8) {
            return ::testing::AssertionFailure()
                   << "pixel " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
        }
    }
    return ::testing::AssertionSuccess();
}

class TextureWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::openTestWindow();
        testing::clearTestWindow();
    }
    void TearDown() override { shutdownTextures(); }
    testing::TempDir dir;
};

TEST_F(TextureWindow, AMadeImageIsMadeOnceAtTheFirstBindAndThenHeldByTheGlOnly) {
    Texture texture;
    int made = 0;
    texture.setImageMaker(
        1, 1,
        [&made] {
            ++made;
            return placeholderImage();
        },
        {});
    EXPECT_EQ(made, 0) << "nothing is made before the image goes to the GL";
    EXPECT_TRUE(texture.hasPendingImage());
    texture.bind();
    texture.bind();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(texture.hasPendingImage());
    EXPECT_TRUE(texture.uploaded());
    // An image handed over later replaces a maker not yet used.
    Texture replaced;
    replaced.setImageMaker(1, 1, [&made] { return ++made, placeholderImage(); }, {});
    replaced.setImage(placeholderImage(), {});
    replaced.bind();
    EXPECT_EQ(made, 1);
    texture.release();
    replaced.release();
    EXPECT_EQ(testing::takeGlError(), 0u);
}

TEST_F(TextureWindow, AnImageDrawnAsASpriteStandsUprightWhereItWasPut) {
    testing::writeBmp("graphics/q.bmp", testing::makeSurface(300, 200, ImageLayout::bgr24, quarters));
    testing::CaptureStdout out;
    const Sprite sprite = Sprite::fromImage("q.bmp");
    sprite.draw(10, 20, 1);
    out.take();
    EXPECT_TRUE(looksLike(testing::readPixel(15, 25), red)) << "the image's lower-left corner";
    EXPECT_TRUE(looksLike(testing::readPixel(15, 210), green)) << "its upper-left part";
    EXPECT_TRUE(looksLike(testing::readPixel(300, 25), blue)) << "its right half";
    EXPECT_TRUE(looksLike(testing::readPixel(315, 25), {0, 0, 0, 255})) << "right of the image";
    EXPECT_TRUE(looksLike(testing::readPixel(15, 225), {0, 0, 0, 255})) << "above the image";
    EXPECT_TRUE(sprite.texture->uploaded());
    EXPECT_EQ(testing::takeGlError(), 0u);
}

TEST_F(TextureWindow, RedFirstAndBlueFirstImagesShowTheSameColoursPaddedOrNot) {
    for (int size : {300, 256}) {
        for (ImageLayout layout : {ImageLayout::rgb24, ImageLayout::bgr24, ImageLayout::rgba32}) {
            SDL_Surface* surface = testing::makeSurface(size, 200, layout, quarters);
            std::optional<TextureImage> image = prepareImage(surface);
            SDL_FreeSurface(surface);
            ASSERT_TRUE(image);
            Texture texture;
            texture.setImage(std::move(*image), {});
            testing::clearTestWindow();
            Sprite(texture, 0, 0, static_cast<float>(size), 200, 0, 0).draw(0, 0, 1);
            EXPECT_TRUE(looksLike(testing::readPixel(5, 5), red)) << size;
            EXPECT_TRUE(looksLike(testing::readPixel(5, 195), green)) << size;
            EXPECT_TRUE(looksLike(testing::readPixel(size - 5, 100), blue)) << size;
            texture.release();
        }
    }
}

TEST_F(TextureWindow, PaletteImagesAreConvertedAndMipmappedOnesDrawToo) {
    testing::writeBmp("graphics/p.bmp", testing::makeSurface(64, 64, ImageLayout::palette8,
                                                             [](int, int) { return blue; }));
    testing::CaptureStdout out;
    Texture* texture = getTexture("p.bmp", true);
    const std::string log = out.take();
    EXPECT_EQ(log, "Loading image p.bmp ... successful\r\nCreating mipmaps\r\n");
    Sprite(*texture, 0, 0, 64, 64, 0, 0).draw(100, 100, 0.5f);
    EXPECT_TRUE(looksLike(testing::readPixel(116, 116), blue));
    EXPECT_TRUE(looksLike(testing::readPixel(140, 116), {0, 0, 0, 255}));
}

TEST_F(TextureWindow, AMissingImageDrawsAsAWhiteSquareTintedByTheColour) {
    testing::CaptureStdout out;
    const Sprite sprite = Sprite::fromImage("absent.png");
    out.take();
    glColor4f(0, 1, 0, 1);
    Sprite(*sprite.texture, 0, 0, 1, 1, 0, 0).draw(50, 50, 40);
    EXPECT_TRUE(looksLike(testing::readPixel(70, 70), green));
}

TEST_F(TextureWindow, AnErrorLeftByEarlierCodeIsNotReportedAsTheUploads) {
    testing::writeBmp("graphics/s.bmp", testing::makeSurface(8, 8, ImageLayout::bgr24, quarters));
    testing::CaptureStdout out;
    Texture* texture = getTexture("s.bmp", false);
    glEnable(0x7fff);  // GL_INVALID_ENUM, left pending
    texture->bind();
    const std::string log = out.take();
    EXPECT_EQ(log, "Loading image s.bmp ... successful\r\n");
}

TEST_F(TextureWindow, ABillboardWhoseNormalPointsAwayFromTheViewerReadsUnmirrored) {
    testing::writeBmp("graphics/b.bmp", testing::makeSurface(64, 64, ImageLayout::bgr24,
                                                             [](int x, int) { return x < 32 ? red : blue; }));
    testing::CaptureStdout out;
    const Sprite sprite("b.bmp", 0, 0, 64, 64, 32, 32);
    out.take();
    // Looking down -z at a quad 100 pixels wide, centred in the window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-320, 320, -200, 200, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    sprite.drawBillboard({0, 0, 0}, {0, 0, -1}, 100, {0, 1, 0});
    EXPECT_TRUE(looksLike(testing::readPixel(320 - 30, 200), red)) << "the image's left on the left";
    EXPECT_TRUE(looksLike(testing::readPixel(320 + 30, 200), blue));
    EXPECT_TRUE(looksLike(testing::readPixel(320 + 60, 200), {0, 0, 0, 255})) << "centred";
    EXPECT_TRUE(looksLike(testing::readPixel(320 - 60, 200), {0, 0, 0, 255})) << "centred";
}

}  // namespace
}  // namespace zelmora
