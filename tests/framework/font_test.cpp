#include "framework/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/testing.h"

namespace zelmora {
namespace {

// A font from a Debian package that the dependency installer brings.
const std::string sans = testing::sansFont();

class FontFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(sans)) << sans << " (run tools/install-deps)";
    }
    void TearDown() override { shutdownFonts(); }
};

GlyphBitmap grey(int w, int h, const std::vector<uint8_t>& data) {
    GlyphBitmap b;
    b.width = w;
    b.rows = h;
    b.pitch = w;
    b.buffer = data.data();
    b.mode = GlyphBitmap::Mode::grey;
    return b;
}

TEST(FontSheetRenderer, PacksGlyphsInRowsWithOneEmptyColumnAndRowBetween) {
    FontSheetRenderer sheet(16, 16);
    const std::vector<uint8_t> a(5 * 3, 7), b(5 * 4, 9), c(4 * 2, 11);
    const auto pa = sheet.addGlyph(grey(5, 3, a));
    const auto pb = sheet.addGlyph(grey(5, 4, b));
    const auto pc = sheet.addGlyph(grey(4, 2, c));  // 16 - 12 = 4 columns are left: it fits
    const auto pd = sheet.addGlyph(grey(5, 3, a));  // a new row below the tallest (4) plus one
    EXPECT_EQ(pa.x, 0);
    EXPECT_EQ(pb.x, 6);
    EXPECT_EQ(pc.x, 12);
    EXPECT_EQ(pc.y, 0);
    EXPECT_EQ(pd.x, 0);
    EXPECT_EQ(pd.y, 5);
    const TextureImage image = sheet.takeImage();
    ASSERT_EQ(image.pixels.size(), 256u);
    auto at = [&](int x, int y) { return image.pixels[y * 16 + x]; };
    EXPECT_EQ(at(0, 0), 7);
    EXPECT_EQ(at(4, 2), 7);
    EXPECT_EQ(at(5, 0), 0) << "the gap column";
    EXPECT_EQ(at(6, 3), 9);
    EXPECT_EQ(at(15, 1), 11);
    EXPECT_EQ(at(0, 4), 0) << "the gap row";
    EXPECT_EQ(at(0, 5), 7);
    EXPECT_EQ(image.order, PixelOrder::alpha);
}

TEST(FontSheetRenderer, OneBitGlyphsBecomeFullCoverageAndOtherModesAreRefused) {
    FontSheetRenderer sheet(16, 4);
    const std::vector<uint8_t> bits = {0b10100000, 0b01000000};  // 3 wide, 2 rows, pitch 1
    GlyphBitmap mono;
    mono.width = 3;
    mono.rows = 2;
    mono.pitch = 1;
    mono.buffer = bits.data();
    mono.mode = GlyphBitmap::Mode::mono;
    sheet.addGlyph(mono);
    EXPECT_EQ(sheet.pixels[0], 255);
    EXPECT_EQ(sheet.pixels[1], 0);
    EXPECT_EQ(sheet.pixels[2], 255);
    EXPECT_EQ(sheet.pixels[16 + 1], 255);
    EXPECT_EQ(sheet.pixels[16 + 0], 0);

    GlyphBitmap other = mono;
    other.mode = GlyphBitmap::Mode::other;
    try {
        sheet.addGlyph(other);
        FAIL() << "no error";
    } catch (const TextureSizeException&) {
        FAIL() << "wrong error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown glyph bitmap format.");
    }
}

TEST(FontSheetRenderer, AGlyphThatDoesNotFitRaisesTheSheetSizeError) {
    const std::vector<uint8_t> big(9 * 9, 1);
    {
        FontSheetRenderer sheet(8, 8);
        EXPECT_THROW(sheet.addGlyph(grey(9, 1, big)), TextureSizeException) << "too wide";
    }
    {
        FontSheetRenderer sheet(16, 8);
        EXPECT_THROW(sheet.addGlyph(grey(2, 9, big)), TextureSizeException) << "too tall";
    }
    FontSheetRenderer sheet(8, 8);
    sheet.addGlyph(grey(8, 7, big));
    try {
        sheet.addGlyph(grey(1, 1, big));  // the next row would start at 8
        FAIL() << "no error";
    } catch (const TextureSizeException& e) {
        EXPECT_STREQ(e.what(), "Font sheet dimensions too small for chosen face.");
    }
}

