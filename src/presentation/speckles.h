// Dust motes that hang still in the air round the camera, so that the motion shows with nothing
// else near: 500 random points in a cell of 300 m, 27 copies of the cell in one static vertex
// buffer, and the block moved in whole cells so that it always surrounds the camera while every
// mote stays put in the world.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Camera;
struct Screen;

class Speckles {
public:
    static constexpr int32_t pointsPerCell = 500;
    static constexpr int32_t cellCount = 27;

    // The points need no GL; the buffer is made at the first draw.
    Speckles();
    Speckles(const Speckles&) = delete;
    Speckles& operator=(const Speckles&) = delete;
    ~Speckles() = default;  // the buffer goes with `release`, never here

    // In whatever colour is current, with the depth test as the caller left it.
    void draw(const Camera& camera, const Screen& screen);
    // Deletes the buffer (shut-down only, with the context still current).
    void release();

    std::vector<float> basePoints;  // the 500 points of one cell, x, y, z each
    std::vector<float> vertices;    // the 27 cells, i outermost, k innermost
    float cellSize = 300;
    uint32_t buffer = 0;
};

// Where the block goes: centred on the cell that holds the point one cell ahead of the camera,
// moved in whole cells only.
[[nodiscard]] vector speckleBlockOffset(vector position, vector forward, float cellSize);
// Point size in pixels for a window width: 9.6 at 640.
[[nodiscard]] float specklePointSize(int32_t screenWidth);

}  // namespace zelmora
