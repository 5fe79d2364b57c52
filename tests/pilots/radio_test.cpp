#include "pilots/radio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/gui.h"
#include "framework/sound.h"
#include "support/testing.h"

namespace zelmora {
namespace {

class RadioTest : public ::testing::Test {
protected:
    RadioTest() {
        radioMessages.clear();
        squelchStarted = false;
    }
    ~RadioTest() override { radioMessages.clear(); }
};

TEST_F(RadioTest, LinesInOneFrameAllAppearWithOneClick) {
    const size_t sounds = liveSoundCount();
    radioSay("one", true);
    radioSay("two", true);
    radioSay("quiet", false);
    ASSERT_EQ(radioMessages.size(), 3u);
    EXPECT_EQ(radioMessages[1].text, "two");
    EXPECT_EQ(liveSoundCount(), sounds + 1);
    resetSquelch(0);
    radioSay("three", true);
    EXPECT_EQ(liveSoundCount(), sounds + 2);
    EXPECT_FLOAT_EQ(radioMessages[0].colour.a, 0.9f);
    EXPECT_EQ(radioMessages[0].colour.r, 0);
}

TEST_F(RadioTest, LinesDimAtThreeSecondsAndLeaveOneAFrameAfterTen) {
    radioSay("old", false);
    updateRadio(2.5f);
    EXPECT_FLOAT_EQ(radioMessages[0].colour.a, 0.9f);
    updateRadio(0.75f);
    EXPECT_FLOAT_EQ(radioMessages[0].colour.a, 0.4f);
    for (int i = 0; i < 4; ++i) radioSay("older", false);
    updateRadio(7);
    // All five are now past 3 s, the first past 10 s: it leaves, the rest wait their frame.
    ASSERT_EQ(radioMessages.size(), 4u);
    updateRadio(3.5f);
    EXPECT_EQ(radioMessages.size(), 3u);
    updateRadio(0);  // paused: nothing ages, but the oldest is already past 10 s
    EXPECT_EQ(radioMessages.size(), 2u);
    updateRadio(0);
    updateRadio(0);
    updateRadio(0);
    EXPECT_TRUE(radioMessages.empty());
}

TEST_F(RadioTest, PausedLinesDoNotAge) {
    radioSay("line", false);
    for (int i = 0; i < 100; ++i) updateRadio(0);
    EXPECT_EQ(radioMessages[0].age, 0);
}

TEST_F(RadioTest, ThePanelEmptiesTheChatterAndRunsItDownwardsWrapped) {
    radioSay("left over", false);
    Font* font = getFontAtPath(testing::sansFont(), 32, 126, 13);
    ASSERT_NE(font, nullptr);
    auto radio = Radio::create(200, 100, *font);
    EXPECT_TRUE(radioMessages.empty());
    radio->x = 10;
    radio->y = 20;
    radioSay("short", true);
    radioSay("a much longer line of chatter that cannot fit in one row of the panel", true);
    radioSay("last", true);
    updateRadio(4);  // these three dim
    radioSay("new", true);
    const std::vector<Radio::Line> lines = radio->layoutLines();
    ASSERT_EQ(lines.size(), 4u);
    // The highest glyph top of a line: every line here has an "h" or an "l" in its first row.
    auto top = [](const Radio::Line& l) {
        float y = -1e9f;
        for (const GlyphQuad& q : l.quads) y = std::max(y, q.y1);
        return y;
    };
    const float row = font->lineHeight;
    EXPECT_NEAR(top(lines[0]) - top(lines[1]), row, 1);
    // The long line wraps, so the next starts at least two rows below it.
    EXPECT_GE(top(lines[1]) - top(lines[2]), 2 * row - 1);
    EXPECT_NEAR(std::fmod(top(lines[1]) - top(lines[2]) + 0.5f, row), 0.5f, 1);
    for (const Radio::Line& line : lines) {
        for (const GlyphQuad& q : line.quads) {
            EXPECT_GE(q.x0, toPixels(10) - 1);
            EXPECT_LE(q.x1, toPixels(10) + toPixels(200) + 1);
            EXPECT_LT(q.y1, screenPixelHeight - toPixels(20) + 1);
        }
    }
    EXPECT_FLOAT_EQ(lines[0].colour.a, 0.4f);
    EXPECT_FLOAT_EQ(lines[3].colour.a, 0.9f);
}

}  // namespace
}  // namespace zelmora
