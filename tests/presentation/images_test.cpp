// The generated pictures in the run directory's "graphics/", read the way the game reads them
// (SDL_image), against what the code that draws them assumes: sizes, channels, powers of two
// for what is tiled or drawn in 3D, where each sprite's centre lies, and a generator that
// writes the same bytes on every run.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presentation/cockpit.h"
#include "support/generatedData.h"
#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

struct Pixel {
    float r, g, b, a;
    float grey() const { return (r + g + b) / 3; }
};

// A loaded image as floats in [0, 1], row 0 at the top.
struct Picture {
    int width = 0, height = 0, bytesPerPixel = 0;
    std::vector<Pixel> pixels;
    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture load(const std::string& name) {
    Picture out;
    const fs::path path = testing::runDir() / "graphics" / name;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(IMG_Load(path.string().c_str()),
                                                          SDL_FreeSurface);
    if (!s) {
        ADD_FAILURE() << "IMG_Load failed for " << path << ": " << IMG_GetError();
        return out;
    }
    out.width = s->w;
    out.height = s->h;
    out.bytesPerPixel = s->format->BytesPerPixel;
    SDL_LockSurface(s.get());
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * out.bytesPerPixel;
            Uint32 value = 0;
            for (int k = 0; k < out.bytesPerPixel; ++k) value |= Uint32(p[k]) << (8 * k);
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
            out.pixels.push_back({r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f});
        }
    }
    SDL_UnlockSurface(s.get());
    return out;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

struct Expected {
    const char* name;
    int width, height, bytesPerPixel;
    bool powerOfTwo;  // tiled, mipmapped or drawn as a quad in 3D
};

const Expected images[] = {
    {"instruments.png", 512, 256, 4, false},
    {"clockface.png", 512, 512, 4, true},
    {"circles.png", 256, 256, 4, true},
    {"cross_sight.png", 64, 64, 4, true},
    {"diamond_sight.png", 128, 128, 4, true},
    {"circle_sight.png", 128, 128, 4, true},
    {"sharp_circle.png", 256, 256, 4, true},
    {"gradient.png", 16, 256, 3, true},
    {"grit.png", 256, 256, 3, true},
    {"board.png", 1024, 512, 3, false},
    {"map.png", 730, 410, 4, false},
    {"blob_cross.png", 24, 24, 4, false},
    {"chalk_vampire.png", 32, 28, 4, false},
    {"chalk_meteor.png", 40, 40, 4, false},
    {"chalk_yak.png", 36, 32, 4, false},
    {"chalk_sukhoi.png", 44, 36, 4, false},
    {"chalk_bomber.png", 80, 48, 4, false},
    {"chalk_airship.png", 128, 34, 4, false},
    {"chalk_up_arrow.png", 24, 100, 4, false},
    {"chalk_right_arrow.png", 64, 22, 4, false},
    {"chalk_up_right_arrow.png", 64, 56, 4, false},
    {"chalk_short_left_arrow.png", 40, 18, 4, false},
    {"new_terrain.bmp", 128, 128, 3, true},
};

TEST(GeneratedImages, EachLoadsWithTheSizeAndChannelsTheGameExpects) {
    for (const Expected& e : images) {
        SCOPED_TRACE(e.name);
        const Picture p = load(e.name);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        EXPECT_EQ(p.bytesPerPixel, e.bytesPerPixel);
        if (e.powerOfTwo) {
            EXPECT_TRUE(powerOfTwo(p.width) && powerOfTwo(p.height));
        }
    }
}

// The alpha-weighted centre of a sprite, in continuous pixel coordinates.
std::pair<double, double> alphaCentre(const Picture& p) {
    double sx = 0, sy = 0, total = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double a = p.at(x, y).a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
            total += a;
        }
    }
    return {sx / total, sy / total};
}

