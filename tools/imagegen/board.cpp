/*
 * Paints a blackboard in layers on one image, from back to front: the slate, the haze and faint
 * writing on it, the wooden frame with its tray, and last the things lying in the tray. The order
 * matters, because the frame overwrites whatever the earlier layers spilled beyond the slate and
 * darkens the slate beside it, while dust, chalk and eraser need the finished tray beneath them.
 * Noise and random sequences start from constant seeds, so a changed seed or an extra draw alters
 * the picture.
 */
#include "board.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chalk.h"
#include "draw.h"
#include "font.h"
#include "noise.h"

namespace zelmora::imagegen {

namespace {

constexpr int width = 1024, height = 512;
// The board is stretched to the window (4:3 to 16:10), so frame pieces are drawn thinner
// across rows than across columns to look even once squeezed.
constexpr int side = 18, top = 12, trayTop = 444;

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void slate(Image& img) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mottle changes slowly over the board and a little faster down it, so its patches
            // come out wider than tall; the grain changes from pixel to pixel.
            const float mottle = fractalNoise(x * 0.004f, y * 0.006f, 401, 4, 0.55f);
            const float grain = fractalNoise(x * 0.6f, y * 0.6f, 402, 2, 0.5f);
            const float v = 0.115f + mottle * 0.02f + grain * 0.008f;
            // The unequal factors make the tint: v = 0.115 becomes about 0.094, 0.129 and 0.110,
            // with green the strongest.
            img.at(x, y) = rgb(v * 0.82f, v * 1.12f, v * 0.96f);
        }
    }
}

// Broad sweeps of an eraser that spread the old chalk into a grey haze.
void erasures(Image& img) {
    // All sweeps draw from this one sequence, so adding, removing or reordering a draw changes
    // every sweep after it.
    Sequence seq(403);
    for (int k = 0; k < 26; ++k) {
        // Centres may lie outside the board, which lets arcs cut in from its edges.
        const Vec2 c{seq.range(-100, width + 100), seq.range(-50, trayTop + 150)};
        const float r = seq.range(120, 420);
        const float a0 = seq.range(0, 360), span = seq.range(25, 80);
        const float w = seq.range(35, 90);
        const float strength = seq.range(0.025f, 0.07f);
        const uint32_t streakSeed = 404 + static_cast<uint32_t>(k);
        const Polyline path = ellipsePoints(c, r, r * seq.range(0.6f, 1.0f), a0, a0 + span, 40);
        const std::vector<Segment> segs = segmentsOf(path, false);
        // Starts inside out, so the first point sets all four sides. Each point is widened by w to
        // leave room for the sweep's breadth around its path.
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (Vec2 q : path)
            box = {std::min(box.x0, q.x - w), std::min(box.y0, q.y - w), std::max(box.x1, q.x + w),
                   std::max(box.y1, q.y + w)};
        paintShape(img, box,
                   {rgb(0.62f, 0.68f, 0.64f, strength), true}, w * 0.8f, [&](Vec2 p) {
                       float d = 1e9f;
                       for (const Segment& s : segs) d = std::min(d, segmentDistance(p, s.a, s.b));
                       // Streaks along the sweep: the felt drags the dust in lines.
                       const float streak = fractalNoise(p.x * 0.03f, p.y * 0.03f, streakSeed, 3);
                       // Taking 0.35 w from the distance turns the centre line into a band, and
                       // the noise moves its border. With w = 50 the value crosses zero 17.5
                       // pixels from the path where the noise is 0, and 20 pixels farther out
                       // where it is 1.
                       return d - w * 0.35f - streak * w * 0.4f;
                   });
    }
}

// Ghosts of earlier briefings, rubbed almost away.
void ghosts(Image& img) {
    ChalkSheet sheet(width, height, 405);
    ChalkStyle style;
    style.width = 4.0f;
    style.wobble = 1.2f;
    style.tooth = 0.7f;
    TextStyle text;
    text.height = 22;
    text.slant = 0.12f;
    const char* lines[] = {"RV 0600 OVER LEITH", "ANGELS 3", "CLIMB TO 2000", "CAP 2 - SOUTH"};
    const Vec2 at[] = {{90, 70}, {640, 120}, {150, 300}, {600, 350}};
    for (int i = 0; i < 4; ++i) sheet.strokes(textStrokes(lines[i], at[i], text, -2.0f + i), style);
    sheet.stroke(ellipsePoints({800, 250}, 70, 40, 0, 300, 30), style);
    sheet.stroke({{420, 200}, {520, 160}, {560, 180}}, style);
    // The writing and shapes are gathered on one sheet and go onto the board in a single pass,
    // with an alpha of just 0.035.
    sheet.rubOnto(img, rgb(0.7f, 0.75f, 0.72f, 0.035f));
}

// Wood with its grain running along the piece (along x when `horizontal`).
Rgba wood(float x, float y, bool horizontal, Rgba base, uint32_t seed) {
    const float along = horizontal ? x : y, across = horizontal ? y : x;
    const float warp = fractalNoise(along * 0.004f, across * 0.05f, seed, 3) * 6;
    // The sine repeats about every 7 pixels across the grain (2 pi / 0.9), and the warp bends
    // these bands so that they do not run dead straight.
    const float rings = 0.5f + 0.5f * std::sin(across * 0.9f + warp);
    const float fibre = fractalNoise(along * 0.02f, across * 0.6f, seed + 1, 2) * 0.5f + 0.5f;
    const float k = 0.82f + 0.12f * rings + 0.12f * fibre;
    return rgb(base.r * k, base.g * k, base.b * k);
}