TEST(FontSheetRenderer, PositionsOnlyPlacesEveryGlyphWhereTheFullSheetDoesAndHoldsNoPixels) {
    const std::vector<uint8_t> data(9 * 9, 5);
    const std::pair<int, int> sizes[] = {{5, 3}, {5, 4}, {4, 2}, {5, 3}, {0, 0}, {7, 1}, {2, 6}, {8, 2}};
    FontSheetRenderer full(16, 24);
    FontSheetRenderer placed(16, 24, FontSheetRenderer::positionsOnly);
    EXPECT_TRUE(placed.pixels.empty());
    for (const auto& [w, h] : sizes) {
        const auto a = full.addGlyph(grey(w, h, data));
        const auto b = placed.addGlyph(grey(w, h, data));
        EXPECT_EQ(a.x, b.x) << w << " x " << h;
        EXPECT_EQ(a.y, b.y) << w << " x " << h;
    }
    EXPECT_TRUE(placed.pixels.empty());
    // A glyph that does not fit is refused alike, so that the sheet sizes tried are the same.
    EXPECT_THROW(full.addGlyph(grey(9, 9, data)), TextureSizeException);
    EXPECT_THROW(placed.addGlyph(grey(9, 9, data)), TextureSizeException);
    GlyphBitmap other = grey(1, 1, data);
    other.mode = GlyphBitmap::Mode::other;
    EXPECT_THROW(placed.addGlyph(other), std::runtime_error) << "refused before any pixel is drawn";
}

TEST(SheetSizes, GrowWidthFirstThenHeight) {
    SheetSize s{128, 128};
    std::vector<std::pair<int, int>> seen;
    for (int k = 0; k < 5; ++k) {
        s = nextSheetSize(s);
        seen.emplace_back(s.width, s.height);
    }
    const std::vector<std::pair<int, int>> want = {
        {256, 128}, {256, 256}, {512, 256}, {512, 512}, {1024, 512}};
    EXPECT_EQ(seen, want);
}

TEST_F(FontFile, TheCharacterRangeIsClampedAndEveryGlyphLiesInsideTheSheet) {
    Font font(0, 300, sans, 13, 256, 256);
    EXPECT_EQ(font.firstChar, 32);
    EXPECT_EQ(font.lastChar, 254);
    EXPECT_EQ(font.glyphCount, 223);
    EXPECT_EQ(font.glyphs.size(), 223u);
    EXPECT_GT(font.lineHeight, 13.0f);
    EXPECT_LT(font.lineHeight, 20.0f);
    const GlyphInfo* a = font.glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->advance, 5.0f);
    EXPECT_GT(a->top, a->bottom);
    // The baseline is above the descender line, so a capital stands above 0.
    EXPECT_GT(a->bottom, 0.0f);
    for (const GlyphInfo& g : font.glyphs) {
        EXPECT_GE(g.uLeft, -0.5f / 256);
        EXPECT_LE(g.uRight, 1.0f + 0.5f / 256);
        EXPECT_GE(g.vTop, -0.5f / 256);
        EXPECT_LE(g.vBottom, 1.0f + 0.5f / 256);
    }
    EXPECT_TRUE(font.texture.hasPendingImage()) << "the sheet reaches the GL at the first draw";
    EXPECT_EQ(font.glyph('\n'), nullptr);
    EXPECT_EQ(font.charWidth('\n'), 0.0f);
}

TEST_F(FontFile, AFontHoldsNoSheetUntilItIsFirstDrawn) {
    constexpr int side = 1024;
    const size_t before = testing::heapInUseBytes();
    Font font(32, 128, sans, 60, side, side);
    const size_t held = testing::heapInUseBytes() - before;
    EXPECT_TRUE(font.texture.hasPendingImage());
    EXPECT_FALSE(font.texture.uploaded());
    EXPECT_EQ(font.texture.width, side);
    EXPECT_EQ(font.texture.height, side);
    EXPECT_LT(held, size_t(side) * side / 8) << "a megabyte sheet is made at the first draw, not here";
}

TEST_F(FontFile, ASheetTooSmallIsRetriedLargerUntilTheGlyphsFit) {
    Font* font = getFontAtPath(sans, 32, 128, 40);
    ASSERT_NE(font, nullptr);
    const SheetSize used{font->sheetWidth, font->sheetHeight};
    EXPECT_GT(used.width * used.height, 128 * 128) << "40-pixel glyphs do not fit 128 × 128";
    // The size used is on the retry sequence, and the one before it was too small.
    SheetSize s{128, 128}, previous{0, 0};
    while (s.width < used.width || s.height < used.height) {
        previous = s;
        s = nextSheetSize(s);
    }
    EXPECT_EQ(s.width, used.width);
    EXPECT_EQ(s.height, used.height);
    EXPECT_THROW(Font(32, 128, sans, 40, previous.width, previous.height), TextureSizeException);
}

TEST_F(FontFile, TheCacheKeepsOneFontPerFileAndSize) {
    Font* a = getFontAtPath(sans, 32, 128, 13);
    Font* b = getFontAtPath(sans, 32, 128, 13);
    Font* c = getFontAtPath(sans, 32, 128, 14);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(c->lineHeight, a->lineHeight);
}

