// The developers' census counts what the level really holds: each count follows the thing it
// counts, and the console command prints them on one line.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/undercarriage.h"
#include "framework/font.h"
#include "framework/gui.h"
#include "framework/overlay.h"
#include "framework/parser.h"
#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/census.h"
#include "game/missionStates.h"
#include "game/missions.h"
#include "game/state.h"
#include "game/zelmora.h"
#include "long/longFlightChecks.h"
#include "pilots/player.h"
#include "presentation/effects.h"
#include "presentation/environment.h"
#include "presentation/particles.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "presentation/view.h"
#include "presentation/viewGlobals.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

class CensusWindow : public ::testing::Test {
protected:
    void SetUp() override {
        screen = testing::openTestWindow(320, 200);
        testing::CaptureStdout quiet;
        game.init(screen);
        game.view->fader->fadeTo({0, 0, 0, 0}, 0);
        game.draw();
    }
    Screen screen;
    Zelmora game;
};

TEST_F(CensusWindow, EachCountFollowsWhatItCounts) {
    const Census before = takeCensus(game, false);
    EXPECT_EQ(before.glError, 0u);
    EXPECT_GT(before.textures, 0u) << "the fonts and the scene's images";
    EXPECT_GT(before.buffers, 0u) << "the meshes";
    EXPECT_GT(before.overlays, 5u) << "the title, its label and the menu's items";
    EXPECT_GT(before.trailRows, 0u) << "the fly-by's aircraft leave trails";

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    NewParticle puff;
    puff.position = {0, 1000, 0};
    puff.velocity = {0, 0, 0};
    addParticle(puff);
    game.view->gui->add(std::make_shared<Overlay>(), 0, 0);
    glMatrixMode(0);  // an invalid enum, left pending for the census
    auto block = std::make_unique<char[]>(8u << 20);
    createBullet(0, 80);

    const Census after = takeCensus(game, false);
    EXPECT_EQ(after.textures, before.textures + 1);
    EXPECT_EQ(after.displayLists, before.displayLists + 1);
    EXPECT_EQ(after.particles, before.particles + 1);
    EXPECT_EQ(after.bullets, before.bullets + 1);
    EXPECT_EQ(after.overlays, before.overlays + 1);
    EXPECT_EQ(after.glError, uint32_t(GL_INVALID_ENUM));
    EXPECT_GE(after.heapInUseKiB, before.heapInUseKiB + 8192);
    EXPECT_GE(after.heapHeldKiB, after.heapInUseKiB);
    EXPECT_EQ(takeCensus(game, false).glError, 0u) << "every pending error is taken";

    glDeleteTextures(1, &texture);
    glDeleteLists(list, 1);
    block.reset();
    EXPECT_LT(takeCensus(game, false).heapInUseKiB, before.heapInUseKiB + 8192);
    EXPECT_EQ(takeCensus(game, false).textures, before.textures);
    EXPECT_EQ(takeCensus(game, false).displayLists, before.displayLists);
}

// A level's meshes have every buffer they can draw from its first frame on: a part first seen
// later (the propeller's blades once the throttle drops, the wheels let down, a muzzle flame)
// makes none of its own, which a long flight would count as growth.
TEST_F(CensusWindow, PartsFirstDrawnLateMakeNoDisplayListNorBuffer) {
    {
        testing::CaptureStdout quiet;
        game.state = std::make_unique<State>();
        game.state->init(game);
        game.clearLevel();
        game.runScript("Yakflight");
    }
    Aircraft* yak = game.player->aircraft();
    ASSERT_NE(yak, nullptr);
    ASSERT_NE(yak->undercarriage, nullptr);
    yak->engine->throttle = 1;
    yak->undercarriage->lowered = false;
    game.draw();
    const Census flying = takeCensus(game, false);
    ASSERT_EQ(flying.glError, 0u);

    yak->engine->throttle = 0;
    yak->undercarriage->lowered = true;
    addFlame(*yak, {-4.5f, 0, 0});
    game.draw();
    const Census landing = takeCensus(game, false);
    EXPECT_EQ(landing.glError, 0u);
    EXPECT_EQ(landing.displayLists, flying.displayLists);
    EXPECT_EQ(landing.buffers, flying.buffers);
}

// A mission's result is shown once and stays, faded out, until the flight ends; its large
// letters are the first of their font drawn, whose sheet goes up then and stays for the run.
// The census counts both apart, so that a long flight tells them from growth.
TEST_F(CensusWindow, AMissionsResultAndTheSheetOfItsLettersAreCountedApart) {
    {
        testing::CaptureStdout quiet;
        registerMissions();
        game.mission = findMission("patrol");
        ASSERT_NE(game.mission, nullptr);
        game.clearLevel();
        game.state = missionStateFor(*game.mission);
        game.state->init(game);
    }
    auto& flight = dynamic_cast<MissionState&>(*game.state);
    game.draw();
    const Census flying = takeCensus(game, false);
    EXPECT_EQ(flying.resultOverlays, 0u);
    EXPECT_LE(flying.fontSheets, flying.fonts);
    ASSERT_FALSE(largeFont->texture.uploaded()) << "nothing before the result writes in large letters";

    {
        testing::CaptureStdout quiet;
        flight.showResult(missionCompleted);
    }
    game.draw();
    const Census shown = takeCensus(game, false);
    EXPECT_EQ(shown.resultOverlays, 1u);
    EXPECT_EQ(shown.overlays, flying.overlays + 1);
    EXPECT_EQ(shown.fontSheets, flying.fontSheets + 1);
    EXPECT_EQ(shown.textures, flying.textures + 1);
    EXPECT_EQ(shown.fonts, flying.fonts);

    // Faded out, it is still there and counted alike; nothing else came with it.
    flight.fadeResult(6);
    game.draw();
    const Census faded = takeCensus(game, false);
    EXPECT_FLOAT_EQ(flight.resultText->colour.a, 0);
    EXPECT_EQ(faded.resultOverlays, 1u);
    EXPECT_EQ(faded.overlays, shown.overlays);
    EXPECT_EQ(faded.textures, shown.textures);
    EXPECT_EQ(faded.fontSheets, shown.fontSheets);
    EXPECT_EQ(faded.glError, 0u);

    // An overlay taken out of the tree is no longer the screen's.
    game.view->gui->remove(*flight.resultText);
    EXPECT_EQ(takeCensus(game, false).resultOverlays, 0u);
}

