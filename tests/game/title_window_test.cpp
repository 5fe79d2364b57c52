// The real game binary clicked through its title screens with the mouse, as a player does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playThrough.h"
#include "screenButtons.h"
#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::ButtonPlaces;
using testing::clickAt;
using testing::countOf;
using testing::GameProcess;
using testing::waitForFrames;


TEST(TitleWindow, ClickThroughTheTitleScreensAndQuit) {
    ButtonPlaces places;
    const std::string freeFlight = places.centre("Free flight");
    const std::string credits = places.centre("Credits");
    const std::string quit = places.centre("Quit");
    places.follow("Free flight");
    const std::string meteor = places.centre("Meteor");
    places.follow("(go back)");
    places.follow("Credits");
    const std::string back = places.centre("(go back)");

    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    // Five clicks, each held until the game has drawn frames with it, on a loaded machine.
    GameProcess game(dir, {}, 120);
    ASSERT_TRUE(game.waitForLog("Finished loading resource meteor")) << dir.read("stderr.txt");
    // The title's fade-in is over, however slowly the frames come.
    ASSERT_TRUE(testing::waitForGameTime(2));
    ASSERT_EQ(std::system(("import -window root -crop 640x400+0+0 +repage " + (testing::runDir() / "title_screen.png").string())
                              .c_str()),
              0);

    clickAt(freeFlight);
    clickAt(meteor);
    // The free flight runs the Meteor's script; Escape pauses it and a second Escape leaves
    // through the fade for the title screen, with a fresh fly-by.
    ASSERT_TRUE(game.waitForLog("Running script Meteorflight\r\n")) << dir.read("log.txt");
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    ASSERT_TRUE(testing::waitForGameTime(1.5));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    // The second Escape goes to a frame after the one that paused.
    waitForFrames(3, std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(testing::waitInGameTime([&] { return countOf(dir.read("log.txt"), "Running script intro\r\n") == 2; }, 10))
        << dir.read("log.txt");
    // The title fades in again before its buttons take a click.
    ASSERT_TRUE(testing::waitForGameTime(2));
    clickAt(credits);
    clickAt(back);
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // The run went back to the title once from the flight, and the credits came back to the
    // same fly-by.
    EXPECT_EQ(countOf(dir.read("log.txt"), "Running script intro\r\n"), 2u);
    EXPECT_EQ(countOf(dir.read("log.txt"), "Running script Meteorflight\r\n"), 1u);
}

// A rectangle of the game's 640 by 400 window, in pixels from its top left.
struct Area {
    int left, top, width, height;
};
// The lesson's page box, its first lines at the top of the centre column.
constexpr Area pageArea{53 + 10, 12, 494, 40};
// The title "ZELMORA", white, centred 80 below the top.
constexpr Area titleArea{220, 60, 200, 40};

// A screenshot of the game's window, kept in the run directory as `file`; false without one.
bool shootWindow(const std::string& file) {
    const std::string path = (testing::runDir() / file).string();
    return std::system(("import -window root -crop 640x400+0+0 +repage png:" + path).c_str()) == 0;
}

// The share of the pixels in the area of a screenshot kept as `file` that are near black (the
// ink of the lesson's pages) or near white (the title's texts), over the light sky and the cloud
// sea. -1 when it cannot be measured.
double shareOf(const std::string& file, Area area, bool black) {
    const std::string path = (testing::runDir() / file).string();
    const std::string measure = "convert " + path + " -crop " + std::to_string(area.width) + "x" +
                                std::to_string(area.height) + "+" + std::to_string(area.left) + "+" +
                                std::to_string(area.top) + " +repage -colorspace Gray " +
                                (black ? "-threshold 16% -negate" : "-threshold 90%") +
                                " -format '%[fx:mean]' info:";
    FILE* pipe = popen(measure.c_str(), "r");
    if (!pipe) return -1;
    double share = -1;
    if (std::fscanf(pipe, "%lf", &share) != 1) share = -1;
    pclose(pipe);
    return share;
}

// The same of a screenshot taken now. -1 when there is no screenshot.
double shareIn(const std::string& file, Area area, bool black) {
    return shootWindow(file) ? shareOf(file, area, black) : -1;
}

// The rectangle of the given half sizes round a place ("x y") of the window.
Area around(const std::string& place, int halfWidth, int halfHeight) {
    int x = 0, y = 0;
    EXPECT_EQ(std::sscanf(place.c_str(), "%d %d", &x, &y), 2) << place;
    return {x - halfWidth, y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

bool pageShown(const std::string& file) { return shareIn(file, pageArea, true) > 0.02; }
bool pageClear(const std::string& file) {
    const double ink = shareIn(file, pageArea, true);
    return ink >= 0 && ink < 0.002;
}
bool titleIn(const std::string& file) { return shareOf(file, titleArea, false) > 0.05; }
bool titleShown(const std::string& file) { return shootWindow(file) && titleIn(file); }

// The flying lesson from the title and all the way through it, by its keys alone: it flies the
// fly-by's own Meteor in the fly-by's world, and its end is the title screen again.
TEST(TitleWindow, HowToFlyPagesThroughTheLessonBackToTheTitle) {
    ButtonPlaces places;
    const std::string howToFly = places.centre("How to fly");
    const std::string quit = places.centre("Quit");

    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir, {}, 120);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    // Each wait is for what the game does in its own time, which a loaded machine's slow frames
    // stretch on the wall clock: the title fades in for 0.3 s.
    ASSERT_TRUE(testing::waitInGameTime([] { return titleShown("lesson_binary_title.png"); }, 5));
    // The fly-by's aircraft now and then pass through the page's band, dark enough to read as
    // ink; a page would stay, an aircraft flies on.
    EXPECT_TRUE(testing::waitInGameTime([] { return pageClear("lesson_binary_title.png"); }, 5));
    clickAt(howToFly);
    // The lesson waits for the fly-by's orbiting camera (3.3 s of flight after the start), then
    // blends onto its own camera for a second before its first page.
    ASSERT_TRUE(testing::waitInGameTime([] { return pageShown("lesson_binary_first_page.png"); }, 10));
    EXPECT_FALSE(titleShown("lesson_binary_first_page.png"));
    // Fourteen more pages; the fifteenth F2 ends the lesson and flies the camera back.
    for (int page = 0; page < 15; ++page) {
        ASSERT_EQ(std::system("xdotool key F2"), 0);
        // Two presses taken in one frame turn one page: wait for frames that have read this one,
        // however slowly they come.
        waitForFrames(3, std::chrono::milliseconds(250));
        if (page == 5) {
            EXPECT_TRUE(pageShown("lesson_binary_climb.png"));
        }
    }
    // The way back shows no page; then, after the camera's second of flight back and the fade,
    // the title screen is there again and takes the click.
    EXPECT_TRUE(testing::waitInGameTime([] { return pageClear("lesson_binary_back.png"); }, 10));
    ASSERT_TRUE(testing::waitInGameTime([] { return titleShown("lesson_binary_title_again.png"); }, 10));
    ASSERT_TRUE(testing::waitForGameTime(1));
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // No level was cleared for the lesson nor after it: one fly-by from start to end.
    EXPECT_EQ(countOf(dir.read("log.txt"), "Running script intro\r\n"), 1u);
}

// The top corners of the title screen, where nothing belongs: no page of anything is shown on
// it, so no page number either. The left one is the measure of the sky behind (a flash of
// lightning whitens both).
constexpr Area topRightCorner{596, 0, 44, 24};
constexpr Area topLeftCorner{0, 0, 44, 24};

// The game started in a 640 by 400 window and its whole title shown, the fade-in over, however
// slowly the frames come; screenshots on the way are kept as `file`.
::testing::AssertionResult titleFullyShown(GameProcess& game, const std::string& file) {
    if (!game.waitForFrameLoop()) return ::testing::AssertionFailure() << "no frames";
    // The title fades in for 0.3 s of the game's time.
    if (::testing::AssertionResult title = testing::waitInGameTime([&] { return titleShown(file); }, 5); !title)
        return title << " (the title)";
    if (!testing::waitForGameTime(1)) return ::testing::AssertionFailure() << "the title stood still";
    return ::testing::AssertionSuccess();
}

TEST(TitleWindow, TheTitleShowsNoLabelInItsTopRightCorner) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir, {}, 120);
    ASSERT_TRUE(titleFullyShown(game, "title_corner.png")) << dir.read("stderr.txt");
    ASSERT_TRUE(shootWindow("title_corner.png"));
    EXPECT_TRUE(titleIn("title_corner.png"));
    const double corner = shareOf("title_corner.png", topRightCorner, false);
    const double sky = shareOf("title_corner.png", topLeftCorner, false);
    ASSERT_GE(sky, 0);
    // A few pixels of a dust mote are the most a corner holds.
    EXPECT_LE(corner, sky + 0.005) << corner << " against the sky's " << sky;
    EXPECT_EQ(game.terminate(), 0);
}

