// An off-screen target: a frame buffer object with a colour texture and, for a picture of the
// world, a 24-bit depth buffer, both at the window's size where the driver takes textures of any
// size, else at the next powers of two.
#pragma once

#include <cstdint>
#include <string>

#include "framework/screen.h"

namespace zelmora {

// The size of the target for a window and the part of it the window covers. Padding to powers
// of two is only for drivers without non-power-of-two textures: it more than doubles the
// memory and the pixels every frame clears at 1280 by 800.
struct RenderTargetSize {
    int32_t textureWidth, textureHeight;
    float uMax, vMax;
};
[[nodiscard]] RenderTargetSize renderTargetSize(const Screen& window, bool anySizeOfTexture);

// Whether the current context has frame buffer objects (this loads the GL's entry points).
[[nodiscard]] bool offScreenTargetsAvailable();

// The status line for a frame buffer's completeness status.
std::string framebufferStatusText(uint32_t status);

class RTTHandler {
public:
    // Builds the target (the context must be current) and logs its status. A picture drawn
    // flat needs no depth buffer.
    explicit RTTHandler(const Screen& window, bool withDepth = true);
    RTTHandler(const RTTHandler&) = delete;
    RTTHandler& operator=(const RTTHandler&) = delete;
    ~RTTHandler() = default;  // GL objects go in release(), never in a destructor

    // From now on everything is drawn into the texture's lower-left window-sized part.
    void begin();
    // The same into a smaller lower-left part (never more than the target's own size).
    void begin(const Screen& part);
    // Back to the window. Without frame buffer objects the picture was drawn in the window,
    // and is copied into the texture now, so that whoever draws the texture shows it.
    void end(const Screen& window);
    void bindTexture();
    // The window's current picture becomes the lower-left part of the texture.
    void copyFromScreen(const Screen& window);
    // Deletes the GL objects (shut-down only).
    void release();

    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t depthBuffer = 0;
    Screen screen;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    float uMax = 0;
    float vMax = 0;
    // False when the driver has no frame buffer objects: begin and end then draw to the window
    // and copy from it.
    bool available = false;
};

}  // namespace zelmora
