// The whole game in this process under the test display, on the Meteor's free flight: the view
// draws the instrument panel over the finished scene at the bottom centre, in the cockpit view
// with the gunsight ahead of it and outside as well, and neither once the overlays are hidden
// (each frame is drawn a second time without them).
// The frames are kept as "cockpit_meteor.png" (on board) and "cockpit_external.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "framework/camera.h"
#include "framework/globals.h"
#include "framework/gui.h"
#include "game/main.h"
#include "game/state.h"
#include "game/zelmora.h"
#include "pilots/player.h"
#include "presentation/cockpit.h"
#include "presentation/hud.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "presentation/viewGlobals.h"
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

// The free flight as it is set up, on a plain screen instead of the title's menus, in a window of
// `resolution` ("640 400"), handed to `play` with a frame loop and its clock. Fixed steps of the
// longest frame follow, so that the level's fade-in and how far the aircraft has rolled, which
// decide what lies behind the panel, do not hang on the machine's load.
void inFreeFlight(const std::string& resolution,
                  const std::function<void(Zelmora&, const Screen&, FrameLoop&, uint64_t& clock)>& play) {
    TempDir dir;
    dir.write("settings.txt", "resolution " + resolution + "\n");
    linkDataTree(dir);
    bool flying = false;
    runGame([&](Zelmora& game, const Screen& screen) {
        game.state = std::make_unique<State>();
        game.state->init(game);
        game.clearLevel();
        game.runScript("Meteorflight");
        flying = game.player->aircraft() != nullptr;
        if (!flying) return;
        uint64_t clock = stopWatchMicroseconds();
        FrameLoop loop(game, clock);
        play(game, screen, loop, clock);
    });
    ASSERT_TRUE(flying) << dir.read("log.txt");
}

struct Frames {
    Pixels onBoard, onBoardBare, outside, outsideBare;
};

TEST(FlightView, PanelOverTheSceneWithTheSightOnBoard) {
    Frames frames;
    inFreeFlight("640 400", [&](Zelmora& game, const Screen& screen, FrameLoop& loop, uint64_t& clock) {
        View& view = *game.view;
        // Settled frames, then one drawn, read back before its swap, and drawn again the same
        // without the overlays.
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
    if (HasFatalFailure()) return;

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

// The fragments that passed the depth test in the world's passes of each frame drawn while it lives
// (the mask itself, and the passes round others or over the finished frame, left out), and the area
// of the picture masked for the panel.
class WorldSamples {
public:
    explicit WorldSamples(Scene& scene) : scene(scene) {
        glGenQueries(1, &query);
        scene.passProbe = [this](const char* pass, bool starting) { probe(pass, starting); };
    }
    ~WorldSamples() {
        scene.passProbe = nullptr;
        glDeleteQueries(1, &query);
    }
    WorldSamples(const WorldSamples&) = delete;
    WorldSamples& operator=(const WorldSamples&) = delete;

    double passed = 0;
    double masked = 0;

private:
    void probe(const std::string& pass, bool starting) {
        if (pass == "mask" && starting)
            for (const ScreenRect& r : scene.hiddenAreas) masked += (r.right - r.left) * (r.top - r.bottom);
        if (pass == "mask" || pass == "post" || pass == "clear" || pass == "cockpit" || pass == "gui") return;
        if (starting) {
            glBeginQuery(GL_SAMPLES_PASSED, query);
            return;
        }
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint value = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &value);
        passed += value;
    }
    Scene& scene;
    GLuint query = 0;
};

// Where the panel is opaque the world under it is not drawn at all, and the picture is the same
// pixel for pixel: on board and outside, through the post-processing pass and without it, in a
// window that takes a larger picture (blended down) and one that takes its own size (nearest
// texels). Under tunnel vision the panel lets the world through, and it is drawn in full. (One
// window a process: the game runs once in each.)
class PanelMask : public ::testing::TestWithParam<const char*> {};

TEST_P(PanelMask, TheWorldUnderThePanelIsLeftUndrawnAndThePictureStaysTheSame) {
    inFreeFlight(GetParam(), [&](Zelmora& game, const Screen& screen, FrameLoop& loop, uint64_t& clock) {
        View& view = *game.view;
        for (int i = 0; i < 8; ++i) runFrame(loop, screen, clock += 100000);
        for (bool onBoard : {false, true}) {
            view.scene->cockpitView = onBoard;
            runFrame(loop, screen, clock += 100000);
            loop.update(clock += 100000);
            for (bool post : {true, false})
                for (float tunnel : {0.0f, 0.5f}) {
                    SCOPED_TRACE(::testing::Message() << (onBoard ? "on board" : "outside")
                                                      << (post ? ", post-processing" : ", unmapped")
                                                      << ", tunnel vision " << tunnel);
                    view.postProcessing = post;
                    tunnelVision = tunnel;
                    visibility = 1 - tunnel;
                    // The same frame drawn twice: the world in full, then masked.
                    const auto drawn = [&](bool mask, Pixels& picture) {
                        view.maskUnderPanel = mask;
                        auto counts = std::make_unique<WorldSamples>(*view.scene);
                        game.draw();
                        // The masked frames through the pass are kept for a reviewer.
                        picture = mask && post && tunnel == 0
                                      ? keepPicture(screen, "cockpit_masked_" + std::to_string(screen.width) +
                                                                (onBoard ? "_on_board.png" : "_outside.png"))
                                      : Pixels::readBack(screen);
                        return counts;
                    };
                    Pixels whole, shown;
                    // The first drawing after an update differs from a second one by a level or two
                    // in a few pixels: both compared are drawn again.
                    game.draw();
                    const auto full = drawn(false, whole);
                    const auto masked = drawn(true, shown);
                    int differing = 0;
                    for (size_t i = 0; i < whole.data.size(); ++i)
                        differing += difference(whole.data[i], shown.data[i]) != 0;
                    EXPECT_EQ(differing, 0);
                    EXPECT_EQ(full->masked, 0);
                    if (tunnel > 0) {
                        EXPECT_EQ(masked->masked, 0);
                        continue;
                    }
                    // Most of where the panel hides the window, in the window's pixels (the cross
                    // of a column and a band); the picture is the window's size or larger.
                    const auto [column, band] = panelOpaqueArea(screen, guiScreen);
                    const auto area = [](const ScreenRect& r) {
                        return double(r.right - r.left) * (r.top - r.bottom);
                    };
                    const double panel =
                        area(column) + area(band) - area({column.left, band.bottom, column.right, band.top});
                    EXPECT_GT(masked->masked, 0.8 * panel);
                    // Every masked pixel was drawn at least once without the mask: by the sky, if
                    // by nothing nearer.
                    EXPECT_GE(full->passed - masked->passed, masked->masked);
                }
        }
        view.maskUnderPanel = true;
        view.postProcessing = true;
        tunnelVision = 0;
        visibility = 1;
    });
}

INSTANTIATE_TEST_SUITE_P(FlightView, PanelMask, ::testing::Values("640 400", "1280 800"));

}  // namespace
}  // namespace zelmora
