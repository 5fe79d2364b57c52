// The flying lesson in a real window, frame by frame in this process: the title's "How to fly",
// the blend onto the lesson's camera, the pages written over the flying Meteor, and the way back
// to the title screen. The pictures are kept as lesson_*.png in the run directory.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "flight/aircraft.h"
#include "framework/button.h"
#include "framework/gui.h"
#include "framework/screen.h"
#include "framework/textOverlay.h"
#include "game/introAnim.h"
#include "game/main.h"
#include "game/menuStates.h"
#include "game/tutorialState.h"
#include "game/zelmora.h"
#include "presentation/scene.h"
#include "support/overlays.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Pixel;
using testing::PixelBox;
using testing::Pixels;

constexpr uint64_t frameMicroseconds = 15625;  // 1/64 s

class LessonWindow : public ::testing::Test {
protected:
    void SetUp() override {
        screen = testing::openTestWindow(640, 400);
        testing::CaptureStdout quiet;
        game.init(screen);
        loop = std::make_unique<FrameLoop>(game, reading);
    }
    // Frames of the game's own loop at a fixed 1/64 s, each drawn into the back buffer.
    void frames(float seconds) {
        testing::CaptureStdout quiet;
        for (float t = 0; t < seconds; t += 1.0f / 64) {
            reading += frameMicroseconds;
            loop->update(reading);
        }
    }
    // The key as the window library delivers it: down and up in the next frame's events.
    static void tap(SDLKey key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        SDL_PushEvent(&event);
    }
    TutorialState* lesson() { return dynamic_cast<TutorialState*>(game.state.get()); }
    // The window rectangle (y up) of an overlay.
    PixelBox windowBox(const Overlay& overlay) const {
        const int left = toPixels(overlay.x), top = toPixels(overlay.y);
        const int right = toPixels(overlay.x + overlay.width), bottom = toPixels(overlay.y + overlay.height);
        return {left, screen.height - bottom, right - 1, screen.height - 1 - top};
    }

    Screen screen;
    Zelmora game;
    uint64_t reading = 0;
    std::unique_ptr<FrameLoop> loop;
};

bool inked(Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; }

int inkedPixels(const Pixels& pixels, PixelBox area) {
    int count = 0;
    for (int32_t y = area.bottom; y <= area.top; ++y)
        for (int32_t x = area.left; x <= area.right; ++x) count += inked(pixels.at(x, y));
    return count;
}

TEST_F(LessonWindow, PagesAreWrittenOverTheFlyingMeteorAndTheTitleFollows) {
    frames(3.5f);
    ASSERT_TRUE(testing::clickButton(*game.view->gui, "How to fly"));
    frames(0.1f);
    ASSERT_NE(lesson(), nullptr);
    // The blend from the title's camera: the box is empty and the overlays are off.
    frames(0.5f);
    ASSERT_EQ(lesson()->stepIndex(), 0);
    const PixelBox box = windowBox(*lesson()->textBox);
    const PixelBox pageArea{box.left, box.top - 100, box.right, box.top};
    const int inkBefore = testing::boxWithin(Pixels::readBack(screen), pageArea, inked).count();
    frames(0.7f);
    ASSERT_EQ(lesson()->stepIndex(), 1);
    frames(0.5f);
    const Pixels firstPage = testing::keepPicture(screen, "lesson_first_page.png");
    const PixelBox ink = testing::boxWithin(firstPage, pageArea, inked);
    // The page's three lines in black across most of the box's width, at its top.
    EXPECT_EQ(inkBefore, 0);
    EXPECT_GT(ink.right - ink.left, (box.right - box.left) * 2 / 3);
    EXPECT_GT(ink.top - ink.bottom, 30);
    EXPECT_LT(box.top - ink.top, 20);

    // The lesson camera keeps the Meteor in the middle of the picture.
    const Aircraft* meteor = lesson()->aircraft();
    ASSERT_NE(meteor, nullptr);
    const vector at = testing::projectToPixel(*game.view->scene->camera, screen, meteor->position());
    EXPECT_NEAR(at.x, screen.width / 2, screen.width / 6);
    EXPECT_NEAR(at.y, screen.height / 2, screen.height / 4);

    // Paused, the lower left corner says how to leave.
    tap(SDLK_PAUSE);
    frames(0.1f);
    ASSERT_TRUE(game.paused);
    const Pixels paused = testing::keepPicture(screen, "lesson_paused.png");
    const PixelBox pauseText = windowBox(*lesson()->pauseText);
    // Its letters, over whatever dark the world and the panel's edge had there before.
    EXPECT_GT(inkedPixels(paused, pauseText), inkedPixels(firstPage, pauseText) + 100);
    tap(SDLK_PAUSE);
    frames(0.1f);

    // On through the force lines to the climbing page with its two dial labels.
    for (int i = 0; i < 3; ++i) {
        tap(SDLK_F2);
        frames(0.1f);
    }
    ASSERT_EQ(lesson()->stepIndex(), 4);
    frames(0.4f);
    testing::keepPicture(screen, "lesson_forces.png");
    for (int i = 0; i < 3; ++i) {
        tap(SDLK_F2);
        frames(0.1f);
    }
    ASSERT_EQ(lesson()->stepIndex(), 7);
    frames(0.4f);
    const Pixels climb = testing::keepPicture(screen, "lesson_climb_labels.png");
    // The speed label's box at the left: black text where the first page had none.
    const PixelBox speedLabel{toPixels(leftMarginCentre + 15), screen.height - toPixels(guiTop + 330),
                              toPixels(leftMarginCentre + 165), screen.height - toPixels(guiTop + 295)};
    EXPECT_GT(testing::boxWithin(climb, speedLabel, inked).count(), 0);

    // The end page, then F2 flies back to the fly-by and the title screen follows.
    while (lesson()->stepIndex() < 15) {
        tap(SDLK_F2);
        frames(0.05f);
    }
    frames(0.3f);
    testing::keepPicture(screen, "lesson_end_page.png");
    tap(SDLK_F2);
    frames(0.5f);
    ASSERT_NE(lesson(), nullptr);
    EXPECT_EQ(lesson()->stepIndex(), lessonStepCount - 1);
    frames(0.8f);
    ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
    frames(0.5f);
    testing::keepPicture(screen, "lesson_back_to_title.png");
    EXPECT_NE(testing::findButton(*game.view->gui, "How to fly"), nullptr);
}

}  // namespace
}  // namespace zelmora
