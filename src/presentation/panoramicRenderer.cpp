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
// The re-mapping along each axis is tan (x b) / tan b with b this share of the half view angle:
// 0 would be the flat picture, 1 equal angles for equal distances. At 90 degrees of view the
// middle is magnified by 1.13, and the edges of a 16:10 window are stretched 2.4 times (against
// 3.6 in the flat picture) rather than the middle.
constexpr float bendShare = 0.75f;
// Tunnel vision's black closes in from this far out (1 is the left and right edges)...
constexpr float tunnelRimStart = 1.1f, tunnelRimEnd = 1.25f;
// ...and at its fullest it narrows the view by this share.
constexpr float tunnelNarrowing = 0.15f;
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

void cellsLeftShowing(const PanoramicMesh& mesh, int32_t width, int32_t height,
                      const std::vector<ScreenRect>& covered, CellRuns& runs) {
    runs.firsts.clear();
    runs.counts.clear();
    const int32_t cols = mesh.columns - 1, rows = mesh.rows - 1;
    if (cols < 1 || rows < 1) return;
    // As buildPanoramicMesh places the corners.
    const auto x = [&](int32_t i) { return static_cast<float>(i) * static_cast<float>(width) / static_cast<float>(cols); };
    const auto y = [&](int32_t j) { return static_cast<float>(j) * static_cast<float>(height) / static_cast<float>(rows); };
    const auto hidden = [&](int32_t i, int32_t j) {
        for (const ScreenRect& r : covered)
            if (r.left + 1 <= x(i) && x(i + 1) <= r.right - 1 && r.bottom + 1 <= y(j) && y(j + 1) <= r.top - 1)
                return true;
        return false;
    };
    // The cells in the order the mesh holds them, six corners each.
    for (int32_t cell = 0; cell < cols * rows; ++cell) {
        if (hidden(cell / rows, cell % rows)) continue;
        if (!runs.firsts.empty() && runs.firsts.back() + runs.counts.back() == 6 * cell)
            runs.counts.back() += 6;
        else {
            runs.firsts.push_back(6 * cell);
            runs.counts.push_back(6);
        }
    }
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
    // The program cannot be trusted with NaN; 0 to 1 is the whole range.
    u.tunnelVision = tunnelVision > 0 ? std::min(tunnelVision, 1.0f) : 0.0f;
    return u;
}

PicturePoint panoramicPicturePoint(const PostUniforms& u, float x, float y) {
    const float tangent = std::tan(u.verticalFov) * (1 - tunnelNarrowing * u.tunnelVision);
    const float bend = bendShare * u.verticalFov;
    const float unbend = 1 / std::tan(bend);
    PicturePoint p;
    p.s = u.centreS + u.scaleS * u.aspectRatio * tangent * std::tan(x * bend) * unbend;
    p.t = u.centreT + u.scaleT * tangent * std::tan(y * bend) * unbend;
    p.s = clamp(p.s, 0, u.sMax);
    p.t = clamp(p.t, 0, u.tMax);
    return p;
}

float tunnelShade(float x, float y, float tunnelVision) {
    // NaN reads as none.
    const float v = tunnelVision > 0 ? std::min(tunnelVision, 1.0f) : 0.0f;
    // The rim is an ellipse a little flatter than the window.
    const float rim = std::sqrt(x * x + 0.64f * y * y);
    const float from = tunnelRimStart - v, to = tunnelRimEnd;
    const float f = clamp((rim - from) / (to - from), 0, 1);
    return v * f * f * (3 - 2 * f);
}

PanoramicRenderer::PanoramicRenderer(const Screen& window_)
    // Without frame buffer objects the scene is drawn in the window and copied from there,
    // so the image can be no larger.
    : screen(GLEW_EXT_framebuffer_object ? panoramicImageSize(window_) : window_),
      window(window_),
      target(std::make_unique<RTTHandler>(screen)),
      mesh(buildPanoramicMesh(window_.width, window_.height, gridRows)) {}

PanoramicRenderer::~PanoramicRenderer() = default;

