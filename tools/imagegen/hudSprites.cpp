#include "hudSprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "draw.h"
#include "font.h"

namespace zelmora::imagegen {

namespace {

const Rgba white = rgb(1, 1, 1);

// Transparent white: the halo strokes darken what is behind, the marks brighten it.
Image clearSheet(int size) { return Image(size, size, rgb(1, 1, 1, 0)); }

void tick(std::vector<Segment>& out, Vec2 c, float degrees, float inner, float outer) {
    out.push_back({polar(c, inner, degrees), polar(c, outer, degrees)});
}

}  // namespace

Image clockFace() {
    Image img = clearSheet(512);
    const Vec2 c{255, 255};
    const float rim = 249;
    // A faint band under the rim, so the ring reads as a dial and not only as marks.
    ring(img, c, rim - 14, 28, {rgb(0, 0, 0, 0.22f)}, 3);
    ring(img, c, rim, 4.5f + 4, {rgb(0, 0, 0, 0.5f)}, 3);
    ring(img, c, rim, 4.5f, {white});
    ring(img, c, rim - 28, 2, {rgb(1, 1, 1, 0.6f)});

    std::vector<Segment> minutes, hours;
    for (int m = 0; m < 60; ++m) {
        if (m % 5 == 0)
            tick(hours, c, 90 - m * 6.0f, rim - 30, rim);
        else
            tick(minutes, c, 90 - m * 6.0f, rim - 14, rim);
    }
    haloStrokes(img, minutes, 2.5f, white, 1.5f, 0.4f);
    haloStrokes(img, hours, 6, white, 2, 0.5f);

    TextStyle style;
    style.height = 30;
    style.spacing = 1.4f;
    for (int h = 1; h <= 12; ++h) {
        const Vec2 at = polar(c, rim - 62, 90 - h * 30.0f);
        haloStrokes(img, centredText(std::to_string(h), at, style), 4.5f, white, 2.5f, 0.45f);
    }
    // The nose mark at twelve o'clock: a solid wedge inside the rim.
    const Polyline wedge = {polar(c, rim - 34, 90), polar(c, rim - 46, 94), polar(c, rim - 46, 86)};
    fillPolygon(img, wedge, {white});
    return img;
}

Image targetCircles() {
    Image img = clearSheet(256);
    const Vec2 c{128, 128};
    // Four heavy brackets of a broken ring and a thin inner circle: thick enough to survive the
    // smaller mipmap levels.
    for (int q = 0; q < 4; ++q) {
        const float mid = 45 + 90.0f * q;
        arc(img, c, 112, mid - 30, mid + 30, 11, {white}, 1.2f);
    }
    ring(img, c, 92, 4, {rgb(1, 1, 1, 0.75f)}, 1.2f);
    for (int q = 0; q < 4; ++q) {
        const float a = 90.0f * q;
        line(img, polar(c, 100, a), polar(c, 122, a), 5, {white});
    }
    return img;
}

Image crossSight() {
    Image img = clearSheet(64);
    const Vec2 c{31, 31};
    std::vector<Segment> arms;
    for (int q = 0; q < 4; ++q) arms.push_back({polar(c, 5, 90.0f * q), polar(c, 24, 90.0f * q)});
    // A soft glow under bold lines: a reflector sight's image floats in front of the glass, and
    // it is drawn faint and small, so its strokes must be heavy to read at all.
    strokes(img, arms, 8, {rgb(1, 1, 1, 0.3f)}, 3);
    strokes(img, arms, 3.5f, {white});
    fillCircle(img, c, 2.4f, {white});
    return img;
}

Image diamondSight() {
    Image img = clearSheet(128);
    const Vec2 c{63, 63};
    for (int i = 0; i < 6; ++i) {
        const float a = 90 + 60.0f * i;
        const Vec2 inner = polar(c, 36, a), outer = polar(c, 54, a);
        const Vec2 left = polar(c, 45, a + 8), right = polar(c, 45, a - 8);
        const Polyline diamond = {inner, left, outer, right};
        fillPolygon(img, diamond, {rgb(1, 1, 1, 0.3f)}, 3);
        fillPolygon(img, diamond, {white});
    }
    fillCircle(img, c, 6, {rgb(1, 1, 1, 0.3f)}, 3);
    fillCircle(img, c, 3.4f, {white});
    return img;
}

Image circleSight() {
    Image img = clearSheet(128);
    const Vec2 c{63, 63};
    ring(img, c, 54, 9, {rgb(1, 1, 1, 0.25f)}, 3);
    ring(img, c, 54, 4, {white});
    std::vector<Segment> ticks;
    for (int q = 0; q < 4; ++q) tick(ticks, c, 90.0f * q, 36, 50);
    strokes(img, ticks, 3.5f, {white});
    ring(img, c, 22, 2, {rgb(1, 1, 1, 0.6f)});
    fillCircle(img, c, 6, {rgb(1, 1, 1, 0.3f)}, 3);
    fillCircle(img, c, 3.4f, {white});
    return img;
}

Image sharpCircle() {
    Image img = clearSheet(256);
    const Vec2 c{128, 128};
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float r = length(Vec2{x + 0.5f, y + 0.5f} - c) / 127.0f;
            // Solid almost to the rim, then a short smooth fall: a clean edge that does not alias.
            const float t = std::clamp((r - 0.84f) / 0.16f, 0.0f, 1.0f);
            img.at(x, y).a = 1 - t * t * (3 - 2 * t);
        }
    }
    return img;
}

}  // namespace zelmora::imagegen
