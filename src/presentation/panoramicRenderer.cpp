#include "presentation/panoramicRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "framework/camera.h"
#include "framework/renderToTexture.h"
#include "framework/shaders.h"

namespace zelmora {

namespace {
constexpr int32_t gridRows = 19;
constexpr float widestAspect = 1.62f;
constexpr float croppedFov = 82;
}  // namespace

Screen panoramicImageSize(const Screen& window) {
    Screen image = window;
    if (window.width < 1000)
        image.set(static_cast<int32_t>(std::floor(1.25 * window.width)),
                  static_cast<int32_t>(std::floor(1.25 * window.height)), window.aspect);
    else
        image.set(window.width, window.height, window.aspect);
    return image;
}

PanoramicMesh buildPanoramicMesh(int32_t width, int32_t height, int32_t rows) {
    PanoramicMesh mesh;
    // A window of no height (a resolution that did not parse) still gets one column.
    const int32_t cols = std::max(height > 0 ? rows * width / height : 1, 1);
    mesh.columns = cols + 1;
    mesh.rows = rows + 1;
    auto corner = [&](int32_t i, int32_t j) {
        mesh.vertices.push_back(static_cast<float>(i) * static_cast<float>(width) / static_cast<float>(cols));
        mesh.vertices.push_back(static_cast<float>(j) * static_cast<float>(height) / static_cast<float>(rows));
        mesh.vertices.push_back(0);
    };
    mesh.vertices.reserve(static_cast<size_t>(cols) * rows * 18);
    for (int32_t i = 0; i < cols; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            corner(i, j);
            corner(i + 1, j + 1);
            corner(i, j + 1);
            corner(i, j);
            corner(i + 1, j);
            corner(i + 1, j + 1);
            mesh.triangleCount += 2;
        }
    }
    return mesh;
}

PostUniforms postUniforms(float uMax, float vMax, float imageAspect, float windowAspect, float fovDegrees,
                          float tunnelVision) {
    // Out of 1 to 179 degrees the tangent is 0, infinite or turns round.
    float fov = toRadians(clamp(fovDegrees, 1, 179));
    if (windowAspect > widestAspect && fov > toRadians(croppedFov)) fov = toRadians(croppedFov);
    PostUniforms u;
    u.sMax = uMax;
    u.tMax = vMax;
    u.aspectRatio = imageAspect;
    u.verticalFov = fov / 2;
    u.centreS = uMax / 2;
    u.centreT = vMax / 2;
    const float t = std::tan(fov / 2);
    u.scaleS = (uMax / 2) / (t * imageAspect);
    u.scaleT = (vMax / 2) / t;
    u.tunnelVision = tunnelVision;
    return u;
}

bool postPassIsIdentity(const Screen& window, float fovDegrees, float tunnelVision) {
    if (!(tunnelVision <= 0)) return false;
    const PostUniforms u = postUniforms(1, 1, window.aspect, window.aspect, fovDegrees, tunnelVision);
    return u.verticalFov == toRadians(fovDegrees) / 2;
}

PanoramicRenderer::PanoramicRenderer(const Screen& window_)
    : screen(panoramicImageSize(window_)),
      window(window_),
      target(std::make_unique<RTTHandler>(screen)),
      mesh(buildPanoramicMesh(window_.width, window_.height, gridRows)) {}

PanoramicRenderer::~PanoramicRenderer() = default;

void PanoramicRenderer::render(const std::function<void(const Screen&)>& drawScene, const Camera& camera,
                               float tunnelVision) {
    target->begin();
    drawScene(screen);
    target->end(window);
    window.setOrtho();
    const PostUniforms u = postUniforms(target->uMax, target->vMax, screen.aspect, window.aspect, camera.fov, tunnelVision);
    Shader* shader = getShader("post");
    shader->use();
    shader->setFloat("s_max", u.sMax);
    shader->setFloat("t_max", u.tMax);
    shader->setFloat("aspect_ratio", u.aspectRatio);
    shader->setFloat("vertical_fov", u.verticalFov);
    shader->set2f("texture_centre", u.centreS, u.centreT);
    shader->set2f("texture_scale", u.scaleS, u.scaleT);
    shader->setFloat("tunnel_vision", u.tunnelVision);
    glActiveTexture(GL_TEXTURE0);
    target->bindTexture();
    glColor4f(1, 1, 0, 1);
    // The window's depth buffer was never cleared this frame (the scene cleared the image's),
    // and the scene leaves the depth test and culling on: either could hide the whole grid. The
    // picture is opaque, so blending it would only let last frame show through.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawMesh();
    glEnable(GL_BLEND);
}

void PanoramicRenderer::drawMesh() const {
    if (mesh.vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * mesh.triangleCount);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void PanoramicRenderer::release() {
    if (target) target->release();
}

}  // namespace zelmora
