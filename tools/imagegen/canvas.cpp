/*
 * Draws anti-aliased shapes, makes repeatable noise and writes pictures to files. A shape walks
 * the pixels of a box around itself, works out what share of each is covered and passes that to
 * blend, which clips and mixes; text and chalk strokes are built from lines and discs, and a
 * rectangle from a polygon. The noise functions use no canvas. Both writers turn colours into
 * bytes with the same rounding and assemble the whole file in memory before opening it.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <zlib.h>

namespace zelmora::imagegen {

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::blend(int x, int y, Colour c, float coverage) {
    // This test is what lets the shapes run over the canvas edge without clipping themselves.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Colour& d = at(x, y);
    // Colours are stored without their alpha multiplied in, so the mixed sum is divided by the new
    // alpha. Red at 0.5 over a fully transparent pixel stays pure red with alpha 0.5; without the
    // division it would turn dark. Over an opaque pixel the alpha stays 1.
    const float out = a + d.a * (1 - a);
    if (out <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
}

void Canvas::disc(float cx, float cy, float radius, Colour c, float softness) {
    const int x0 = static_cast<int>(cx - radius - softness - 1), x1 = static_cast<int>(cx + radius + softness + 1);
    const int y0 = static_cast<int>(cy - radius - softness - 1), y1 = static_cast<int>(cy + radius + softness + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge fades over `softness` pixels centred on the radius, so softness has to be
            // above zero. With radius 10 and softness 1, coverage is 1 at distance 9.5, 0.5 at 10
            // and 0 at 10.5.
            blend(x, y, c, std::clamp((radius - d) / softness + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Canvas::ring(float cx, float cy, float radius, float thickness, Colour c) {
    const float outer = radius + thickness / 2 + 1;
    for (int y = static_cast<int>(cy - outer); y <= static_cast<int>(cy + outer); ++y) {
        for (int x = static_cast<int>(cx - outer); x <= static_cast<int>(cx + outer); ++x) {
            // Distance from the circle itself, inside or outside. A thickness of 2 is solid up to
            // 0.5 pixels from it and gone at 1.5.
            const float d = std::abs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
            blend(x, y, c, std::clamp(thickness / 2 - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Colour c) {
    const float h = thickness / 2 + 1;
    // The lower limit on the squared length avoids dividing by zero: a line whose ends coincide
    // becomes a round dot.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = static_cast<int>(std::min(y0, y1) - h); y <= static_cast<int>(std::max(y0, y1) + h); ++y) {
        for (int x = static_cast<int>(std::min(x0, x1) - h); x <= static_cast<int>(std::max(x0, x1) + h); ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // The nearest point on the segment, as a fraction of its length. Clamping it gives
            // round ends: on a line from (0, 0) to (10, 0), a pixel centre at (12, 0) has t = 1
            // and is measured 2 pixels from the end.
            const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            const float d = std::hypot(px - t * dx, py - t * dy);
            blend(x, y, c, std::clamp(thickness / 2 - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Canvas::polygon(const std::vector<std::pair<float, float>>& p, Colour c) {
    // Four by four samples per pixel: enough edge smoothing for flat shapes.
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    // With no points the limits stay inside out, so the loops below do not run and nothing is
    // drawn.
    for (auto [x, y] : p) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    for (int y = static_cast<int>(minY) - 1; y <= static_cast<int>(maxY) + 1; ++y) {
        for (int x = static_cast<int>(minX) - 1; x <= static_cast<int>(maxX) + 1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float qx = x + (sx + 0.5f) / 4, qy = y + (sy + 0.5f) / 4;
                    bool in = false;
                    // j trails i by one and starts at the last point, which closes the outline.
                    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                        // Counts the edges to the right of the sample; an odd count means inside,
                        // so doubly covered areas of a self-crossing outline stay empty. The first
                        // test passes over level edges, which also keeps the division from meeting
                        // a zero height.
                        if ((p[i].second > qy) != (p[j].second > qy) &&
                            qx < (p[j].first - p[i].first) * (qy - p[i].second) / (p[j].second - p[i].second) + p[i].first) {
                            in = !in;
                        }
                    }
                    inside += in;
                }
            }
            // The share of the 16 samples that hit. A box side at x = 2.5 catches the samples at
            // 2.625 and 2.875 but not those at 2.125 and 2.375, so pixel column 2 gets 0.5.
            blend(x, y, c, inside / 16.0f);
        }
    }
}

void Canvas::rectangle(float x0, float y0, float x1, float y1, Colour c) {
    polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
}

namespace {
// Strokes of each glyph in a unit box, x right and y down.
const std::map<char, std::vector<std::array<float, 4>>>& strokes() {
    // Built on the first call and shared afterwards. Each entry is x0, y0, x1, y1, with y = 0 at
    // the top of the glyph.
    static const std::map<char, std::vector<std::array<float, 4>>> s = {
        {'0', {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}}},
        {'1', {{0.5f, 0, 0.5f, 1}, {0.2f, 0.2f, 0.5f, 0}}},
        {'2', {{0, 0, 1, 0}, {1, 0, 1, 0.5f}, {1, 0.5f, 0, 0.5f}, {0, 0.5f, 0, 1}, {0, 1, 1, 1}}},
        {'3', {{0, 0, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0.2f, 0.5f, 1, 0.5f}}},
        {'4', {{0, 0, 0, 0.5f}, {0, 0.5f, 1, 0.5f}, {1, 0, 1, 1}}},
        {'5', {{1, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0.5f, 1, 0.5f}, {1, 0.5f, 1, 1}, {1, 1, 0, 1}}},
        {'6', {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 0.5f}, {1, 0.5f, 0, 0.5f}}},
        {'7', {{0, 0, 1, 0}, {1, 0, 0.4f, 1}}},
        {'8', {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}, {0, 0.5f, 1, 0.5f}}},
        {'9', {{1, 0.5f, 0, 0.5f}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}}},
        {'-', {{0.1f, 0.5f, 0.9f, 0.5f}}},
        {'N', {{0, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 0}}},
        {'E', {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 1, 1}, {0, 0.5f, 0.7f, 0.5f}}},
        {'S', {{1, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0.5f, 1, 0.5f}, {1, 0.5f, 1, 1}, {1, 1, 0, 1}}},
        {'W', {{0, 0, 0.25f, 1}, {0.25f, 1, 0.5f, 0.4f}, {0.5f, 0.4f, 0.75f, 1}, {0.75f, 1, 1, 0}}},
        {'K', {{0, 0, 0, 1}, {1, 0, 0, 0.55f}, {0.3f, 0.4f, 1, 1}}},
        {'T', {{0, 0, 1, 0}, {0.5f, 0, 0.5f, 1}}},
        {'M', {{0, 1, 0, 0}, {0, 0, 0.5f, 0.6f}, {0.5f, 0.6f, 1, 0}, {1, 0, 1, 1}}},
    };
    return s;
}
}  // namespace

void Canvas::text(const std::string& s, float x, float y, float height, float thickness, Colour c) {
    const float w = height * 0.55f, advance = height * 0.8f;
    // Steps back half the distance between the first and last glyph, then half a glyph. Three
    // characters at height 10 have w = 5.5 and advance = 8, so they span x - 10.75 to x + 10.75.
    float cx = x - advance * (s.size() - 1) / 2 - w / 2;  // centred on x
    for (char ch : s) {
        auto it = strokes().find(ch);
        // A character without strokes, such as a space, draws nothing but still takes up its
        // advance.
        if (it != strokes().end()) {
            for (const auto& st : it->second) {
                line(cx + st[0] * w, y - height / 2 + st[1] * height, cx + st[2] * w,
                     y - height / 2 + st[3] * height, thickness, c);
            }
        }
        cx += advance;
    }
}

void Canvas::chalkLine(float x0, float y0, float x1, float y1, float thickness, Random& r) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    // One cluster of specks about every 1.5 pixels, both ends included, and at least three
    // clusters however short the stroke. A length of 30 gives 20 steps and 21 clusters of four
    // discs.
    const int steps = std::max(2, static_cast<int>(len / 1.5f));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float w = thickness * r.between(0.75f, 1.1f);
        const float px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t;
        // Chalk leaves grains: many small specks rather than one solid band.
        for (int k = 0; k < 4; ++k) {
            disc(px + r.between(-w, w) * 0.5f, py + r.between(-w, w) * 0.5f, w * 0.35f,
                 {1, 1, 1, r.between(0.35f, 0.8f)}, 1.2f);
        }
    }
}

float valueNoise(float x, float y, int period, uint32_t seed) {
    auto lattice = [&](int i, int j) {
        if (period > 0) {
            // The second remainder brings negative indices into range: with period 4, -1 becomes
            // 3. The noise therefore joins up with itself on both sides of zero.
            i = ((i % period) + period) % period;
            j = ((j % period) + period) % period;
        }
        // Hashes the cell in unsigned arithmetic, where overflow wraps by definition, so equal
        // inputs give equal values without a stored table.
        uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
    };
    // floor, not a plain cast, which would round towards zero and put -0.3 in cell 0 instead of
    // cell -1.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - xi, fy = y - yi;
    // Eased weights, level at both ends of a cell, so no creases show along the lattice lines.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = lattice(xi, yi), b = lattice(xi + 1, yi), c = lattice(xi, yi + 1), d = lattice(xi + 1, yi + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fractalNoise(float x, float y, int octaves, int period, uint32_t seed) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so the finer layers are not shrunken copies of the first.
        sum += amplitude * valueNoise(x, y, period, seed + o * 101);
        total += amplitude;
        x *= 2, y *= 2, amplitude *= 0.5f;
        // Doubled along with the coordinates, so each layer repeats over the same distance: period
        // 4 becomes 8 cells of half the size.
        if (period > 0) period *= 2;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the result between 0 and 1.
    // It needs at least one octave.
    return sum / total;
}

namespace {

// Values outside 0 to 1 are clamped before the cast, which would otherwise wrap; 0.5 gives 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

void chunk(std::string& out, const char* type, const std::string& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((n >> s) & 0xff);
    std::string body = std::string(type, 4) + data;
    out += body;
    // The checksum covers the type and the data but not the length, which is why these two are
    // joined in one string first. `type` has to have four characters.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((crc >> s) & 0xff);
}

}  // namespace

bool Canvas::writePng(const std::string& path, bool alpha) const {
    std::string raw;
    for (int y = 0; y < height_; ++y) {
        // Every row begins with a filter byte; 0 means the pixels follow as they are.
        raw += '\0';
        for (int x = 0; x < width_; ++x) {
            const Colour& c = pixels_[y * width_ + x];
            raw += static_cast<char>(byte(c.r));
            raw += static_cast<char>(byte(c.g));
            raw += static_cast<char>(byte(c.b));
            if (alpha) raw += static_cast<char>(byte(c.a));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        return false;
    }
    // compressBound gave the worst case, and compress2 has since set `size` to the bytes really
    // used. The unused tail has to go before the chunk's length is taken.
    packed.resize(size);
    std::string header;
    for (int v : {width_, height_}) {
        for (int s = 24; s >= 0; s -= 8) header += static_cast<char>((v >> s) & 0xff);
    }
    // 8 bits per channel, true colour with or without alpha: the texture loader takes only
    // three- and four-byte pixels.
    header += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n";
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", "");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose runs first, so the file is closed even after a short write, and an error that shows
    // up only on flushing still makes the result false.
    return std::fclose(f) == 0 && ok;
}

bool Canvas::writeBmp(const std::string& path) const {
    // Rounds each row up to a multiple of four bytes, as BMP requires: 5 pixels take 15 bytes and
    // are stored in 16.
    const int row = (width_ * 3 + 3) & ~3;
    const uint32_t size = 54 + row * height_;
    // Filled with zeros, so row padding and the header fields not set below need no writing.
    std::string file(size, '\0');
    // Writes the low n bytes of v with the lowest first, the opposite order to the PNG numbers
    // above.
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    file[0] = 'B', file[1] = 'M';
    // Pixels start at byte 54, after a 14-byte file header and a 40-byte picture header.
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, width_, 4), put(22, height_, 4);
    put(26, 1, 2), put(28, 24, 2), put(34, row * height_, 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour& c = pixels_[(height_ - 1 - y) * width_ + x];  // rows bottom-up
            const int at = 54 + y * row + x * 3;
            // BMP stores blue first. Alpha is dropped without mixing in a background, so a
            // half-transparent pixel is written in its full colour.
            file[at] = static_cast<char>(byte(c.b)), file[at + 1] = static_cast<char>(byte(c.g)),
            file[at + 2] = static_cast<char>(byte(c.r));
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace zelmora::imagegen
