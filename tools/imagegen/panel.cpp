#include "panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "draw.h"
#include "font.h"
#include "noise.h"

namespace zelmora::imagegen {

namespace {

constexpr float panelWidth = 445, panelHeight = 154;

// Panel units as the game draws them: origin at column 222.5, row 63 of the picture, y upwards.
Vec2 at(float x, float y) { return {222.5f + x, 63 - y}; }

const Rgba white = rgb(0.93f, 0.93f, 0.9f);
const Rgba amber = rgb(1.0f, 0.68f, 0.18f);
const Rgba faceColour = rgb(0.055f, 0.06f, 0.06f);

void panelBody(Image& img) {
    const Box body{0.5f, 0.5f, panelWidth - 0.5f, panelHeight - 0.5f};
    for (int y = 0; y < static_cast<int>(panelHeight) + 2; ++y) {
        for (int x = 0; x < static_cast<int>(panelWidth) + 2; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float d = roundedBoxDistance(p, body, 12);
            const float c = coverage(d);
            if (c <= 0) continue;
            // Crackle-finish paint: fine grain over a faint mottle, lighter towards the top.
            const float grain = fractalNoise(p.x * 0.35f, p.y * 0.35f, 11, 3) * 0.018f;
            const float mottle = fractalNoise(p.x * 0.02f, p.y * 0.03f, 12, 3) * 0.025f;
            const float shade = 0.175f + 0.03f * (1 - p.y / panelHeight) + grain + mottle;
            // A bevelled rim: lit along the top and left, shadowed along the bottom and right.
            const float rim = std::clamp(1 + d / 3, 0.0f, 1.0f);
            const float light = (p.y < panelHeight * 0.5f ? 0.07f : -0.06f) * rim;
            const float v = shade + light;
            img.at(x, y) = rgb(v * 0.95f, v, v * 0.93f, c);
        }
    }
}

void screw(Image& img, Vec2 c, float angle) {
    fillCircle(img, c + Vec2{0.6f, 0.8f}, 4.2f, {rgb(0, 0, 0, 0.45f)}, 1.6f);
    fillCircle(img, c, 3.6f, {rgb(0.36f, 0.36f, 0.34f)});
    fillCircle(img, c + Vec2{-0.8f, -0.9f}, 2.0f, {rgb(0.5f, 0.5f, 0.48f, 0.6f)}, 2);
    const Vec2 d = polar({0, 0}, 3.2f, angle);
    line(img, c - d, c + d, 1.0f, {rgb(0.08f, 0.08f, 0.08f)});
}

// The recess, bezel and face of a round instrument, held to the panel by four screws at its
// flange's corners as the instruments of the time were.
void dialBase(Image& img, Vec2 c, float radius, float bezel) {
    for (int corner = 0; corner < 4; ++corner) {
        const float degrees = 45 + 90.0f * static_cast<float>(corner);
        screw(img, polar(c, radius + bezel + 6.5f, degrees), degrees * 1.7f + radius);
    }
    fillCircle(img, c + Vec2{1, 1.5f}, radius + bezel + 2.5f, {rgb(0, 0, 0, 0.55f)}, 4);
    paintShape(img, {c.x - radius - bezel, c.y - radius - bezel, c.x + radius + bezel,
                     c.y + radius + bezel},
               {rgb(1, 1, 1)}, 1, [&](Vec2 p) { return length(p - c) - radius - bezel; });
    // Recolour the bezel as turned metal lit from the top left.
    const float outer = radius + bezel;
    for (int y = static_cast<int>(c.y - outer) - 1; y <= static_cast<int>(c.y + outer) + 1; ++y) {
        for (int x = static_cast<int>(c.x - outer) - 1; x <= static_cast<int>(c.x + outer) + 1; ++x) {
            if (!img.inside(x, y)) continue;
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float r = length(p - c);
            if (r > outer + 1 || r < radius - 1) continue;
            const float light = dot((p - c) * (1 / std::max(r, 1.0f)), Vec2{-0.6f, -0.8f});
            const float ring = std::sin((r - radius) / bezel * 3.14159f);
            const float v = 0.2f + 0.13f * light + 0.06f * ring;
            Rgba& d = img.at(x, y);
            d.r = v;
            d.g = v;
            d.b = v * 0.97f;
        }
    }
    paintShape(img, {c.x - radius, c.y - radius, c.x + radius, c.y + radius}, {faceColour}, 1,
               [&](Vec2 p) { return length(p - c) - radius; });
    // A faint inner shadow under the bezel lip.
    ring(img, c, radius - 1.5f, 3, {rgb(0, 0, 0, 0.5f)}, 2.5f);
}

void glassGlint(Image& img, Vec2 c, float radius) {
    arc(img, c, radius * 0.82f, 105, 165, radius * 0.12f, {rgb(1, 1, 1, 0.05f)}, 3);
}

void tick(Image& img, Vec2 c, float degrees, float inner, float outer, float width, const Rgba& colour) {
    line(img, polar(c, inner, degrees), polar(c, outer, degrees), width, {colour});
}

void label(Image& img, const std::string& text, Vec2 centre, float height, const Rgba& colour,
           float width = 1.0f) {
    TextStyle style;
    style.height = height;
    strokes(img, centredText(text, centre, style), width, {colour});
}

float airspeedAngle(float knots) {
    return knots < 100 ? 270 - knots * knots / 200 : 270 - (knots - 50);
}

void airspeedIndicator(Image& img) {
    const Vec2 c = at(-160, 0);
    const float r = 54;
    dialBase(img, c, r, 4);
    // Coloured arcs: the normal range in green, caution in amber, never-exceed as a red radial.
    arc(img, c, r - 3.5f, airspeedAngle(110), airspeedAngle(330), 2.2f, {rgb(0.25f, 0.7f, 0.3f)});
    arc(img, c, r - 3.5f, airspeedAngle(330), airspeedAngle(400), 2.2f, {amber});
    tick(img, c, airspeedAngle(400), r - 13, r - 1, 2.0f, rgb(0.9f, 0.15f, 0.1f));
    tick(img, c, airspeedAngle(0), r - 10, r - 1, 1.6f, white);
    for (int k = 40; k <= 400; k += 10) {
        const bool major = k % 50 == 0;
        tick(img, c, airspeedAngle(static_cast<float>(k)), major ? r - 12 : r - 8, r - 5,
             major ? 1.6f : 0.9f, white);
    }
    // The figures are tens of knots, as the flying lesson reads them ("20" is 200 knots).
    for (int k = 100; k <= 400; k += 50) {
        label(img, std::to_string(k / 10), polar(c, r - 21, airspeedAngle(static_cast<float>(k))),
              6.5f, white, 1.05f);
    }
    label(img, "KNOTS X10", c + Vec2{0, 16}, 5, amber, 0.9f);
    label(img, "AIRSPEED", c + Vec2{0, -15}, 4, rgb(0.7f, 0.7f, 0.68f), 0.8f);
    fillCircle(img, c, 5, {rgb(0.12f, 0.12f, 0.12f)});
    glassGlint(img, c, r);
}

void altimeter(Image& img) {
    const Vec2 c = at(160, 0);
    const float r = 54;
    dialBase(img, c, r, 4);
    for (int i = 0; i < 50; ++i) {
        const bool major = i % 5 == 0;
        tick(img, c, 90 - i * 7.2f, major ? r - 12 : r - 8, r - 4, major ? 1.6f : 0.9f, white);
    }
    for (int n = 0; n < 10; ++n) {
        label(img, std::to_string(n), polar(c, r - 21, 90 - n * 36.0f), 8.5f, white, 1.25f);
    }
    label(img, "ALT", c + Vec2{0, -14}, 5, amber, 0.9f);
    label(img, "X100 M", c + Vec2{0, 15}, 4, rgb(0.7f, 0.7f, 0.68f), 0.8f);
    fillCircle(img, c, 5, {rgb(0.12f, 0.12f, 0.12f)});
    glassGlint(img, c, r);
}

void attitudeIndicator(Image& img) {
    const Vec2 c = at(0, 0);
    const float r = 47;
    dialBase(img, c, r, 7);
    // A plain dark face: the game shades the ground below its moving horizon bar.
    // The bank scale on the lower bezel, where the game's index swings.
    for (float b : {-60.0f, -45.0f, -30.0f, -20.0f, -10.0f, 0.0f, 10.0f, 20.0f, 30.0f, 45.0f, 60.0f}) {
        const bool major = b == 0 || std::abs(b) == 30 || std::abs(b) == 60;
        tick(img, c, 270 + b, r + 0.5f, r + (major ? 6.5f : 4.5f), major ? 1.6f : 1.0f,
             b == 0 ? amber : white);
    }
    // The fixed aircraft: a dot and two wings with short stubs, in amber.
    fillCircle(img, c, 2.2f, {amber});
    for (float side : {-1.0f, 1.0f}) {
        polyline(img, {c + Vec2{side * 11, 0}, c + Vec2{side * 24, 0}}, 2.0f, {amber});
        polyline(img, {c + Vec2{side * 11, -0.2f}, c + Vec2{side * 11, 3.5f}}, 2.0f, {amber});
    }
    label(img, "ATTITUDE", c + Vec2{0, -30}, 4, rgb(0.7f, 0.7f, 0.68f), 0.8f);
    glassGlint(img, c, r);
}

// A recessed slot, mid grey so that both the game's white bar and its black pointers show.
void slot(Image& img, Box b) {
    fillRoundedBox(img, {b.x0 - 1.5f, b.y0 - 1.5f, b.x1 + 1.5f, b.y1 + 2}, 3, {rgb(0, 0, 0, 0.6f)}, 1.5f);
    fillRoundedBox(img, b, 2, {rgb(0.3f, 0.31f, 0.3f)});
    fillRoundedBox(img, {b.x0, b.y0, b.x1, b.y0 + 2.5f}, 1.5f, {rgb(0, 0, 0, 0.35f)}, 1.5f);
}

Box boxAt(float x0, float y0, float x1, float y1) {
    const Vec2 a = at(x0, y1), b = at(x1, y0);
    return {a.x, a.y, b.x, b.y};
}

void throttleScale(Image& img) {
    // The game draws the bar at x + 2..7 and the lever pointer at x - 8..0.
    slot(img, boxAt(-88, -54, -68, 53));
    fillRoundedBox(img, boxAt(-86.5f, -52.5f, -77.5f, 51.5f), 1.5f, {rgb(0.52f, 0.52f, 0.49f)});
    for (int i = 0; i <= 10; ++i) {
        const float y = -50 + 10.0f * i;
        const bool major = i % 5 == 0;
        line(img, at(-66, y), at(major ? -59 : -62, y), major ? 1.4f : 0.9f, {white});
    }
    label(img, "THR", at(-77, -62), 5, amber, 0.9f);
}

void elevatorScale(Image& img) {
    // The game's bar is 8 wide at x 73..81, its bow-tie end 12 wide.
    slot(img, boxAt(70, -54, 84, 54));
    for (int i = -2; i <= 2; ++i) {
        const float y = 25.0f * i;
        const bool centre = i == 0;
        line(img, at(86, y), at(centre ? 93 : 90, y), centre ? 1.6f : 1.0f, {centre ? amber : white});
    }
    // Beyond a half deflection the bar turns red: mark the band beside the slot.
    for (float sign : {-1.0f, 1.0f})
        line(img, at(87.5f, 26 * sign), at(87.5f, 50 * sign), 1.6f, {rgb(0.85f, 0.2f, 0.15f)});
    label(img, "ELEV", at(77, -62), 5, amber, 0.9f);
}

void controlStrip(Image& img) {
    // Light placard: the game's black aileron and rudder triangles meet on its line at y -82.
    const Box strip = boxAt(-60, -90.5f, 60, -71);
    fillRoundedBox(img, {strip.x0 - 1.5f, strip.y0 - 1.5f, strip.x1 + 1.5f, strip.y1 + 1}, 3,
                   {rgb(0, 0, 0, 0.5f)}, 1.5f);
    fillRoundedBox(img, strip, 2.5f, {rgb(0.6f, 0.59f, 0.54f)});
    const Rgba ink = rgb(0.1f, 0.1f, 0.1f);
    line(img, at(-52, -82), at(52, -82), 0.9f, {ink});
    line(img, at(0, -72.5f), at(0, -89.5f), 1.0f, {ink});
    for (float x : {-50.0f, -25.0f, 25.0f, 50.0f}) line(img, at(x, -78.5f), at(x, -85.5f), 0.9f, {ink});
    TextStyle style;
    style.height = 4.2f;
    const Rgba grey = rgb(0.7f, 0.7f, 0.68f);
    strokes(img, textStrokes("RUD", at(-84, -72.5f), style), 0.8f, {grey});
    strokes(img, textStrokes("AIL", at(-84, -84.5f), style), 0.8f, {grey});
}

}  // namespace

Image instrumentPanel() {
    Image img(512, 256);
    panelBody(img);
    for (Vec2 s : {Vec2{8, 8}, Vec2{panelWidth - 8, 8}, Vec2{8, panelHeight - 8},
                   Vec2{panelWidth - 8, panelHeight - 8}})
        screw(img, s, 25 + s.x * 0.7f + s.y);
    airspeedIndicator(img);
    altimeter(img);
    attitudeIndicator(img);
    throttleScale(img);
    elevatorScale(img);
    controlStrip(img);
    return img;
}

}  // namespace zelmora::imagegen
