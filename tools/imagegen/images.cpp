// The pictures the game names: instrument art, gunsights, the chalk board and its drawings,
// the mission chart, the detail texture of the islands and the cloud sea's height map.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace zelmora::imagegen {

namespace {

constexpr float pi = 3.14159265f;
const Colour white{1, 1, 1, 1};
const Colour amber{1.0f, 0.76f, 0.32f, 1};
const Colour face{0.05f, 0.055f, 0.06f, 1};

float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A point on a dial at an angle in degrees counter-clockwise from the right, as the cockpit
// turns its needles (image y runs down).
std::pair<float, float> onDial(float cx, float cy, float radius, float degrees) {
    const float a = degrees * pi / 180;
    return {cx + radius * std::cos(a), cy - radius * std::sin(a)};
}

void tick(Canvas& c, float cx, float cy, float r0, float r1, float degrees, float width, Colour col) {
    auto [x0, y0] = onDial(cx, cy, r0, degrees);
    auto [x1, y1] = onDial(cx, cy, r1, degrees);
    c.line(x0, y0, x1, y1, width, col);
}

void dialFace(Canvas& c, float cx, float cy, float r) {
    c.disc(cx, cy, r + 3, {0.25f, 0.25f, 0.26f, 1});
    c.disc(cx, cy, r, face);
    c.ring(cx, cy, r - 1, 1.5f, {0.6f, 0.6f, 0.6f, 1});
}

Canvas instruments() {
    // The panel fills 445 x 154 of the picture; its origin (222.5, 91) is the attitude dial.
    Canvas c(512, 256);
    Random r(7);
    c.polygon({{6, 0}, {439, 0}, {445, 6}, {445, 148}, {439, 154}, {6, 154}, {0, 148}, {0, 6}}, {0.13f, 0.13f, 0.14f, 0.94f});
    for (int y = 0; y < 154; ++y) {
        for (int x = 0; x < 445; ++x) {
            Colour& p = c.at(x, y);
            if (p.a > 0) {
                const float n = 0.9f + 0.2f * fractalNoise(x / 16.0f, y / 16.0f, 3, 0, 3);
                p.r *= n, p.g *= n, p.b *= n;
            }
        }
    }
    c.line(3, 3, 442, 3, 1.5f, {0.35f, 0.35f, 0.36f, 1});
    for (auto [x, y] : {std::pair{10.0f, 10.0f}, {435.0f, 10.0f}, {10.0f, 144.0f}, {435.0f, 144.0f}}) {
        c.disc(x, y, 3.2f, {0.45f, 0.45f, 0.45f, 1});
        c.line(x - 2, y, x + 2, y, 1, {0.15f, 0.15f, 0.15f, 1});
    }
    // Airspeed, in knots: the needle's law stretches the scale below 100.
    const float ax = 222.5f - 160, ay = 91;
    dialFace(c, ax, ay, 57);
    auto knots = [](float k) { return k < 100 ? 270 - k * k / 200 : 270 - (k - 50); };
    for (int k = 0; k <= 380; k += 10) {
        const bool major = k % 50 == 0;
        tick(c, ax, ay, major ? 44 : 49, 54, knots(static_cast<float>(k)), major ? 2.2f : 1.2f, white);
    }
    for (int k : {100, 150, 200, 250, 300, 350}) {
        auto [x, y] = onDial(ax, ay, 34, knots(static_cast<float>(k)));
        c.text(std::to_string(k / 10), x, y, 9, 1.5f, amber);
    }
    c.text("KT", ax, ay + 20, 7, 1.2f, {0.7f, 0.7f, 0.7f, 1});
    // Altimeter: one turn of the long hand is 1000 m; the digits are hundreds.
    const float hx = 222.5f + 160;
    dialFace(c, hx, ay, 57);
    for (int i = 0; i < 50; ++i) {
        const bool major = i % 5 == 0;
        tick(c, hx, ay, major ? 45 : 50, 54, 90 - i * 7.2f, major ? 2.2f : 1.1f, white);
    }
    for (int i = 0; i < 10; ++i) {
        auto [x, y] = onDial(hx, ay, 36, 90 - i * 36.0f);
        c.text(std::to_string(i), x, y, 10, 1.6f, amber);
    }
    c.text("M", hx, ay + 20, 7, 1.2f, {0.7f, 0.7f, 0.7f, 1});
    // Attitude: a dark face, the bank scale at the bottom where the index turns, and the fixed
    // wings the moving horizon bar lines up with.
    dialFace(c, 222.5f, ay, 50);
    for (int b : {-60, -30, -20, -10, 0, 10, 20, 30, 60}) {
        tick(c, 222.5f, ay, b % 30 == 0 ? 40 : 43, 48, 270.0f + b, b == 0 ? 2.5f : 1.5f, white);
    }
    c.line(222.5f - 32, ay, 222.5f - 14, ay, 2.5f, amber);
    c.line(222.5f + 14, ay, 222.5f + 32, ay, 2.5f, amber);
    c.line(222.5f - 14, ay, 222.5f - 14, ay + 5, 2.5f, amber);
    c.line(222.5f + 14, ay, 222.5f + 14, ay + 5, 2.5f, amber);
    c.disc(222.5f, ay, 2.2f, amber);
    // Throttle (left of the attitude) and elevator (right): a slot with its scale.
    for (float x : {222.5f - 77, 222.5f + 77}) {
        c.rectangle(x - 6, ay - 53, x + 9, ay + 53, face);
        for (int i = 0; i <= 8; ++i) {
            const float y = ay - 50 + i * 12.5f;
            c.line(x + 9, y, x + (i % 2 ? 13 : 16), y, 1.2f, white);
        }
    }
    c.rectangle(222.5f + 77 - 6, ay - 53, 222.5f + 77 + 9, ay - 25, {0.55f, 0.1f, 0.08f, 0.55f});
    c.rectangle(222.5f + 77 - 6, ay + 25, 222.5f + 77 + 9, ay + 53, {0.55f, 0.1f, 0.08f, 0.55f});
    c.line(222.5f - 77 - 6, ay, 222.5f - 77 + 9, ay, 1, {0.5f, 0.5f, 0.5f, 1});
    c.line(222.5f + 77 - 6, ay, 222.5f + 77 + 9, ay, 1.5f, white);
    return c;
}

Canvas clockFace() {
    Canvas c(512, 512);
    const float m = 255.5f;
    c.ring(m, m, 246, 4, white);
    for (int h = 0; h < 12; ++h) {
        const bool quarter = h % 3 == 0;
        tick(c, m, m, quarter ? 212 : 226, 244, 90 - h * 30.0f, quarter ? 5 : 3, white);
    }
    for (int h = 0; h < 60; ++h) tick(c, m, m, 238, 244, 90 - h * 6.0f, 1.5f, white);
    for (auto [h, label] : {std::pair{0, "12"}, {3, "3"}, {6, "6"}, {9, "9"}}) {
        auto [x, y] = onDial(m, m, 188, 90 - h * 30.0f);
        c.text(label, x, y, 28, 4, white);
    }
    return c;
}

Canvas targetCircles() {
    Canvas c(256, 256);
    c.ring(128, 128, 118, 5, white);
    c.ring(128, 128, 100, 2, {1, 1, 1, 0.6f});
    for (int i = 0; i < 4; ++i) tick(c, 128, 128, 104, 126, 45 + 90.0f * i, 5, white);
    return c;
}

Canvas crossSight() {
    Canvas c(64, 64);
    const Colour sight{1, 0.92f, 0.7f, 1};
    for (int i = 0; i < 4; ++i) tick(c, 31.5f, 31.5f, 6, 28, 90.0f * i, 2, sight);
    c.disc(31.5f, 31.5f, 1.6f, sight);
    return c;
}

Canvas diamondSight() {
    Canvas c(128, 128);
    const Colour sight{1, 0.92f, 0.7f, 1};
    const float m = 63.5f, r = 54;
    for (int i = 0; i < 4; ++i) {
        auto [x0, y0] = onDial(m, m, r, 90.0f * i);
        auto [x1, y1] = onDial(m, m, r, 90.0f * (i + 1));
        c.line(x0, y0, x1, y1, 2.5f, sight);
        c.disc(x0, y0, 3.5f, sight);
    }
    return c;
}

Canvas circleSight() {
    // The ranging sight's ring of six pips.
    Canvas c(128, 128);
    const Colour sight{1, 0.92f, 0.7f, 1};
    const float m = 63.5f;
    c.ring(m, m, 54, 1.5f, {1, 0.92f, 0.7f, 0.55f});
    for (int i = 0; i < 6; ++i) {
        auto [x, y] = onDial(m, m, 54, 90 + 60.0f * i);
        c.disc(x, y, 4, sight);
    }
    c.disc(m, m, 2, sight);
    return c;
}

Canvas sharpCircle() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float d = std::hypot(x + 0.5f - 128, y + 0.5f - 128) / 127;
            c.at(x, y) = {1, 1, 1, 1 - smoothstep(0.72f, 1.0f, d)};
        }
    }
    return c;
}

