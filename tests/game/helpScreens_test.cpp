#include "game/helpScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/gui.h"
#include "framework/textOverlay.h"
#include "framework/utils.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { loadViewFonts(); }
    static const TextOverlay& text(const Overlay& overlay) { return dynamic_cast<const TextOverlay&>(overlay); }
};

TEST_F(HelpTest, TheMousePageIsOneBoxOfTwelveLines) {
    const std::shared_ptr<Overlay> page = createMouseHelp();
    const TextOverlay& box = text(*page);
    EXPECT_TRUE(page->children.empty());
    EXPECT_EQ(box.width, 514);
    EXPECT_EQ(box.height, 400);
    EXPECT_EQ(box.format, "wrap");
    EXPECT_EQ(box.font, textFont);
    EXPECT_EQ(box.colour.a, 1);
    const std::vector<std::string> lines = splitTextLines(box.text);
    ASSERT_EQ(lines.size(), 12u) << box.text;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "Mouse forward/back - pitch down/up");
    EXPECT_EQ(lines[11], "Mouse wheel (right button pressed) - zoom camera");
    EXPECT_NE(box.text.back(), '\n');
}

// The container moves as one piece: placed where the flight puts it, the two columns start 60
// units below its top, the second one half the centre column to the right.
TEST_F(HelpTest, TheKeyPageCarriesItsTwoColumns) {
    const std::shared_ptr<Overlay> page = createKeyHelp();
    EXPECT_EQ(text(*page).text, "");
    ASSERT_EQ(page->children.size(), 2u);
    Overlay root;
    root.add(page, guiLeft + 25, guiTop + 10);
    const Overlay& left = *page->children[0];
    const Overlay& right = *page->children[1];
    EXPECT_FLOAT_EQ(left.x, guiLeft + 25);
    EXPECT_FLOAT_EQ(left.y, guiTop + 70);
    EXPECT_FLOAT_EQ(right.x, guiLeft + 292);
    EXPECT_FLOAT_EQ(right.y, guiTop + 70);
    EXPECT_EQ(left.width, 267);
    const std::vector<std::string> leftLines = splitTextLines(text(left).text);
    const std::vector<std::string> rightLines = splitTextLines(text(right).text);
    ASSERT_EQ(leftLines.size(), 10u);
    ASSERT_EQ(rightLines.size(), 10u);
    EXPECT_EQ(leftLines.front(), "CTRL - fire cannon");
    EXPECT_EQ(leftLines.back(), "B - wheel brakes");
    EXPECT_EQ(rightLines[8], "` - open/close console");
    EXPECT_EQ(rightLines.back(), "V - toggle post-processing");
}

}  // namespace
}  // namespace zelmora