TEST_F(CensusWindow, TheCommandPrintsEveryCountAndTheFixedViewsCost) {
    testing::CaptureStdout out;
    CommandArgs args;
    CommandEntry entry = parseCommand("census", game.commands, args);
    game.runCommand(entry.handler, args);
    const std::string line = out.take();
    const std::regex form(
        "Census: aircraft \\d+, rockets \\d+, bullets \\d+, sound sources \\d+, particles \\d+, trail rows \\d+, "
        "overlays \\d+ \\(result 0\\), textures \\d+ \\(font sheets \\d+ of \\d+\\), display lists \\d+, buffers \\d+, GL error none, fixed view (\\d+\\.\\d\\d) ms, "
        "with what flies (\\d+\\.\\d\\d) ms, as first drawn (\\d+\\.\\d\\d) ms, against it (\\d+\\.\\d\\d\\d), "
        "heap (\\d+) KiB in use of (\\d+) KiB\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, form)) << line;
    EXPECT_GT(std::stod(match[1]), 0.0);
    EXPECT_GT(std::stod(match[2]), 0.0);
    EXPECT_GT(std::stod(match[3]), 0.0);
    EXPECT_GT(std::stod(match[4]), 0.0);
    EXPECT_GT(std::stoul(match[5]), 0u);
    EXPECT_GE(std::stoul(match[6]), std::stoul(match[5]));
}

// The first census of a level records the world's fixed view; every census replays that
// record beside the view as it is now. The replay is the same picture, made once for the level
// and gone with it, and a view that has come to cost more fails the long flights' rule against
// it, while the same view passes it.
TEST_F(CensusWindow, TheFixedViewIsWeighedAgainstItsFirstDrawingReplayed) {
    EXPECT_FALSE(drawFixedWorld(game, true)) << "no census has drawn this level yet";
    const Census before = takeCensus(game, false);
    const Census first = takeCensus(game, true);
    EXPECT_EQ(first.glError, 0u);
    EXPECT_EQ(takeCensus(game, false).glError, 0u) << "the record left no error";
    EXPECT_EQ(takeCensus(game, false).displayLists, before.displayLists + 1) << "the record";
    ASSERT_TRUE(drawFixedWorld(game, false));
    const testing::Pixels live = testing::keepPicture(screen, "census_fixed_view.png");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(drawFixedWorld(game, true));
    const testing::Pixels replayed = testing::keepPicture(screen, "census_fixed_view_replayed.png");
    // The driver's replay of the record puts a few pixels on the next colour level (22 of the
    // 64,000 here).
    size_t differ = 0;
    for (size_t i = 0; i < live.data.size(); ++i) {
        const testing::Pixel a = live.data[i], b = replayed.data[i];
        differ += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
    }
    EXPECT_EQ(differ, 0u) << "the replay draws the same picture";

    auto censuses = [&] {
        std::string log;
        for (int i = 0; i < 3; ++i) log += censusLine(takeCensus(game, true)) + "\n";
        return testing::censusLines(log);
    };
    const std::vector<testing::CensusLine> start = censuses();
    const std::vector<testing::CensusLine> same = censuses();
    EXPECT_EQ(takeCensus(game, false).displayLists, before.displayLists + 1) << "one record for the level";
    EXPECT_TRUE(testing::fixedViewHeld(start, same, 0.10))
        << testing::typicalFixedView(start, &testing::CensusLine::fixedViewRatio) << " then "
        << testing::typicalFixedView(same, &testing::CensusLine::fixedViewRatio);

    // The world as if it had gathered work: the cloud sea drawn a second time over itself.
    Scene& scene = *game.view->scene;
    scene.passProbe = [&](const char* pass, bool starting) {
        if (!starting && std::string(pass) == "clouds") scene.environment->drawClouds(*scene.camera, game.view->screen.aspect);
    };
    const std::vector<testing::CensusLine> slowed = censuses();
    scene.passProbe = nullptr;
    EXPECT_FALSE(testing::fixedViewHeld(start, slowed, 0.10))
        << testing::typicalFixedView(start, &testing::CensusLine::fixedViewRatio) << " then "
        << testing::typicalFixedView(slowed, &testing::CensusLine::fixedViewRatio);

    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_FALSE(drawFixedWorld(game, true)) << "the record went with its level";
    EXPECT_EQ(takeCensus(game, false).displayLists, before.displayLists);
}

}  // namespace
}  // namespace zelmora
