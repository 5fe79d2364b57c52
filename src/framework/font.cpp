/*
 * Turns a range of characters from a font file into an alpha sheet plus per-glyph metrics, and
 * turns strings into textured quads drawn with fixed-function GL. A cache lookup that misses
 * builds a Font, retrying with larger sheets until the packer stops throwing. The constructor's
 * pass over the glyphs stores only metrics and sheet places; a second identical pass makes the
 * pixels when the texture asks for them, so both passes must agree on size, range and order. The
 * layout methods only append quads and need no GL context, while drawQuads does. The cache owns
 * the fonts, and the pointers it gives out last until shutdownFonts.
 */
#include "framework/font.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace zelmora {

namespace {

// Beyond this the sheet would no longer be a texture any driver takes; stop retrying.
constexpr int largestSheet = 8192;

// FreeType's own table of its error messages, expanded from its error list as its
// documentation shows (the library is built without FT_Error_String's strings).
struct FreeTypeError {
    int code;
    const char* message;
};
#undef FTERRORS_H_
// Each list entry becomes one initialiser of the table, dropping the symbolic name e. Undefining
// the header's include guard above lets the list expand again although FreeType's main header has
// already pulled it in.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const FreeTypeError freeTypeErrors[] =
#include FT_ERRORS_H

std::string describeFreeTypeError(FT_Error code) {
    // The null message ends the table, not code 0, because FreeType's list has an entry of its own
    // for 0.
    for (const FreeTypeError* e = freeTypeErrors; e->message; ++e)
        if (e->code == code) return std::string(e->message) + " (FreeType error " + std::to_string(code) + ")";
    return "FreeType error " + std::to_string(code);
}

// The player sees this as the game's last words: it names the file and what was wrong with it.
[[noreturn]] void freetypeFailed(FT_Error code, const std::string& path) {
    throw std::runtime_error("Could not load font " + path + ": " + describeFreeTypeError(code));
}

// FT_Library and FT_Face are themselves pointer types, so the handles below strip the pointer and
// let these deleters call FreeType's own release functions.
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

GlyphBitmap fromFreeType(const FT_Bitmap& bitmap) {
    GlyphBitmap result;
    result.width = static_cast<int>(bitmap.width);
    result.rows = static_cast<int>(bitmap.rows);
    result.pitch = bitmap.pitch;
    // Borrowed, not copied: the bytes belong to the face's glyph slot, and the next glyph loaded
    // from that face replaces them. The result has to be used before then.
    result.buffer = bitmap.buffer;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        result.mode = GlyphBitmap::Mode::grey;
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        result.mode = GlyphBitmap::Mode::mono;
    } else {
        result.mode = GlyphBitmap::Mode::other;
    }
    return result;
}

// FreeType's 26.6 fixed point counts 64ths of a pixel, so 96 becomes 1.5.
float fromFixed(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

// Declared in this order so that the face is released before its library, on success and on
// every error alike.
struct OpenFace {
    LibraryHandle library;
    FaceHandle face;
};

// Each raw handle goes into its owner as soon as it exists, so a throw from a later call still
// releases what was opened before it.
OpenFace openFace(const std::string& path, int pixelSize) {
    OpenFace result;
    FT_Library rawLibrary = nullptr;
    if (FT_Error e = FT_Init_FreeType(&rawLibrary)) freetypeFailed(e, path);
    result.library.reset(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_Error e = FT_New_Face(result.library.get(), path.c_str(), 0, &rawFace)) freetypeFailed(e, path);
    result.face.reset(rawFace);
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Error e = FT_Set_Pixel_Sizes(rawFace, 0, pixelSize)) freetypeFailed(e, path);
    return result;
}

// The slot returned is the face's only one and is overwritten by the next call. A character the
// font lacks is no error: FreeType loads the font's missing-glyph shape for it.
FT_GlyphSlot renderedGlyph(const OpenFace& loaded, int c, const std::string& path) {
    if (FT_Error e = FT_Load_Char(loaded.face.get(), static_cast<FT_ULong>(c), FT_LOAD_RENDER)) freetypeFailed(e, path);
    return loaded.face->glyph;
}