Canvas gradient() {
    // The sky from the zenith down past the horizon to the cloud sea: gold, pale, burnt orange.
    Canvas c(16, 256);
    const Colour top{200 / 255.0f, 180 / 255.0f, 130 / 255.0f, 1}, middle{200 / 255.0f, 190 / 255.0f, 100 / 255.0f, 1},
        bottom{200 / 255.0f, 80 / 255.0f, 0, 1};
    for (int y = 0; y < 256; ++y) {
        const float t = y / 255.0f;
        const Colour a = t < 0.5f ? top : middle, b = t < 0.5f ? middle : bottom;
        const float k = t < 0.5f ? t * 2 : (t - 0.5f) * 2;
        for (int x = 0; x < 16; ++x) c.at(x, y) = {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
    }
    return c;
}

Canvas grit() {
    // Tiles seamlessly: the noise lattice wraps at the picture's edge.
    Canvas c(256, 256);
    Random r(11);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 5, 8, 17);
            const float fine = valueNoise(x / 2.0f, y / 2.0f, 128, 23);
            const float v = 0.32f + 0.45f * n + 0.18f * fine;
            c.at(x, y) = {v * 1.05f, v, v * 0.9f, 1};
        }
    }
    for (int i = 0; i < 900; ++i) {
        const float x = r.between(0, 256), y = r.between(0, 256), s = r.between(0.5f, 1.6f);
        const float v = r.next() < 0.5f ? 0.15f : 0.85f;
        for (float dx : {-256.0f, 0.0f, 256.0f}) {
            for (float dy : {-256.0f, 0.0f, 256.0f}) c.disc(x + dx, y + dy, s, {v, v * 0.95f, v * 0.85f, 0.6f});
        }
    }
    return c;
}