TEST(GeneratedImages, SightsAndRingsAreCentredOnTheOriginTheirSpritesUse) {
    // A sight drawn off its sprite's origin would aim beside the guns.
    struct Case {
        const char* name;
        double x, y;
    } cases[] = {{"cross_sight.png", 31, 31},   {"diamond_sight.png", 63, 63},
                 {"circle_sight.png", 63, 63},  {"circles.png", 128, 128},
                 {"sharp_circle.png", 128, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = load(c.name);
        ASSERT_GT(p.width, 0);
        const auto [x, y] = alphaCentre(p);
        EXPECT_NEAR(x, c.x, 0.5);
        EXPECT_NEAR(y, c.y, 0.5);
        // Nothing is cut off by the sprite's rectangle.
        for (int i = 0; i < p.width; ++i) {
            EXPECT_LT(p.at(i, 0).a + p.at(i, p.height - 1).a + p.at(0, i).a + p.at(p.width - 1, i).a,
                      0.05f);
        }
    }
}

TEST(GeneratedImages, ClockFaceMarksTwelveOClockAtTheTopForTheNose) {
    // The ring is laid with the image's top towards the aircraft's nose: its top half must hold
    // the nose wedge, so the picture is not symmetric top to bottom near the rim.
    const Picture p = load("clockface.png");
    ASSERT_EQ(p.width, 512);
    float top = 0, bottom = 0;
    for (int y = 35; y < 75; ++y) {
        for (int x = 230; x < 280; ++x) {
            top += p.at(x, y).a * p.at(x, y).grey();
            bottom += p.at(x, 510 - y).a * p.at(x, 510 - y).grey();
        }
    }
    EXPECT_GT(top, bottom * 1.2f);
}

TEST(GeneratedImages, SpritesAreWhiteSoTheGameCanTintThem) {
    // The sights are tinted amber, the chalk pictures red or yellow, the target ring black: any
    // colour of their own would shift those tints.
    for (const char* name : {"circles.png", "cross_sight.png", "diamond_sight.png",
                             "circle_sight.png", "sharp_circle.png", "chalk_vampire.png",
                             "chalk_airship.png", "chalk_up_arrow.png"}) {
        SCOPED_TRACE(name);
        const Picture p = load(name);
        for (const Pixel& px : p.pixels) {
            if (px.a < 0.6f) continue;
            ASSERT_GT(px.grey(), 0.8f);
            ASSERT_NEAR(px.r, px.b, 0.05f);
        }
    }
}

TEST(GeneratedImages, ChalkPicturesAreLineDrawingsInsideTheirFrames) {
    for (const char* name :
         {"chalk_vampire.png", "chalk_airship.png", "chalk_yak.png", "chalk_meteor.png",
          "chalk_sukhoi.png", "chalk_bomber.png", "chalk_up_arrow.png", "chalk_right_arrow.png",
          "chalk_up_right_arrow.png", "chalk_short_left_arrow.png"}) {
        SCOPED_TRACE(name);
        const Picture p = load(name);
        ASSERT_GT(p.width, 0);
        double covered = 0, border = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                covered += p.at(x, y).a;
                if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1)
                    border = std::max<double>(border, p.at(x, y).a);
            }
        }
        const double fraction = covered / (p.width * p.height);
        // Strokes, not a filled blob and not an empty sheet; none clipped at the edge.
        EXPECT_GT(fraction, 0.03);
        EXPECT_LT(fraction, 0.5);
        EXPECT_LT(border, 0.15);
    }
}

TEST(GeneratedImages, GritTilesWithoutASeamAndKeepsTheIslandColours) {
    const Picture p = load("grit.png");
    ASSERT_EQ(p.width, 256);
    double inner = 0, seam = 0, sum = 0;
    float darkest = 1;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            sum += p.at(i, j).grey();
            darkest = std::min(darkest, p.at(i, j).grey());
        }
        for (int j = 1; j < 256; ++j) inner += std::abs(p.at(j, i).grey() - p.at(j - 1, i).grey());
        seam += std::abs(p.at(0, i).grey() - p.at(255, i).grey());
        seam += std::abs(p.at(i, 0).grey() - p.at(i, 255).grey());
    }
    // The wrap-around step between opposite edges is no larger than a step inside the image.
    EXPECT_LT(seam / 512, 1.5 * inner / (255 * 256));
    // The island shader scales its colours by 0.7 + 0.6 × grey and treats black as missing.
    EXPECT_NEAR(sum / (256 * 256), 0.5, 0.08);
    EXPECT_GT(darkest, 0.05f);
}

TEST(GeneratedImages, CloudSeaLiesBelowTheIslandChainAndRollsFartherOut) {
    const Picture p = load("new_terrain.bmp");
    ASSERT_EQ(p.width, 128);
    // Grey r gives r × 2000 / 256 − 1000 metres over a 150 km square centred on the origin.
    float nearHighest = -1e9f, lowest = 1e9f, highest = -1e9f;
    for (int j = 0; j < 128; ++j) {
        for (int i = 0; i < 128; ++i) {
            const Pixel& px = p.at(i, j);
            ASSERT_EQ(px.r, px.g);
            ASSERT_EQ(px.r, px.b);
            const float metres = std::round(px.r * 255) * 2000 / 256 - 1000;
            const float x = i * 150000.0f / 128 - 75000, z = j * 150000.0f / 128 - 75000;
            if (std::hypot(x, z) < 12000) nearHighest = std::max(nearHighest, metres);
            lowest = std::min(lowest, metres);
            highest = std::max(highest, metres);
        }
    }
    // Even with the loader's 300 m of jitter the sea stays below the islands' tops and runways.
    EXPECT_LT(nearHighest + 300, -300);
    // Farther out it rises into banks, but nowhere above the lowest island (at y -150), and it
    // never reaches down to the depth where the acid eats aircraft (-1500).
    EXPECT_LT(highest, -150);
    EXPECT_GT(lowest - 300, -1500);
    EXPECT_GT(highest - lowest, 500);
}

