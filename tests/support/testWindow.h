// A real SDL OpenGL window for window tests (run under the test runner's private X server).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelmora::testing {

// Opens the one window of the process (SDL allows one) at that size with a GL context and GLEW
// loaded, blending on as the game has it, a pixel projection (origin bottom left, y up) and a
// black back buffer. Later calls with another size set the video mode again. The window stays
// open until the process ends, so that textures, fonts and shaders cached by earlier tests keep
// their context; a test that wants fresh caches calls the framework's shut-down functions.
void openTestWindow(int width = 640, int height = 400);

// Clears the back buffer to `grey` and resets the projection to pixels.
void clearTestWindow(float grey = 0.0f);

// One pixel of the back buffer (read before any swap), RGBA, x from the left, y from the bottom.
std::array<uint8_t, 4> readPixel(int x, int y);
// A rectangle of the back buffer, RGBA rows from the bottom.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);

// The GL errors pending now, drained (0 when none).
uint32_t takeGlError();

}  // namespace zelmora::testing
