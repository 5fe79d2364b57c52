#include "presentation/viewGlobals.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "framework/camera.h"
#include "framework/font.h"
#include "framework/gui.h"
#include "framework/mesh.h"
#include "framework/renderer.h"
#include "framework/shaders.h"

namespace zelmora {

namespace {

void setAmbient(GLenum light, vector colour) {
    const float rgba[4] = {colour.x, colour.y, colour.z, 1};
    glLightfv(light, GL_AMBIENT, rgba);
}

struct FontChoice {
    Font*& font;
    const char* file;
    float size;  // GUI units
    float letterSpacing = 0;
    float lineSpacing = 1;
};

// 0.01 alpha: drawn, so the driver sets its state up, but never seen.
constexpr float primingAlpha = 0.01f;

}  // namespace

void setFogDistance(float distance) { glFogf(GL_FOG_DENSITY, 1.0f / distance); }

void setLineWidth(float width) { glLineWidth(width); }

void setPointSize(float size) { glPointSize(size); }

void setSunDirection(vector direction) {
    const vector d = normalize(direction);
    const float position[4] = {d.x, d.y, d.z, 0};
    // A light's position is taken through the model-view matrix: the sun is given in world
    // coordinates, whatever the pass before left loaded.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glPopMatrix();
}

void setAmbient0(vector colour) { setAmbient(GL_LIGHT0, colour); }
void setAmbient1(vector colour) { setAmbient(GL_LIGHT1, colour); }
void setAmbient2(vector colour) { setAmbient(GL_LIGHT2, colour); }

vector colourFromBytes(const ColourBytes& bytes) {
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f};
}

void loadViewFonts() {
    const FontChoice choices[] = {
        {largeFont, "PetitaMedium.ttf", 47},
        {mediumFont, "PetitaMedium.ttf", 23},
        {textFont, "PetitaMedium.ttf", 16},
        {smallFont, "PetitaMedium.ttf", 13},
        {chalkFont, "Domestic_Manners.ttf", 19, -1, 0.65f},
        {smallChalkFont, "Domestic_Manners.ttf", 17},
        {titleFont, "Santana-Black.ttf", 53, 3},
        {italicFont, "Justus-Italic.ttf", 20, -0.5f},
        {stencilFont, "US101.TTF", 60},
    };
    for (const FontChoice& choice : choices) {
        // A window too small to have a GUI scale still gets fonts a pixel high, never size 0.
        const int pixels = std::max(1, toPixels(choice.size));
        choice.font = getFont(choice.file, 32, 128, pixels);
        choice.font->letterSpacing = choice.letterSpacing;
        choice.font->lineSpacing = choice.lineSpacing;
    }
}

void drawPrimingPoint() {
    glColor4f(1, 1, 1, primingAlpha);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0);
    glEnd();
}

void drawPrimingLine() {
    getShader("effect")->use();
    glColor4f(1, 1, 1, primingAlpha);
    glBegin(GL_LINES);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 1, 1);
    glEnd();
}

bool mayBeSeen(const Camera& camera, vector centre, float radius, float far) {
    if (!std::isfinite(radius)) return true;
    const vector toCentre = centre - camera.position;
    const float distance = length(toCentre);
    if (!(distance > radius)) return distance <= radius;  // the camera is inside it
    if (distance - radius > far) return false;
    // Half the diagonal field of a window twice as wide as high, widened by the sphere's own
    // angular radius.
    const float halfHeight = std::tan(toRadians(camera.fov) / 2);
    const float halfDiagonal = std::atan(halfHeight * std::sqrt(1.0f + 4.0f));
    const float angle = std::acos(clamp(dot(toCentre, camera.forward) / distance, -1, 1));
    return angle - std::asin(radius / distance) <= halfDiagonal;
}

bool spansFewerThan(float radius, float distance, float pixelsPerDegree, float below) {
    // False for NaN: the model is always right, only dearer.
    return distance > 0 && toDegrees(std::atan(radius / distance)) * pixelsPerDegree < below;
}

bool insideViewSides(const Camera& camera, vector centre, float radius, float aspect) {
    if (!std::isfinite(radius) || !isFinite(centre)) return true;
    // The frame as gluLookAt builds it from the forward and up vectors.
    const vector f = normalize(camera.forward), right = normalize(cross(f, camera.up)), up = cross(right, f);
    if (!isFinite(right)) return true;
    const vector d = centre - camera.position;
    const float ahead = dot(d, f);
    // A side plane through the eye holds the points whose offset along `side` is `slope` times
    // their distance ahead; the sphere is outside when its centre lies more than its radius
    // beyond that plane.
    auto within = [&](vector side, float slope) {
        return dot(d, side) - slope * ahead <= radius * std::sqrt(1 + slope * slope);
    };
    const float vertical = std::tan(toRadians(camera.fov) / 2), horizontal = vertical * aspect;
    return within(up, vertical) && within(-up, vertical) && within(right, horizontal) && within(-right, horizontal);
}

void DrawingBacklog::add(int32_t triangles) {
    pending += triangles;
    if (pending < limit) return;
    glFinish();
    pending = 0;
    ++finished;
}

int32_t trianglesDrawnBy(const Renderer& renderer) {
    if (!renderer.mesh) return 0;
    if (renderer.partName.empty()) return renderer.mesh->triangleCount;
    const Mesh::Submesh* part = renderer.mesh->part(renderer.partName);
    return part ? part->triangleCount : 0;
}

}  // namespace zelmora
