// The test's own X servers, which the long flights start side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/privateDisplay.h"

namespace zelmora {
namespace {

// The server writes its number and its line end apart: a server whose number was taken before
// its line end ended itself a moment later, and the game it was started for found no display.
TEST(PrivateDisplay, EveryServerStartedKeepsAnswering) {
    for (int i = 0; i < 12; ++i) {
        testing::PrivateDisplay display;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string ask = "DISPLAY=" + display.name + " xdotool getdisplaygeometry >/dev/null 2>&1";
        EXPECT_EQ(std::system(ask.c_str()), 0) << "server " << display.name << " after " << i << " others";
    }
}

}  // namespace
}  // namespace zelmora
