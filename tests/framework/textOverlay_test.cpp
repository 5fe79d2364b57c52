#include "framework/textOverlay.h"

#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace zelmora {
namespace {

using testing::GuiTest;

bool sameQuads(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 || a[i].u0 != b[i].u0)
            return false;
    return true;
}

TEST_F(GuiTest, CreateSizesTheBoxToOneLineOfText) {
    setWindow(1280, 800);  // two pixels per unit
    Font& font = menuFont(24);
    auto text = TextOverlay::create("Good show!", font);
    EXPECT_FLOAT_EQ(text->width, font.textWidth("Good show!") / 2);
    EXPECT_FLOAT_EQ(text->height, font.lineHeight / 2);
    EXPECT_EQ(text->format, "left");
    EXPECT_FLOAT_EQ(text->colour.r, 0);
    EXPECT_FLOAT_EQ(text->colour.a, 1);

    text->appendText(" Well done.");
    text->setText(text->text + "!");
    EXPECT_FLOAT_EQ(text->width, font.textWidth("Good show!") / 2) << "neither resizes";
    text->setText("two\nlines");
    text->fitToText();
    EXPECT_FLOAT_EQ(text->width, font.textWidth("two\nlines") / 2);
    EXPECT_FLOAT_EQ(text->height, font.lineHeight / 2);

    auto sized = TextOverlay::createSized(100, 50, "Briefing", font, "wrap");
    EXPECT_FLOAT_EQ(sized->width, 100);
    EXPECT_FLOAT_EQ(sized->height, 50);
    EXPECT_EQ(sized->format, "wrap");
    EXPECT_FLOAT_EQ(sized->colour.b, 0);
}

// Each format places the text with one of the font's layouts, the first line's bottom one line
// below the box's top edge; the box is at (30, 40), 200 × 100, at 1280 × 800.
TEST_F(GuiTest, EachFormatLaysTheTextOutFromItsEdge) {
    setWindow(1280, 800);
    Font& font = menuFont(24);
    const std::string words = "Bandits at\ntwelve o'clock high";
    const float line = 800 - 80 - font.lineHeight;
    struct Case {
        const char* format;
        std::vector<GlyphQuad> expected;
    } cases[] = {{"left", {}}, {"right", {}}, {"centre", {}},
                 {"wrap", {}}, {"none", {}},  {"center", {}}};
    font.layoutText(60, line, words, 1, cases[0].expected);
    font.layoutAligned(460, line, words, Font::Alignment::right, cases[1].expected);
    font.layoutAligned(260, line, words, Font::Alignment::centre, cases[2].expected);
    font.layoutWrapped(60, line, 400, words, cases[3].expected);
    font.layoutText(60, line, "Unknown format", 1, cases[5].expected);
    for (const Case& c : cases) {
        auto text = TextOverlay::createSized(200, 100, words, font, c.format);
        Overlay root;
        root.add(text, 30, 40);
        std::vector<GlyphQuad> quads;
        text->layout(quads);
        EXPECT_TRUE(sameQuads(quads, c.expected)) << c.format << ": " << quads.size() << " quads";
    }
    // "left" is one line: the line break is skipped, not drawn.
    EXPECT_EQ(cases[0].expected.size(), words.size() - 1);
}

}  // namespace
}  // namespace zelmora