Canvas cloudHeights() {
    // The cloud sea's surface: red 0 is 1000 m below the islands' level and every step 7.8 m
    // higher. Long swells between about -900 and -600 m, so the islands' tips dip into it.
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float n = fractalNoise(x / 9.0f, y / 9.0f, 4, 0, 31);
            const float v = (13 + 40 * n) / 255;
            c.at(x, y) = {v, v, v, 1};
        }
    }
    return c;
}

Canvas board() {
    Canvas c(1024, 512);
    Random r(5);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const float n = fractalNoise(x / 64.0f, y / 64.0f, 4, 0, 41);
            const float smear = fractalNoise(x / 180.0f + 3, y / 60.0f, 2, 0, 43);
            const float v = 0.055f + 0.03f * n + 0.035f * smoothstep(0.55f, 0.8f, smear);
            c.at(x, y) = {v * 0.85f, v * 1.2f, v, 1};
        }
    }
    // Ghosts of earlier lessons: faint wiped-out chalk strokes.
    for (int i = 0; i < 40; ++i) {
        const float x = r.between(60, 960), y = r.between(50, 440);
        Colour ghost{0.6f, 0.65f, 0.6f, 0.035f};
        c.line(x, y, x + r.between(-120, 120), y + r.between(-40, 40), r.between(6, 20), ghost);
    }
    // The wooden frame and the chalk tray.
    const Colour wood{0.36f, 0.22f, 0.12f, 1};
    for (auto rect : {std::array<float, 4>{0, 0, 1024, 22}, {0, 490, 1024, 512}, {0, 0, 22, 512}, {1002, 0, 1024, 512}}) {
        c.rectangle(rect[0], rect[1], rect[2], rect[3], wood);
    }
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) {
            if (x < 22 || x >= 1002 || y < 22 || y >= 490) {
                const float grain = valueNoise(x / (y < 22 || y >= 490 ? 60.0f : 3.0f), y / (y < 22 || y >= 490 ? 3.0f : 60.0f), 0, 47);
                Colour& p = c.at(x, y);
                const float k = 0.8f + 0.35f * grain;
                p.r *= k, p.g *= k, p.b *= k;
            }
        }
    }
    c.line(22, 22, 1002, 22, 2, {0.15f, 0.09f, 0.05f, 1});
    c.line(22, 490, 1002, 490, 2, {0.15f, 0.09f, 0.05f, 1});
    c.rectangle(700, 482, 760, 488, {0.92f, 0.92f, 0.88f, 1});
    return c;
}

