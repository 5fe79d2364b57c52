// Float pixel buffers and the two file formats the game reads: PNG (true colour with or without
// alpha, written by libpng) and 24-bit BMP (written by the window library).
#pragma once

#include <string>
#include <vector>

namespace zelmora::imagegen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgb(float r, float g, float b, float a = 1);
// Straight-alpha interpolation of the colour channels and of alpha.
Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba scaled(const Rgba& c, float k);  // the colour channels only

class Image {
public:
    Image(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Wraps out-of-range coordinates, for tiling images.
    const Rgba& wrapped(int x, int y) const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Paints c over the pixel with the given coverage (0..1): straight-alpha "over".
    void blend(int x, int y, const Rgba& c, float coverage);
    // Lays c over the pixel's colour without touching its alpha (ink on opaque paper).
    void tint(int x, int y, const Rgba& c, float coverage);

    // Writes 8-bit RGB (withAlpha false) or RGBA PNG; returns false when the file cannot be written.
    bool writePng(const std::string& path, bool withAlpha) const;
    // Writes a 24-bit BMP from the red, green and blue channels.
    bool writeBmp(const std::string& path) const;

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// A float in [0, 1] to a byte, rounded.
unsigned char toByte(float v);

}  // namespace zelmora::imagegen
