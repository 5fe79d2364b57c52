// The real game binary clicked through its title screens with the mouse, as a player does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/gameProcess.h"
#include "screenButtons.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::ButtonPlaces;
using testing::clickAt;
using testing::GameProcess;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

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
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForLog("Finished loading resource meteor")) << dir.read("stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(std::system(("import -window root -crop 640x400+0+0 +repage " + (testing::runDir() / "title_screen.png").string())
                              .c_str()),
              0);

    clickAt(freeFlight);
    clickAt(meteor);
    // The free flight runs the Meteor's script; Escape pauses it and a second Escape leaves
    // through the fade for the title screen, with a fresh fly-by.
    ASSERT_TRUE(game.waitForLog("Running script Meteorflight\r\n")) << dir.read("log.txt");
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return count(dir.read("log.txt"), "Running script intro\r\n") == 2; }))
        << dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    clickAt(credits);
    clickAt(back);
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // The run went back to the title once from the flight, and the credits came back to the
    // same fly-by.
    EXPECT_EQ(count(dir.read("log.txt"), "Running script intro\r\n"), 2u);
    EXPECT_EQ(count(dir.read("log.txt"), "Running script Meteorflight\r\n"), 1u);
}

// The share of the window's screenshot pixels in the rectangle that are near black: the ink of
// the lesson's page over the light sky. -1 when there is no screenshot.
double inkIn(const std::string& file, int left, int top, int width, int height) {
    const std::string path = (testing::runDir() / file).string();
    const std::string shoot = "import -window root -crop 640x400+0+0 +repage png:" + path;
    if (std::system(shoot.c_str()) != 0) return -1;
    const std::string measure = "convert " + path + " -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(left) + "+" +
                                std::to_string(top) +
                                " +repage -colorspace Gray -threshold 16% -negate -format '%[fx:mean]' info:";
    FILE* pipe = popen(measure.c_str(), "r");
    if (!pipe) return -1;
    double share = -1;
    if (std::fscanf(pipe, "%lf", &share) != 1) share = -1;
    pclose(pipe);
    return share;
}

// The flying lesson from the title and all the way through it, by its keys alone: it flies the
// fly-by's own Meteor in the fly-by's world, and its end is the title screen again.
TEST(TitleWindow, HowToFlyPagesThroughTheLessonBackToTheTitle) {
    ButtonPlaces places;
    const std::string howToFly = places.centre("How to fly");
    const std::string quit = places.centre("Quit");

    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    // The page box's first lines, at the top of the centre column.
    const int left = 53 + 10, top = 12, width = 494, height = 40;
    EXPECT_LT(inkIn("lesson_binary_title.png", left, top, width, height), 0.002);
    clickAt(howToFly);
    // The lesson waits for the fly-by's orbiting camera (3.3 s after the start), then blends
    // onto its own camera for a second before its first page.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_GT(inkIn("lesson_binary_first_page.png", left, top, width, height), 0.02);
    // Fourteen more pages; the fifteenth F2 ends the lesson and flies the camera back.
    for (int page = 0; page < 15; ++page) {
        ASSERT_EQ(std::system("xdotool key F2"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (page == 5) {
            EXPECT_GT(inkIn("lesson_binary_climb.png", left, top, width, height), 0.02);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    // The way back shows no page, and the title screen's menu takes the click again.
    EXPECT_LT(inkIn("lesson_binary_back.png", left, top, width, height), 0.002);
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // No level was cleared for the lesson nor after it: one fly-by from start to end.
    EXPECT_EQ(count(dir.read("log.txt"), "Running script intro\r\n"), 1u);
}

}  // namespace
}  // namespace zelmora
