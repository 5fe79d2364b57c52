// Dust motes that hang still in the air round the camera, so that the motion shows with nothing
// else near: 500 random points in a cell of 300 m, 27 copies of the cell in one static vertex
// buffer, and the block moved in whole cells so that it always surrounds the camera while every
// mote stays put in the world.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Camera;
struct Screen;
struct ScreenRect;

// How far from the camera motes are drawn. A mote's alpha is at most 0.06 and the fog leaves a
// third of it at 450 m: out there it changes a pixel by a level or two of 255 at most, and yet
// costs the software renderer as much as a near one. The program fades motes out from 450 m to
// this distance and leaves them out beyond, and the parts of the block wholly beyond it are
// not handed to the driver: that is most of the block's points.
inline constexpr float speckleReach = 600;

// How far out a mote of this alpha (the colour's, before the program's fading) can still change
// a pixel, with the motes' fog distance: beyond it the fog and the fade from 450 m leave it less
// than half a level of 255 on any channel, which rounds to the pixel already there, whatever
// colour that is. At most `speckleReach`; 0 for alpha 0; `speckleReach` for an alpha that is
// not a number.
[[nodiscard]] float speckleShownReach(float alpha, float fogDistance);

// A stretch of the block's points in the buffer.
struct SpeckleRun {
    int32_t first, count;
    bool operator==(const SpeckleRun&) const = default;
};

class Speckles {
public:
    static constexpr int32_t pointsPerCell = 500;
    static constexpr int32_t cellCount = 27;
    // The "hidden_areas" the program has room for: the cockpit panel's cross is three.
    static constexpr size_t hiddenAreaSlots = 3;

    // The points need no GL; the buffer is made at the first draw.
    Speckles();
    Speckles(const Speckles&) = delete;
    Speckles& operator=(const Speckles&) = delete;
    ~Speckles() = default;  // the buffer goes with `release`, never here

    // In whatever colour is current, with the depth test as the caller left it. No mote is
    // handed on whose square lies wholly within one of `hidden` (at most the first
    // `hiddenAreaSlots`, in the picture's pixels): nothing there reaches the window.
    void draw(const Camera& camera, const Screen& screen, const std::vector<ScreenRect>& hidden = {});
    // Deletes the buffer (shut-down only, with the context still current).
    void release();
    // The stretches of the points that lie in the parts of the block, moved by `offset`, that
    // the camera can see with a window of that aspect (width over height) within
    // `speckleReach`; neighbours in the buffer come as one stretch.
    [[nodiscard]] std::vector<SpeckleRun> visibleRuns(const Camera& camera, vector offset, float aspect) const {
        return visibleRuns(camera, offset, aspect, speckleReach);
    }
    // The same within `reach` of the camera.
    [[nodiscard]] std::vector<SpeckleRun> visibleRuns(const Camera& camera, vector offset, float aspect,
                                                      float reach) const;

    // A cell is culled in parts, `partsPerSide` to each of its sides.
    static constexpr int32_t partsPerSide = 4;
    static constexpr int32_t partsPerCell = partsPerSide * partsPerSide * partsPerSide;

    std::vector<float> basePoints;  // the 500 points of one cell, x, y, z each, by parts
    // Where each part of a cell starts among its points (x slowest, then y, then z, each from
    // low to high), and the end.
    std::array<int32_t, partsPerCell + 1> partStarts{};
    std::vector<float> vertices;    // the 27 cells, i outermost, k innermost
    float cellSize = 300;
    uint32_t buffer = 0;
    // Point sprites where the driver has them; false draws the driver's own smooth points,
    // which look the same and cost several times more.
    bool drawAsSprites = true;
    // Leave out the motes too faint to change a pixel (`speckleShownReach`); false hands the
    // driver every mote out to `speckleReach`, for a picture to compare with.
    bool leaveOutUnseen = true;

private:
    void groupByPart();
    // The part of the cell that holds a point of `basePoints`.
    [[nodiscard]] int32_t partOf(const float* p) const;
    // This frame's stretches for the one draw call, kept to save allocations.
    std::vector<int32_t> firsts, counts;
};

// Where the block goes: centred on the cell that holds the point one cell ahead of the camera,
// moved in whole cells only.
[[nodiscard]] vector speckleBlockOffset(vector position, vector forward, float cellSize);
// Point size in pixels for a window width: 9.6 at 640.
[[nodiscard]] float specklePointSize(int32_t screenWidth);

}  // namespace zelmora
