// The missions played through the real game binary with the mouse and the console, as a player
// (and a tester at the console) does: the map, the briefing written to its end, the flight, its
// result and the debriefing, back to the title and out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/utils.h"
#include "game/briefingStates.h"
#include "game/zelmora.h"
#include "game_screens.h"
#include "playThrough.h"
#include "support/gameProcess.h"
#include "screenButtons.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::clickAt;
using testing::GameProcess;

constexpr int windowWidth = 1024;
constexpr int windowHeight = 640;

// The places of the buttons the play-throughs click beside the way to a mission.
struct Places {
    testing::MissionWay way;
    std::string quit, mainMenu;
};

Places layOut() {
    Places p;
    p.way = testing::missionWay(windowWidth, windowHeight);
    testing::ButtonPlaces places(windowWidth, windowHeight);
    p.quit = places.centre("Quit");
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
    // The game's scripts and these beside them.
    void withScripts(const std::vector<std::pair<std::string, std::string>>& extra) {
        std::filesystem::create_directory(dir->path() / "scripts");
        for (const auto& entry : std::filesystem::directory_iterator(testing::runDir() / "scripts"))
            std::filesystem::create_symlink(entry.path(), dir->path() / "scripts" / entry.path().filename());
        for (const auto& [name, text] : extra) dir->write("scripts/" + name, text);
    }
    // The flight runs on meanwhile: the wait is for `seconds` of the game's own time.
    ::testing::AssertionResult waitForLog(const std::string& text, float seconds) {
        return testing::waitInGameTime([&] { return logged(text); }, seconds);
    }
    Places places;
    std::optional<testing::TempDir> dir;
};

// From the title to the mission's flight, with the map and the briefing kept as screenshots.
void flyMission(GameProcess& game, const testing::TempDir& dir, const Places& places, const std::string& mission,
                const std::string& mapShot, const std::string& briefingShot) {
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("log.txt");
    const ::testing::AssertionResult flying = testing::flyMission(
        dir, places.way, mission, [&] { if (!mapShot.empty()) keepScreenshot(mapShot); },
        [&] { keepScreenshot(briefingShot); });
    ASSERT_TRUE(flying) << dir.read("log.txt");
}

// The log's lines from the last one that holds `from` on, without their line ends.
std::vector<std::string> linesFrom(const std::string& log, const std::string& from) {
    std::vector<std::string> lines;
    const size_t start = log.rfind(from);
    if (start == std::string::npos) return lines;
    for (std::string& line : splitTextLines(log.substr(start))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The ids of the live aircraft, in the order they were made, as the console's `select` tells
// them: it says "Not an aircraft" for any other id. The probe script selects every id up to
// probedIds in turn.
constexpr int probedIds = 2000;
std::vector<int> aircraftIds(const std::string& log) {
    std::vector<int> ids;
    const std::vector<std::string> lines = linesFrom(log, "Running script probe");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("- select ", 0) == 0 && lines[i + 1] != "Not an aircraft")
            ids.push_back(std::stoi(lines[i].substr(9)));
    return ids;
}

// After a result: Escape, the debriefing written, "Main menu", the title, "Quit".
void debriefAndQuit(GameProcess& game, const Places& places, const testing::TempDir& dir,
                    const std::string& debriefingShot) {
    const size_t clears = testing::countOf(dir.read("log.txt"), "Clearing level...");
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    // The fade, then the status and the lines of losses.
    ASSERT_TRUE(testing::waitForBoard(dir, clears + 1, testing::debriefingWriting())) << dir.read("log.txt");
    keepScreenshot(debriefingShot);
    clickAt(places.mainMenu);
    ASSERT_TRUE(testing::waitInGameTime([&] { return testing::countOf(dir.read("log.txt"), "Running script intro\r\n") == 2; }, 10));
    EXPECT_TRUE(testing::clickUntil(places.quit, [&] { return game.gamePid() <= 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
}

TEST_F(MissionsWindow, ThePatrolIsWonAndDebriefed) {
    std::string probe;
    for (int id = 1; id <= probedIds; ++id) probe += "select " + std::to_string(id) + "\n";
    withScripts({{"probe.txt", probe}});
    GameProcess game(*dir, {}, 120);
    flyMission(game, *dir, places, "patrol", "missions_map.png", "missions_briefing.png");
    if (HasFatalFailure()) return;
    testing::typeAtConsole({"run probe"});
    ASSERT_TRUE(waitForLog("- select " + std::to_string(probedIds), 10));
    // Red 1 and Red 2 first, then the three Sukhois, as the script makes them.
    const std::vector<int> ids = aircraftIds(dir->read("log.txt"));
    ASSERT_EQ(ids.size(), 5u) << dir->read("log.txt");
    EXPECT_FALSE(logged("MISSION COMPLETED"));
    testing::typeAtConsole({"select " + std::to_string(ids[2]), "position (-9000 -4000 1500)",
                   "select " + std::to_string(ids[3]), "position (-9000 -4000 1700)",
                   "select " + std::to_string(ids[4]), "position (-9000 -4000 1900)"});
    ASSERT_TRUE(waitForLog("MISSION COMPLETED", 10)) << dir->read("log.txt");
    keepScreenshot("missions_result.png");
    debriefAndQuit(game, places, *dir, "missions_debriefing.png");
    EXPECT_FALSE(logged("MISSION FAILED"));
}

TEST_F(MissionsWindow, TheConvoyIsLostWithOneOfItsShips) {
    GameProcess game(*dir, {}, 120);
    flyMission(game, *dir, places, "defend", "", "missions_briefing_convoy.png");
    if (HasFatalFailure()) return;
    // Perelandra, the first ship the script makes, is the first with turrets.
    std::string perelandra;
    auto findPerelandra = [&] {
        for (const std::string& line : linesFrom(dir->read("log.txt"), "Running script convoy_defense")) {
            const size_t on = line.find(" created on entity ");
            if (line.rfind("Turret ", 0) == 0 && on != std::string::npos) {
                perelandra = line.substr(on + 19);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(testing::waitUntil(findPerelandra)) << dir->read("log.txt");
    testing::typeAtConsole({"select " + perelandra, "position (0 -4000 -160)"});
    ASSERT_TRUE(waitForLog("MISSION FAILED", 10)) << dir->read("log.txt");
    keepScreenshot("missions_failed.png");
    debriefAndQuit(game, places, *dir, "missions_debriefing_failed.png");
    EXPECT_FALSE(logged("MISSION COMPLETED"));
}

}  // namespace
}  // namespace zelmora
