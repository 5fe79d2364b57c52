#include "chalkPictures.h"

#include <cmath>

#include "chalk.h"

namespace zelmora::imagegen {

namespace {

ChalkStyle pictureChalk() {
    ChalkStyle s;
    s.width = 1.9f;
    s.wobble = 0.3f;
    s.tooth = 0.4f;
    return s;
}

// A small closed loop round a centre, in unit coordinates of the picture's box.
Polyline unitOval(Vec2 c, float rx, float ry) {
    Polyline p = ellipsePoints(c, rx, ry, 0, 360, 16);
    p.pop_back();
    return p;
}

Polyline rotatedQuarter(const Polyline& points, Box box) {
    // Nose-up drawing turned a quarter clockwise so the nose points right.
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    Polyline out;
    for (Vec2 p : points) out.push_back({cx - (p.y - cy), cy + (p.x - cx)});
    return out;
}

Image arrow(int width, int height, Vec2 tail, Vec2 tip, float headLength, uint32_t seed) {
    ChalkSheet sheet(width, height, seed);
    ChalkStyle style = pictureChalk();
    style.width = 2.4f;
    sheet.stroke({tail, tip}, style);
    const Vec2 d = (tip - tail) * (1 / length(tip - tail));
    const Vec2 n{-d.y, d.x};
    const float spread = 0.55f;  // tan of the head's half angle
    const Vec2 back = tip - d * headLength;
    sheet.stroke({back + n * (headLength * spread), tip, back - n * (headLength * spread)}, style);
    return sheet.picture();
}

}  // namespace

Image chalkVampire() {
    // Short pod, straight wings, twin booms carrying the tailplane.
    ChalkSheet sheet(32, 28, 301);
    const ChalkStyle style = pictureChalk();
    const Box box{2.5f, 2.5f, 29.5f, 25.5f};
    sheet.stroke(mirroredOutline({{0, 0}, {0.1f, 0.06f}, {0.13f, 0.3f}, {0.14f, 0.36f},
                                  {1.0f, 0.42f}, {1.0f, 0.56f}, {0.14f, 0.6f}, {0.08f, 0.68f},
                                  {0, 0.7f}},
                                 box),
                 style, true);
    for (float side : {-1.0f, 1.0f})
        sheet.stroke(placed({{side * 0.36f, 0.58f}, {side * 0.36f, 0.9f}}, box), style);
    sheet.stroke(placed({{-0.5f, 0.86f}, {0.5f, 0.86f}, {0.5f, 0.98f}, {-0.5f, 0.98f}}, box), style,
                 true);
    return sheet.picture();
}

Image chalkMeteor() {
    // Long fuselage, engines in nacelles halfway out along straight wings, tailplane at the back.
    ChalkSheet sheet(40, 40, 302);
    const ChalkStyle style = pictureChalk();
    const Box box{3, 2.5f, 37, 37.5f};
    sheet.stroke(mirroredOutline({{0, 0}, {0.08f, 0.06f}, {0.1f, 0.34f}, {0.27f, 0.36f},
                                  {0.3f, 0.25f}, {0.42f, 0.25f}, {0.46f, 0.37f}, {1.0f, 0.42f},
                                  {0.98f, 0.51f}, {0.46f, 0.53f}, {0.43f, 0.61f}, {0.3f, 0.61f},
                                  {0.27f, 0.54f}, {0.1f, 0.55f}, {0.07f, 0.83f}, {0.4f, 0.86f},
                                  {0.4f, 0.94f}, {0.06f, 0.95f}, {0.03f, 1.0f}, {0, 1.0f}},
                                 box),
                 style, true);
    return sheet.picture();
}

Image chalkYak() {
    // Piston fighter: propeller across the nose, low tapered wings with round tips.
    ChalkSheet sheet(36, 32, 303);
    const ChalkStyle style = pictureChalk();
    const Box box{2.5f, 2.5f, 33.5f, 29.5f};
    sheet.stroke(mirroredOutline({{0, 0.05f}, {0.1f, 0.09f}, {0.12f, 0.3f}, {0.13f, 0.34f},
                                  {0.9f, 0.41f}, {1.0f, 0.46f}, {0.92f, 0.53f}, {0.13f, 0.57f},
                                  {0.07f, 0.83f}, {0.34f, 0.85f}, {0.38f, 0.91f}, {0.06f, 0.96f},
                                  {0, 1.0f}},
                                 box),
                 style, true);
    sheet.stroke(placed({{-0.34f, 0.02f}, {0.34f, 0.02f}}, box), style);
    sheet.stroke(placed(unitOval({0, 0.42f}, 0.05f, 0.07f), box), style, true);
    return sheet.picture();
}

Image chalkSukhoi() {
    // Swept wings and tailplane, nose intake; drawn nose up, then turned to face its arrow.
    ChalkSheet sheet(44, 36, 304);
    const ChalkStyle style = pictureChalk();
    const Box box{5, 1, 39, 35};  // a square: the quarter turn keeps it in the sheet
    const Polyline outline =
        mirroredOutline({{0.06f, 0}, {0.1f, 0.06f}, {0.11f, 0.36f}, {1.0f, 0.78f}, {1.0f, 0.85f},
                         {0.12f, 0.7f}, {0.09f, 0.8f}, {0.44f, 0.97f}, {0.42f, 1.0f}, {0.06f, 0.96f},
                         {0.05f, 1.0f}},
                        box);
    const Box wide{4, 3, 40, 33};
    Polyline turned = rotatedQuarter(outline, box);
    // Stretch to the sheet's shape: the aircraft is longer than its span.
    for (Vec2& p : turned) {
        p.x = wide.x0 + (p.x - box.x0) / (box.x1 - box.x0) * (wide.x1 - wide.x0);
        p.y = wide.y0 + (p.y - box.y0) / (box.y1 - box.y0) * (wide.y1 - wide.y0);
    }
    sheet.stroke(turned, style, true);
    sheet.stroke({{wide.x1 - 1.5f, 18 - 1.8f}, {wide.x1 - 1.5f, 18 + 1.8f}}, style);
    return sheet.picture();
}

Image chalkBomber() {
    // Four engines on a long straight wing, a long fuselage and a broad tailplane.
    ChalkSheet sheet(80, 48, 305);
    const ChalkStyle style = pictureChalk();
    const Box box{3, 2.5f, 77, 45.5f};
    sheet.stroke(mirroredOutline({{0, 0}, {0.045f, 0.03f}, {0.055f, 0.1f}, {0.055f, 0.37f},
                                  {1.0f, 0.47f}, {1.0f, 0.54f}, {0.055f, 0.58f}, {0.04f, 0.86f},
                                  {0.3f, 0.88f}, {0.3f, 0.96f}, {0.03f, 0.97f}, {0.01f, 1.0f}},
                                 box),
                 style, true);
    for (float x : {-0.62f, -0.32f, 0.32f, 0.62f}) {
        // Engine nacelles as bumps across the leading edge, propellers just ahead of them.
        const float leading = 0.37f + (std::abs(x) - 0.055f) / (1 - 0.055f) * 0.1f;
        sheet.stroke(placed(unitOval({x, leading - 0.03f}, 0.035f, 0.075f), box), style, true);
        sheet.stroke(placed({{x - 0.075f, leading - 0.14f}, {x + 0.075f, leading - 0.14f}}, box), style);
    }
    return sheet.picture();
}

Image chalkAirship() {
    // Side view, nose to the right: cigar envelope, cruciform tail fins, gondola beneath.
    ChalkSheet sheet(128, 34, 306);
    const ChalkStyle style = pictureChalk();
    const float cx = 64, cy = 13, rx = 57, ry = 9.5f;
    Polyline envelope;
    for (int i = 0; i <= 72; ++i) {
        const float a = i * 6.2831853f / 72;
        const float t = std::cos(a);  // 1 at the nose, -1 at the tail
        const float fullness = t < 0 ? std::pow(1 - t * t, 0.75f) : std::sqrt(1 - t * t);
        const float side = std::sin(a) >= 0 ? 1.0f : -1.0f;
        envelope.push_back({cx + rx * t, cy - side * ry * fullness});
    }
    envelope.pop_back();
    sheet.stroke(envelope, style, true);
    const float tail = cx - rx;
    // Upper and lower fins, and the side fin seen edge-on.
    sheet.stroke({{tail + 22, cy - 7}, {tail + 7, cy - 9.5f}, {tail + 3, cy - 9.5f}, {tail + 3, cy - 3}}, style);
    sheet.stroke({{tail + 22, cy + 7}, {tail + 7, cy + 9.5f}, {tail + 3, cy + 9.5f}, {tail + 3, cy + 3}}, style);
    sheet.stroke({{tail + 24, cy + 0.5f}, {tail + 1, cy + 0.5f}}, style);
    // Rings of the frame, lightly.
    ChalkStyle light = style;
    light.pressure = 0.45f;
    light.width = 1.4f;
    for (float x : {cx - 30, cx - 5, cx + 20}) {
        const float t = (x - cx) / rx;
        const float h = ry * (t < 0 ? std::pow(1 - t * t, 0.75f) : std::sqrt(1 - t * t)) - 1.2f;
        sheet.stroke(ellipsePoints({x, cy}, 2.5f, h, 90, 270, 10), light);
    }
    // Gondola under the forward half, on two struts.
    const float g0 = cx - 4, g1 = cx + 26, gy = cy + ry + 4;
    sheet.stroke({{g0, gy - 1.5f}, {g1 - 2, gy - 1.5f}, {g1 + 1, gy + 1}, {g1 - 3, gy + 4},
                  {g0 + 2, gy + 4}, {g0 - 1, gy + 1.5f}},
                 style, true);
    sheet.stroke({{g0 + 6, gy - 1.5f}, {g0 + 8, cy + ry - 0.5f}}, light);
    sheet.stroke({{g1 - 8, gy - 1.5f}, {g1 - 10, cy + ry - 0.8f}}, light);
    for (float x = g0 + 5; x < g1 - 4; x += 5) sheet.stroke({{x, gy + 1.2f}, {x + 1, gy + 1.2f}}, light);
    return sheet.picture();
}

Image chalkUpArrow() { return arrow(24, 100, {12, 96}, {12, 4}, 13, 307); }
Image chalkRightArrow() { return arrow(64, 22, {3, 11}, {60, 11}, 12, 308); }
Image chalkUpRightArrow() { return arrow(64, 56, {5, 51}, {59, 5}, 15, 309); }
Image chalkShortLeftArrow() { return arrow(40, 18, {37, 9}, {3, 9}, 10, 310); }

}  // namespace zelmora::imagegen
