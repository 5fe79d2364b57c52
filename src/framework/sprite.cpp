/*
 * Turns a pixel rectangle of a texture into four textured corners and sends them to OpenAL's
 * graphics counterpart, OpenGL, in immediate mode. The constructor works out the texture
 * coordinates once; the corner functions then combine them with a place and a scale without
 * calling OpenGL. The single-quad draws flatten their corners into a float array for one shared
 * routine, while the draw for several parts sends its own batch. A billboard is first reduced to
 * two edge vectors and then drawn as any other 3D quad.
 */
#include "framework/sprite.h"

#include <GL/glew.h>

#include "framework/texture.h"

namespace zelmora {

namespace {

// Where the origin sits along an edge, as a fraction of that edge (0 when the edge is empty).
float fractionAlong(float offset, float edge) { return edge != 0.0f ? offset / edge : 0.0f; }

}  // namespace

Sprite::Sprite(const std::string& image, float left_, float top_, float right_, float bottom_,
               float originX_, float originY_)
    : Sprite(*getTexture(image, false), left_, top_, right_, bottom_, originX_, originY_) {}

Sprite::Sprite(Texture& texture_, float left_, float top_, float right_, float bottom_,
               float originX_, float originY_)
    : texture(&texture_),
      originX(originX_),
      originY(originY_),
      left(left_),
      top(top_),
      right(right_),
      bottom(bottom_) {
    // The divisor is the padded texture size, not the image size: a rectangle ending at column 100
    // of a 128-wide texture gets uRight = 0.78125.
    const float w = static_cast<float>(texture->width);
    const float h = static_cast<float>(texture->height);
    uLeft = left / w;
    uRight = right / w;
    vTop = top / h;
    vBottom = bottom / h;
    originU = (originX - left) / w;
    originV = (bottom - originY) / h;
}

Sprite Sprite::fromImage(const std::string& image) {
    Texture* t = getTexture(image, false);
    // Uses the image size rather than the texture size, so the padding stays outside the
    // rectangle.
    return Sprite(*t, 0, 0, static_cast<float>(t->imageWidth), static_cast<float>(t->imageHeight),
                  0, 0);
}

// Only v is swapped, not y: with top 0, bottom 10, originY 2, y 100 and s 1, the quad spans 98 to
// 108 and the image's lower row lies at 98.
std::array<SpriteCorner2D, 4> Sprite::corners2D(float x, float y, float s) const {
    const float x0 = x + (left - originX) * s;
    const float x1 = x + (right - originX) * s;
    const float y0 = y + (top - originY) * s;
    const float y1 = y + (bottom - originY) * s;
    return {{{x0, y0, uLeft, vBottom},
             {x1, y0, uRight, vBottom},
             {x1, y1, uRight, vTop},
             {x0, y1, uLeft, vTop}}};
}

std::array<SpriteCorner3D, 4> Sprite::quadCorners(vector centre, vector axisA,
                                                    vector axisB) const {
    // The axes are the quad's whole edges, so the origin is placed by its share of the
    // rectangle; a share of the padded texture would put a centred origin off centre whenever
    // the rectangle is smaller than the texture.
    const float alongA = fractionAlong(bottom - originY, bottom - top);
    // An origin at column 32 of a 64-wide rectangle gives 0.5, so c0 lies half of axisB back from
    // centre.
    const float alongB = fractionAlong(originX - left, right - left);
    const vector c0 = centre - axisA * alongA - axisB * alongB;
    return {{{c0 + axisB, uRight, vBottom},
             {c0 + axisA + axisB, uRight, vTop},
             {c0 + axisA, uLeft, vTop},
             {c0, uLeft, vBottom}}};
}

// The normal must not be parallel to up, or their cross product is zero and gives no direction for
// side. The negated side makes the picture read left to right for a viewer looking along the
// normal.
BillboardAxes billboardAxes(vector normal, float size, vector up) {
    const vector side = normalize(cross(up, normal));
    const vector upright = normalize(cross(normal, side));
    return {upright * size, side * -size};
}

// Each corner is packed as its position followed by u and v, so the stride is 4 floats in 2D and 5
// in 3D.
void Sprite::drawCorners(const float* vertices, int dimensions) const {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    texture->bind();
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        const float* corner = vertices + i * (dimensions + 2);
        // The texture coordinate has to precede the vertex, because glVertex takes the one current
        // at that moment.
        glTexCoord2f(corner[dimensions], corner[dimensions + 1]);
        if (dimensions == 2) {
            glVertex2f(corner[0], corner[1]);
        } else {
            glVertex3f(corner[0], corner[1], corner[2]);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void Sprite::draw(float x, float y, float scale) const {
    const auto corners = corners2D(x, y, scale);
    float data[16];
    for (int i = 0; i < 4; ++i) {
        data[i * 4 + 0] = corners[i].x;
        data[i * 4 + 1] = corners[i].y;
        data[i * 4 + 2] = corners[i].u;
        data[i * 4 + 3] = corners[i].v;
    }
    drawCorners(data, 2);
}

std::array<SpriteCorner2D, 4> Sprite::partCorners(const Part& p, float x, float y, float s) const {
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    // As corners2D: the image's lower rows land on the smaller y.
    const float x0 = x + (p.left - originX) * s, x1 = x + (p.right - originX) * s;
    // Mirrors the part within the rectangle: for rows 0 to 10 with originY 0, a part of rows 0 to
    // 4 lands at 6 to 10 above y at scale 1.
    const float y0 = y + (top + bottom - p.bottom - originY) * s, y1 = y + (top + bottom - p.top - originY) * s;
    const float u0 = p.left / w, u1 = p.right / w, vLow = p.bottom / h, vHigh = p.top / h;
    return {{{x0, y0, u0, vLow}, {x1, y0, u1, vLow}, {x1, y1, u1, vHigh}, {x0, y1, u0, vHigh}}};
}

// All parts share one bind and one glBegin, and an empty list draws nothing.
void Sprite::drawParts(const std::vector<Part>& parts, float x, float y, float s) const {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    texture->bind();
    glBegin(GL_QUADS);
    for (const Part& p : parts) {
        for (const SpriteCorner2D& c : partCorners(p, x, y, s)) {
            glTexCoord2f(c.u, c.v);
            glVertex2f(c.x, c.y);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void Sprite::drawQuad(vector centre, vector axisA, vector axisB) const {
    const auto corners = quadCorners(centre, axisA, axisB);
    float data[20];
    for (int i = 0; i < 4; ++i) {
        data[i * 5 + 0] = corners[i].position.x;
        data[i * 5 + 1] = corners[i].position.y;
        data[i * 5 + 2] = corners[i].position.z;
        data[i * 5 + 3] = corners[i].u;
        data[i * 5 + 4] = corners[i].v;
    }
    drawCorners(data, 3);
}

void Sprite::drawBillboard(vector position, vector normal, float size, vector up) const {
    const BillboardAxes axes = billboardAxes(normal, size, up);
    drawQuad(position, axes.axisA, axes.axisB);
}

}  // namespace zelmora
