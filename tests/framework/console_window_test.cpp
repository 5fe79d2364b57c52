#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/console.h"
#include "framework/font.h"
#include "framework/log.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

const std::string mono = testing::monoFont();

// Pixels of a rectangle (inclusive bounds) whose red is below `level`.
int darkerThan(int level, int x0, int y0, int x1, int y1) {
    const std::vector<uint8_t> pixels = testing::readPixels(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    int count = 0;
    for (size_t k = 0; k < pixels.size(); k += 4) count += pixels[k] < level;
    return count;
}

class ConsoleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        screen = testing::openTestWindow(640, 400);
        createConsole(80, 20, 100, getFontAtPath(mono, 32, 128, 13));
        lineHeight = console()->grid.font->lineHeight;
    }
    void TearDown() override {
        destroyConsole();
        shutdownFonts();
    }
    Screen screen;
    float lineHeight = 0;
};

TEST_F(ConsoleWindow, PanelCoversTheTopWithTheLinesAndTheInputField) {
    testing::clearTestWindow(0.0f);
    {
        testing::CaptureStdout quiet;
        printLine("hello");
    }
    screen.setOrtho();
    drawConsole(screen);
    EXPECT_EQ(testing::takeGlError(), 0u);
    const int panelBottom = static_cast<int>(400 - console()->height - 20);
    // White at 0.75 over black, from the top edge down to the panel's bottom.
    EXPECT_NEAR(testing::readPixel(5, 399)[0], 191, 2);
    EXPECT_NEAR(testing::readPixel(635, panelBottom + 1)[0], 191, 2);
    EXPECT_EQ(testing::readPixel(320, panelBottom - 2)[0], 0);
    // The first grid line, "hello", starts at x 30 below the top margin of 10 pixels.
    const int lineTop = 390, lineBottom = static_cast<int>(390 - lineHeight);
    EXPECT_GT(darkerThan(150, 30, lineBottom, 80, lineTop), 10);
    EXPECT_EQ(darkerThan(150, 0, lineBottom, 28, lineTop), 0);
    EXPECT_EQ(darkerThan(150, 200, lineBottom, 639, lineTop), 0);
    // The input field, "> _", sits below the 20 rows of the grid.
    const int fieldTop = static_cast<int>(390 - console()->grid.height);
    EXPECT_GT(darkerThan(150, 30, static_cast<int>(fieldTop - lineHeight), 70, fieldTop), 5);
}

TEST_F(ConsoleWindow, FrameTimeEndsTenPixelsFromTheRightAtTheBottom) {
    testing::clearTestWindow(0.5f);
    screen.setOrtho();
    drawFrameTime(16.666f, screen);
    EXPECT_EQ(testing::takeGlError(), 0u);
    const int top = static_cast<int>(10 + lineHeight);
    const float width = console()->grid.font->textWidth("16.67");
    EXPECT_GT(darkerThan(110, static_cast<int>(630 - width), 10, 630, top), 10);
    EXPECT_EQ(darkerThan(110, 632, 0, 639, 399), 0);
    EXPECT_EQ(darkerThan(110, 0, 0, static_cast<int>(628 - width), 399), 0);
    EXPECT_EQ(darkerThan(110, 0, top + 2, 639, 399), 0);
}

}  // namespace
}  // namespace zelmora
