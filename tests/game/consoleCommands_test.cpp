#include "game/consoleCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/waypoint.h"
#include "framework/entity.h"
#include "framework/log.h"
#include "framework/renderer.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/flightManager.h"
#include "pilots/mouse.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/environment.h"
#include "presentation/lightning.h"
#include "presentation/cameras.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A closed box, wound outward, as the mesh of the test type.
std::string boxObj() {
    return "o main\n"
           "v -3 -1 -4\nv 3 -1 -4\nv -3 1 -4\nv 3 1 -4\nv -3 -1 4\nv 3 -1 4\nv -3 1 4\nv 3 1 4\n"
           "vn 0 1 0\nusemtl grey\n"
           "f 1//1 3//1 4//1 2//1\nf 5//1 6//1 8//1 7//1\nf 1//1 2//1 6//1 5//1\n"
           "f 3//1 7//1 8//1 4//1\nf 1//1 5//1 7//1 3//1\nf 2//1 4//1 8//1 6//1\n";
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.linkViewData();
        dir.write("meshes/cmdbox.obj", boxObj());
        dir.write("meshes/cmdbox.mtl", "newmtl grey\nKd 0.5 0.5 0.5\nNs 50\n");
        dir.write("aircraft/Cmdplane.ac",
                  "name Cmdplane\nmesh cmdbox\nmass (0 0 0) 1000 6 2 8\nradius 5\n"
                  "core (0 0 0) 1.5\nmax_thrust 20000\n"
                  "wing (4 0 0) (0 1 0) 2 0.01\nwing (4 0 0) (0 0 1) 1 0.01\n"
                  "wing (0 0 3) (0 1 0) 1 0.01\nwing (0 0 -3) (0 1 0) 1 0.01\n"
                  "wing (0 0 0) (0.021 1 0) 12 0\n");
        dir.write("aircraft/Massless.ac", "name Massless\nmesh cmdbox\nradius 5\n");
        testing::CaptureStdout quiet;
        game.init(Screen());
        currentAircraftId = 0;
    }
    void TearDown() override {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    // Runs one line through the game's own table and returns what it printed.
    std::string run(const std::string& line) {
        testing::CaptureStdout out;
        CommandArgs args;
        CommandEntry entry = parseCommand(line, game.commands, args);
        game.runCommand(entry.handler, args);
        return out.take();
    }
    Aircraft* current() {
        testing::CaptureStdout quiet;
        return currentAircraft();
    }
    testing::TempDir dir;
    Zelmora game;
};

TEST_F(CommandsTest, TableHasItsFortyFiveEntriesInOrder) {
    const char* names[] = {"run", "pause", "acload", "spawn", "island", "quit", "position",
                           "direction", "ground", "lower_undercarriage", "brakes_off",
                           "deflections", "faction", "score", "speed", "power", "h", "colour",
                           "ai", "i", "view", "inhabit", "kill_target", "kill_player",
                           "show_target_health", "select", "waypoint", "add_waypoint", "handle",
                           "make_wingman_to", "load_rockets", "rocket_attack", "camera",
                           "rename", "rename", "rename", "tint", "mission_critical",
                           "autopilot", "attack", "attack_planes", "sensitivity", "lightning",
                           "pilot_name", "free_camera"};
    const CommandTable& table = commandTable();
    ASSERT_EQ(table.size(), 45u);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].name, names[i]) << i;
    EXPECT_EQ(table[4].signature, "sv");
    EXPECT_EQ(table[17].signature, "siii");
    EXPECT_EQ(table[32].signature, "vf");
    EXPECT_EQ(table[33].signature, "sss");
    // The game's own table, then the developers' census.
    ASSERT_EQ(game.commands.size(), 46u);
    EXPECT_EQ(game.commands.back().name, "census");
}

TEST_F(CommandsTest, HelpListsTheTableLineByLine) {
    std::string listing = run("h");
    std::string expected = "Commands:\r\n";
    for (const CommandEntry& entry : commandTable()) expected += "  " + syntaxLine(entry) + "\r\n";
    EXPECT_EQ(listing, expected);
    EXPECT_NE(listing.find("\r\n  island <string> (<float> <float> <float>)\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\n  colour <string> <integer> <integer> <integer>\r\n"),
              std::string::npos);
}

TEST_F(CommandsTest, CurrentAircraftCommandsNeedOne) {
    for (const char* line : {"position (1 2 3)", "faction 1", "rename A", "handle x",
                             "mission_critical", "power 1", "deflections 1 2 3"})
        EXPECT_EQ(run(line), "No aircraft to apply the command to\r\n") << line;
}

