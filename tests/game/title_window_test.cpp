// The real game binary clicked through its title screens with the mouse, as a player does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/gameProcess.h"
#include "support/screenButtons.h"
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
    places.follow("Meteor");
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
    // Choosing an aircraft drops the fly-by with the level; until the free-flight screen
    // exists, the title comes back with a fresh fly-by.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(count(dir.read("log.txt"), "Running script intro\r\n"), 2u) << dir.read("log.txt");
    clickAt(credits);
    clickAt(back);
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // The run went back to the title twice, by the same way, and quit from it.
    EXPECT_EQ(count(dir.read("log.txt"), "Running script intro\r\n"), 2u);
}

}  // namespace
}  // namespace zelmora
