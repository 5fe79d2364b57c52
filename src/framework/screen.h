// A drawing surface's size and shape, and the one-time window and OpenGL set-up.
#pragma once

#include <cstdint>
#include <string>

#include "framework/utils.h"

struct SDL_Surface;

namespace zelmora {

// A small value, always passed by copy: the window, the GUI space or an off-screen target.
struct Screen {
    int32_t width = 0;
    int32_t height = 0;
    // The shape used for projection.
    float aspect = nan32;
    // 0 at 4:3 or narrower, 1 at 16:10 or wider, linear between.
    float wideness = nan32;

    // An aspect of exactly 0 means width / height.
    void set(int32_t width, int32_t height, float aspect);
    // Opens the window at this size; throws when no video mode with OpenGL can be set, so that
    // nothing ever draws without a context.
    void openWindow(const std::string& caption, bool fullscreen) const;
    // Viewport over this screen's pixels and a 2D projection over virtualSize, or over this
    // screen itself when virtualSize.width is 0; origin bottom left, y up.
    void setOrtho(Screen virtualSize) const;
    // A pixel projection over this screen.
    void setOrtho() const;
};

float widenessOf(float aspect);

// A rectangle of a screen in its pixels from the bottom left, y up. A pixel belongs to it when
// the pixel's centre does.
struct ScreenRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    [[nodiscard]] bool empty() const { return !(left < right && bottom < top); }
};

// Filled by probeDesktop; width and height 0 when the probe did not run.
inline Screen desktop;
inline SDL_Surface* desktopSurface = nullptr;

// Learns the desktop's size from a full-screen mode of size 0 by 0.
void probeDesktop();
// Loads the extension entry points, logs what is missing and the point and line size ranges.
void checkExtensions();
// Point sprites or smooth points for the particles, once per frame.
void enablePointMode();

}  // namespace zelmora