// The sheet of the range as the font's constructor placed it: the same glyphs rendered in the
// same order fall on the same places.
TextureImage renderSheet(const std::string& path, int pixelSize, int first, int last, int width, int height) {
    // The font file is read again here, so it must still be there, unchanged, when the sheet is
    // first uploaded.
    const OpenFace loaded = openFace(path, pixelSize);
    FontSheetRenderer sheet(width, height);
    for (int c = first; c <= last; ++c) sheet.addGlyph(fromFreeType(renderedGlyph(loaded, c, path)->bitmap));
    return sheet.takeImage();
}

// Empty parts are kept: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty part.
// Blank lines therefore still take up a line in the layouts. The parts are views into text and
// must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::map<std::pair<std::string, int>, std::unique_ptr<Font>>& fontCache() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<Font>> cache;
    return cache;
}

}  // namespace

FontSheetRenderer::FontSheetRenderer(int width_, int height_, Pixels kept_)
    : width(width_), height(height_), pixels(kept_ == kept ? static_cast<size_t>(width_) * height_ : 0, 0) {}

FontSheetRenderer::Position FontSheetRenderer::addGlyph(const GlyphBitmap& bitmap) {
    const int bw = bitmap.width;
    const int br = bitmap.rows;
    // After a glyph that ends flush with the right edge, cursorX is width + 1 and the room left is
    // -1, so even an empty glyph starts a new row.
    if (width - cursorX < bw) newRow();
    // Tested again after the possible new row: a failure now means the glyph is wider than the
    // whole sheet or the rows have run out of height.
    if (width - cursorX < bw || height - cursorY < br) throw TextureSizeException();
    // Glyphs without pixels, such as a space, pass in any mode because nothing will be copied from
    // them.
    if (bw > 0 && br > 0 && bitmap.mode == GlyphBitmap::Mode::other) {
        throw std::runtime_error("Unknown glyph bitmap format.");
    }
    if (bw > 0 && br > 0 && !pixels.empty()) {
        for (int row = 0; row < br; ++row) {
            // With a negative pitch the buffer starts at the bottom row. For 3 rows and a pitch of
            // -4, rows 0, 1 and 2 are read from offsets 8, 4 and 0, so the sheet gets the top row
            // first either way.
            const uint8_t* source = bitmap.pitch >= 0
                                        ? bitmap.buffer + row * bitmap.pitch
                                        : bitmap.buffer + (br - 1 - row) * -bitmap.pitch;
            uint8_t* target = pixels.data() + writePosition + static_cast<size_t>(row) * width;
            if (bitmap.mode == GlyphBitmap::Mode::grey) {
                std::memcpy(target, source, bw);
            } else {
                for (int column = 0; column < bw; ++column) {
                    // The leftmost pixel is the highest bit of a byte: column 10 is byte 1 shifted
                    // right by 5.
                    const bool set = (source[column / 8] >> (7 - column % 8)) & 1;
                    target[column] = set ? 255 : 0;
                }
            }
        }
    }
    const Position position{cursorX, cursorY};
    cursorX += bw + 1;
    // Moves in step with cursorX, so that writePosition stays cursorY * width + cursorX, the index
    // of the next glyph's top left pixel.
    writePosition += bw + 1;
    rowHeight = std::max(rowHeight, br);
    return position;
}

void FontSheetRenderer::newRow() {
    cursorX = 0;
    // The tallest glyph of the finished row sets the step: after a row at y 0 whose tallest glyph
    // has 14 rows, the next one starts at 15.
    cursorY += rowHeight + 1;
    rowHeight = 0;
    if (cursorY >= height) throw TextureSizeException();
    writePosition = cursorY * width;
}

TextureImage FontSheetRenderer::takeImage() {
    TextureImage image;
    image.width = image.imageWidth = width;
    image.height = image.imageHeight = height;
    image.components = 1;
    image.order = PixelOrder::alpha;
    image.pixels = std::move(pixels);
    // A moved-from vector has no promised content; clearing it makes sure that the renderer holds
    // no pixels and would only work out positions from here on.
    pixels.clear();
    return image;
}