// The free flight's script typed into the console on the title screen starts a flight, as the
// menu's own "Free flight" does: the game's name and the menu give way to it.
TEST(TitleWindow, AFlightRunFromTheConsoleTakesOverFromTheTitle) {
    ButtonPlaces places;
    // The menu's last item: it lies clear of where the cockpit panel comes.
    const Area quitItem = around(places.centre("Quit"), 16, 8);

    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir, {}, 120);
    ASSERT_TRUE(titleFullyShown(game, "console_flight_title.png")) << dir.read("stderr.txt");
    // What is measured after the flight starts is there before it.
    EXPECT_GT(shareIn("console_flight_title.png", quitItem, false), 0.02);
    // The console opens at the end of the frame that saw the key: the typing waits for it.
    ASSERT_EQ(std::system("xdotool key grave && sleep 0.3 && xdotool type 'run Meteorflight' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    // Frames that have read the key and drawn the flight, however slowly they come.
    waitForFrames(5, std::chrono::milliseconds(1500));
    ASSERT_TRUE(shootWindow("console_flight.png"));
    EXPECT_FALSE(titleIn("console_flight.png"));
    // Over the runway the item's white showed in 8 of its 512 pixels; a speck of dust may show in one.
    EXPECT_LT(shareOf("console_flight.png", quitItem, false), 0.004);
    EXPECT_EQ(game.terminate(), 0);
    EXPECT_EQ(countOf(dir.read("log.txt"), "Running script Meteorflight\r\n"), 1u);
}

// Lines of `log` between the offsets `from` and `to` that start with `start` and hold `then`.
size_t linesWith(const std::string& log, size_t from, size_t to, const std::string& start, const std::string& then) {
    size_t count = 0;
    for (size_t at = from; at < to && at < log.size();) {
        const size_t end = std::min(log.find("\r\n", at), log.size());
        const std::string line = log.substr(at, end - at);
        if (line.rfind(start, 0) == 0 && line.find(then) != std::string::npos) ++count;
        at = end + 2;
    }
    return count;
}

// The flight typed at the console on the title flies in the world its script builds, as the
// menu's "Free flight" gives it: the level is cleared first, so its islands are there once and
// the fly-by's aircraft are gone. The level holds what was made since its last clear.
TEST(TitleWindow, AFlightRunFromTheConsoleFliesInItsOwnWorld) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir, {}, 120);
    ASSERT_TRUE(titleFullyShown(game, "console_world_title.png")) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && sleep 0.3 && xdotool type 'run Meteorflight' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    ASSERT_EQ(std::system("xdotool type 'census' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("Census: ")) << dir.read("log.txt");
    EXPECT_EQ(game.terminate(), 0);
    const std::string log = dir.read("log.txt");
    const size_t script = log.find("Running script Meteorflight\r\n");
    const size_t flown = log.find("- inhabit\r\n", script);
    const size_t census = log.find("Census: ", flown);
    ASSERT_NE(census, std::string::npos) << log;
    const size_t levelStart = log.rfind("Clearing level...", census);
    ASSERT_NE(levelStart, std::string::npos) << log;
    const size_t scriptIslands = linesWith(log, script, flown, "Island ", " created; radius ");
    EXPECT_GT(scriptIslands, 0u) << log;
    EXPECT_EQ(linesWith(log, levelStart, census, "Island ", " created; radius "), scriptIslands) << log;
    const size_t scriptAircraft = linesWith(log, script, flown, "", " spawned");
    EXPECT_EQ(scriptAircraft, 1u);
    EXPECT_EQ(log.substr(census, log.find(',', census) - census), "Census: aircraft " + std::to_string(scriptAircraft));
}

}  // namespace
}  // namespace zelmora
