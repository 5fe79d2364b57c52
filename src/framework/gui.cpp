#include "framework/gui.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/input.h"
#include "framework/shaders.h"

namespace zelmora {

namespace {

// A window of no size (a resolution that did not parse) still gets a GUI of finite numbers:
// at least one pixel each way, and the window's own shape when its aspect is no shape at all.
struct WindowShape {
    int32_t width, height;
    float aspect;
};

WindowShape usableShape(Screen window) {
    WindowShape shape{std::max(window.width, 1), std::max(window.height, 1), window.aspect};
    if (!std::isfinite(shape.aspect) || shape.aspect <= 0.0f)
        shape.aspect = static_cast<float>(shape.width) / static_cast<float>(shape.height);
    return shape;
}

// The width is truncated; the small allowance keeps an aspect that is a rounded quotient
// (1366 / 768) from losing a whole pixel to the rounding.
int32_t guiPixelWidth(const WindowShape& shape) {
    const double width = std::floor(static_cast<double>(shape.height) * shape.aspect + 1e-3);
    return static_cast<int32_t>(std::clamp(width, 1.0, static_cast<double>(INT32_MAX)));
}

}  // namespace

void initGui(Screen window) {
    const WindowShape shape = usableShape(window);
    screenPixelWidth = static_cast<float>(shape.width);
    screenPixelHeight = static_cast<float>(shape.height);
    guiScreen.set(guiPixelWidth(shape), shape.height, 0.0f);
    guiWidth = guiScreen.aspect * guiHeight;
    guiTop = 0.0f;
    guiBottom = guiHeight;
    guiFullLeft = 0.0f;
    guiFullRight = guiWidth;
    centreColumnWidth = 534.0f;
    guiLeft = (guiWidth - centreColumnWidth) / 2;
    guiCentreX = guiWidth / 2;
    guiCentreY = guiHeight / 2;
    leftMarginCentre = (guiFullLeft + guiLeft) / 2;
    pixelsPerUnit = static_cast<float>(guiScreen.width) / guiWidth;
    guiWideness = guiScreen.wideness;
}

int32_t toPixels(float units) {
    const double pixels = static_cast<double>(units) * pixelsPerUnit;
    if (!std::isfinite(pixels)) return 0;
    const double inRange = std::clamp(pixels, double(INT32_MIN), double(INT32_MAX));
    return static_cast<int32_t>(std::round(inRange));
}

float fromPixels(float pixels) { return pixels / pixelsPerUnit; }

GuiPoint mouseInGuiPixels() {
    return {static_cast<float>(guiScreen.width) * mouseX / screenPixelWidth,
            static_cast<float>(guiScreen.height) * mouseY / screenPixelHeight};
}

void setColour(const Colour& c) { glColor4f(c.r, c.g, c.b, c.a); }

void warpMouse(int32_t x, int32_t y) {
    SDL_WarpMouse(static_cast<Uint16>(std::clamp(x, 0, 65535)),
                  static_cast<Uint16>(std::clamp(y, 0, 65535)));
}

void showCursor() { SDL_ShowCursor(SDL_ENABLE); }

void hideCursor() {
    SDL_ShowCursor(SDL_DISABLE);
    ignoreNextMotion = true;
}

void Gui::render(const Screen& window) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    useNoShader();
    window.setOrtho(guiScreen);
    draw();
}

}  // namespace zelmora
