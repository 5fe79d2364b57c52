// The radar drawn for real under the test display, seen from straight above with the rim at
// radius 1: an enemy far off to the east, a friend near to the west, the enemy outlined as the
// target, kept as "radar.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flight/aircraft.h"
#include "flight/flight_world.h"
#include "presentation/radar.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

constexpr int32_t size = 400;
constexpr float halfView = 1.25f;  // world units of the frame from the centre to the edge

// The window pixel of a point of the radar's frame (x east, z north on the screen).
int32_t pixelOf(float v) { return int32_t((v + halfView) / (2 * halfView) * size); }

bool isRed(Pixel p) { return p.r > 200 && p.g > 80 && p.g < 130 && p.b > 80 && p.b < 130; }
bool isYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 40; }
// The target outline's dark grey laid over the red blip.
bool isOutlinedRed(Pixel p) { return p.r > 60 && p.r < 170 && p.g < 90; }
bool isLit(Pixel p) { return p.r || p.g || p.b; }
int countOf(const Pixels& pixels, bool (*keep)(Pixel)) {
    return int(std::count_if(pixels.data.begin(), pixels.data.end(), keep));
}

class RadarDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        screen = openTestWindow(size, size);
        self = flight.plane();
        self->faction = 1;
        enemy = flight.plane();
        enemy->faction = 2;
        enemy->setPosition({2000, 150, 0});
        friendly = flight.plane();
        friendly->faction = 0;
        friendly->setPosition({-1000, -80, 0});
    }

    // The clock face's frame: centred on the own aircraft, the horizontal plane facing the
    // viewer with north (+Z) up and east (+X) right.
    void drawRadar(const Entity* target, float clockAlpha, bool rim = false) {
        clearTestWindow();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-halfView, halfView, -halfView, halfView, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(-90, 1, 0, 0);
        // The clock face's rim, as the head-up display draws it under the blips.
        if (rim) {
            glColor4f(0.5f, 0.5f, 0.5f, 1);
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < 72; ++i) glVertex3f(std::sin(toRadians(5.0f * i)), 0, std::cos(toRadians(5.0f * i)));
            glEnd();
        }
        radar.draw(*self, target, clockAlpha);
        EXPECT_EQ(takeGlError(), 0u);
    }

    FlightWorld flight;
    Screen screen;
    Radar radar;
    Aircraft* self = nullptr;
    Aircraft* enemy = nullptr;
    Aircraft* friendly = nullptr;
};

TEST_F(RadarDrawing, BlipsSitOnTheRimByBearingAndRange) {
    drawRadar(enemy, 0.3f, true);
    const Pixels pixels = keepPicture(screen, "radar.png");

    // The enemy, 2000 east: red, on the east rim, its tip out past it.
    const PixelBox red = boxOf(pixels, [](Pixel p) { return isRed(p) || isOutlinedRed(p); });
    ASSERT_FALSE(red.empty());
    EXPECT_NEAR(red.left, pixelOf(0.98f), 2);
    EXPECT_NEAR(red.right, pixelOf(1.07f), 2);
    EXPECT_NEAR(red.bottom, pixelOf(-0.05f), 2);
    EXPECT_NEAR(red.top, pixelOf(0.05f), 2);
    // Outlined as the target.
    EXPECT_GT(countOf(pixels, isOutlinedRed), 10);

    // The friend, 1000 west: yellow, just inside the west rim, its tip inward.
    const PixelBox yellow = boxOf(pixels, isYellow);
    ASSERT_FALSE(yellow.empty());
    EXPECT_NEAR(yellow.left, pixelOf(-0.9f), 2);
    EXPECT_NEAR(yellow.right, pixelOf(-0.81f), 2);

    // The own aircraft would sit at the north; nothing is there.
    const PixelBox north{pixelOf(-0.2f), pixelOf(0.5f), pixelOf(0.2f), pixelOf(0.95f)};
    EXPECT_TRUE(boxWithin(pixels, north, isLit).empty());
}

TEST_F(RadarDrawing, WithoutATargetNoOutlineAndWithTheCameraLevelNothing) {
    drawRadar(nullptr, 0.3f);
    Pixels pixels = Pixels::readBack(screen);
    EXPECT_EQ(countOf(pixels, isOutlinedRed), 0);
    EXPECT_GT(countOf(pixels, isRed), 50);

    drawRadar(enemy, 0);
    pixels = Pixels::readBack(screen);
    EXPECT_EQ(countOf(pixels, isLit), 0);
}

TEST_F(RadarDrawing, TheTargetIsOutlinedEvenWhenItIsNoLongerListed) {
    std::erase(aircraftList(), enemy);
    drawRadar(enemy, 0.3f);
    const Pixels pixels = Pixels::readBack(screen);
    EXPECT_EQ(countOf(pixels, isRed), 0);
    // Everything east of the centre is the outline.
    const PixelBox east{size / 2, 0, size - 1, size - 1};
    const PixelBox outline = boxWithin(pixels, east, isLit);
    ASSERT_FALSE(outline.empty());
    EXPECT_NEAR(outline.left, pixelOf(0.98f), 2);
    EXPECT_NEAR(outline.right, pixelOf(1.07f), 2);
    aircraftList().push_back(enemy);
}

}  // namespace
}  // namespace zelmora
