// The radio chatter drawn in a real window over a light sky: the lines run downwards from the
// panel's top edge, wrapped within its width, the old ones fainter than the new. The picture is
// kept as "radio_chatter.png" in the run directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/font.h"
#include "framework/gui.h"
#include "pilots/radio.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Pixel;
using testing::PixelBox;

// Text on the light grey: the new lines at alpha 0.9 are darker than the old at 0.4.
bool inked(Pixel p) { return p.r < 150; }
bool dark(Pixel p) { return p.r < 80; }

TEST(RadioWindow, TheChatterRunsDownFromThePanelsTopFadingWithAge) {
    const Screen screen = testing::openTestWindow(800, 600);
    initGui(screen);
    Font& font = *getFontAtPath((testing::runDir() / "fonts/PetitaMedium.ttf").string(), 32, 128, 13);
    Gui gui;
    auto radio = Radio::create(300, 200, font);
    gui.add(radio, 60, 40);
    radioSay("Red 2: Bandit, right, 2 o'clock high.", true);
    radioSay("Red 2: Airship, 12 o'clock, and a line long enough to wrap across the panel onto a row of its own.", true);
    updateRadio(4);
    radioSay("Red 2: Joining formation.", true);
    testing::clearTestWindow(0.85f);
    gui.render(screen);
    const testing::Pixels pixels = testing::keepPicture(screen, "radio_chatter.png");

    // The panel in window pixels, y up.
    const PixelBox panel{toPixels(radio->x), screen.height - toPixels(radio->y + radio->height),
                         toPixels(radio->x + radio->width) - 1, screen.height - toPixels(radio->y) - 1};
    const PixelBox all = testing::boxOf(pixels, inked);
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.left, panel.left);
    EXPECT_LE(all.right, panel.right);
    EXPECT_LE(all.top, panel.top);
    // Four rows of text: two old lines (one wrapped) and the new one, from the top edge down.
    const float row = font.lineHeight;
    EXPECT_GT(all.top, panel.top - row);
    EXPECT_NEAR(all.top - all.bottom, 4 * row, row);
    // Only the newest line, the lowest, is drawn dark.
    const PixelBox fresh = testing::boxOf(pixels, dark);
    ASSERT_FALSE(fresh.empty());
    EXPECT_LT(fresh.top, all.top - 2 * row);
    radioMessages.clear();
    gui.dispose();
    shutdownFonts();
    Screen defaultWindow;
    defaultWindow.set(640, 400, 0);
    initGui(defaultWindow);
}

}  // namespace
}  // namespace zelmora
