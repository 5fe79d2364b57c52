// The help pages of a free flight drawn by the game in a real window: F1 shows the mouse page,
// then the key page in its two columns, each where the flight screen places it over the world,
// and the prompt in the bottom-left corner says what the next F1 does. The pictures are kept as
// "help_mouse.png" and "help_keys.png" in the run directory.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "framework/font.h"
#include "framework/gui.h"
#include "framework/textOverlay.h"
#include "game/flightStates.h"
#include "game/main.h"
#include "game/zelmora.h"
#include "presentation/viewGlobals.h"
#include "support/gameProcess.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Pixel;
using testing::PixelBox;

// The pages are white, their small letters a little grey where they are thin; nothing of the
// sunset world is that light without being yellow (its brightest sky has little blue).
bool white(Pixel p) { return p.r > 190 && p.g > 190 && p.b > 190 && p.r - p.b < 25; }

// A rectangle of GUI units as window pixels, y up.
PixelBox pixelsOf(const Screen& screen, float left, float top, float right, float bottom) {
    return {toPixels(left), screen.height - toPixels(bottom), toPixels(right) - 1, screen.height - toPixels(top) - 1};
}

struct Drawn {
    std::string prompt;
    PixelBox text, abovePage, leftColumn, rightColumn;
};

TEST(HelpWindow, F1ShowsTheMousePageThenTheKeysInTwoColumns) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::linkDataTree(dir);
    Drawn mousePage, keyPage;
    PixelBox page;
    {
        testing::CaptureStdout quiet;
        runGame([&](Zelmora& game, const Screen& screen) {
            FrameLoop loop(game, 0);
            uint64_t clock = 0;
            auto frame = [&] { return loop.update(clock += 31250); };
            game.state->next = std::make_unique<FlightState>("Meteorflight");
            for (int i = 0; i < 32; ++i) runFrame(loop, screen, clock += 31250);
            auto& flight = dynamic_cast<FlightState&>(*game.state);
            // The page box: 514 by 400 units from (guiLeft + 25, guiTop + 10).
            page = pixelsOf(screen, guiLeft + 25, guiTop + 10, guiLeft + 25 + 514, guiTop + 410);
            auto draw = [&](Drawn& drawn, const char* file, float emptyTop) {
                SDL_Event event{};
                event.type = SDL_KEYDOWN;
                event.key.keysym.sym = SDLK_F1;
                SDL_PushEvent(&event);
                frame();
                const testing::Pixels pixels = testing::keepPicture(screen, file);
                SDL_GL_SwapBuffers();
                drawn.prompt = flight.helpPrompt->text;
                drawn.text = testing::boxWithin(pixels, page, white);
                drawn.abovePage = testing::boxWithin(
                    pixels, pixelsOf(screen, guiLeft + 25, guiTop + 10, guiLeft + 539, guiTop + 10 + emptyTop), white);
                drawn.leftColumn = testing::boxWithin(
                    pixels, pixelsOf(screen, guiLeft + 25, guiTop + 70, guiLeft + 290, guiTop + 410), white);
                drawn.rightColumn = testing::boxWithin(
                    pixels, pixelsOf(screen, guiLeft + 292, guiTop + 70, guiLeft + 559, guiTop + 410), white);
            };
            // The mouse page's first two lines are empty; the key page's columns start 60 units
            // below its top.
            draw(mousePage, "help_mouse.png", fromPixels(2 * textFont->lineHeight) - 2);
            draw(keyPage, "help_keys.png", 58);
        });
    }
    EXPECT_EQ(mousePage.prompt, "F1 - more controls");
    EXPECT_EQ(keyPage.prompt, "F1 - hide controls");
    for (const Drawn* drawn : {&mousePage, &keyPage}) {
        SCOPED_TRACE(drawn->prompt);
        ASSERT_FALSE(drawn->text.empty());
        EXPECT_TRUE(drawn->abovePage.empty());
        EXPECT_GE(drawn->text.left, page.left);
        EXPECT_LE(drawn->text.left, page.left + 4) << "the lines start at the page's left edge";
        EXPECT_LE(drawn->text.right, page.right);
    }
    // Twelve lines of the mouse page from its third line on; the key page's ten rows in each of
    // its columns, the right column starting 267 units right of the left one.
    EXPECT_GT(mousePage.text.top - mousePage.text.bottom, 150);
    EXPECT_GT(mousePage.text.right - mousePage.text.left, 350) << "the longest line reaches across";
    ASSERT_FALSE(keyPage.leftColumn.empty());
    ASSERT_FALSE(keyPage.rightColumn.empty());
    EXPECT_LE(keyPage.rightColumn.left - toPixels(guiLeft + 292), 4);
    EXPECT_LT(keyPage.leftColumn.right, toPixels(guiLeft + 292));
    EXPECT_NEAR(keyPage.leftColumn.top, keyPage.rightColumn.top, 3) << "both columns start at one height";
}

}  // namespace
}  // namespace zelmora
