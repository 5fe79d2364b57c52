// The view in the real game: the free flight's script typed into the console puts the Meteor on
// the runway, and the view's camera, held behind it, shows it in the middle of the window over
// the runway.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

int at(const std::vector<unsigned char>& rgb, int x, int y, int channel) {
    return rgb[(size_t(y) * windowWidth + x) * 3 + channel];
}

// How many pixels of the columns [left, right] in the rows [top, bottom] stand out from that
// row's runway: the middle of the colours at the same row well to both sides of the middle.
int standingOut(const std::vector<unsigned char>& rgb, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        int reference[3];
        for (int c = 0; c < 3; ++c) {
            std::vector<int> values;
            for (int x : {200, 210, 220, 230, 240, 400, 410, 420, 430, 440}) values.push_back(at(rgb, x, y, c));
            std::nth_element(values.begin(), values.begin() + 5, values.end());
            reference[c] = values[5];
        }
        for (int x = left; x <= right; ++x) {
            int difference = 0;
            for (int c = 0; c < 3; ++c) difference += std::abs(at(rgb, x, y, c) - reference[c]);
            if (difference > 90) ++count;
        }
    }
    return count;
}

TEST(ViewWindow, MeteorFlightShowsTheMeteorWhereTheCameraPutsIt) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::GameProcess game(dir);
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    // The console opens at the end of the frame that saw the key: the typing waits for it.
    ASSERT_EQ(std::system("xdotool key grave && sleep 0.3 && xdotool type 'run Meteorflight' && xdotool key Return"), 0);
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    // The console panel goes, and the frames after it show the flight: the wait is for frames
    // that have read the key, however slowly they come.
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    testing::waitForFrames(5, std::chrono::milliseconds(1500));
    const std::vector<unsigned char> rgb = screenshotOfWindow("view_meteorflight.png");
    EXPECT_EQ(game.terminate(), 0);
    ASSERT_FALSE(rgb.empty()) << "no screenshot";
    EXPECT_EQ(dir.read("log.txt").find("not understood"), std::string::npos) << dir.read("log.txt");

    // The camera looks at the aircraft from behind and above: the wings lie across the middle
    // row on both sides of the runway's centre line, and the runway well beyond them is bare.
    const int top = windowHeight / 2 - 12, bottom = windowHeight / 2 + 12;
    const int leftWing = standingOut(rgb, 292, 310, top, bottom);
    const int rightWing = standingOut(rgb, 330, 348, top, bottom);
    const int leftOfTips = standingOut(rgb, 205, 245, top, bottom);
    const int rightOfTips = standingOut(rgb, 395, 435, top, bottom);
    EXPECT_GT(leftWing, 60) << "left wing";
    EXPECT_GT(rightWing, 60) << "right wing";
    EXPECT_LT(leftOfTips, 40) << "beyond the left wing tip";
    EXPECT_LT(rightOfTips, 40) << "beyond the right wing tip";
}

}  // namespace
}  // namespace zelmora