// An island outline on the chart: a wobbly closed shape round a centre.
std::vector<std::pair<float, float>> islandShape(float cx, float cy, float rx, float ry, uint32_t seed) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < 40; ++i) {
        const float a = 2 * pi * i / 40;
        const float k = 0.75f + 0.5f * valueNoise(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, 0, seed);
        p.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    return p;
}

Canvas chart() {
    // An old paper chart of the island chain; the mission map draws its crosses over it.
    Canvas c(1024, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const float stain = fractalNoise(x / 90.0f, y / 90.0f, 5, 0, 53);
            const float edge = std::min({x, y, 730 - x, 410 - y}) / 60.0f;
            const float v = (0.78f + 0.12f * stain) * (0.75f + 0.25f * smoothstep(0, 1, edge));
            c.at(x, y) = {v * 1.02f, v * 0.9f, v * 0.68f, 1};
        }
    }
    const Colour ink{0.3f, 0.2f, 0.12f, 0.55f};
    for (int x = 0; x <= 730; x += 73) c.line(static_cast<float>(x), 0, static_cast<float>(x), 410, 0.8f, ink);
    for (int y = 0; y <= 410; y += 82) c.line(0, static_cast<float>(y), 730, static_cast<float>(y), 0.8f, ink);
    struct Isle {
        float x, y, rx, ry;
    };
    const Isle isles[] = {{394, 130, 46, 22}, {434, 255, 30, 18}, {460, 200, 22, 14}, {272, 255, 52, 26},
                          {180, 150, 34, 20}, {560, 110, 28, 16}, {610, 300, 40, 20}, {330, 330, 24, 14},
                          {120, 300, 30, 18}, {520, 360, 18, 10}, {250, 80, 20, 12}, {650, 200, 16, 10}};
    uint32_t seed = 60;
    for (const Isle& i : isles) {
        const auto shape = islandShape(i.x, i.y, i.rx, i.ry, ++seed);
        c.polygon(shape, {0.62f, 0.5f, 0.3f, 0.7f});
        for (size_t k = 0; k < shape.size(); ++k) {
            const auto& a = shape[k];
            const auto& b = shape[(k + 1) % shape.size()];
            c.line(a.first, a.second, b.first, b.second, 1.6f, {0.28f, 0.18f, 0.1f, 0.9f});
        }
    }
    // The border the raiders cross, dashed.
    for (float y = 10; y < 400; y += 16) c.line(540, y, 546, y + 9, 1.6f, {0.55f, 0.12f, 0.08f, 0.7f});
    // Compass rose.
    const float rx = 660, ry = 360;
    c.ring(rx, ry, 26, 1.2f, ink);
    c.polygon({{rx, ry - 34}, {rx + 6, ry}, {rx, ry + 34}, {rx - 6, ry}}, {0.3f, 0.2f, 0.12f, 0.8f});
    c.polygon({{rx - 34, ry}, {rx, ry - 5}, {rx + 34, ry}, {rx, ry + 5}}, {0.3f, 0.2f, 0.12f, 0.5f});
    c.text("N", rx, ry - 44, 10, 1.6f, {0.3f, 0.2f, 0.12f, 0.9f});
    return c;
}

