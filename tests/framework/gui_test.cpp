#include "framework/gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui_fixture.h"

namespace zelmora {
namespace {

using testing::GuiTest;

struct GuiSpaceCase {
    const char* name;
    int32_t width, height;
    float aspect;  // 0: the window's own
    int32_t guiScreenWidth, guiScreenHeight;
    float guiWidth, guiLeft, guiCentreX, pixelsPerUnit, wideness;
};

const GuiSpaceCase guiSpaceCases[] = {
    {"4:3 window", 640, 480, 0, 640, 480, 533.3333f, -0.3333f, 266.6667f, 1.2f, 0},
    {"16:10 window", 1280, 800, 0, 1280, 800, 640, 53, 320, 2, 1},
    {"default window", 640, 400, 0, 640, 400, 640, 53, 320, 1, 1},
    // Full screen takes the desktop's shape: 400 × 16/9 = 711.1 pixels, truncated.
    {"640 x 400 on a 16:9 desktop", 640, 400, 16.0f / 9.0f, 711, 400, 711, 88.5f, 355.5f, 1, 1},
    // 1366 / 768 is a rounded quotient; the product must not lose the last pixel to it.
    {"1366 x 768 window", 1366, 768, 0, 1366, 768, 711.4583f, 88.7292f, 355.7292f, 1.92f, 1},
};

TEST_F(GuiTest, GuiSpaceFollowsTheWindow) {
    for (const GuiSpaceCase& c : guiSpaceCases) {
        SCOPED_TRACE(c.name);
        setWindow(c.width, c.height, c.aspect);
        EXPECT_EQ(guiScreen.width, c.guiScreenWidth);
        EXPECT_EQ(guiScreen.height, c.guiScreenHeight);
        EXPECT_NEAR(guiWidth, c.guiWidth, 1e-3);
        EXPECT_NEAR(guiFullRight, c.guiWidth, 1e-3);
        EXPECT_NEAR(guiLeft, c.guiLeft, 1e-3);
        EXPECT_NEAR(guiCentreX, c.guiCentreX, 1e-3);
        EXPECT_NEAR(leftMarginCentre, c.guiLeft / 2, 1e-3);
        EXPECT_NEAR(pixelsPerUnit, c.pixelsPerUnit, 1e-4);
        EXPECT_NEAR(guiWideness, c.wideness, 1e-5);
        EXPECT_FLOAT_EQ(guiTop, 0);
        EXPECT_FLOAT_EQ(guiBottom, 400);
        EXPECT_FLOAT_EQ(guiCentreY, 200);
        EXPECT_FLOAT_EQ(screenPixelWidth, static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(screenPixelHeight, static_cast<float>(c.height));
    }
}

// A resolution that did not parse reads as 0: the GUI must still be made of finite numbers,
// or every overlay position and pixel conversion after it is NaN.
TEST_F(GuiTest, AWindowOfNoSizeGivesFiniteGuiSpace) {
    const Screen windows[] = {Screen(), [] { Screen s; s.set(640, 0, 0); return s; }(),
                              [] { Screen s; s.set(0, 0, 0); return s; }()};
    for (const Screen& window : windows) {
        SCOPED_TRACE(window.width);
        initGui(window);
        EXPECT_GE(guiScreen.width, 1);
        EXPECT_GE(guiScreen.height, 1);
        for (float value : {guiWidth, guiLeft, guiCentreX, leftMarginCentre, pixelsPerUnit,
                            guiScreen.aspect, guiWideness, fromPixels(10)}) {
            EXPECT_TRUE(std::isfinite(value)) << value;
        }
        EXPECT_GT(pixelsPerUnit, 0);
        mouseAt(100, 100);
        const GuiPoint mouse = mouseInGuiPixels();
        EXPECT_TRUE(std::isfinite(mouse.x) && std::isfinite(mouse.y));
    }
}

TEST_F(GuiTest, ToPixelsRoundsHalvesAwayFromZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float units;
        int32_t pixels;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0},
                 {0, 0},    {nan32, 0}, {inf, 0},   {-inf, 0}};
    for (const auto& c : cases) EXPECT_EQ(toPixels(c.units), c.pixels) << c.units;
    setWindow(640, 480);  // 1.2 pixels per unit
    EXPECT_EQ(toPixels(10), 12);
    EXPECT_EQ(toPixels(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_FLOAT_EQ(fromPixels(12), 10);
}

TEST_F(GuiTest, TheMouseIsScaledFromTheWindowToTheGuiScreen) {
    // Full screen at 640 × 400 on a 16:9 desktop: 711 GUI pixels squeezed into 640.
    setWindow(640, 400, 16.0f / 9.0f);
    mouseAt(320, 200);
    const GuiPoint mouse = mouseInGuiPixels();
    EXPECT_FLOAT_EQ(mouse.x, 355.5f);
    EXPECT_FLOAT_EQ(mouse.y, 200);
}

// The cursor jumps when it is hidden after being moved in the open: that jump is no flying input.
TEST_F(GuiTest, HidingTheCursorDropsTheNextMotion) {
    ignoreNextMotion = false;
    showCursor();
    EXPECT_FALSE(ignoreNextMotion);
    hideCursor();
    EXPECT_TRUE(ignoreNextMotion);
}

}  // namespace
}  // namespace zelmora
