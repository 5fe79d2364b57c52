// A single-stroke capital and digit font for instrument dials, chart lettering and chalk, in
// the plain drafting style of 1950s instrument faces.
#pragma once

#include <string>
#include <vector>

#include "draw.h"

namespace zelmora::imagegen {

struct TextStyle {
    float height = 10;  // cap height in pixels
    float slant = 0;    // italic shear: x offset per unit of height above the baseline
    float spacing = 1.8f;  // gap between letters, in glyph units (the cap height is 6 units)
};

// The width in pixels of `text` set in `style`.
float textWidth(const std::string& text, const TextStyle& style);
// The strokes of `text`, its top-left corner at `topLeft`, turned by `degrees` about that corner.
std::vector<Segment> textStrokes(const std::string& text, Vec2 topLeft, const TextStyle& style,
                                 float degrees = 0);
// The strokes of `text` centred on `centre` (both ways).
std::vector<Segment> centredText(const std::string& text, Vec2 centre, const TextStyle& style);

}  // namespace zelmora::imagegen
