// A floating-point RGBA canvas with the few anti-aliased drawing operations the game's images
// need, and writers for true-colour PNG and 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelmora::imagegen {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// Our own small generator: the same pictures on every build and machine.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    float between(float a, float b) { return a + (b - a) * next(); }

private:
    uint32_t state_;
};

class Canvas {
public:
    Canvas(int width, int height, Colour fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[y * width_ + x]; }
    Colour get(int x, int y) const { return pixels_[y * width_ + x]; }

    // Source-over blending of a colour at a pixel with a coverage from 0 to 1.
    void blend(int x, int y, Colour c, float coverage);
    // Every drawing call takes coordinates in pixels, y downwards, pixel centres at +0.5.
    void disc(float cx, float cy, float radius, Colour c, float softness = 1);
    void ring(float cx, float cy, float radius, float thickness, Colour c);
    void line(float x0, float y0, float x1, float y1, float thickness, Colour c);
    void polygon(const std::vector<std::pair<float, float>>& points, Colour c);
    void rectangle(float x0, float y0, float x1, float y1, Colour c);
    // Digits, a minus sign and a few letters in strokes, for the instrument faces.
    void text(const std::string& s, float x, float y, float height, float thickness, Colour c);
    // A chalk stroke: grainy, slightly uneven in width.
    void chalkLine(float x0, float y0, float x1, float y1, float thickness, Random& r);

    bool writePng(const std::string& path, bool alpha) const;
    bool writeBmp(const std::string& path) const;

private:
    int width_, height_;
    std::vector<Colour> pixels_;
};

// Smooth value noise that repeats every `period` lattice cells (0 for no wrap), in [0, 1].
float valueNoise(float x, float y, int period, uint32_t seed);
float fractalNoise(float x, float y, int octaves, int period, uint32_t seed);

}  // namespace zelmora::imagegen
