// Chalk on a board: strokes laid down with a wobbling hand and a varying pressure, whose
// coverage is broken up by the tooth of the board. A sheet collects strokes and becomes white
// chalk on transparency (the game tints it) or is rubbed onto another picture.
#pragma once

#include <cstdint>
#include <vector>

#include "draw.h"
#include "image.h"

namespace zelmora::imagegen {

struct ChalkStyle {
    float width = 2.0f;      // stroke width in pixels
    float wobble = 0.35f;    // how far the hand strays sideways, in pixels
    float pressure = 1.0f;   // opacity of the stroke at its firmest
    float tooth = 0.45f;     // how much of the stroke the board's grain takes away (0 none)
};

class ChalkSheet {
public:
    ChalkSheet(int width, int height, uint32_t seed);

    void stroke(const Polyline& points, const ChalkStyle& style, bool closed = false);
    void strokes(const std::vector<Segment>& segments, const ChalkStyle& style);

    // White chalk on transparency, with a faint dust round the lines.
    Image picture() const;
    // Rubs the chalk onto `image` in `colour` (its alpha scales the chalk), from offset (x, y).
    void rubOnto(Image& image, const Rgba& colour, int x = 0, int y = 0) const;

private:
    float& at(int x, int y) { return coverage_[static_cast<size_t>(y) * width_ + x]; }
    float value(int x, int y) const { return coverage_[static_cast<size_t>(y) * width_ + x]; }
    float tooth(int x, int y) const;

    int width_, height_;
    uint32_t seed_;
    int strokeCount_ = 0;
    std::vector<float> coverage_;
    std::vector<float> toothAmount_;
};

// Points along a symmetric outline given as its right half, nose first, in unit coordinates
// (x: 0 on the centre line to 1 at the tip; y: 0 at the nose to 1 at the tail), mirrored into
// a closed loop and placed in a box of pixels.
Polyline mirroredOutline(const Polyline& rightHalf, Box box);
// Unit coordinates (as above, x from -1 to 1) placed in a box of pixels.
Polyline placed(const Polyline& unitPoints, Box box);

}  // namespace zelmora::imagegen
