#include "draw.h"

#include <algorithm>

namespace zelmora::imagegen {

Vec2 polar(Vec2 centre, float radius, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    return {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float len2 = dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return length(ap - ab * t);
}

float polygonDistance(Vec2 p, const Polyline& polygon) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[j], b = polygon[i];
        d = std::min(d, segmentDistance(p, a, b));
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside ? -d : d;
}

float coverage(float signedDistance, float softness) {
    return std::clamp(0.5f - signedDistance / softness, 0.0f, 1.0f);
}

void paintShape(Image& image, Box box, const Paint& paint, float softness,
                const std::function<float(Vec2)>& distance) {
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x0 - softness - 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y0 - softness - 1)));
    const int x1 = std::min(image.width() - 1, static_cast<int>(std::ceil(box.x1 + softness + 1)));
    const int y1 = std::min(image.height() - 1, static_cast<int>(std::ceil(box.y1 + softness + 1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float c = coverage(distance({x + 0.5f, y + 0.5f}), softness);
            if (c <= 0) continue;
            if (paint.tintOnly)
                image.tint(x, y, paint.colour, c);
            else
                image.blend(x, y, paint.colour, c);
        }
    }
}

void fillCircle(Image& image, Vec2 c, float r, const Paint& paint, float softness) {
    paintShape(image, {c.x - r, c.y - r, c.x + r, c.y + r}, paint, softness,
               [&](Vec2 p) { return length(p - c) - r; });
}

void ring(Image& image, Vec2 c, float r, float width, const Paint& paint, float softness) {
    const float outer = r + width / 2;
    paintShape(image, {c.x - outer, c.y - outer, c.x + outer, c.y + outer}, paint, softness,
               [&](Vec2 p) { return std::abs(length(p - c) - r) - width / 2; });
}

std::vector<Segment> segmentsOf(const Polyline& points, bool closed) {
    std::vector<Segment> out;
    for (size_t i = 1; i < points.size(); ++i) out.push_back({points[i - 1], points[i]});
    if (closed && points.size() > 2) out.push_back({points.back(), points.front()});
    if (points.size() == 1) out.push_back({points[0], points[0]});
    return out;
}

Polyline ellipsePoints(Vec2 c, float rx, float ry, float from, float to, int steps) {
    Polyline out;
    for (int i = 0; i <= steps; ++i) {
        const float a = (from + (to - from) * i / steps) * 3.14159265f / 180.0f;
        out.push_back({c.x + rx * std::cos(a), c.y - ry * std::sin(a)});
    }
    return out;
}

void arc(Image& image, Vec2 c, float r, float from, float to, float width, const Paint& paint,
         float softness) {
    const int steps = std::max(4, static_cast<int>(std::abs(to - from) * r / 60.0f));
    strokes(image, segmentsOf(ellipsePoints(c, r, r, from, to, steps), false), width, paint,
            softness);
}

void line(Image& image, Vec2 a, Vec2 b, float width, const Paint& paint, float softness) {
    strokes(image, {{a, b}}, width, paint, softness);
}

void strokes(Image& image, const std::vector<Segment>& segments, float width, const Paint& paint,
             float softness) {
    if (segments.empty()) return;
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Segment& s : segments) {
        box.x0 = std::min({box.x0, s.a.x, s.b.x});
        box.y0 = std::min({box.y0, s.a.y, s.b.y});
        box.x1 = std::max({box.x1, s.a.x, s.b.x});
        box.y1 = std::max({box.y1, s.a.y, s.b.y});
    }
    const float h = width / 2;
    box = {box.x0 - h, box.y0 - h, box.x1 + h, box.y1 + h};
    paintShape(image, box, paint, softness, [&](Vec2 p) {
        float d = 1e9f;
        for (const Segment& s : segments) d = std::min(d, segmentDistance(p, s.a, s.b));
        return d - h;
    });
}

void polyline(Image& image, const Polyline& points, float width, const Paint& paint, bool closed,
              float softness) {
    strokes(image, segmentsOf(points, closed), width, paint, softness);
}

void fillPolygon(Image& image, const Polyline& polygon, const Paint& paint, float softness) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : polygon) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    paintShape(image, box, paint, softness, [&](Vec2 p) { return polygonDistance(p, polygon); });
}

}  // namespace zelmora::imagegen

namespace zelmora::imagegen {

float roundedBoxDistance(Vec2 p, Box box, float radius) {
    const Vec2 centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    const Vec2 half{(box.x1 - box.x0) / 2 - radius, (box.y1 - box.y0) / 2 - radius};
    const Vec2 q{std::abs(p.x - centre.x) - half.x, std::abs(p.y - centre.y) - half.y};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

void fillRoundedBox(Image& image, Box box, float radius, const Paint& paint, float softness) {
    paintShape(image, box, paint, softness, [&](Vec2 p) { return roundedBoxDistance(p, box, radius); });
}

void haloStrokes(Image& image, const std::vector<Segment>& segments, float width, const Rgba& colour,
                 float halo, float haloAlpha) {
    strokes(image, segments, width + 2 * halo, {rgb(0, 0, 0, haloAlpha)}, 1 + halo);
    strokes(image, segments, width, {colour});
}

}  // namespace zelmora::imagegen