SheetSize nextSheetSize(SheetSize tried) {
    if (tried.height >= tried.width) return {tried.width * 2, tried.height};
    return {tried.width, tried.height * 2};
}

Font::Font(int firstChar_, int lastChar_, const std::string& path, int pixelSize,
           int sheetWidth_, int sheetHeight_)
    : sheetWidth(sheetWidth_), sheetHeight(sheetHeight_) {
    const OpenFace loaded = openFace(path, pixelSize);
    const FT_Face face = loaded.face.get();

    // A request for 0 to 255 becomes 32 to 254, which is 223 glyphs. A range that ends up reversed
    // gives no glyphs, and glyph() then returns null for each character.
    lastChar = std::min(lastChar_, 254);
    firstChar = std::max(firstChar_, 32);
    glyphCount = std::max(0, lastChar - firstChar + 1);
    glyphs.resize(glyphCount);

    // The scale is 16.16 fixed point from font units to 26.6 pixels. With 2048 units per em at 16
    // pixels it is 32768, so a descender of -512 becomes -256, or -4 pixels.
    const FT_Fixed yScale = face->size->metrics.y_scale;
    const float descender = fromFixed(FT_MulFix(face->descender, yScale));
    if (FT_IS_SCALABLE(face)) {
        lineHeight = fromFixed(FT_MulFix(face->height, yScale));
    } else if (face->num_fixed_sizes > 0) {
        lineHeight = static_cast<float>(face->available_sizes[0].height);
    } else {
        lineHeight = static_cast<float>(pixelSize);
    }

    // Without pixels, trying a sheet that turns out too small costs no sheet memory.
    FontSheetRenderer sheet(sheetWidth, sheetHeight, FontSheetRenderer::positionsOnly);
    const float w = static_cast<float>(sheetWidth);
    const float h = static_cast<float>(sheetHeight);
    for (int c = firstChar; c <= lastChar; ++c) {
        const FT_GlyphSlot slot = renderedGlyph(loaded, c, path);
        const FontSheetRenderer::Position at = sheet.addGlyph(fromFreeType(slot->bitmap));
        const float bw = static_cast<float>(slot->bitmap.width);
        const float br = static_cast<float>(slot->bitmap.rows);
        GlyphInfo& g = glyphs[c - firstChar];
        // Half a texel of margin on every side.
        g.uLeft = (static_cast<float>(at.x) - 0.5f) / w;
        g.vTop = (static_cast<float>(at.y) - 0.5f) / h;
        // The extra 1 is the two half texels together. A glyph 10 wide at x 11 covers texels 11 to
        // 20 and gets u from 10.5 / w to 21.5 / w, which reaches into the empty column but not
        // into the next glyph.
        g.uRight = g.uLeft + (bw + 1.0f) / w;
        g.vBottom = g.vTop + (br + 1.0f) / h;
        g.left = fromFixed(slot->metrics.horiBearingX);
        g.right = bw + g.left;
        // The bearing is measured from the baseline, and subtracting the negative descender moves
        // the origin down to the descender line. With a bearing of 12, a descender of -4 and a
        // height of 12, top is 16 and bottom is 4, the baseline.
        g.top = fromFixed(slot->metrics.horiBearingY) - descender;
        g.bottom = g.top - fromFixed(slot->metrics.height);
        g.advance = fromFixed(slot->advance.x);
        g.height = fromFixed(slot->metrics.height);
    }
    TextureSampling sampling;
    sampling.alphaSheet = true;
    // The clamped bounds are copied for the lambda, which captures values and not this. They must
    // be the ones used in the loop above, or the glyphs would land elsewhere than the stored
    // texture coordinates say.
    const int first = firstChar, last = lastChar;
    texture.setImageMaker(
        sheetWidth, sheetHeight,
        [path, pixelSize, first, last, width = sheetWidth, height = sheetHeight] {
            return renderSheet(path, pixelSize, first, last, width, height);
        },
        sampling);
}

const GlyphInfo* Font::glyph(char c) const {
    // Where char is signed, byte 0xE9 would be -23 and fail the range test; through unsigned char
    // it is 233.
    const int code = static_cast<unsigned char>(c);
    if (code < firstChar || code > lastChar) return nullptr;
    return &glyphs[code - firstChar];
}

