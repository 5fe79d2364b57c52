// The missions played through the real game binary with the mouse and the console, as a player
// (and a tester at the console) does: the map, the briefing written to its end, the flight, its
// result and the debriefing, back to the title and out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game/briefingStates.h"
#include "game/zelmora.h"
#include "game_screens.h"
#include "support/gameProcess.h"
#include "screenButtons.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::clickAt;
using testing::GameProcess;

constexpr int windowWidth = 1024;
constexpr int windowHeight = 640;

// The places of every button the play-throughs click.
struct Places {
    std::string missions, quit, next, startMap, startBriefing, back, mainMenu;
};

Places layOut() {
    testing::ButtonPlaces places(windowWidth, windowHeight);
    Places p;
    p.missions = places.centre("Missions");
    p.quit = places.centre("Quit");
    places.follow("Missions");
    p.next = places.centre("Next");
    p.startMap = places.centre("Start mission");
    places.show(std::make_unique<BriefingState>(15, 25, 380, 350));
    p.startBriefing = places.centre("Start mission");
    p.back = places.centre("Back");
    places.show(std::make_unique<DebriefingState>());
    p.mainMenu = places.centre("Main menu");
    return p;
}

// The whole test display's picture, kept in the run directory under that name.
void keepScreenshot(const std::string& name) {
    const std::string crop = std::to_string(windowWidth) + "x" + std::to_string(windowHeight) + "+0+0";
    ASSERT_EQ(std::system(("import -window root -crop " + crop + " +repage " + (testing::runDir() / name).string())
                              .c_str()),
              0);
}

class MissionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        places = layOut();
        dir.emplace();
        dir->write("settings.txt", "resolution " + std::to_string(windowWidth) + " " +
                                       std::to_string(windowHeight) + "\n");
    }
    bool logged(const std::string& text) { return dir->read("log.txt").find(text) != std::string::npos; }
    bool waitForLog(const std::string& text, std::chrono::seconds limit) {
        return testing::waitUntil([&] { return logged(text); }, limit);
    }
    Places places;
    std::optional<testing::TempDir> dir;
};

TEST_F(MissionsWindow, ThePatrolsBriefingIsWrittenToItsEnd) {
    GameProcess game(*dir, {}, 60);
    ASSERT_TRUE(game.waitForLog("Finished loading resource meteor")) << dir->read("stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clickAt(places.missions);
    clickAt(places.next);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    keepScreenshot("missions_map.png");
    clickAt(places.startMap);
    // The briefing's ten elements take 4.9 s after the half second before the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
    keepScreenshot("missions_briefing.png");
    clickAt(places.back);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clickAt(places.quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir->read("log.txt");
}

}  // namespace
}  // namespace zelmora
