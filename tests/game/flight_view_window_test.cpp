// The whole game in this process under the test display, on the Meteor's free flight: the view
// draws the instrument panel over the finished scene at the bottom centre, in the cockpit view
// with the gunsight ahead of it and outside as well, and neither once the overlays are hidden
// (each frame is drawn a second time without them).
// The frames are kept as "cockpit_meteor.png" (on board) and "cockpit_external.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "flight/aircraft.h"
#include "framework/camera.h"
#include "game/main.h"
#include "game/state.h"
#include "game/zelmora.h"
#include "pilots/player.h"
#include "presentation/cockpit.h"
#include "presentation/hud.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/gameProcess.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

int difference(Pixel a, Pixel b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The share of the box's pixels that differ clearly between two frames.
float changedShare(const Pixels& a, const Pixels& b, PixelBox box) {
    int changed = 0;
    for (int32_t y = box.bottom; y <= box.top; ++y)
        for (int32_t x = box.left; x <= box.right; ++x) changed += difference(a.at(x, y), b.at(x, y)) > 30;
    return float(changed) / float(box.count());
}

// How many pixels of the box are brighter in `a` than in `b`.
int brighterIn(const Pixels& a, const Pixels& b, PixelBox box) {
    int n = 0;
    for (int32_t y = box.bottom; y <= box.top; ++y)
        for (int32_t x = box.left; x <= box.right; ++x) {
            const Pixel p = a.at(x, y), q = b.at(x, y);
            n += p.r + p.g + p.b > q.r + q.g + q.b + 15;
        }
    return n;
}

struct Frames {
    Pixels onBoard, onBoardBare, outside, outsideBare;
};

TEST(FlightView, PanelOverTheSceneWithTheSightOnBoard) {
    TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    linkDataTree(dir);
    Frames frames;
    bool flying = false;
    {
        CaptureStdout quiet;
        runGame([&](Zelmora& game, const Screen& screen) {
            // A plain screen instead of the title's menus, then the free flight as it is set up.
            game.state = std::make_unique<State>();
            game.state->init(game);
            game.clearLevel();
            game.runScript("Meteorflight");
            flying = game.player->aircraft() != nullptr;
            if (!flying) return;
            // Fixed steps of the longest frame, so that the level's fade-in and how far the
            // aircraft has rolled, which decide what lies behind the panel, do not hang on the
            // machine's load.
            uint64_t clock = stopWatchMicroseconds();
            FrameLoop loop(game, clock);
            View& view = *game.view;
            // Settled frames, then one drawn, read back before its swap, and drawn again the
            // same without the overlays.
            const auto frame = [&](const char* keep, Pixels& bare) {
                for (int i = 0; i < 8; ++i) runFrame(loop, screen, clock += 100000);
                loop.update(clock += 100000);
                Pixels shown = keepPicture(screen, keep);
                view.showOverlays = false;
                game.draw();
                bare = Pixels::readBack(screen);
                view.showOverlays = true;
                return shown;
            };
            view.scene->cockpitView = true;
            frames.onBoard = frame("cockpit_meteor.png", frames.onBoardBare);
            view.scene->cockpitView = false;
            frames.outside = frame("cockpit_external.png", frames.outsideBare);
        });
    }
    ASSERT_TRUE(flying) << dir.read("log.txt");

    // The panel picture, 445 by 154 at 0.7 pixels a unit, its origin at (320, 80).
    const PixelBox panel{int32_t(320 - 215 * 0.7f), int32_t(80 - 85 * 0.7f), int32_t(320 + 215 * 0.7f),
                         int32_t(80 + 57 * 0.7f)};
    // Well above the panel and clear of the sight: the scene alone.
    const PixelBox beside{20, 250, 150, 380};
    EXPECT_GT(changedShare(frames.onBoard, frames.onBoardBare, panel), 0.7f);
    EXPECT_GT(changedShare(frames.outside, frames.outsideBare, panel), 0.7f);
    EXPECT_LT(changedShare(frames.onBoard, frames.onBoardBare, beside), 0.02f);
    EXPECT_LT(changedShare(frames.outside, frames.outsideBare, beside), 0.02f);
    // The reflector sight brightens the view ahead on board only.
    const PixelBox ahead{320 - 60, 140, 320 + 60, 330};
    EXPECT_GT(brighterIn(frames.onBoard, frames.onBoardBare, ahead), 20);
    EXPECT_LT(brighterIn(frames.outside, frames.outsideBare, ahead), 5);
}

}  // namespace
}  // namespace zelmora