Canvas blobCross() {
    Canvas c(24, 24);
    const Colour red{0.7f, 0.08f, 0.05f, 1};
    c.line(4, 4, 20, 20, 3.2f, red);
    c.line(20, 4, 4, 20, 3.2f, red);
    c.disc(12, 12, 3.2f, red);
    return c;
}

// A chalk drawing: strokes in a unit frame scaled into the picture.
Canvas chalk(int w, int h, const std::vector<std::array<float, 4>>& strokes, uint32_t seed, float thickness = 2.6f) {
    Canvas c(w, h);
    Random r(seed);
    for (const auto& s : strokes) c.chalkLine(s[0] * w, s[1] * h, s[2] * w, s[3] * h, thickness, r);
    return c;
}

using Strokes = std::vector<std::array<float, 4>>;

// Closed outline from a list of points, as strokes.
Strokes outline(const std::vector<std::pair<float, float>>& p, bool mirrored = true) {
    Strokes s;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        s.push_back({p[i].first, p[i].second, p[i + 1].first, p[i + 1].second});
        if (mirrored) s.push_back({1 - p[i].first, p[i].second, 1 - p[i + 1].first, p[i + 1].second});
    }
    return s;
}

Strokes arrow(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    const float ux = dx / len, uy = dy / len, head = 0.28f * len;
    return {{x0, y0, x1, y1},
            {x1, y1, x1 - head * (ux - uy * 0.6f), y1 - head * (uy + ux * 0.6f)},
            {x1, y1, x1 - head * (ux + uy * 0.6f), y1 - head * (uy - ux * 0.6f)}};
}

}  // namespace

