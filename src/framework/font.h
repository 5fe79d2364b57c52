// TrueType fonts rasterised with FreeType into one alpha sheet per font and size, drawn as one
// textured quad per character in a y-up pixel projection.
//
// Rasterising, packing and every measurement and layout happen without a GL context; the sheet
// is rasterised again, into pixels, only when it goes to the GL at the first draw. Text is a byte
// string, one character code per byte.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/texture.h"

namespace zelmora {

struct GlyphInfo {
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;  // the glyph's rectangle in the sheet
    float left = 0, top = 0, right = 0, bottom = 0;  // quad edges from the pen, y up, 0 = descender
    float advance = 0;
    float height = 0;
};

// One textured quad of laid-out text, corners in the order drawText sends them.
struct GlyphQuad {
    float x0, y0, x1, y1;  // left, bottom, right, top edges in pixels
    float u0, v0, u1, v1;  // uLeft, vBottom, uRight, vTop
};

// The glyphs do not fit the sheet; getFont catches it and tries a larger one.
class TextureSizeException : public std::runtime_error {
public:
    TextureSizeException() : std::runtime_error("Font sheet dimensions too small for chosen face.") {}
};

// A rendered glyph bitmap as the packer takes it (FreeType's grey and one-bit modes).
struct GlyphBitmap {
    enum class Mode { grey, mono, other };
    int width = 0;
    int rows = 0;
    int pitch = 0;  // bytes from one row to the next; negative for bottom-up bitmaps
    const uint8_t* buffer = nullptr;
    Mode mode = Mode::grey;
};

// Packs glyph bitmaps into rows of a zero-filled sheet, one empty column and row between them.
class FontSheetRenderer {
public:
    // Without pixels it only works out where each glyph goes (and whether all fit).
    enum Pixels { kept, positionsOnly };
    FontSheetRenderer(int width, int height, Pixels pixels = kept);
    struct Position {
        int x, y;
    };
    // Where the glyph went; throws TextureSizeException when it does not fit.
    Position addGlyph(const GlyphBitmap& bitmap);
    void newRow();
    // Hands the packed pixels over as an alpha image of the sheet's size.
    TextureImage takeImage();

    int width;
    int height;
    std::vector<uint8_t> pixels;  // width × height, row 0 first; empty for positions only
    int writePosition = 0;
    int cursorX = 0;
    int cursorY = 0;
    int rowHeight = 0;
};

// The next sheet size to try after one that was too small: 128×128, 256×128, 256×256, ...
struct SheetSize {
    int width, height;
};
SheetSize nextSheetSize(SheetSize tried);

class Font {
public:
    // Rasterises the range (clamped to 32..254) of the font at `path` to measure and place its
    // glyphs. Throws std::runtime_error for FreeType errors and TextureSizeException when the
    // sheet is too small. The sheet's pixels are rasterised again when it first goes to the GL:
    // a font never drawn holds none.
    Font(int firstChar, int lastChar, const std::string& path, int pixelSize, int sheetWidth,
         int sheetHeight);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    [[nodiscard]] float charWidth(char c) const;
    [[nodiscard]] float charHeight(char c) const;
    [[nodiscard]] float textWidth(std::string_view text) const;
    [[nodiscard]] float textHeight(std::string_view text) const;

    // One line; returns the pen's x after it. y is the line's bottom (the descender line).
    float drawText(float x, float y, std::string_view text, float scale);
    // One line scaled so that lineHeight becomes `height`.
    void drawTextScaled(float x, float y, std::string_view text, float height);
    // Each line (split at "\n") ends at x / is centred on x; later lines go downwards.
    void drawRightAligned(float x, float y, std::string_view text);
    void drawCentred(float x, float y, std::string_view text);
    // Word-wrapped paragraphs; returns the number of lines used.
    int drawWrapped(float x, float y, float width, std::string_view text);

    // The layouts the draw calls send, for measuring and for tests; each appends to `quads`.
    float layoutText(float x, float y, std::string_view text, float scale,
                     std::vector<GlyphQuad>& quads) const;
    enum class Alignment { right, centre };
    void layoutAligned(float x, float y, std::string_view text, Alignment alignment,
                       std::vector<GlyphQuad>& quads) const;
    int layoutWrapped(float x, float y, float width, std::string_view text,
                      std::vector<GlyphQuad>& quads) const;

    // Sends quads with the sheet bound (the current colour tints the text).
    void drawQuads(const std::vector<GlyphQuad>& quads);
    [[nodiscard]] const GlyphInfo* glyph(char c) const;
    // Deletes the sheet's GL name (shut-down only).
    void release() { texture.release(); }

    int glyphCount = 0;
    int firstChar = 0;
    int lastChar = 0;
    Texture texture;
    std::vector<GlyphInfo> glyphs;
    float lineHeight = 0;
    float lineSpacing = 1.0f;
    float letterSpacing = 0;
    int sheetWidth = 0;
    int sheetHeight = 0;
};

// The cached font of "fonts/" + file at that pixel size, built on a miss with sheets growing
// until the glyphs fit. Errors other than a small sheet are not caught.
Font* getFont(const std::string& file, int firstChar, int lastChar, int pixelSize);
// The same for a font at any path, cached under that path (tests and tools).
Font* getFontAtPath(const std::string& path, int firstChar, int lastChar, int pixelSize);

// The fonts in the cache, and how many of their sheets the GL holds: a sheet goes up at its
// font's first draw and stays for the run, so a font first drawn late in a flight (the large
// letters of a mission's result) adds one texture, once.
struct FontSheets {
    size_t fonts = 0;
    size_t uploaded = 0;
};
[[nodiscard]] FontSheets fontSheets();

// Empties the cache and deletes the sheets' GL names; call before the context goes.
void shutdownFonts();

}  // namespace zelmora
