// The real game binary started in a temporary directory under the test display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "framework/mesh.h"
#include "game/introAnim.h"
#include "game/main.h"
#include "game/zelmora.h"
#include "playThrough.h"
#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::GameProcess;

// The log opens with the desktop line and the four range lines, whatever the driver's numbers;
// what the game object logs as it sets up follows them.
bool logStartsWithWindowSetUp(const std::string& log, const std::string& desktopLine) {
    static const std::string number = "[0-9]+(\\.[0-9]{1,2})?";
    static const std::regex lines(
        "(Aliased point size range: |Smooth point size range: |"
        "Aliased line width range: |Smooth line width range: )" +
        number + " - " + number + "\r\n");
    if (log.rfind(desktopLine + "\r\n", 0) != 0) return false;
    std::string rest = log.substr(desktopLine.size() + 2);
    const char* labels[] = {"Aliased point", "Smooth point", "Aliased line", "Smooth line"};
    for (const char* label : labels) {
        size_t end = rest.find("\r\n");
        if (end == std::string::npos || rest.rfind(label, 0) != 0) return false;
        if (!std::regex_match(rest.substr(0, end + 2), lines)) return false;
        rest = rest.substr(end + 2);
    }
    return true;
}

// Starts the game with the settings, waits for the end of its start-up log, lets it run a
// little (only the quit flag ends the loop), then stops it with SIGTERM.
void expectStartAndStop(const std::string& settings, const std::string& desktopLine) {
    testing::TempDir dir;
    dir.write("log.txt", "left over from an earlier run\r\n");
    dir.write("settings.txt", settings);
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    EXPECT_EQ(game.terminate(), 0);
    EXPECT_TRUE(logStartsWithWindowSetUp(dir.read("log.txt"), desktopLine)) << dir.read("log.txt");
}

TEST(GameWindow, WindowedStartLogsAndEndsOnSigterm) {
    expectStartAndStop("resolution 640 400\n", "Desktop width and height: 0 0");
}

// The test display is 1280 by 800.
TEST(GameWindow, FullScreenProbesTheDesktop) {
    expectStartAndStop("resolution 640 400 fullscreen\n", "Desktop width and height: 1280 800");
}

// Keys reach the game through the X server: Backquote opens the console, the typed line runs
// on Return and is echoed into the log.
TEST(GameWindow, TypedConsoleLineReachesTheLog) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && xdotool type hello && xdotool key Return"), 0);
    EXPECT_TRUE(game.waitForLog("> hello\r\nCommand 'hello' not understood\r\n"))
        << dir.read("log.txt");
    EXPECT_EQ(game.terminate(), 0);
}

// Sound and music start whatever the settings say: switched off they only warn, the game runs
// silently and still shuts both down; switched on they use the test run's null devices.
TEST(GameWindow, SoundAndMusicFollowTheirSettings) {
    struct Case {
        const char* settings;
        bool soundDevice;
    };
    for (const Case& c : {Case{"resolution 640 400\nnosounds\nnomusic\n", false},
                          Case{"resolution 640 400\n", true}}) {
        testing::TempDir dir;
        dir.write("settings.txt", c.settings);
        GameProcess game(dir);
        ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
        EXPECT_EQ(game.terminate(), 0) << c.settings;
        const std::string log = dir.read("log.txt");
        EXPECT_EQ(log.find("WARNING: no sound device") == std::string::npos, c.soundDevice) << log;
        EXPECT_EQ(log.find("Using sound device: ") != std::string::npos, c.soundDevice) << log;
        EXPECT_EQ(log.find("Could not open audio device for music."), std::string::npos) << log;
    }
}

// The console command `quit` sets the quit flag: the loop ends and the game exits by itself.
TEST(GameWindow, QuitCommandEndsTheGame) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && xdotool type quit && xdotool key Return"), 0);
    EXPECT_EQ(game.waitForExit(), 0);
    EXPECT_NE(dir.read("log.txt").find("> quit\r\n"), std::string::npos) << dir.read("log.txt");
}

