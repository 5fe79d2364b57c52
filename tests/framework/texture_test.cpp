#include "framework/texture.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "support/testImages.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::ImageLayout;
using testing::Rgba;

// A picture whose every pixel tells where it is, so a misplaced or reordered byte shows.
Rgba pattern(int x, int y) {
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 200};
}

Rgba texel(const TextureImage& image, int x, int y) {
    const uint8_t* p =
        image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * image.components;
    return {p[0], p[1], p[2], image.components == 4 ? p[3] : uint8_t(255)};
}

TextureImage prepare(int w, int h, ImageLayout layout, Rgba (*colour)(int, int)) {
    SDL_Surface* surface = testing::makeSurface(w, h, layout, colour);
    std::optional<TextureImage> image = prepareImage(surface);
    SDL_FreeSurface(surface);
    EXPECT_TRUE(image.has_value());
    return image ? std::move(*image) : TextureImage{};
}

TEST(PrepareImage, PadsToPowersOfTwoWithTheImageTopLeftAndTransparentBlackElsewhere) {
    const TextureImage image = prepare(300, 200, ImageLayout::rgba32, pattern);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.imageWidth, 300);
    EXPECT_EQ(image.imageHeight, 200);
    EXPECT_TRUE(image.padded);
    EXPECT_EQ(image.order, PixelOrder::rgba);
    ASSERT_EQ(image.pixels.size(), 512u * 256u * 4u);
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 199}, {299, 199}, {123, 77}}) {
        const Rgba t = texel(image, x, y);
        const Rgba want = pattern(x, y);
        EXPECT_EQ(t.r, want.r) << x << "," << y;
        EXPECT_EQ(t.g, want.g) << x << "," << y;
        EXPECT_EQ(t.b, want.b) << x << "," << y;
        EXPECT_EQ(t.a, 200) << "the alpha channel is copied, not blended";
    }
    for (auto [x, y] : {std::pair{300, 0}, {511, 0}, {0, 200}, {511, 255}, {300, 199}}) {
        const Rgba t = texel(image, x, y);
        EXPECT_EQ(t.r + t.g + t.b + t.a, 0) << x << "," << y;
    }
}

TEST(PrepareImage, BlueFirstImagesArePaddedInRedFirstOrderWithTheSameColours) {
    const TextureImage rgb = prepare(300, 200, ImageLayout::rgb24, pattern);
    const TextureImage bgr = prepare(300, 200, ImageLayout::bgr24, pattern);
    EXPECT_EQ(rgb.order, PixelOrder::rgb);
    EXPECT_EQ(bgr.order, PixelOrder::rgb);
    EXPECT_EQ(bgr.components, 3);
    EXPECT_EQ(rgb.pixels, bgr.pixels);
    const Rgba t = texel(bgr, 17, 33);
    EXPECT_EQ(t.r, 17);
    EXPECT_EQ(t.g, 33);
}

TEST(PrepareImage, PowerOfTwoImagesGoUpAsTheyAreInTheirOwnOrder) {
    const TextureImage image = prepare(256, 64, ImageLayout::bgr24, pattern);
    EXPECT_FALSE(image.padded);
    EXPECT_FALSE(image.converted);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.order, PixelOrder::bgr);
    const uint8_t* p = image.pixels.data() + (10 * 256 + 5) * 3;
    EXPECT_EQ(p[0], 5 ^ 10);  // blue first
    EXPECT_EQ(p[2], 5);
}

struct LayoutCase {
    ImageLayout layout;
    const char* name;
};

class ConvertedLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Layouts the GL cannot take as they are become opaque red-first RGBA with the right colours
// instead of being uploaded as garbage.
TEST_P(ConvertedLayouts, BecomeOpaqueRgbaWithTheirColours) {
    auto fourColours = [](int x, int y) -> Rgba {
        return x < 2 ? (y < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                     : (y < 2 ? Rgba{0, 0, 255, 255} : Rgba{10, 20, 30, 255});
    };
    SDL_Surface* surface = testing::makeSurface(4, 4, GetParam().layout, fourColours);
    std::optional<TextureImage> image = prepareImage(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->converted);
    EXPECT_EQ(image->components, 4);
    EXPECT_EQ(image->order, PixelOrder::rgba);
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}}) {
        const Rgba want = fourColours(x, y);
        const Rgba got = texel(*image, x, y);
        EXPECT_EQ(got.r, want.r) << GetParam().name << " " << x << "," << y;
        EXPECT_EQ(got.g, want.g) << GetParam().name << " " << x << "," << y;
        EXPECT_EQ(got.b, want.b) << GetParam().name << " " << x << "," << y;
        EXPECT_EQ(got.a, 255) << GetParam().name << " " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConvertedLayouts,
                         ::testing::Values(LayoutCase{ImageLayout::palette8, "palette"},
                                           LayoutCase{ImageLayout::xrgb32, "xrgb"}));

TEST(PrepareImage, APaletteColourKeyBecomesTransparentBlack) {
    // Palette index 0 is the first colour met: the magenta of the top-left pixel.
    SDL_Surface* surface = testing::makeSurface(4, 4, ImageLayout::palette8, [](int x, int y) {
        return x == y ? Rgba{255, 0, 255, 255} : Rgba{0, 200, 0, 255};
    });
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, 0);
    std::optional<TextureImage> image = prepareImage(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(image);
    const Rgba keyed = texel(*image, 2, 2);
    EXPECT_EQ(keyed.r + keyed.g + keyed.b + keyed.a, 0);
    const Rgba kept = texel(*image, 1, 2);
    EXPECT_EQ(kept.g, 200);
    EXPECT_EQ(kept.a, 255);
}

TEST(GetTexture, TheFirstRequestDecidesAboutMipmapsAndTheImageIsLoadedOnce) {
    testing::TempDir dir;
    testing::writeBmp("graphics/grit.bmp", testing::makeSurface(300, 200, ImageLayout::bgr24, pattern));
    testing::CaptureStdout out;
    Texture* first = getTexture("grit.bmp", true);
    Texture* second = getTexture("grit.bmp", false);
    const std::string log = out.take();
    EXPECT_EQ(first, second);
    EXPECT_EQ(log, "Loading image grit.bmp ... successful\r\nCreating mipmaps\r\n");
    EXPECT_EQ(first->width, 512);
    EXPECT_EQ(first->height, 256);
    EXPECT_EQ(first->imageWidth, 300);
    EXPECT_EQ(first->imageHeight, 200);
    EXPECT_TRUE(first->hasPendingImage()) << "nothing reaches the GL before the first bind";
    shutdownTextures();
}

TEST(GetTexture, AMissingImageGivesACachedPlaceholderAndAPrintedLine) {
    testing::TempDir dir;
    testing::CaptureStdout out;
    Texture* first = getTexture("nothing.png", false);
    Texture* again = getTexture("nothing.png", false);
    const std::string log = out.take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->width, 1);
    EXPECT_EQ(first->height, 1);
    EXPECT_EQ(first->imageWidth, 1);
    EXPECT_TRUE(first->hasPendingImage());
    EXPECT_EQ(log.find("Loading image nothing.png ... there was a problem\r\n"), 0u) << log;
    EXPECT_NE(log.find("Could not read graphics/nothing.png"), std::string::npos) << log;
    EXPECT_EQ(log.find("Loading image", 1), std::string::npos) << "loaded once: " << log;
    shutdownTextures();
}

TEST(GetTexture, TheCacheIsKeyedByTheNameAsGiven) {
    testing::TempDir dir;
    testing::writeBmp("graphics/a.bmp", testing::makeSurface(8, 8, ImageLayout::bgr24, pattern));
    testing::CaptureStdout out;
    Texture* plain = getTexture("a.bmp", false);
    Texture* other = getTexture("./a.bmp", false);
    out.take();
    EXPECT_NE(plain, other);
    EXPECT_EQ(other->imageWidth, 8);
    shutdownTextures();
}

}  // namespace
}  // namespace zelmora
