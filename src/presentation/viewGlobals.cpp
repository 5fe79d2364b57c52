#include "presentation/viewGlobals.h"

#include <GL/glew.h>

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

}  // namespace zelmora
