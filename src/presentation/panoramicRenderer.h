// The post-processing pass: the 3-D scene is drawn into an off-screen image, which is then laid
// onto the window through the "post" program on a fine grid of triangles. The program re-maps
// the picture so that a wide field of view does not stretch at the edges, and darkens the rim
// under tunnel vision.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/screen.h"
#include "framework/utils.h"

namespace zelmora {

class Camera;
class RTTHandler;

// The off-screen image for a window: 1.25 times the window each way below 1000 pixels wide, so
// that the re-mapping has spare pixels to sample from; the aspect is always the window's.
[[nodiscard]] Screen panoramicImageSize(const Screen& window);

// The grid over the window: points across and down, and two triangles a cell, three corners of
// three floats each, in window pixels (y up).
struct PanoramicMesh {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t triangleCount = 0;
    std::vector<float> vertices;
};
[[nodiscard]] PanoramicMesh buildPanoramicMesh(int32_t width, int32_t height, int32_t rows);

// The grid's cells still to be drawn when what is drawn over the window afterwards covers the
// rectangles `covered` (window pixels, y up) with opaque pixels: runs of consecutive cells, as
// the first corner and the number of corners of each, for one call of glMultiDrawArrays. A
// cell is left out only when it lies inside one rectangle with a pixel to spare all round, so
// that every window pixel it would set is set again.
struct CellRuns {
    std::vector<int32_t> firsts, counts;
};
void cellsLeftShowing(const PanoramicMesh& mesh, int32_t width, int32_t height,
                      const std::vector<ScreenRect>& covered, CellRuns& runs);

// The "post" program's uniforms for a frame.
struct PostUniforms {
    float sMax = 0, tMax = 0;
    float aspectRatio = 0;
    float verticalFov = 0;  // radians, half the field of view the re-mapping uses
    float centreS = 0, centreT = 0;
    float scaleS = 0, scaleT = 0;
    float tunnelVision = 0;
};
// On a screen wider than 1.62 a view wider than 82 degrees is cropped to 82 (the scene itself is
// drawn at the camera's full field of view).
[[nodiscard]] PostUniforms postUniforms(float uMax, float vMax, float imageAspect, float windowAspect,
                                        float fovDegrees, float tunnelVision);

// Where a window point takes its colour from the picture, as the "post" program re-maps it (x
// and y run from -1 to 1, left to right and bottom to top). Along each axis the window's
// distance from the middle follows the view angle more closely than the flat picture does, so
// that what lies near the edges of a wide view is not stretched: the middle is magnified a
// little and the rim drawn in, and the window's edges and corners still show the picture's
// own, so nothing is cropped and nothing is sampled outside it. The re-mapping is separable
// (s follows x alone, t y alone), which makes every cell of the grid an affine copy of part of
// the picture: the software renderer then lays each cell down as a plain rectangle.
struct PicturePoint {
    float s = 0, t = 0;
};
[[nodiscard]] PicturePoint panoramicPicturePoint(const PostUniforms& u, float x, float y);

// How much black tunnel vision lays over a window point (x and y as above): none in the
// middle, closing in from the rim as tunnel vision rises from 0 to 1.
[[nodiscard]] float tunnelShade(float x, float y, float tunnelVision);

class PanoramicRenderer {
public:
    // Builds the target (the context must be current).
    explicit PanoramicRenderer(const Screen& window);
    ~PanoramicRenderer();
    PanoramicRenderer(const PanoramicRenderer&) = delete;
    PanoramicRenderer& operator=(const PanoramicRenderer&) = delete;

    // drawScene draws the whole scene at the size it is given, into the image; then the image
    // goes onto the window with depth test, face culling and blending off, whatever the scene
    // left behind, and under tunnel vision its rim is darkened. Where the overlays drawn next
    // cover the window with opaque pixels (`covered`, window pixels) the picture is not laid.
    void render(const std::function<void(const Screen&)>& drawScene, const Camera& camera, float tunnelVision,
                const std::vector<ScreenRect>& covered = {});
    // The frame without the pass's re-mapping: the scene drawn at the window's own size into
    // the image, which is then copied onto the window pixel for pixel. The window has no depth
    // buffer of its own (the game opens it without one: the software renderer draws much
    // faster into a frame buffer without), so the scene is always drawn off screen.
    void renderUnmapped(const std::function<void(const Screen&)>& drawScene);
    // The whole grid, or the cells that `covered` leaves showing.
    void drawMesh(const std::vector<ScreenRect>& covered = {});
    // The GL objects go (shut-down only).
    void release();

    Screen screen;  // the off-screen image
    Screen window;
    std::unique_ptr<RTTHandler> target;
    PanoramicMesh mesh;

private:
    void drawTunnelVision(float tunnelVision);
    // The whole picture as a textured square over the window, pixel for pixel.
    void drawPicture();
    // The grid's triangles that tunnel vision darkens this frame, with their colours.
    std::vector<float> shadeVertices, shadeColours;
    CellRuns runs;
};

}  // namespace zelmora
