// The run's first frame: the title screen starts black and fades in, so the first frame shows
// nothing of what lies under the black, and reaches the screen without drawing it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/screenFader.h"
#include "game/zelmora.h"
#include "presentation/environment.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

int litPixels(const testing::Pixels& pixels) {
    int n = 0;
    for (const testing::Pixel& p : pixels.data) n += p.r || p.g || p.b;
    return n;
}

TEST(FirstFrame, IsBlackAndDrawsTheTitleOnlyOnceTheFadeLetsItShow) {
    const Screen screen = testing::openTestWindow(320, 200);
    Zelmora game;
    {
        testing::CaptureStdout quiet;
        game.init(screen);
    }
    ASSERT_TRUE(game.view->fader->opaque()) << "the title screen starts black";
    testing::clearTestWindow(0.5f);
    game.draw();
    EXPECT_EQ(litPixels(testing::Pixels::readBack(screen)), 0) << "the first frame is black";
    Environment* environment = game.view->scene->environment.get();
    ASSERT_NE(environment, nullptr);
    EXPECT_TRUE(environment->cloudSea.empty()) << "the cloud sea was compiled for a frame that hides it";

    // Half way through the fade-in the fly-by shows through.
    game.realTimeUpdate(0.15f);
    ASSERT_FALSE(game.view->fader->opaque());
    testing::clearTestWindow(0);
    {
        testing::CaptureStdout quiet;
        game.draw();
    }
    EXPECT_GT(litPixels(testing::Pixels::readBack(screen)), 320 * 200 / 2);
    EXPECT_FALSE(environment->cloudSea.empty());
}

}  // namespace
}  // namespace zelmora