void frame(Image& img) {
    const Rgba frameWood = rgb(0.42f, 0.27f, 0.15f);
    const Rgba trayWood = rgb(0.74f, 0.58f, 0.38f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The tray takes precedence over the sides and so runs the full width; the sides take
            // precedence over the top piece in the corners.
            const bool inTray = y >= trayTop;
            const bool inSide = x < side || x >= width - side;
            const bool inTop = y < top;
            if (!inTray && !inSide && !inTop) {
                // Shadow of the frame on the slate.
                const float d = std::min({static_cast<float>(x - side), static_cast<float>(width - side - x),
                                          static_cast<float>(y - top) * 1.4f,
                                          static_cast<float>(trayTop - y) * 1.4f});
                // Darkest against the frame, at 0.55, then 0.775 at d = 5 and unchanged from d =
                // 10. Vertical distances count 1.4 times, so the shadow is about 7 rows deep but
                // 10 columns wide.
                const float shade = 1 - 0.45f * (1 - smooth(0, 10, d));
                Rgba& p = img.at(x, y);
                p = scaled(p, shade);
                continue;
            }
            Rgba c;
            if (inTray) {
                // The tray: a lit top edge, its groove, and the front face below.
                const float row = static_cast<float>(y - trayTop);
                // The tray has 68 rows, 444 to 511, which is where the last smooth below ends.
                // Change trayTop or height and these row limits need to follow.
                c = wood(x, y, true, trayWood, 406);
                if (row < 5) c = scaled(c, 1.12f);
                else if (row < 22) c = scaled(c, 0.7f + 0.3f * smooth(5, 22, row));
                else if (row < 25) c = scaled(c, 1.1f);
                else c = scaled(c, 0.96f - 0.1f * smooth(25, 68, row));
            } else {
                c = wood(x, y, inTop && !inSide, frameWood, 407);
                // Rounded moulding: lighter along the middle of each piece.
                const float t = inTop && !inSide ? y / static_cast<float>(top)
                                                 : (x < side ? x : width - 1 - x) / static_cast<float>(side);
                // t runs from 0 at the outer edge to about 1 at the slate, so the factor climbs
                // from 0.8 to 1.1 in the middle and falls back.
                c = scaled(c, 0.8f + 0.3f * std::sin(t * 3.14159f));
            }
            img.at(x, y) = c;
        }
    }
}

void trayDust(Image& img) {
    Sequence seq(408);
    for (int i = 0; i < 900; ++i) {
        // These rows lie inside the groove, which frame shades from row 5 to row 21 of the tray.
        const Vec2 p{seq.range(side, width - side), seq.range(trayTop + 7, trayTop + 21)};
        fillCircle(img, p, seq.range(0.4f, 1.6f), {rgb(0.92f, 0.92f, 0.88f, seq.range(0.1f, 0.4f))});
    }
}

// A stick of chalk lying in the tray, seen from the front and a little above.
void chalkStick(Image& img, float x, float length, float tilt, Rgba colour) {
    const float y = trayTop + 14;
    // The tilt is applied to both ends, so the right end lies twice that amount lower than the
    // left; a negative tilt raises it.
    const Vec2 a{x, y - tilt}, b{x + length, y + tilt};
    // Drawn in this order so that the body covers most of its shadow, the highlight lies on the
    // body, and the darker end face closes the right end.
    line(img, a + Vec2{1, 3}, b + Vec2{1, 3}, 9, {rgb(0, 0, 0, 0.35f)}, 3);
    line(img, a, b, 8, {colour});
    line(img, a + Vec2{0, -2}, b + Vec2{0, -2}, 2.5f, {rgb(1, 1, 1, 0.35f)}, 2);
    fillCircle(img, b, 4, {scaled(colour, 0.88f)});
}

void eraser(Image& img, float x) {
    const float y = trayTop + 4;
    fillRoundedBox(img, {x + 3, y + 4, x + 103, y + 22}, 4, {rgb(0, 0, 0, 0.35f)}, 3);
    fillRoundedBox(img, {x, y, x + 100, y + 12}, 3, {rgb(0.5f, 0.34f, 0.2f)});
    // The felt is built from one-pixel columns, each with its own grey, under the wooden back; the
    // pale box after the loop lays chalk dust over it.
    for (int i = 0; i < 100; ++i) {
        const float v = 0.24f + 0.04f * fractalNoise(i * 0.3f, 0, 409, 2);
        line(img, {x + i + 0.5f, y + 12}, {x + i + 0.5f, y + 19}, 1, {rgb(v, v, v * 1.05f)}, 1);
    }
    fillRoundedBox(img, {x, y + 12, x + 100, y + 19}, 2,
                   {rgb(0.85f, 0.85f, 0.82f, 0.25f), true});
}

}  // namespace

Image chalkBoard() {
    Image img(width, height);
    slate(img);
    erasures(img);
    ghosts(img);
    frame(img);
    trayDust(img);
    // Chalk in the three colours the briefings write in, and the eraser, away from the button.
    chalkStick(img, 640, 44, 1, rgb(0.95f, 0.95f, 0.92f));
    // The sticks and the eraser span x = 640 to 684, 700 to 730, 748 to 770 and 830 to 930, so a
    // longer piece can run into its neighbour.
    chalkStick(img, 700, 30, -1, rgb(0.96f, 0.93f, 0.45f));
    chalkStick(img, 748, 22, 0.5f, rgb(0.93f, 0.5f, 0.48f));
    eraser(img, 830);
    return img;
}

}  // namespace zelmora::imagegen