float Font::charWidth(char c) const {
    const GlyphInfo* g = glyph(c);
    return g ? g->advance : 0.0f;
}

float Font::charHeight(char c) const {
    const GlyphInfo* g = glyph(c);
    return g ? g->height : 0.0f;
}

float Font::textWidth(std::string_view text) const {
    // Measured as drawText draws: characters it skips neither advance nor add spacing, so that
    // centred and right-aligned text lines up also when it holds such bytes.
    float width = 0;
    for (char c : text) {
        if (glyph(c)) width += charWidth(c) + letterSpacing;
    }
    // The loop adds spacing after each glyph, and the last one's is taken off: three glyphs with
    // advance 8 and spacing 2 measure 28, while layoutText moves the pen by 30.
    return width - letterSpacing;
}

float Font::textHeight(std::string_view text) const {
    float height = 0;
    for (char c : text) height = std::max(height, charHeight(c));
    return height;
}

float Font::layoutText(float x, float y, std::string_view text, float s,
                       std::vector<GlyphQuad>& quads) const {
    for (char c : text) {
        const GlyphInfo* g = glyph(c);
        if (!g) continue;
        // The lower edge goes with vBottom because y grows upwards on the screen while rows grow
        // downwards in the sheet.
        quads.push_back({x + g->left * s, y + g->bottom * s, x + g->right * s, y + g->top * s,
                         g->uLeft, g->vBottom, g->uRight, g->vTop});
        // The spacing is in unscaled pixels: advance 8 at scale 2 with spacing 1 moves the pen by
        // 17.
        x += g->advance * s + letterSpacing;
    }
    return x;
}

void Font::layoutAligned(float x, float y, std::string_view text, Alignment alignment,
                         std::vector<GlyphQuad>& quads) const {
    for (std::string_view line : split(text, '\n')) {
        const float w = textWidth(line);
        const float start = alignment == Alignment::right ? x - w : x - w / 2;
        layoutText(std::round(start), y, line, 1.0f, quads);
        y -= lineHeight * lineSpacing;
    }
}

int Font::layoutWrapped(float x, float y, float width, std::string_view text,
                        std::vector<GlyphQuad>& quads) const {
    const float limit = x + width;
    float penX = x;
    float penY = y;
    int lines = 0;
    auto newLine = [&] {
        penX = x;
        penY -= lineHeight * lineSpacing;
        ++lines;
    };
    for (std::string_view paragraph : split(text, '\n')) {
        for (std::string_view word : split(paragraph, ' ')) {
            // The trailing space is not part of the test. With x 0, width 100 and the pen at 60, a
            // word 40 wide stays and one 41 wide moves down. Words are not cut, so one wider than
            // the width sticks out on the right.
            if (penX + textWidth(word) > limit) newLine();
            penX = layoutText(penX, penY, word, 1.0f, quads);
            // Runs of spaces survive: split gives an empty word between two of them, and each word
            // is followed by its own space.
            penX = layoutText(penX, penY, " ", 1.0f, quads);
        }
        // Ending each paragraph this way also counts its last line, so "a\nb" returns 2 when
        // nothing wraps and an empty text returns 1.
        newLine();
    }
    return lines;
}

