#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/font.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

const std::string sans = testing::sansFont();

struct Box {
    int x0, y0, x1, y1;  // inclusive pixel bounds
};

Box boundsOf(const std::vector<GlyphQuad>& quads) {
    Box b{100000, 100000, -100000, -100000};
    for (const GlyphQuad& q : quads) {
        b.x0 = std::min(b.x0, static_cast<int>(std::floor(q.x0)));
        b.y0 = std::min(b.y0, static_cast<int>(std::floor(q.y0)));
        b.x1 = std::max(b.x1, static_cast<int>(std::ceil(q.x1)));
        b.y1 = std::max(b.y1, static_cast<int>(std::ceil(q.y1)));
    }
    return b;
}

// Lit pixels (red above 100) in a rectangle of the back buffer.
int litIn(int x0, int y0, int x1, int y1) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const std::vector<uint8_t> pixels = testing::readPixels(x0, y0, w, h);
    int lit = 0;
    for (size_t k = 0; k < pixels.size(); k += 4) lit += pixels[k] > 100;
    return lit;
}

class FontWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::openTestWindow();
        testing::clearTestWindow();
    }
    void TearDown() override { shutdownFonts(); }
};

TEST_F(FontWindow, TextIsDrawnInsideItsLayoutUprightAndInTheCurrentColour) {
    Font* font = getFontAtPath(sans, 32, 128, 32);
    std::vector<GlyphQuad> quads;
    font->layoutText(100, 100, "T", 1, quads);
    const Box box = boundsOf(quads);
    glColor4f(1, 0, 0, 1);
    const float end = font->drawText(100, 100, "T", 1);
    EXPECT_FLOAT_EQ(end, 100 + font->charWidth('T'));
    EXPECT_EQ(testing::takeGlError(), 0u);
    const int inside = litIn(box.x0, box.y0, box.x1, box.y1);
    EXPECT_GT(inside, 40);
    EXPECT_EQ(litIn(0, 0, 639, 399), inside) << "nothing lit outside the glyph's quad";
    // A T's bar is at the top: its upper quarter is lit more than its lower quarter.
    const int quarter = (box.y1 - box.y0) / 4;
    EXPECT_GT(litIn(box.x0, box.y1 - quarter, box.x1, box.y1),
              2 * litIn(box.x0, box.y0, box.x1, box.y0 + quarter));
    const auto pixel = testing::readPixels(box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
    for (size_t k = 0; k < pixel.size(); k += 4) {
        ASSERT_EQ(pixel[k + 1], 0) << "red text has no green";
    }
}

TEST_F(FontWindow, ScaledTextMakesTheLineHeightTheGivenHeight) {
    Font* font = getFontAtPath(sans, 32, 128, 20);
    glColor4f(1, 1, 1, 1);
    font->drawText(50, 50, "HH", 1);
    const int small = litIn(0, 0, 639, 399);
    testing::clearTestWindow();
    font->drawTextScaled(50, 50, "HH", font->lineHeight * 2);
    const int large = litIn(0, 0, 639, 399);
    EXPECT_GT(large, 3 * small);
    EXPECT_LT(large, 5 * small);
}

TEST_F(FontWindow, AnEarlierGlErrorIsNotTakenForAFailedSheet) {
    Font* font = getFontAtPath(sans, 32, 128, 16);
    glEnable(0x7fff);  // leaves GL_INVALID_ENUM pending
    EXPECT_NO_THROW(font->drawText(10, 10, "abc", 1));
    EXPECT_TRUE(font->texture.uploaded());
}

TEST_F(FontWindow, CentredAndWrappedTextStayWhereTheirLayoutsSay) {
    Font* font = getFontAtPath(sans, 32, 128, 16);
    glColor4f(1, 1, 1, 1);
    font->drawCentred(320, 200, "centre\nline");
    std::vector<GlyphQuad> quads;
    font->layoutAligned(320, 200, "centre\nline", Font::Alignment::centre, quads);
    const Box box = boundsOf(quads);
    const int lit = litIn(0, 0, 639, 399);
    EXPECT_GT(lit, 50);
    EXPECT_EQ(litIn(box.x0, box.y0, box.x1, box.y1), lit);
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, 320, 3);

    testing::clearTestWindow();
    const int lines = font->drawWrapped(10, 300, 60, "several short words wrapped");
    EXPECT_GE(lines, 3);
    EXPECT_EQ(litIn(80, 0, 639, 399), 0) << "nothing drawn far right of the limit";
}

}  // namespace
}  // namespace zelmora