// The console panel shows over the frame while the console is open, and goes with Escape. The
// title's fly-by is paused from the console first, so that the frame under the panel stands
// still: the panel's pixels are compared with the same game time's frame without it, never with
// a sky that has moved on. The panel is a white veil, three quarters opaque, over the top of the
// frame.
TEST(GameWindow, ConsolePanelShowsOnScreenWhileOpen) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    // Paused once the title's fade-in is over, however slowly the frames come. The faders run on
    // the frame time, paused or not: the main one clears in 0.3 s, but the red-out layer starts
    // black too and drains at twice its alpha a second, and under it a paused picture still
    // brightens by a step or two. After 3.5 s of frames its alpha is at most e^-7, below the
    // least it is drawn with (0.001); the frames before the title only add to its time.
    ASSERT_TRUE(testing::waitForGameTime(3.5));
    ASSERT_EQ(std::system("xdotool key grave && xdotool type --delay 40 pause && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("> pause\r\n")) << dir.read("log.txt");
    // The second line is read in a later frame than the first, so by its echo the frame that
    // paused the game is on the screen: every picture from there on shows the same game time.
    ASSERT_EQ(std::system("xdotool type --delay 40 pause && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("> pause\r\n> pause\r\n")) << dir.read("log.txt");
    const int underOpen = testing::screenRedAt(5, 5);
    int red = -1;
    auto redBecomes = [&](const std::function<bool(int)>& wanted) {
        return testing::waitUntil([&] { return wanted(red = testing::screenRedAt(5, 5)); });
    };
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    ASSERT_TRUE(redBecomes([&](int r) { return r >= 0 && r != underOpen; }))
        << "the closed console left the picture as it was open: red " << red;
    const int frame = red;
    const std::string closed = testing::screenDigest();
    EXPECT_NEAR(underOpen, frame + 0.75 * (255 - frame), 2) << "red " << underOpen << " over " << frame;
    // Open again, the same veil over the same frame; Escape gives back the very picture.
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    EXPECT_TRUE(redBecomes([&](int r) { return r == underOpen; })) << "red " << red << " over " << frame;
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::screenDigest() == closed; }));
    EXPECT_EQ(game.terminate(), 0);
}

