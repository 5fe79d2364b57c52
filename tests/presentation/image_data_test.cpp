// The pictures of the data tree load as the texture loader needs them: true colour (three or
// four bytes a pixel), at the sizes the sprites cut from them, and with power-of-two sides
// where they are tiled or drawn as 3D quads.
#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "support/testing.h"

namespace zelmora {
namespace {

struct Picture {
    const char* name;
    int minWidth, minHeight;
    bool powerOfTwo;
};

const Picture pictures[] = {
    {"instruments.png", 445, 154, false},  {"clockface.png", 512, 512, true},
    {"circles.png", 256, 256, true},       {"cross_sight.png", 64, 64, true},
    {"diamond_sight.png", 128, 128, true}, {"circle_sight.png", 128, 128, true},
    {"sharp_circle.png", 256, 256, true},  {"gradient.png", 1, 2, true},
    {"grit.png", 64, 64, true},            {"board.png", 64, 64, false},
    {"map.png", 730, 410, false},          {"blob_cross.png", 24, 24, false},
    {"chalk_vampire.png", 8, 8, false},    {"chalk_airship.png", 8, 8, false},
    {"chalk_yak.png", 8, 8, false},        {"chalk_up_arrow.png", 8, 8, false},
    {"chalk_meteor.png", 8, 8, false},     {"chalk_right_arrow.png", 8, 8, false},
    {"chalk_sukhoi.png", 8, 8, false},     {"chalk_short_left_arrow.png", 8, 8, false},
    {"chalk_up_right_arrow.png", 8, 8, false}, {"chalk_bomber.png", 8, 8, false},
    {"new_terrain.bmp", 16, 16, false},
};

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(ImageData, EveryPictureTheGameNamesLoadsInTrueColour) {
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        SDL_Surface* s = IMG_Load((testing::runDir() / "graphics" / p.name).string().c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        const int bytes = s->format->BytesPerPixel;
        EXPECT_TRUE(bytes == 3 || bytes == 4) << bytes << " bytes a pixel";
        EXPECT_GE(s->w, p.minWidth);
        EXPECT_GE(s->h, p.minHeight);
        if (p.powerOfTwo) {
            EXPECT_TRUE(isPowerOfTwo(s->w) && isPowerOfTwo(s->h)) << s->w << " x " << s->h;
        }
        SDL_FreeSurface(s);
    }
}

TEST(ImageData, TheCloudSeaLiesBelowTheIslands) {
    // Red 0 is 1000 m below the islands' level: the cloud surface must stay below the lowest
    // island tops and above the depth where aircraft take damage (-1500).
    SDL_Surface* s = IMG_Load((testing::runDir() / "graphics" / "new_terrain.bmp").string().c_str());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 3);
    int lowest = 255, highest = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
            Uint8 r, g, b;
            SDL_GetRGB(p[0] | p[1] << 8 | p[2] << 16, s->format, &r, &g, &b);
            lowest = std::min<int>(lowest, r), highest = std::max<int>(highest, r);
        }
    }
    SDL_FreeSurface(s);
    EXPECT_LT(highest / 255.0 * 2000 - 1000, -400);
    EXPECT_GT(lowest / 255.0 * 2000 - 1000, -1500);
    EXPECT_GT(highest - lowest, 10) << "a flat sea";
}

}  // namespace
}  // namespace zelmora