// What ends the start-up names the file and says what is wrong with it.
TEST(Font, AMissingOrBrokenFileIsNamedWithFreeTypesReason) {
    testing::TempDir dir;
    dir.write("fonts/broken.ttf", "not a font at all");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.ttf", "Could not load font fonts/missing.ttf: cannot open resource (FreeType error 1)"},
        {"broken.ttf", "Could not load font fonts/broken.ttf: unknown file format (FreeType error 2)"},
    };
    for (const auto& [file, message] : cases) {
        try {
            getFont(file, 32, 128, 13);
            ADD_FAILURE() << "no error for " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST_F(FontFile, MeasuringFollowsDrawing) {
    Font font(32, 128, sans, 16, 256, 256);
    font.letterSpacing = -1;
    EXPECT_FLOAT_EQ(font.textWidth(""), 1.0f);
    font.letterSpacing = 2;
    const float a = font.charWidth('A'), b = font.charWidth('B');
    EXPECT_FLOAT_EQ(font.textWidth("AB"), a + b + 2);
    // Bytes that are not drawn are not measured either.
    EXPECT_FLOAT_EQ(font.textWidth("A\rB\t"), font.textWidth("AB"));
    EXPECT_FLOAT_EQ(font.textHeight("Ay"), std::max(font.charHeight('A'), font.charHeight('y')));
    EXPECT_FLOAT_EQ(font.textHeight(""), 0.0f);
}

TEST_F(FontFile, ALineBreakInOneLineDrawsNothingAndDoesNotMoveThePen) {
    Font font(32, 128, sans, 16, 256, 256);
    font.letterSpacing = 1.5f;
    std::vector<GlyphQuad> quads;
    const float end = font.layoutText(10, 20, "A\nB", 1, quads);
    const GlyphInfo& a = *font.glyph('A');
    const GlyphInfo& b = *font.glyph('B');
    EXPECT_FLOAT_EQ(end, 10 + a.advance + b.advance + 3);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].x0, 10 + a.left);
    EXPECT_FLOAT_EQ(quads[0].y0, 20 + a.bottom);
    EXPECT_FLOAT_EQ(quads[0].y1, 20 + a.top);
    EXPECT_FLOAT_EQ(quads[1].x0, 10 + a.advance + 1.5f + b.left);
    EXPECT_FLOAT_EQ(quads[0].u0, a.uLeft);
    EXPECT_FLOAT_EQ(quads[0].v1, a.vTop);
    // Scaling scales the glyphs and the advance, not the spacing.
    quads.clear();
    EXPECT_FLOAT_EQ(font.layoutText(0, 0, "AB", 2, quads), 2 * (a.advance + b.advance) + 3);
}

TEST_F(FontFile, RightAlignedAndCentredLinesEndAndCentreOnX) {
    Font font(32, 128, sans, 16, 256, 256);
    font.lineSpacing = 1.25f;
    for (auto alignment : {Font::Alignment::right, Font::Alignment::centre}) {
        std::vector<GlyphQuad> quads;
        font.layoutAligned(100, 50, "ab\nc", alignment, quads);
        ASSERT_EQ(quads.size(), 3u);
        const float first = font.textWidth("ab"), second = font.textWidth("c");
        const float shift = alignment == Font::Alignment::right ? 1.0f : 0.5f;
        const float startAb = quads[0].x0 - font.glyph('a')->left;
        const float startC = quads[2].x0 - font.glyph('c')->left;
        EXPECT_EQ(startAb, std::round(startAb)) << "lines start on whole pixels";
        EXPECT_NEAR(startAb + first * shift, 100, 0.5f);
        EXPECT_NEAR(startC + second * shift, 100, 0.5f);
        EXPECT_FLOAT_EQ((quads[0].y0 - font.glyph('a')->bottom) - (quads[2].y0 - font.glyph('c')->bottom),
                        font.lineHeight * 1.25f);
    }
}

struct WrapCase {
    const char* text;
    float width;  // in multiples of the width of "wwww"
    int lines;
};

class Wrapping : public FontFile, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, CountsTheLinesUsed) {
    Font font(32, 128, sans, 16, 256, 256);
    std::vector<GlyphQuad> quads;
    const float unit = font.textWidth("wwww");
    EXPECT_EQ(font.layoutWrapped(0, 0, GetParam().width * unit, GetParam().text, quads),
              GetParam().lines)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Wrapping,
    ::testing::Values(WrapCase{"ww", 1, 1},                  // one short word
                      WrapCase{"wwwwwwww", 1, 2},            // too wide: an empty line above it
                      WrapCase{"ww\nww", 3, 2},              // two paragraphs
                      WrapCase{"ww ww ww ww", 0.8f, 4},      // two words do not fit one line
                      WrapCase{"ww ww ww ww", 10, 1},        // all fit
                      WrapCase{"ww ww\n\nww", 10, 3}));      // an empty paragraph is a line

TEST_F(FontFile, WrappedWordsGoDownOneLineAtATime) {
    Font font(32, 128, sans, 16, 256, 256);
    std::vector<GlyphQuad> quads;
    const float unit = font.textWidth("ww");
    font.layoutWrapped(5, 100, unit * 1.2f, "ww ww", quads);
    ASSERT_EQ(quads.size(), 6u);  // two glyphs and a blank per word
    EXPECT_FLOAT_EQ(quads[0].y0, quads[1].y0);
    EXPECT_FLOAT_EQ(quads[0].y0 - quads[3].y0, font.lineHeight);
    EXPECT_FLOAT_EQ(quads[3].x0, quads[0].x0) << "the second line starts at x again";
}

}  // namespace
}  // namespace zelmora