TEST_F(CommandsTest, SpawnMakesTheNewAircraftCurrent) {
    std::string missing = run("spawn Nothing");
    EXPECT_NE(missing.find("Error, file not found: aircraft/Nothing.ac\n"), std::string::npos);
    EXPECT_TRUE(missing.ends_with("Resource Nothing not available\r\n")) << missing;
    EXPECT_EQ(currentAircraftId, 0);
    std::string out = run("spawn Cmdplane");
    EXPECT_NE(out.find("Cmdplane spawned\r\n"), std::string::npos) << out;
    Aircraft* first = current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position().y, 3.0f);
    run("spawn Cmdplane");
    Aircraft* second = current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id, first->id);

    run("select " + std::to_string(first->id));
    EXPECT_EQ(current(), first);
}

TEST_F(CommandsTest, SpawnOfATypeWithoutMassIsRefused) {
    run("spawn Cmdplane");
    int32_t before = currentAircraftId;
    std::string out = run("spawn Massless");
    EXPECT_EQ(out.find("spawned"), std::string::npos) << out;
    EXPECT_EQ(currentAircraftId, before);
}

TEST_F(CommandsTest, EffectsOnTheCurrentAircraft) {
    run("spawn Cmdplane");
    Aircraft& a = *current();
    struct Case {
        std::string line;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"position (10 200 -30)", [&] { return a.position() == vector(10, 200, -30); }},
        {"faction 2", [&] { return a.faction == 2; }},
        {"score 12.5", [&] { return a.score == 12.5f; }},
        {"power 0.7", [&] { return a.engine->throttle == 0.7f && a.engine->targetThrottle == 0.7f; }},
        {"deflections 1 2 3",
         [&] { return a.aero->controls == std::array<float, 4>{1, 2, -3, 3}; }},
        {"rename A B C", [&] { return a.name == "A B C"; }},
        {"rename A B", [&] { return a.name == "A B"; }},
        {"rename A", [&] { return a.name == "A"; }},
        {"pilot_name Corvane", [&] { return a.pilotName == "Corvane"; }},
        {"mission_critical", [&] { return a.missionCritical; }},
        {"handle leader", [&] { return aircraftByHandle().at("leader") == &a; }},
        {"speed 50", [&] { return std::abs(length(a.velocity()) - 50) < 1e-3f; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_TRUE(c.holds()) << c.line;
    }
}

TEST_F(CommandsTest, DirectionRefusesDegenerateVectors) {
    run("spawn Cmdplane");
    Aircraft& a = *current();
    EXPECT_EQ(run("direction (0 0 1)"), "");
    vector forward = a.forward();
    for (const char* line : {"direction (0 0 0)", "direction (0 5 0)", "direction (0 -1 0)"}) {
        EXPECT_NE(run(line), "") << line;
        EXPECT_LT(length(a.forward() - forward), 1e-5f) << line;
    }
    EXPECT_LT(length(forward - vector(0, 0, 1)), 1e-5f);
}

TEST_F(CommandsTest, SelectOfANonAircraftKeepsTheCurrentOne) {
    run("spawn Cmdplane");
    int32_t id = currentAircraftId;
    EXPECT_EQ(run("select 0"), "Not an aircraft\r\n");
    EXPECT_EQ(run("select 99999"), "Not an aircraft\r\n");
    EXPECT_EQ(currentAircraftId, id);
}

TEST_F(CommandsTest, AfterALevelClearTheOldAircraftNoLongerResolves) {
    run("spawn Cmdplane");
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_EQ(run("position (1 2 3)"), "No aircraft to apply the command to\r\n");
}

TEST_F(CommandsTest, NamesThatReachOutsideTheirFolderAreRefused) {
    for (const char* line : {"run \"../secret\"", "run \"sub/dir\"", "acload \"..\"", "spawn \"a/b\"",
                             "spawn \"..\\\\x\""}) {
        std::string out = run(line);
        EXPECT_NE(out.find("Refused: "), std::string::npos) << line << " -> " << out;
        EXPECT_EQ(out.find("file not found"), std::string::npos) << line;
    }
}

TEST_F(CommandsTest, AcceptedSilentlyAndFreeCamera) {
    EXPECT_EQ(run("i 5"), "");
    EXPECT_EQ(run("free_camera"), "Enabled; I to make plane invisible, cursor keys to move plane\r\n");
    EXPECT_TRUE(game.freeCamera);
    EXPECT_EQ(run("pause"), "");
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(run("quit"), "");
    EXPECT_TRUE(game.quitting);
}

TEST_F(CommandsTest, ThePlayerInhabitsAndLosesAircraftAndTargets) {
    EXPECT_EQ(run("inhabit"), "No aircraft to apply the command to\r\n");
    EXPECT_EQ(run("kill_target"), "");
    EXPECT_EQ(run("kill_player"), "");
    EXPECT_EQ(run("show_target_health"), "");
    run("spawn Cmdplane");
    Aircraft* own = current();
    run("spawn Cmdplane");
    Aircraft* other = current();
    EXPECT_EQ(run("inhabit"), "");
    EXPECT_EQ(game.player->aircraft(), other);
    run("select " + std::to_string(own->id));
    run("inhabit");
    ASSERT_EQ(game.player->aircraft(), own);

    game.player->targetManager->setTarget(other);
    (*other->components)[0].health = 0.25f;
    const std::string health = run("show_target_health");
    EXPECT_EQ(health.substr(0, health.find('\n') + 1), "(0 0 0) 0.25\r\n");
    EXPECT_EQ(std::count(health.begin(), health.end(), '\n'), static_cast<long>(other->components->size()));
    run("kill_target");
    EXPECT_FALSE(other->alive);
    EXPECT_TRUE(own->alive);
    game.removeDead();
    EXPECT_EQ(game.player->targetManager->target(), nullptr);

    run("kill_player");
    EXPECT_FALSE(own->alive);
    EXPECT_EQ(game.player->aircraft(), nullptr);
}

// view puts the scene's cameras on another aircraft and leaves the player and the current
// aircraft alone; an id that is no live aircraft changes nothing and says nothing.
TEST_F(CommandsTest, ViewPutsTheScenesCamerasOnAnAircraft) {
    Scene& scene = *game.view->scene;
    run("spawn Cmdplane");
    Aircraft* own = current();
    run("inhabit");
    run("spawn Cmdplane");
    Aircraft* other = current();
    scene.externalCamera = true;
    EXPECT_EQ(run("view " + std::to_string(other->id)), "");
    EXPECT_EQ(scene.orbitCamera->followedId, other->id);
    EXPECT_EQ(scene.cockpitCamera->followedId, other->id);
    EXPECT_FALSE(scene.externalCamera);
    EXPECT_EQ(currentAircraftId, other->id);
    EXPECT_EQ(game.player->aircraft(), own);
    const Waypoint* waypoint = createWaypoint({0, 100, 0}, "w");
    for (const std::string& id : {std::string("0"), std::string("99999"), std::to_string(waypoint->id)}) {
        EXPECT_EQ(run("view " + id), "") << id;
        EXPECT_EQ(scene.orbitCamera->followedId, other->id) << id;
    }
}

TEST_F(CommandsTest, SensitivitySetsTheMouse) {
    EXPECT_EQ(run("sensitivity 250"), "");
    EXPECT_EQ(mouseSensitivity, 250);
    run("sensitivity nan");
    EXPECT_EQ(mouseSensitivity, 250);
    mouseSensitivity = 100;
}

TEST_F(CommandsTest, ALevelClearResetsThePlayer) {
    run("spawn Cmdplane");
    run("inhabit");
    ASSERT_NE(game.player->aircraft(), nullptr);
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_EQ(game.player->aircraftId, 0);
    EXPECT_EQ(game.player->flightManager->wingmanId, 0);
}

TEST_F(CommandsTest, RunsNestedScriptsWithTheirOwnArguments) {
    dir.write("scripts/inner.txt", "spawn Cmdplane\nrename Inner\n");
    dir.write("scripts/outer.txt", "run inner\nfaction 2\n");
    std::string out = run("run outer");
    Aircraft* a = current();
    ASSERT_NE(a, nullptr) << out;
    EXPECT_EQ(a->name, "Inner");
    EXPECT_EQ(a->faction, 2);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

TEST_F(CommandsTest, IslandsReportTheirMeshRadius) {
    std::string made = run("island cmdbox (0 -50 0)");
    EXPECT_TRUE(made.ends_with("Island cmdbox created; radius " + toString(std::sqrt(9.0f + 1 + 16)) +
                               "\r\n"))
        << made;
    std::string missing = run("island nosuchrock (0 0 0)");
    EXPECT_TRUE(missing.ends_with("Unable to create island nosuchrock\r\n")) << missing;
    EXPECT_NE(run("island \"../meshes/cmdbox\" (0 0 0)").find("Refused: "), std::string::npos);
}

TEST_F(CommandsTest, WaypointsAndGround) {
    EXPECT_TRUE(run("waypoint home (1 2 3)").ends_with("Waypoint home created\r\n"));
    run("spawn Cmdplane");
    EXPECT_EQ(run("ground (5 100 5)"), "");
    EXPECT_LT(length(current()->position() - vector(5, 101, 5)), 1e-4f);
    EXPECT_EQ(run("lower_undercarriage"), "");
    EXPECT_EQ(run("brakes_off"), "");
    EXPECT_EQ(run("load_rockets"), "");
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

TEST_F(CommandsTest, OrdersReachTheComputerPilot) {
    run("spawn Cmdplane");
    Aircraft& red = *current();
    run("handle red");
    run("spawn Cmdplane");
    Aircraft& blue = *current();
    AI& ai = *pilotOf(blue);
    struct Case {
        std::string line;
        std::string order;
        int target;
    };
    const Case cases[] = {
        {"autopilot", "autopilot", 0},
        {"ai 0.2 900 0.8", "autopilot", 0},
        {"attack red", "attack_target", red.id},
        {"rocket_attack red", "rocket_attack_target", red.id},
        {"attack_planes", "choose_enemy_plane", 0},
        {"make_wingman_to red", "formation", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_EQ(ai.order, c.order) << c.line;
        if (c.target) {
            EXPECT_EQ(ai.targetId, c.target) << c.line;
        }
        EXPECT_TRUE(ai.active) << c.line;
    }
    EXPECT_EQ(pilotOf(red)->wingmanId, blue.id);
}

TEST_F(CommandsTest, HandleLookupsAndRefusals) {
    run("spawn Cmdplane");
    run("handle lead");
    for (const char* line : {"attack nobody", "rocket_attack nobody", "make_wingman_to nobody"})
        EXPECT_EQ(run(line), "No aircraft with that handle\r\n") << line;
    const std::string order = pilotOf(*current())->order;
    const std::pair<const char*, const char*> own[] = {
        {"make_wingman_to lead", "An aircraft cannot be its own wingman\r\n"},
        {"attack lead", "An aircraft cannot attack itself\r\n"},
        {"rocket_attack lead", "An aircraft cannot attack itself\r\n"},
    };
    for (const auto& [line, refusal] : own) {
        EXPECT_EQ(run(line), refusal) << line;
        EXPECT_EQ(pilotOf(*current())->order, order) << line;
        EXPECT_EQ(pilotOf(*current())->targetId, 0) << line;
    }
    EXPECT_EQ(run("add_waypoint nowhere"), "No such waypoint\r\n");
    run("waypoint home (1 2 3)");
    EXPECT_EQ(run("add_waypoint home"), "");
    EXPECT_EQ(pilotOf(*current())->waypointNames, std::vector<std::string>{"home"});
}

TEST_F(CommandsTest, AHandleOfARemovedAircraftIsGone) {
    run("spawn Cmdplane");
    run("handle gone");
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    run("spawn Cmdplane");
    EXPECT_EQ(run("attack gone"), "No aircraft with that handle\r\n");
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

TEST_F(CommandsTest, ColourNamesOnlyTheThreeSkyBands) {
    EXPECT_EQ(run("colour sky 1 2 3"), "Not recognized: sky\r\n");
    for (const char* line : {"colour top 256 0 511", "colour middle 1 2 3", "colour bottom 0 0 0"})
        EXPECT_EQ(run(line), "") << line;
}

TEST_F(CommandsTest, ColourReachesTheScenesEnvironment) {
    std::unique_ptr<Environment> environment;
    {
        testing::CaptureStdout quiet;
        environment = std::make_unique<Environment>();
    }
    run("colour top 256 0 511");
    run("colour bottom 1 2 3");
    EXPECT_EQ(environment->topColour, (ColourBytes{0, 0, 255}));
    EXPECT_EQ(environment->bottomColour, (ColourBytes{1, 2, 3}));
    run("colour sky 9 9 9");
    EXPECT_EQ(environment->middleColour, (ColourBytes{200, 190, 100}));
}

TEST_F(CommandsTest, LightningSetsTheStormsPace) {
    run("lightning 4");
    EXPECT_FLOAT_EQ(lightningStorm().stormInterval, 0.25f);
    run("lightning 0");
    EXPECT_FLOAT_EQ(lightningStorm().stormInterval, -1);
    run("lightning 0.002");
    EXPECT_FLOAT_EQ(lightningStorm().stormInterval, 500);
}

}  // namespace
}  // namespace zelmora