void Font::drawQuads(const std::vector<GlyphQuad>& quads) {
    glEnable(GL_TEXTURE_2D);
    // Comes before the test for empty quads, so drawing an empty string also uploads the sheet.
    // The drawing below relies on both branches leaving the sheet bound.
    if (!texture.uploaded() || texture.hasPendingImage()) {
        const uint32_t error = texture.upload();
        if (error != GL_NO_ERROR) {
            throw std::runtime_error("Could not allocate font texture with size " +
                                     std::to_string(sheetWidth) + "x" +
                                     std::to_string(sheetHeight) + ". Error code " +
                                     std::to_string(error) + ".");
        }
    } else {
        texture.bind();
    }
    // Blending and the modulate mode stay on afterwards. The blend function is not set here, so
    // the caller's applies.
    glEnable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (!quads.empty()) {
        // Corners as drawText gives them: lower left, upper left, upper right, lower right.
        std::vector<float> data;
        data.reserve(quads.size() * 16);
        for (const GlyphQuad& q : quads) {
            const float corners[16] = {q.x0, q.y0, q.u0, q.v0, q.x0, q.y1, q.u0, q.v1,
                                       q.x1, q.y1, q.u1, q.v1, q.x1, q.y0, q.u1, q.v0};
            data.insert(data.end(), corners, corners + 16);
        }
        // With a buffer object bound, GL would take the pointers below as offsets into it instead
        // of addresses in data. The test guards the call, whose entry point exists only with the
        // extension.
        if (GLEW_ARB_vertex_buffer_object) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Each vertex is x, y, u, v, 16 bytes in all, with the texture coordinates two floats in.
        // GL reads data only at glDrawArrays, so the vector must live and stay unresized until
        // then.
        glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), data.data());
        glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), data.data() + 2);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() * 4));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_TEXTURE_2D);
}

float Font::drawText(float x, float y, std::string_view text, float scale) {
    std::vector<GlyphQuad> quads;
    const float end = layoutText(x, y, text, scale, quads);
    drawQuads(quads);
    return end;
}

void Font::drawTextScaled(float x, float y, std::string_view text, float height) {
    glPushMatrix();
    glTranslatef(x, y, 0);
    // With a lineHeight of 20, a height of 30 scales by 1.5. The matrix does the scaling, so
    // letterSpacing grows as well, unlike with drawText's own scale argument.
    const float s = height / lineHeight;
    glScalef(s, s, 1);
    drawText(0, 0, text, 1.0f);
    glPopMatrix();
}

void Font::drawRightAligned(float x, float y, std::string_view text) {
    std::vector<GlyphQuad> quads;
    layoutAligned(x, y, text, Alignment::right, quads);
    drawQuads(quads);
}

void Font::drawCentred(float x, float y, std::string_view text) {
    std::vector<GlyphQuad> quads;
    layoutAligned(x, y, text, Alignment::centre, quads);
    drawQuads(quads);
}

int Font::drawWrapped(float x, float y, float width, std::string_view text) {
    std::vector<GlyphQuad> quads;
    const int lines = layoutWrapped(x, y, width, text, quads);
    drawQuads(quads);
    return lines;
}

Font* getFontAtPath(const std::string& path, int firstChar, int lastChar, int pixelSize) {
    auto& cache = fontCache();
    const auto key = std::make_pair(path, pixelSize);
    // The range of characters is not part of the key: a hit returns the font with the range given
    // when it was built.
    if (auto found = cache.find(key); found != cache.end()) return found->second.get();
    SheetSize size{128, 128};
    std::unique_ptr<Font> font;
    for (;;) {
        try {
            font = std::make_unique<Font>(firstChar, lastChar, path, pixelSize, size.width,
                                          size.height);
            break;
        } catch (const TextureSizeException&) {
            // Growth stops only when both sides are at the limit. From 128×128 that is 12 steps,
            // so 8192×8192 is still tried once before the exception goes to the caller.
            if (size.width >= largestSheet && size.height >= largestSheet) throw;
            size = nextSheetSize(size);
        }
    }
    // Taken before the move, which leaves font null. The cache is filled only after a successful
    // build, so a failed load leaves no entry and the next request tries again.
    Font* result = font.get();
    cache[key] = std::move(font);
    return result;
}

Font* getFont(const std::string& file, int firstChar, int lastChar, int pixelSize) {
    // The prefix becomes part of the key, so asking getFontAtPath for the same "fonts/" path
    // shares the entry.
    return getFontAtPath("fonts/" + file, firstChar, lastChar, pixelSize);
}

FontSheets fontSheets() {
    FontSheets sheets;
    for (const auto& [key, font] : fontCache()) {
        ++sheets.fonts;
        sheets.uploaded += font->texture.uploaded();
    }
    return sheets;
}

void shutdownFonts() {
    // The names are released while the fonts still exist; clearing then destroys them, and
    // pointers from getFont must not be used any more. A later request would build its font anew.
    for (auto& [key, font] : fontCache()) font->release();
    fontCache().clear();
}

}  // namespace zelmora
