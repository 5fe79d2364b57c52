// A rectangle of a texture with an origin point, drawn as a 2D quad, a quad in 3D or a billboard.
// The geometry is computed by plain functions, so that it can be checked without a window.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Texture;

struct SpriteCorner2D {
    float x, y;
    float u, v;
};

struct SpriteCorner3D {
    vector position;
    float u, v;
};

// A copyable value; the texture belongs to the texture cache (or to whoever made it).
class Sprite {
public:
    // A rectangle of the image's texture (from the cache, without mipmaps), in image pixels:
    // columns left to right, rows top (upper) to bottom (lower); the origin likewise.
    Sprite(const std::string& image, float left, float top, float right, float bottom,
           float originX, float originY);
    Sprite(Texture& texture, float left, float top, float right, float bottom, float originX,
           float originY);
    // The whole image, origin (0, 0).
    static Sprite fromImage(const std::string& image);

    // A 2D quad in the current (y-up) projection: the image's lower row lands on the smaller y.
    void draw(float x, float y, float scale) const;
    // Parts of the rectangle, each given as the constructor takes one (image pixels), drawn as
    // `draw` draws the whole, each where it lies in it, in one go.
    struct Part {
        float left, top, right, bottom;
    };
    void drawParts(const std::vector<Part>& parts, float x, float y, float scale) const;
    // The corners drawParts sends for one part, in their order.
    [[nodiscard]] std::array<SpriteCorner2D, 4> partCorners(const Part& part, float x, float y, float scale) const;
    // A square quad facing along `normal`.
    void drawBillboard(vector position, vector normal, float size, vector up) const;
    // A quad in 3D spanned by its two whole edges: axisB along the columns from left to right,
    // axisA along the rows from the lower row to the upper one.
    void drawQuad(vector centre, vector axisA, vector axisB) const;

    // The corners draw and drawQuad send, in their order.
    [[nodiscard]] std::array<SpriteCorner2D, 4> corners2D(float x, float y, float scale) const;
    [[nodiscard]] std::array<SpriteCorner3D, 4> quadCorners(vector centre, vector axisA,
                                                            vector axisB) const;

    Texture* texture;
    float originX, originY;
    float left, top, right, bottom;
    float uLeft, uRight, vTop, vBottom;  // against the padded texture size
    float originU, originV;  // the origin from the left and lower edges, in texture units

private:
    void drawCorners(const float* vertices, int dimensions) const;
};

// The two edge vectors drawBillboard hands to drawQuad: axisA up the picture, axisB across it.
struct BillboardAxes {
    vector axisA, axisB;
};
BillboardAxes billboardAxes(vector normal, float size, vector up);

}  // namespace zelmora
