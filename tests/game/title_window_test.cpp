// The real game binary clicked through its title screens with the mouse, as a player does.
#include <gtest/gtest.h>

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

// The share of the pixels in the area of a screenshot of the window, kept as `file`, that are
// near black (the ink of the lesson's pages) or near white (the title), over the light sky and
// the cloud sea. -1 when there is no screenshot.
double shareIn(const std::string& file, Area area, bool black) {
    const std::string path = (testing::runDir() / file).string();
    const std::string shoot = "import -window root -crop 640x400+0+0 +repage png:" + path;
    if (std::system(shoot.c_str()) != 0) return -1;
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
bool pageShown(const std::string& file) { return shareIn(file, pageArea, true) > 0.02; }
bool pageClear(const std::string& file) {
    const double ink = shareIn(file, pageArea, true);
    return ink >= 0 && ink < 0.002;
}
bool titleShown(const std::string& file) { return shareIn(file, titleArea, false) > 0.05; }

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
    EXPECT_TRUE(pageClear("lesson_binary_title.png"));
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

}  // namespace
}  // namespace zelmora
