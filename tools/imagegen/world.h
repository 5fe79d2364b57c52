// The world's images: the sky gradient, the rock detail that tiles over the islands and the
// height map of the cloud sea.
#pragma once

#include "image.h"

namespace zelmora::imagegen {

Image skyGradient();     // "gradient.png": zenith at the top row, nadir at the bottom
Image grit();            // "grit.png": 256 square, tiles seamlessly, mean grey near one half
Image cloudHeights();    // "new_terrain.bmp": 128 square, grey; black is 1000 below zero

// The cloud sea spans 150 km; the map's pixel grey r becomes r * 2000 / 256 - 1000 metres.
constexpr int cloudMapSize = 128;
constexpr float cloudMapSpan = 150000;

}  // namespace zelmora::imagegen
