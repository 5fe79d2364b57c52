// Antialiased vector drawing on an Image: every shape is a signed distance (negative inside,
// in pixels) turned into coverage over the shape's bounding box only.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "image.h"

namespace zelmora::imagegen {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
// The point at `degrees` on a circle, 0 to the right and 90 up (image rows grow downwards).
Vec2 polar(Vec2 centre, float radius, float degrees);

using Polyline = std::vector<Vec2>;
struct Segment {
    Vec2 a, b;
};

float segmentDistance(Vec2 p, Vec2 a, Vec2 b);
// Negative inside the closed polygon (even-odd rule), positive outside.
float polygonDistance(Vec2 p, const Polyline& polygon);
// 1 well inside, 0 well outside, a one-pixel ramp across the edge (wider with `softness`).
float coverage(float signedDistance, float softness = 1);

// How paint lands on a pixel: laid over it (with alpha), or as ink on an opaque surface.
struct Paint {
    Rgba colour;
    bool tintOnly = false;
};

struct Box {
    float x0, y0, x1, y1;
};

// Paints the shape given by `distance` within the box (grown by the edge ramp).
void paintShape(Image& image, Box box, const Paint& paint, float softness,
                const std::function<float(Vec2)>& distance);

void fillCircle(Image& image, Vec2 centre, float radius, const Paint& paint, float softness = 1);
void ring(Image& image, Vec2 centre, float radius, float width, const Paint& paint,
          float softness = 1);
// An arc of a ring between two angles (degrees, counter-clockwise from the right), round ends.
void arc(Image& image, Vec2 centre, float radius, float fromDegrees, float toDegrees, float width,
         const Paint& paint, float softness = 1);
void line(Image& image, Vec2 a, Vec2 b, float width, const Paint& paint, float softness = 1);
// All segments as one shape, so that joints and crossings are not painted twice.
void strokes(Image& image, const std::vector<Segment>& segments, float width, const Paint& paint,
             float softness = 1);
void polyline(Image& image, const Polyline& points, float width, const Paint& paint,
              bool closed = false, float softness = 1);
void fillPolygon(Image& image, const Polyline& polygon, const Paint& paint, float softness = 1);

std::vector<Segment> segmentsOf(const Polyline& points, bool closed);
Polyline ellipsePoints(Vec2 centre, float rx, float ry, float fromDegrees, float toDegrees,
                       int steps = 48);

}  // namespace zelmora::imagegen

namespace zelmora::imagegen {

// Signed distance to a rectangle with rounded corners.
float roundedBoxDistance(Vec2 p, Box box, float radius);
void fillRoundedBox(Image& image, Box box, float radius, const Paint& paint, float softness = 1);

// The same strokes twice: a soft dark halo `halo` pixels wide, then the marks themselves, so that
// light markings stay readable over anything.
void haloStrokes(Image& image, const std::vector<Segment>& segments, float width, const Rgba& colour,
                 float halo, float haloAlpha);

}  // namespace zelmora::imagegen
