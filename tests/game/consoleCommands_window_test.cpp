// A script through the real binary: it builds a small world with the console commands and ends
// the game with `quit`.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

TEST(CommandsWindow, ScriptBuildsAWorldAndQuits) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    // The test's own folders take the place of the run directory's.
    dir.write("aircraft/Boxplane.ac",
              "name Boxplane\nmesh boxplane\nmass (0 0 0) 1000 6 2 8\nradius 5\n"
              "core (0 0 0) 1.5\nmax_thrust 20000\n"
              "wing (4 0 0) (0 1 0) 2 0.01\nwing (4 0 0) (0 0 1) 1 0.01\n"
              "wing (0 0 3) (0 1 0) 1 0.01\nwing (0 0 -3) (0 1 0) 1 0.01\n"
              "wing (0 0 0) (0.021 1 0) 12 0\n");
    dir.write("meshes/boxplane.obj",
              "o main\nv -3 -1 -4\nv 3 -1 -4\nv -3 1 -4\nv 3 1 -4\nv -3 -1 4\nv 3 -1 4\n"
              "v -3 1 4\nv 3 1 4\nvn 0 1 0\nusemtl grey\n"
              "f 1//1 3//1 4//1 2//1\nf 5//1 6//1 8//1 7//1\nf 1//1 2//1 6//1 5//1\n"
              "f 3//1 7//1 8//1 4//1\nf 1//1 5//1 7//1 3//1\nf 2//1 4//1 8//1 6//1\n");
    dir.write("meshes/boxplane.mtl", "newmtl grey\nKd 0.5 0.5 0.5\nNs 50\n");
    dir.write("scripts/skirmish.txt",
              "spawn Boxplane\n"
              "position (0 800 0)\n"
              "direction (1 0 0)\n"
              "speed 90\n"
              "faction 1\n"
              "handle red1\n"
              "rename Red One\n"
              "\n"
              "spawn Boxplane\n"
              "position (2000 800 0)\n"
              "direction (-1 0 0)\n"
              "speed 90\n"
              "faction 2\n"
              "score 10\n"
              "attack red1\n"
              "select 99999\n"
              "quit\n");
    testing::GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && xdotool type 'run skirmish' && xdotool key Return"),
              0);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    std::string log = dir.read("log.txt");
    for (const char* line : {"> run skirmish\r\n", "- spawn Boxplane\r\n", "Boxplane spawned\r\n",
                             "- attack red1\r\n", "Not an aircraft\r\n", "- quit\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("not understood"), std::string::npos) << log;
    EXPECT_EQ(log.find("No aircraft to apply"), std::string::npos) << log;
}

// Each line typed on its own, so each runs in a frame of its own: the meteor's left main wheel,
// 2.5 m to its side, crosses the world's edge and goes alone, and the next lines move, ground
// and release the aircraft whose undercarriage once still held the freed wheel.
TEST(CommandsWindow, AWheelLostAtTheWorldsEdgeDoesNotTakeTheGameWithIt) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    for (const char* line : {"spawn meteor", "lower_undercarriage", "position (0 900 9999999)",
                             "position (0 900 0)", "ground (0 100 0)", "brakes_off"}) {
        const std::string type = std::string("xdotool type '") + line + "' && xdotool key Return";
        ASSERT_EQ(std::system(type.c_str()), 0);
        ASSERT_TRUE(game.waitForLog(std::string("> ") + line + "\r\n")) << dir.read("log.txt");
    }
    EXPECT_TRUE(game.waitForLog("(wheel) left the world\r\n")) << dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(game.terminate(), 0) << dir.read("stderr.txt");
}

}  // namespace
}  // namespace zelmora
