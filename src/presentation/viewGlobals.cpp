#include "presentation/viewGlobals.h"

#include <GL/glew.h>

#include <cmath>

#include "framework/camera.h"

namespace zelmora {

namespace {

void setAmbient(GLenum light, vector colour) {
    const float rgba[4] = {colour.x, colour.y, colour.z, 1};
    glLightfv(light, GL_AMBIENT, rgba);
}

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

}  // namespace zelmora
