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

// Whether the pass would hand the window the picture as the scene drew it: no tunnel vision
// (the "post" program re-maps only as the view narrows) and no crop of the field of view. A
// window under 1000 pixels would get it resampled from the larger image, which the re-mapping
// needs only when there is one. Drawing such a frame straight into the window saves the
// renderer a whole extra copy of the screen, and under 1000 pixels the larger image as well.
[[nodiscard]] bool postPassIsIdentity(const Screen& window, float fovDegrees, float tunnelVision);

class PanoramicRenderer {
public:
    // Builds the target (the context must be current).
    explicit PanoramicRenderer(const Screen& window);
    ~PanoramicRenderer();
    PanoramicRenderer(const PanoramicRenderer&) = delete;
    PanoramicRenderer& operator=(const PanoramicRenderer&) = delete;

    // drawScene draws the whole scene at the size it is given, into the image; then the image
    // goes onto the window with depth test, face culling and blending off, whatever the scene
    // left behind.
    void render(const std::function<void(const Screen&)>& drawScene, const Camera& camera, float tunnelVision);
    void drawMesh() const;
    // The GL objects go (shut-down only).
    void release();

    Screen screen;  // the off-screen image
    Screen window;
    std::unique_ptr<RTTHandler> target;
    PanoramicMesh mesh;
};

}  // namespace zelmora
