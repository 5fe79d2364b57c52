#include "image.h"

#include <SDL/SDL.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// The image as 8-bit rows from the top, red first, with or without alpha.
std::vector<unsigned char> bytesOf(const Image& image, bool withAlpha) {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(image.width()) * image.height() * (withAlpha ? 4 : 3));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            bytes.push_back(toByte(p.r));
            bytes.push_back(toByte(p.g));
            bytes.push_back(toByte(p.b));
            if (withAlpha) bytes.push_back(toByte(p.a));
        }
    }
    return bytes;
}

}  // namespace

bool Image::writePng(const std::string& path, bool withAlpha) const {
    std::vector<unsigned char> bytes = bytesOf(*this, withAlpha);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width_);
    png.height = static_cast<png_uint_32>(height_);
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // libpng writes no time stamp of its own: the same pixels give the same file.
    return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

bool Image::writeBmp(const std::string& path) const {
    // The surface layout that the window library writes out as it stands: blue, green, red in
    // memory, which is the byte order of a 24-bit BMP.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 red = 0xff0000, blue = 0xff;
#else
    const Uint32 red = 0xff, blue = 0xff0000;
#endif
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
        SDL_CreateRGBSurface(SDL_SWSURFACE, width_, height_, 24, red, 0xff00, blue, 0),
        SDL_FreeSurface);
    if (!surface) return false;
    for (int y = 0; y < height_; ++y) {
        auto* row = static_cast<unsigned char*>(surface->pixels) + size_t(y) * surface->pitch;
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            row[3 * x] = toByte(p.b);
            row[3 * x + 1] = toByte(p.g);
            row[3 * x + 2] = toByte(p.r);
        }
    }
    return SDL_SaveBMP(surface.get(), path.c_str()) == 0;
}

}  // namespace zelmora::imagegen