TEST(GeneratedImages, PanelGivesTheBlackMarkersALightGroundAndTheNeedlesADarkFace) {
    // Panel units: origin at column 222.5, row 63, y upwards. The aileron and rudder triangles
    // are black and meet on the line at y −82; the needles are white over the dials at x ±160.
    const Picture p = load("instruments.png");
    ASSERT_EQ(p.width, 512);
    auto meanGrey = [&](int x0, int x1, int y0, int y1) {
        double sum = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) sum += p.at(x, y).grey();
        return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
    };
    EXPECT_GT(meanGrey(222 - 48, 222 + 48, 137, 143), 0.4);
    EXPECT_GT(meanGrey(222 - 48, 222 + 48, 147, 151), 0.4);
    EXPECT_LT(meanGrey(62 - 20, 62 + 20, 60, 66), 0.15);
    EXPECT_LT(meanGrey(382 - 20, 382 + 20, 60, 66), 0.15);
    // The panel is opaque inside its 445 by 154 rectangle and the rest of the sheet is empty.
    EXPECT_EQ(p.at(222, 63).a, 1.0f);
    EXPECT_EQ(p.at(20, 140).a, 1.0f);
    for (int x = 0; x < 512; x += 7) EXPECT_EQ(p.at(x, 200).a, 0.0f);
    for (int y = 0; y < 256; y += 7) EXPECT_EQ(p.at(480, y).a, 0.0f);
}

// Where the game counts on the panel hiding the world under it, every texel its filtering
// reads there is opaque: a cross of the picture's full width less its edge and its full height
// less its edge, leaving out the rounded corners.
TEST(GeneratedImages, PanelIsOpaqueWhereTheGameLeavesTheWorldUndrawn) {
    const Picture p = load("instruments.png");
    ASSERT_EQ(p.width, 512);
    // A sample at texel coordinate u blends the texels floor(u - 0.5) and the one after it.
    const auto first = [](float inset) { return static_cast<int>(std::floor(inset - 0.5f)); };
    const auto last = [](float inset, int size) { return static_cast<int>(std::floor(size - inset - 0.5f)) + 1; };
    const struct {
        float across, upDown;
    } parts[] = {{panelCornerSquare, panelOpaqueEdge}, {panelOpaqueEdge, panelCornerSquare}};
    for (const auto& part : parts) {
        int seeThrough = 0;
        for (int y = first(part.upDown); y <= last(part.upDown, 154); ++y)
            for (int x = first(part.across); x <= last(part.across, 445); ++x) seeThrough += p.at(x, y).a < 1;
        EXPECT_EQ(seeThrough, 0) << part.across << " " << part.upDown;
    }
}

TEST(GeneratedImages, DialScalesLieUnderTheGamesNeedles) {
    // The game turns the airspeed needle to 270 − k²/200 degrees below 100 knots and to
    // 270 − (k − 50) above, and the altimeter's long hand to 90 − h × 0.36; angles count
    // counter-clockwise from the right in panel units (origin at column 222.5, row 63, y up).
    // Each major mark must sit where the needle points at that value, and nothing between.
    const Picture p = load("instruments.png");
    ASSERT_EQ(p.width, 512);
    auto greyAt = [&](float dialX, float degrees, float radius) {
        const float a = degrees * 3.14159265f / 180;
        const int x = static_cast<int>(std::floor(222.5f + dialX + radius * std::cos(a)));
        const int y = static_cast<int>(std::floor(63 - radius * std::sin(a)));
        return p.at(x, y).grey();
    };
    for (int knots = 100; knots <= 400; knots += 50) {
        SCOPED_TRACE(knots);
        const float angle = 270.0f - (knots - 50);
        EXPECT_GT(greyAt(-160, angle, 44.5f), 0.5f);
        EXPECT_LT(greyAt(-160, angle + 5, 44.5f), 0.25f);
    }
    for (int hundreds = 0; hundreds < 10; ++hundreds) {
        SCOPED_TRACE(hundreds);
        const float angle = 90.0f - hundreds * 36;
        EXPECT_GT(greyAt(160, angle, 44.5f), 0.5f);
        EXPECT_LT(greyAt(160, angle + 3.6f, 44.5f), 0.25f);
    }
}

TEST(GeneratedImages, TheGeneratorWritesTheSameBytesOnEveryRun) {
    const std::set<std::string> names = testing::expectSameBytesOnEveryRun("imagegen", "graphics");
    for (const Expected& e : images) EXPECT_TRUE(names.count(e.name)) << e.name;
}

}  // namespace
}  // namespace zelmora