void PanoramicRenderer::render(const std::function<void(const Screen&)>& drawScene, const Camera& camera,
                               float tunnelVision, const std::vector<ScreenRect>& covered) {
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
    // A picture of the window's own size is stretched by the re-mapping only a little either
    // way: each window pixel showing its nearest texel reads the same as a blend of four, and
    // the software renderer then copies texels instead of filtering them, at half the cost of
    // the pass. A larger picture is drawn smaller, which wants the blend.
    const GLint filter = screen.width == window.width && screen.height == window.height ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glColor4f(1, 1, 0, 1);
    // A window's depth buffer, where it has one, was never cleared this frame (the scene
    // cleared the image's), and the scene leaves the depth test and culling on: either could
    // hide the whole grid. The picture is opaque, so blending it would only let last frame
    // show through.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The software renderer pays for every window pixel the pass lays, a tenth of the frame's
    // whole: under the cockpit panel's opaque cross they would only be laid over again.
    drawMesh(covered);
    glEnable(GL_BLEND);
    // Drawn over the picture rather than by the "post" program: a program that only fetches
    // the picture is what the software renderer copies fastest, and most frames have none.
    if (tunnelVision > 0) drawTunnelVision(tunnelVision);
}

void PanoramicRenderer::renderUnmapped(const std::function<void(const Screen&)>& drawScene) {
    target->begin(window);
    drawScene(window);
    target->end(window);
    // The overlays drawn next expect what the re-mapping leaves behind.
    window.setOrtho();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    drawPicture();
    glEnable(GL_BLEND);
}

void PanoramicRenderer::drawPicture() {
    // Texel for texel through a program that only fetches, sampled nearest: the software
    // renderer then copies the rows as they stand, at about a third of the processor time its
    // frame buffer blit takes (which runs a whole program of its own for every pixel), and the
    // picture is the same to the pixel.
    getShader("picture")->use();
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    target->bindTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const float w = static_cast<float>(window.width), h = static_cast<float>(window.height);
    const float s = w / static_cast<float>(target->textureWidth), t = h / static_cast<float>(target->textureHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(w, 0);
    glTexCoord2f(s, t);
    glVertex2f(w, h);
    glTexCoord2f(0, t);
    glVertex2f(0, h);
    glEnd();
}

void PanoramicRenderer::drawTunnelVision(float tunnelVision) {
    shadeVertices.clear();
    shadeColours.clear();
    const float* v = mesh.vertices.data();
    auto shadeAt = [&](size_t corner) {
        return tunnelShade(2 * v[3 * corner] / static_cast<float>(window.width) - 1,
                           2 * v[3 * corner + 1] / static_cast<float>(window.height) - 1, tunnelVision);
    };
    // Only the triangles that darken: most of the middle stays as it is.
    for (size_t corner = 0; corner + 2 < mesh.vertices.size() / 3; corner += 3) {
        const float a[3] = {shadeAt(corner), shadeAt(corner + 1), shadeAt(corner + 2)};
        if (a[0] <= 0 && a[1] <= 0 && a[2] <= 0) continue;
        for (int k = 0; k < 3; ++k) {
            shadeVertices.insert(shadeVertices.end(), v + 3 * (corner + k), v + 3 * (corner + k) + 3);
            shadeColours.insert(shadeColours.end(), {0, 0, 0, a[k]});
        }
    }
    if (shadeVertices.empty()) return;
    useNoShader();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, shadeVertices.data());
    glColorPointer(4, GL_FLOAT, 0, shadeColours.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(shadeVertices.size() / 3));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void PanoramicRenderer::drawMesh(const std::vector<ScreenRect>& covered) {
    if (mesh.vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    if (covered.empty()) {
        glDrawArrays(GL_TRIANGLES, 0, 3 * mesh.triangleCount);
    } else {
        cellsLeftShowing(mesh, window.width, window.height, covered, runs);
        if (!runs.firsts.empty())
            glMultiDrawArrays(GL_TRIANGLES, runs.firsts.data(), runs.counts.data(), GLsizei(runs.firsts.size()));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void PanoramicRenderer::release() {
    if (target) target->release();
}

}  // namespace zelmora