// A driver without point sprites only gets its warning, and the game runs on with smooth points
// although the settings ask for sprites.
TEST(GameWindow, MissingPointSpritesAreWarnedAndTheGameGoesOn) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\nuse_point_sprites\n");
    GameProcess game(dir, {{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_point_sprite"}});
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    EXPECT_EQ(game.terminate(), 0);
    const std::string log = dir.read("log.txt");
    EXPECT_EQ(log.rfind("Desktop width and height: 0 0\r\n"
                        "OpenGL extension ARB_Point_Sprite is not available.\r\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("Smooth line width range: "), std::string::npos) << log;
}

// With no X display (none named, or one that does not answer) the window library is not let
// fall back to a text-mode driver that writes escape codes over the terminal: the game says
// that it found no display, in the log and on standard error, and ends with status 1.
TEST(GameWindow, NoDisplayIsSaidAndEndsWithStatusOne) {
    for (const char* display : {":987654", ""}) {
        SCOPED_TRACE(display);
        testing::TempDir dir;
        dir.write("settings.txt", "resolution 640 400\n");
        GameProcess game(dir, {{"DISPLAY", display}});
        EXPECT_EQ(game.waitForExit(), 1);
        const std::string log = dir.read("log.txt");
        const std::string err = dir.read("stderr.txt");
        EXPECT_EQ(log.rfind("No display found: ", 0), 0u) << log;
        EXPECT_NE(err.find("No display found: "), std::string::npos) << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
        EXPECT_EQ(log.find("Desktop width"), std::string::npos);
    }
}

// A font the game cannot load ends the start-up with its file named, in the log as well.
TEST(GameWindow, ABrokenFontIsNamedInTheLogAndOnStandardError) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    dir.write("fonts/typwrng.ttf", "not a font");
    GameProcess game(dir);
    EXPECT_EQ(game.waitForExit(), 1);
    const std::string said = "Could not load font fonts/typwrng.ttf: unknown file format (FreeType error 2)";
    EXPECT_NE(dir.read("log.txt").find(said + "\r\n"), std::string::npos) << dir.read("log.txt");
    EXPECT_NE(dir.read("stderr.txt").find(said + "\n"), std::string::npos) << dir.read("stderr.txt");
}

// Three lines that each run the script again fan out far beyond the depth limit; one run has a
// budget of lines, the frames go on, and a quit signal is answered within a second.
TEST(GameWindow, AFanningOutScriptLeavesTheGameAnsweringSigterm) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    dir.write("scripts/fork3.txt", "run fork3\nrun fork3\nrun fork3\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && xdotool type 'run fork3' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("> run fork3\r\n"));
    EXPECT_EQ(game.terminateWithin(std::chrono::milliseconds(1000)), 0);
    // The whole tree ran at most its budget of lines, or stopped at the signal.
    EXPECT_LT(dir.read("log.txt").size(), 2000000u);
}

// The game started and shut down twice in one process, as a test program may: the second run
// reads its aircraft types afresh, onto the meshes it loads itself (the first run's shut-down
// freed the first run's), and its title fly-by flies as the first one's did.
TEST(GameWindow, TwoRunsInOneProcessEachHaveTheirOwnAircraftTypes) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::linkDataTree(dir);
    struct Run {
        size_t aircraft = 0;
        const AircraftResource* type = nullptr;
        bool typeOnItsMesh = false;
        bool leaderFlies = false;
    };
    Run runs[2];
    {
        testing::CaptureStdout quiet;
        for (Run& run : runs)
            runGame([&](Zelmora& game, const Screen& screen) {
                FrameLoop loop(game, 0);
                uint64_t clock = 0;
                for (int i = 0; i < 40; ++i) runFrame(loop, screen, clock += 31250);
                run.aircraft = liveAircraft().size();
                const Aircraft* lead = game.intro ? game.intro->lead() : nullptr;
                if (!lead) return;
                run.type = lead->resource;
                run.typeOnItsMesh = lead->resource->mesh && lead->resource->mesh == getMesh(lead->resource->meshName);
                run.leaderFlies = length(lead->velocity()) > 50;
            });
    }
    for (const Run& run : runs) {
        EXPECT_GT(run.aircraft, 1u);
        EXPECT_NE(run.type, nullptr);
        EXPECT_TRUE(run.typeOnItsMesh);
        EXPECT_TRUE(run.leaderFlies);
    }
    EXPECT_EQ(runs[1].aircraft, runs[0].aircraft);
}

// A measuring run's probe hears the end of every frame in two steps, the renderer's finish
// and then the swap, each started before it is stopped; a frame without one swaps as before.
TEST(GameWindow, TheSwapProbeHearsTheFinishThenTheSwapOfEachFrame) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::linkDataTree(dir);
    std::vector<std::string> heard;
    {
        testing::CaptureStdout quiet;
        runGame([&](Zelmora& game, const Screen& screen) {
            FrameLoop loop(game, 0);
            uint64_t clock = 0;
            runFrame(loop, screen, clock += 31250);
            loop.swapProbe = [&](const char* step, bool starting) {
                heard.push_back(std::string(starting ? "+" : "-") + step);
            };
            for (int i = 0; i < 2; ++i) runFrame(loop, screen, clock += 31250);
            loop.swapProbe = nullptr;
            runFrame(loop, screen, clock += 31250);
        });
    }
    const std::vector<std::string> frame{"+finish", "-finish", "+swap", "-swap"};
    std::vector<std::string> twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    EXPECT_EQ(heard, twoFrames);
}

// Processor time of the whole process, the renderer's worker threads included, in seconds.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Twenty aircraft spawned into one place overlap mesh in mesh. Two seconds later the game's own
// frames (simulation, drawing, buffer swap) at 640 by 400 cost well under 50 ms more than the
// same frames of the empty world: the pile is not tested triangle by triangle, and the pilots
// keep only their nearest neighbours. The empty world's frames are the baseline because the
// software renderer's cost of the sky and clouds alone varies with the machine. A frame's cost
// is the processor time the whole process spent on it, the renderer's threads included: unlike
// the wall clock it leaves out the time the machine's other users hold the processors. The
// frames run on a fixed clock of 1/32 s, so that each simulates the same steps however long the
// last one took.
TEST(GameFrames, TwentyOverlappingSpawnsLeaveTheFramesFast) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "spawn meteor\n";
    dir.write("scripts/twenty.txt", twenty);
    testing::linkDataTree(dir);
    double meanFrame = 1.0;
    double emptyFrame = 0.0;
    double meanWallFrame = 0.0;
    double emptyWallFrame = 0.0;
    size_t spawned = 0;
    {
        testing::CaptureStdout quiet;
        runGame([&](Zelmora& game, const Screen& screen) {
            constexpr int measured = 38;
            constexpr uint64_t frameMicroseconds = 31250;
            FrameLoop loop(game, 0);
            uint64_t clock = 0;
            auto runFrames = [&](int frames) {
                for (int i = 0; i < frames; ++i) runFrame(loop, screen, clock += frameMicroseconds);
            };
            // Processor and wall-clock seconds a frame, over the measured frames.
            auto meanOf = [&](double& wall) {
                const double start = processSeconds();
                const uint64_t wallStart = stopWatchMicroseconds();
                runFrames(measured);
                wall = static_cast<double>(stopWatchMicroseconds() - wallStart) * 1e-6 / measured;
                return (processSeconds() - start) / measured;
            };
            // The title's fly-by goes first: only the twenty are measured.
            game.clearLevel();
            runFrames(32);
            emptyFrame = meanOf(emptyWallFrame);
            game.runScript("twenty");
            spawned = liveAircraft().size();
            runFrames(64);
            meanFrame = meanOf(meanWallFrame);
        });
    }
    RecordProperty("mean_frame_ms", std::to_string(meanFrame * 1000.0));
    RecordProperty("empty_frame_ms", std::to_string(emptyFrame * 1000.0));
    RecordProperty("mean_wall_frame_ms", std::to_string(meanWallFrame * 1000.0));
    RecordProperty("empty_wall_frame_ms", std::to_string(emptyWallFrame * 1000.0));
    EXPECT_EQ(spawned, 20u);
    EXPECT_LT(meanFrame - emptyFrame, 0.050) << "processor time a frame, " << meanFrame * 1000.0 << " ms against "
                                             << emptyFrame * 1000.0 << " ms of the empty world";
}

}  // namespace
}  // namespace zelmora
