#include "image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zelmora::imagegen {

Rgba rgb(float r, float g, float b, float a) { return {r, g, b, a}; }

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Rgba scaled(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

const Rgba& Image::wrapped(int x, int y) const {
    x = ((x % width_) + width_) % width_;
    y = ((y % height_) + height_) % height_;
    return at(x, y);
}

void Image::blend(int x, int y, const Rgba& c, float coverage) {
    if (!inside(x, y)) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Rgba& d = at(x, y);
    const float out = a + d.a * (1 - a);
    if (out <= 0) return;
    const float keep = d.a * (1 - a);
    d.r = (c.r * a + d.r * keep) / out;
    d.g = (c.g * a + d.g * keep) / out;
    d.b = (c.b * a + d.b * keep) / out;
    d.a = out;
}

void Image::tint(int x, int y, const Rgba& c, float coverage) {
    if (!inside(x, y)) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    Rgba& d = at(x, y);
    d.r += (c.r - d.r) * a;
    d.g += (c.g - d.g) * a;
    d.b += (c.b - d.b) * a;
}

namespace {

using Bytes = std::vector<unsigned char>;

void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void putLittle(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

bool writeAll(const std::string& path, const Bytes& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

}  // namespace

bool Image::writePng(const std::string& path, bool withAlpha) const {
    const int channels = withAlpha ? 4 : 3;
    // Each row starts with filter type 0 (none): simple, and deflate still packs the smooth art.
    Bytes raw;
    raw.reserve(static_cast<size_t>(height_) * (width_ * channels + 1));
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            raw.push_back(toByte(p.r));
            raw.push_back(toByte(p.g));
            raw.push_back(toByte(p.b));
            if (withAlpha) raw.push_back(toByte(p.a));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    putBig32(header, static_cast<uint32_t>(width_));
    putBig32(header, static_cast<uint32_t>(height_));
    header.push_back(8);                      // bits per channel
    header.push_back(withAlpha ? 6 : 2);      // colour type: RGBA or RGB
    header.push_back(0);                      // deflate
    header.push_back(0);                      // adaptive filtering
    header.push_back(0);                      // not interlaced
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return writeAll(path, out);
}

bool Image::writeBmp(const std::string& path) const {
    const int rowBytes = (width_ * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * height_;
    Bytes out = {'B', 'M'};
    putLittle(out, 54 + dataSize, 4);
    putLittle(out, 0, 4);
    putLittle(out, 54, 4);
    putLittle(out, 40, 4);  // BITMAPINFOHEADER
    putLittle(out, static_cast<uint32_t>(width_), 4);
    putLittle(out, static_cast<uint32_t>(height_), 4);  // positive: rows stored bottom-up
    putLittle(out, 1, 2);
    putLittle(out, 24, 2);
    putLittle(out, 0, 4);  // no compression
    putLittle(out, dataSize, 4);
    putLittle(out, 2835, 4);  // 72 dpi
    putLittle(out, 2835, 4);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            out.push_back(toByte(p.b));
            out.push_back(toByte(p.g));
            out.push_back(toByte(p.r));
        }
        for (int pad = width_ * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return writeAll(path, out);
}

}  // namespace zelmora::imagegen
