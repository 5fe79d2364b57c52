// Small images made in code, for the texture, sprite and height-map tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Surface;

namespace zelmora::testing {

struct Rgba {
    uint8_t r, g, b, a;
};

enum class ImageLayout {
    rgb24,   // red in the first byte
    bgr24,   // blue in the first byte (what BMP files load as)
    rgba32,  // red first, with alpha
    xrgb32,  // 32 bits without an alpha channel
    palette8 // 8-bit palette of up to 256 colours, made from the pixels' first colours
};

// A surface of that layout with the colour of every pixel given by `colour(x, y)` (y = 0 is
// the top row). Free it with SDL_FreeSurface.
SDL_Surface* makeSurface(int width, int height, ImageLayout layout,
                         const std::function<Rgba(int x, int y)>& colour);

// Writes the surface as a BMP file (creating folders) and frees it.
void writeBmp(const std::string& path, SDL_Surface* surface);

}  // namespace zelmora::testing