bool writeAll(const std::string& dir) {
    bool ok = true;
    auto png = [&](const std::string& name, const Canvas& c, bool alpha = true) {
        ok = c.writePng(dir + "/" + name, alpha) && ok;
    };
    png("instruments.png", instruments());
    png("clockface.png", clockFace());
    png("circles.png", targetCircles());
    png("cross_sight.png", crossSight());
    png("diamond_sight.png", diamondSight());
    png("circle_sight.png", circleSight());
    png("sharp_circle.png", sharpCircle());
    png("gradient.png", gradient(), false);
    png("grit.png", grit(), false);
    png("board.png", board(), false);
    png("map.png", chart(), false);
    png("blob_cross.png", blobCross());
    ok = cloudHeights().writeBmp(dir + "/new_terrain.bmp") && ok;
    // Chalk drawings, nose up: the briefings put arrows beside them to show the way.
    png("chalk_meteor.png", chalk(96, 96, outline({{0.5f, 0.04f}, {0.46f, 0.12f}, {0.45f, 0.4f}, {0.38f, 0.42f}, {0.36f, 0.34f}, {0.3f, 0.34f}, {0.29f, 0.43f}, {0.05f, 0.48f}, {0.05f, 0.55f}, {0.29f, 0.56f}, {0.3f, 0.66f}, {0.37f, 0.66f}, {0.38f, 0.58f}, {0.46f, 0.58f}, {0.47f, 0.84f}, {0.34f, 0.88f}, {0.34f, 0.93f}, {0.5f, 0.93f}}), 101));
    png("chalk_vampire.png", chalk(96, 96, [] {
        Strokes s = outline({{0.5f, 0.06f}, {0.44f, 0.14f}, {0.43f, 0.38f}, {0.06f, 0.44f}, {0.06f, 0.52f}, {0.38f, 0.54f}, {0.43f, 0.56f}, {0.45f, 0.62f}, {0.5f, 0.62f}});
        for (float x : {0.36f, 0.64f}) s.push_back({x, 0.5f, x, 0.86f});
        s.push_back({0.33f, 0.86f, 0.67f, 0.86f});
        s.push_back({0.33f, 0.9f, 0.67f, 0.9f});
        return s;
    }(), 103));
    png("chalk_yak.png", chalk(96, 96, [] {
        Strokes s = outline({{0.5f, 0.08f}, {0.45f, 0.12f}, {0.44f, 0.34f}, {0.08f, 0.4f}, {0.08f, 0.47f}, {0.44f, 0.5f}, {0.46f, 0.82f}, {0.33f, 0.85f}, {0.33f, 0.9f}, {0.5f, 0.9f}});
        s.push_back({0.36f, 0.06f, 0.64f, 0.06f});
        return s;
    }(), 107));
    png("chalk_sukhoi.png", chalk(96, 96, outline({{0.5f, 0.04f}, {0.45f, 0.1f}, {0.44f, 0.3f}, {0.12f, 0.62f}, {0.12f, 0.68f}, {0.44f, 0.56f}, {0.46f, 0.78f}, {0.32f, 0.9f}, {0.33f, 0.94f}, {0.5f, 0.9f}}), 109));
    png("chalk_bomber.png", chalk(128, 128, [] {
        Strokes s = outline({{0.5f, 0.04f}, {0.45f, 0.1f}, {0.45f, 0.35f}, {0.04f, 0.42f}, {0.04f, 0.48f}, {0.45f, 0.5f}, {0.47f, 0.84f}, {0.3f, 0.88f}, {0.3f, 0.93f}, {0.5f, 0.93f}});
        for (float x : {0.25f, 0.75f}) s.push_back({x, 0.32f, x, 0.48f});
        return s;
    }(), 113));
    png("chalk_airship.png", chalk(160, 64, [] {
        Strokes s;
        for (int i = 0; i < 24; ++i) {
            const float a0 = 2 * pi * i / 24, a1 = 2 * pi * (i + 1) / 24;
            s.push_back({0.5f + 0.42f * std::cos(a0), 0.4f + 0.26f * std::sin(a0), 0.5f + 0.42f * std::cos(a1), 0.4f + 0.26f * std::sin(a1)});
        }
        s.push_back({0.4f, 0.66f, 0.38f, 0.82f});
        s.push_back({0.38f, 0.82f, 0.56f, 0.82f});
        s.push_back({0.56f, 0.82f, 0.56f, 0.66f});
        s.push_back({0.86f, 0.3f, 0.97f, 0.12f});
        s.push_back({0.97f, 0.12f, 0.93f, 0.36f});
        s.push_back({0.86f, 0.5f, 0.97f, 0.68f});
        s.push_back({0.97f, 0.68f, 0.93f, 0.44f});
        return s;
    }(), 127));
    png("chalk_up_arrow.png", chalk(32, 96, arrow(0.5f, 0.95f, 0.5f, 0.05f), 131, 3));
    png("chalk_right_arrow.png", chalk(96, 32, arrow(0.05f, 0.5f, 0.95f, 0.5f), 137, 3));
    png("chalk_short_left_arrow.png", chalk(64, 32, arrow(0.95f, 0.5f, 0.05f, 0.5f), 139, 3));
    png("chalk_up_right_arrow.png", chalk(80, 80, arrow(0.08f, 0.92f, 0.92f, 0.08f), 149, 3));
    return ok;
}

}  // namespace zelmora::imagegen
