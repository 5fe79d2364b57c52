// The view in the real game: the free flight's script typed into the console puts the Meteor on
// the runway, and the view's camera, held behind it, shows it in the middle of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

constexpr int windowWidth = 640;
constexpr int windowHeight = 400;

// The game's window in a screenshot of the whole test display, kept in the run directory, and
// its pixels as RGB rows from the top.
std::vector<unsigned char> screenshotOfWindow(const std::string& file) {
    const std::string path = (testing::runDir() / file).string();
    const std::string shoot = "import -window root -crop " + std::to_string(windowWidth) + "x" +
                              std::to_string(windowHeight) + "+0+0 +repage png:" + path;
    if (std::system(shoot.c_str()) != 0) return {};
    std::vector<unsigned char> rgb(size_t(windowWidth) * windowHeight * 3);
    FILE* pipe = popen(("convert " + path + " -depth 8 rgb:-").c_str(), "r");
    if (!pipe) return {};
    const size_t got = std::fread(rgb.data(), 1, rgb.size(), pipe);
    pclose(pipe);
    if (got != rgb.size()) return {};
    return rgb;
}

struct Box {
    int left = windowWidth, top = windowHeight, right = -1, bottom = -1;
    int pixels = 0;
};

// Where anything at all is drawn: the rest of the frame is the scene's black clear colour.
Box litPixels(const std::vector<unsigned char>& rgb) {
    Box box;
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * windowWidth + x) * 3];
            if (std::max({p[0], p[1], p[2]}) <= 24) continue;
            ++box.pixels;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST(ViewWindow, MeteorFlightShowsTheMeteorWhereTheCameraPutsIt) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    ASSERT_EQ(std::system("xdotool key grave && xdotool type 'run Meteorflight' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    // The console panel goes, and the frames after it show the flight.
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<unsigned char> rgb = screenshotOfWindow("view_meteorflight.png");
    EXPECT_EQ(game.terminate(), 0);
    ASSERT_FALSE(rgb.empty()) << "no screenshot";
    EXPECT_EQ(dir.read("log.txt").find("not understood"), std::string::npos) << dir.read("log.txt");

    const Box box = litPixels(rgb);
    ASSERT_GT(box.pixels, 0) << "nothing drawn";
    // The camera looks at the aircraft's origin from behind: the symmetric airframe is split by
    // the window's middle column and spans its middle row.
    const float middleX = (box.left + box.right) / 2.0f;
    EXPECT_NEAR(middleX, windowWidth / 2.0f, 6.0f) << box.left << " to " << box.right;
    EXPECT_LE(box.top, windowHeight / 2);
    EXPECT_GE(box.bottom, windowHeight / 2);
    // 11.3 m of wing seen from 18.3 m under a vertical field of 90 degrees: about 125 pixels.
    const int span = box.right - box.left + 1;
    EXPECT_GT(span, 90);
    EXPECT_LT(span, 170);
    EXPECT_LT(box.bottom - box.top + 1, span) << "seen from behind: wider than high";
}

}  // namespace
}  // namespace zelmora
