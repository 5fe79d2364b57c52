// The finished picture keeps red red and blue blue: the whole game in this process at 1280 by
// 800 under the test display, in the game's own window (the size and the frame buffer without a
// depth buffer are what choose the software renderer's fast ways of laying the off-screen
// picture onto the window), every frame through the post-processing pass. A scene of one known
// colour and the island chain's warm sunset sky are read back at the middle, the corners and a
// grid between, and each pixel must be the colour drawn, not the colour with its red and blue
// swapped, which is what a texel order that the fast copy misreads gives. The sky is kept as
// "world_colours.png".
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/camera.h"
#include "game/main.h"
#include "game/state.h"
#include "game/zelmora.h"
#include "presentation/panoramicRenderer.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "support/gameProcess.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

constexpr int32_t width = 1280;
constexpr int32_t height = 800;

// The middle, the four corners (a pixel in) and a grid over the whole window.
std::vector<std::pair<int32_t, int32_t>> samplePoints() {
    std::vector<std::pair<int32_t, int32_t>> points{
        {width / 2, height / 2}, {1, 1}, {width - 2, 1}, {1, height - 2}, {width - 2, height - 2}};
    for (int32_t y = 7; y < height; y += 37)
        for (int32_t x = 5; x < width; x += 41) points.emplace_back(x, y);
    return points;
}

struct Pictures {
    Pixels plain, sky;
    int depthBits = -1;
    bool drawn = false;
};

// An orange of distinct red, green and blue.
constexpr Pixel plainColour{230, 128, 26};

Pictures drawPictures() {
    TempDir dir;
    dir.write("settings.txt", "resolution 1280 800 window\nnomusic\n");
    linkDataTree(dir);
    Pictures pictures;
    CaptureStdout quiet;
    runGame([&](Zelmora& game, const Screen& screen) {
        glGetIntegerv(GL_DEPTH_BITS, &pictures.depthBits);
        // A plain screen instead of the title's menus, over the island chain alone.
        game.state = std::make_unique<State>();
        game.state->init(game);
        game.clearLevel();
        game.runScript("world");
        FrameLoop loop(game, stopWatchMicroseconds());
        // Past the opening fade, which hides the scene.
        for (int i = 0; i < 40; ++i) runFrame(loop, screen);
        View& view = *game.view;
        Scene& scene = *view.scene;
        if (!view.panoramicRenderer || !scene.camera) return;
        Camera& camera = *scene.camera;
        // High over the chain and looking well up: the sky fills the picture.
        camera.position = {0, 1500, 3000};
        camera.lookAlong(normalize(vector{0, 1.2f, -1}));
        camera.fov = 90;
        // The frame from the angles, without the game camera's own move.
        camera.Camera::update(0);
        const auto plain = [](const Screen&) {
            glClearColor(plainColour.r / 255.0f, plainColour.g / 255.0f, plainColour.b / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glClearColor(0, 0, 0, 1);
        };
        view.panoramicRenderer->render(plain, camera, 0);
        pictures.plain = Pixels::readBack(screen);
        view.draw(nullptr);
        pictures.sky = keepPicture(screen, "world_colours.png");
        pictures.drawn = true;
    });
    return pictures;
}

class PictureColours : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pictures = drawPictures(); }
    static Pictures pictures;
};
Pictures PictureColours::pictures;

TEST_F(PictureColours, InTheGamesOwnWindow) {
    ASSERT_TRUE(pictures.drawn);
    EXPECT_EQ(pictures.depthBits, 0) << "the game's window has no depth buffer; the pass is tested as it runs";
    ASSERT_EQ(pictures.plain.width, width);
}

TEST_F(PictureColours, APlainSceneLandsInItsOwnColourEverywhere) {
    ASSERT_TRUE(pictures.drawn);
    for (auto [x, y] : samplePoints()) {
        const Pixel p = pictures.plain.at(x, y);
        ASSERT_TRUE(std::abs(p.r - plainColour.r) <= 2 && std::abs(p.g - plainColour.g) <= 2 &&
                    std::abs(p.b - plainColour.b) <= 2)
            << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
}

TEST_F(PictureColours, TheSunsetSkyStaysWarmEverywhere) {
    ASSERT_TRUE(pictures.drawn);
    // Every band of the chain's sky has far more red than blue (200 against 130 at the top).
    for (auto [x, y] : samplePoints()) {
        const Pixel p = pictures.sky.at(x, y);
        ASSERT_GT(p.r, p.b + 30) << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
}

}  // namespace
}  // namespace zelmora
