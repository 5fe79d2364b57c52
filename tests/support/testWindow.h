// A real window with an OpenGL context for the window tests, and the back buffer read back.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/screen.h"
#include "framework/utils.h"

namespace zelmora {
class Camera;
}

namespace zelmora::testing {

// Opens (or resizes) the one SDL window of the test program with a double-buffered,
// non-multisampled context, so that read-back pixels are exactly what was drawn, GLEW loaded,
// blending on as the game has it, a pixel projection (origin bottom left, y up) and a black
// back buffer. The window stays open until the process ends (SDL allows one), so that what
// earlier tests cached keeps its context. Returns the window's Screen.
Screen openTestWindow(int32_t width = 640, int32_t height = 400);

// Clears the back buffer to `grey` and resets the projection to pixels.
void clearTestWindow(float grey = 0.0f);

// One pixel of the back buffer (read before any swap), RGBA, x from the left, y from the bottom.
std::array<uint8_t, 4> readPixel(int x, int y);
// A rectangle of the back buffer, RGBA rows from the bottom.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);

// The first GL error pending now, all of them drained (0 when none).
uint32_t takeGlError();
// What the driver counted of `what` (a query target: GL_PRIMITIVES_GENERATED, GL_SAMPLES_PASSED)
// while `draw` ran.
uint32_t countedByDriver(uint32_t what, const std::function<void()>& draw);

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
};

// The back buffer before the swap (the front buffer reads black), row 0 at the bottom.
class Pixels {
public:
    static Pixels readBack(const Screen& screen);
    [[nodiscard]] Pixel at(int32_t x, int32_t y) const { return data[size_t(y) * size_t(width) + x]; }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<Pixel> data;
};

// The back buffer read back and also kept as a picture of that name in the run directory (PNG
// when the name ends in ".png", BMP otherwise), for a reviewer to open.
Pixels keepPicture(const Screen& screen, const std::string& file);

// The window pixel (x right, y up from the bottom) at which a perspective camera set up by
// `Camera.apply` shows the world point p, worked out from the camera's own frame and field of
// view rather than from GL, so a test can check that the picture agrees with the camera.
[[nodiscard]] vector projectToPixel(const Camera& camera, const Screen& screen, vector p);

// The smallest rectangle holding every pixel for which `keep` is true; empty when none is.
struct PixelBox {
    int32_t left = 0, bottom = 0, right = -1, top = -1;
    [[nodiscard]] bool empty() const { return right < left; }
    [[nodiscard]] int32_t count() const { return empty() ? 0 : (right - left + 1) * (top - bottom + 1); }
};
// The same, looking only inside `area` (inclusive, y up).
template <typename Keep>
PixelBox boxWithin(const Pixels& pixels, PixelBox area, Keep keep) {
    PixelBox box{pixels.width, pixels.height, -1, -1};
    for (int32_t y = std::max(area.bottom, 0); y <= std::min(area.top, pixels.height - 1); ++y)
        for (int32_t x = std::max(area.left, 0); x <= std::min(area.right, pixels.width - 1); ++x)
            if (keep(pixels.at(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
    return box;
}
template <typename Keep>
PixelBox boxOf(const Pixels& pixels, Keep keep) {
    return boxWithin(pixels, {0, 0, pixels.width - 1, pixels.height - 1}, keep);
}

}  // namespace zelmora::testing
