/*
 * Builds the mission chart in layers on one image, from aged paper up to lettering, with each
 * layer painting over what is already there. One list of discs defines the land; the distance to
 * its coast is worked out once per pixel and then steers both the sea and the land layers.
 * Scattered detail is drawn from sequences with fixed seeds, so the order of the draws is part of
 * the result. A small cross for marking the chart is made separately.
 */
#include "chart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "font.h"
#include "noise.h"

namespace zelmora::imagegen {

namespace {

// The layers loop and index by these constants and not by the image's own size, so the image they
// are given must match.
constexpr int width = 730, height = 410;

const Rgba ink = rgb(0.27f, 0.16f, 0.08f);
const Rgba redInk = rgb(0.55f, 0.12f, 0.07f);

// Eased ramp from 0 at edge0 to 1 at edge1, flat outside them; smooth(4, 40, 22) is 0.5. The edges
// must differ, and falling ramps are written as 1 - smooth(...).
float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A plain disc in chart pixels; coast() merges overlapping discs into one landmass and roughens
// the rim.
struct Island {
    Vec2 centre;
    float radius;
};

std::vector<Island> islands() {
    // The four mission points lie on islands; the rest of the chain strings out round them.
    std::vector<Island> out = {
        {missionMark(394, 119), 21}, {missionMark(434, 243), 17}, {missionMark(452, 192), 14},
        {missionMark(272, 242), 25}, {{395, 165}, 9},   {{565, 128}, 15},  {{600, 268}, 19},
        {{248, 160}, 15},            {{205, 290}, 11},  {{640, 335}, 9},   {{178, 225}, 13},
        {{430, 300}, 10},            {{665, 190}, 12},  {{118, 240}, 9},   {{300, 330}, 7},
        {{540, 320}, 8},             {{360, 205}, 6},   {{455, 60}, 5},    {{610, 75}, 9},
    };
    // Every draw moves the sequence on, so adding an island of radius 9 or more above changes all
    // the lobes and islets after it.
    Sequence seq(501);
    // Lobes make the larger islands ragged and long rather than round.
    const size_t main = out.size();
    // The count is fixed beforehand so that lobes do not sprout lobes of their own. Entries are
    // reached by index because push_back may move the vector's storage.
    for (size_t i = 0; i < main; ++i) {
        if (out[i].radius < 9) continue;
        for (int k = 0; k < 3; ++k) {
            const float a = seq.range(0, 360);
            const float r = out[i].radius * seq.range(0.35f, 0.65f);
            // For a radius of 20 the lobe's centre lies 11 to 17 pixels out and its own radius is
            // 7 to 13, so it may reach 30 pixels from the island's centre.
            out.push_back({polar(out[i].centre, out[i].radius * seq.range(0.55f, 0.85f), a), r});
        }
    }
    // Islets are scattered without checking for neighbours, so some may merge into larger islands.
    for (int i = 0; i < 22; ++i)
        out.push_back({{seq.range(60, 680), seq.range(50, 370)}, seq.range(2.0f, 4.5f)});
    return out;
}

// Approximate signed distance to the coast in pixels, negative on land.
float coast(Vec2 p, const std::vector<Island>& list) {
    // The noise is taken at the point, not per island, so overlapping discs bend together and
    // their joint coast stays whole.
    const float n1 = fractalNoise(p.x * 0.03f, p.y * 0.03f, 502, 4, 0.5f);
    const float n2 = fractalNoise(p.x * 0.13f, p.y * 0.13f, 503, 2, 0.5f);
    float d = 1e9f;
    for (const Island& i : list) {
        // The broad noise scales with the radius, the fine noise does not: radius 20 with n1 = 0.2
        // and n2 = 0 becomes 21.8.
        const float r = i.radius * (1 + 0.45f * n1) + 1.8f * n2;
        // The smallest distance to any disc gives the union of them all. With an empty list the
        // huge starting value remains and everything counts as sea.
        d = std::min(d, length(p - i.centre) - r);
    }
    return d;
}

// The coast distance at every pixel centre, worked out once for all the layers that need it.
struct CoastField {
    std::vector<float> distance;
    // No bounds check: x and y must lie on the chart.
    float at(int x, int y) const { return distance[static_cast<size_t>(y) * width + x]; }
};

CoastField coastField(const std::vector<Island>& list) {
    CoastField f;
    f.distance.resize(static_cast<size_t>(width) * height);
    // Samples at pixel centres, the same half-pixel offset that the layers use for their own
    // points.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f.distance[static_cast<size_t>(y) * width + x] = coast({x + 0.5f, y + 0.5f}, list);
    return f;
}

// Replaces each pixel outright, alpha included, so it has to run before any other layer.
void paper(Image& img) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float stain = fractalNoise(p.x * 0.006f, p.y * 0.008f, 504, 5, 0.55f);
            const float fibre = fractalNoise(p.x * 0.4f, p.y * 0.12f, 505, 2, 0.5f);
            const float edge = std::min({p.x, p.y, width - p.x, height - p.y});
            // Noise shifts the distance to the edge, and both the scorching and the transparency
            // below use the shifted value, so the dark rim follows the torn outline.
            const float ragged = edge + fractalNoise(p.x * 0.05f, p.y * 0.05f, 506, 3) * 7;
            const float burn = 1 - smooth(4, 40, ragged);
            float k = 1 + stain * 0.07f + fibre * 0.015f - burn * 0.28f;
            // Two folds, worn darker along the crease and lighter on one side of it.
            const float foldX = p.x - 365, foldY = (p.y - 205) * 1.2f;
            // The creases cross at 365, 205, the middle of the sheet. The nearer one decides the
            // shading, and the factor 1.2 makes the horizontal crease slightly narrower.
            const float fold = std::min(std::abs(foldX), std::abs(foldY));
            k -= 0.05f * (1 - smooth(0, 2.5f, fold));
            k += 0.025f * (1 - smooth(2.5f, 8, fold)) * (std::abs(foldX) < std::abs(foldY) ? (foldX > 0) : (foldY > 0));
            Rgba c = rgb(0.88f * k, 0.8f * k, 0.63f * k * (1 - burn * 0.15f));
            // Fully clear up to 1 pixel from the ragged edge and opaque from 6 inwards.
            c.a = smooth(1, 6, ragged);
            img.at(x, y) = c;
        }
    }
    // Foxing: scattered brown spots of age.
    Sequence seq(507);
    for (int i = 0; i < 70; ++i) {
        const Vec2 c{seq.range(0, width), seq.range(0, height)};
        fillCircle(img, c, seq.range(0.6f, 3.5f), {rgb(0.55f, 0.38f, 0.2f, seq.range(0.08f, 0.25f)), true},
                   seq.range(1, 3));
    }
}

void cloudSea(Image& img, const CoastField& coastAt) {
    // Contours of the cloud tops, like soundings, and a light wash near the coasts.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float d = coastAt.at(x, y);
            // Land pixels are left alone here; land() tints them later.
            if (d < 0) continue;
            const float field = fractalNoise(p.x * 0.008f, p.y * 0.011f, 508, 3, 0.5f) * 5;
            // The height one pixel along minus the height here gives the slope in each direction.
            const float fx = fractalNoise((p.x + 1) * 0.008f, p.y * 0.011f, 508, 3, 0.5f) * 5 - field;
            const float fy = fractalNoise(p.x * 0.008f, (p.y + 1) * 0.011f, 508, 3, 0.5f) * 5 - field;
            const float slope = std::max(std::hypot(fx, fy), 1e-4f);
            // Contours lie at whole values of the field. Dividing by the slope turns the gap into
            // pixels, which keeps the lines equally thin on steep and gentle ground: 2.1 with a
            // slope of 0.05 is 2 pixels from its line. The floor on the slope prevents division by
            // zero where the field is flat.
            const float contour = std::abs(field - std::round(field)) / slope;
            const float dash = smooth(-0.2f, 0.2f, std::sin((p.x + p.y) * 0.45f));
            // Contours fade out between 30 and 18 pixels from the shore, leaving the rings below
            // clear of them.
            const float away = smooth(18, 30, d);
            img.tint(x, y, ink, coverage(contour - 0.35f) * 0.22f * dash * away);
            // Waterline rings round every coast, fading outwards.
            for (float ringAt : {5.0f, 10.0f, 16.0f}) {
                const float line = coverage(std::abs(d - ringAt) - 0.35f);
                // The strength falls from 0.34 at 5 pixels to 0.24 at 10 and 0.12 at 16.
                img.tint(x, y, ink, line * 0.4f * (1.1f - ringAt / 20));
            }
            img.tint(x, y, rgb(0.55f, 0.6f, 0.62f), 0.16f * (1 - smooth(0, 22, d)));
        }
    }
}

void land(Image& img, const CoastField& coastAt, const std::vector<Island>& list) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float d = coastAt.at(x, y);
            // Goes 2 pixels out to sea because the coastline is centred on the shore and its outer
            // half falls there.
            if (d > 2) continue;
            const float inside = coverage(d);
            // A green-ochre wash, strongest along the shore as the old colourists laid it.
            const float shore = 1 - smooth(0, 9, -d);
            // Strength runs from 0.52 at the shore down to 0.22 from 9 pixels inland.
            img.tint(x, y, rgb(0.58f, 0.6f, 0.34f), inside * (0.22f + 0.3f * shore));
            // Hachures along the cliffs.
            const float hatch = std::abs(std::fmod(p.x - p.y + 1000, 3.2f) - 1.6f);
            // Confines the hatching to a strip between about 1.5 and 8 pixels inland.
            const float band = smooth(1.5f, 2.5f, -d) * (1 - smooth(5, 8, -d));
            img.tint(x, y, ink, coverage(hatch - 0.45f) * band * 0.55f);
            // The coastline itself.
            img.tint(x, y, ink, coverage(std::abs(d) - 0.8f));
        }
    }
    // Hills on the larger islands.
    Sequence seq(509);
    for (const Island& i : list) {
        // The list includes lobes, so a lobe of radius 14 or more gets hills as well.
        if (i.radius < 14) continue;
        const int hills = static_cast<int>(i.radius / 7);
        for (int h = 0; h < hills; ++h) {
            const Vec2 c = i.centre + Vec2{seq.range(-0.45f, 0.45f), seq.range(-0.35f, 0.35f)} * i.radius;
            // The spot is rarely a pixel centre, so the distance is worked out afresh. Six pixels
            // of land leave room for a hill up to 4.5 across each way; a rejected hill is not
            // tried again.
            if (coast(c, list) > -6) continue;
            const float s = seq.range(3, 4.5f);
            polyline(img, ellipsePoints(c, s, s * 0.8f, 170, 10, 10), 0.9f, {ink, true});
            // Three short strokes, each shifted right and down, shade the right flank.
            for (int k = 0; k < 3; ++k)
                line(img, c + Vec2{s * 0.2f + k * 1.3f, -s * 0.3f + k * 0.6f},
                     c + Vec2{s * 0.5f + k * 1.3f, s * 0.1f + k * 0.6f}, 0.6f, {rgb(ink.r, ink.g, ink.b, 0.7f), true});
        }
    }
}

void frame(Image& img) {
    const float outer = 12, inner = 18;
    const Box o{outer, outer, width - outer, height - outer}, in{inner, inner, width - inner, height - inner};
    polyline(img, {{o.x0, o.y0}, {o.x1, o.y0}, {o.x1, o.y1}, {o.x0, o.y1}}, 1.4f, {ink, true}, true);
    polyline(img, {{in.x0, in.y0}, {in.x1, in.y0}, {in.x1, in.y1}, {in.x0, in.y1}}, 0.9f, {ink, true}, true);
    // The degree scale between the two lines: alternate bays inked.
    const float step = 24;
    // Stopping a pixel early avoids a sliver of a bay at the far end.
    for (float x = inner; x < width - inner - 1; x += step) {
        if (static_cast<int>((x - inner) / step) % 2 != 0) continue;
        // The sides are not whole multiples of a bay, so the last is cut short: along the top it
        // runs from 690 to 712 instead of 714.
        const float x1 = std::min(x + step, width - inner);
        fillPolygon(img, {{x, outer}, {x1, outer}, {x1, inner}, {x, inner}}, {rgb(ink.r, ink.g, ink.b, 0.8f), true});
        fillPolygon(img, {{x, height - inner}, {x1, height - inner}, {x1, height - outer}, {x, height - outer}},
                    {rgb(ink.r, ink.g, ink.b, 0.8f), true});
    }
    for (float y = inner; y < height - inner - 1; y += step) {
        if (static_cast<int>((y - inner) / step) % 2 != 0) continue;
        const float y1 = std::min(y + step, height - inner);
        fillPolygon(img, {{outer, y}, {inner, y}, {inner, y1}, {outer, y1}}, {rgb(ink.r, ink.g, ink.b, 0.8f), true});
        fillPolygon(img, {{width - inner, y}, {width - outer, y}, {width - outer, y1}, {width - inner, y1}},
                    {rgb(ink.r, ink.g, ink.b, 0.8f), true});
    }
    // Meridians and parallels, faint.
    for (float x = inner + step * 4; x < width - inner; x += step * 4)
        line(img, {x, inner}, {x, height - inner}, 0.6f, {rgb(ink.r, ink.g, ink.b, 0.22f), true});
    // One line every four bays, which puts the parallels at 114, 210 and 306.
    for (float y = inner + step * 4; y < height - inner; y += step * 4)
        line(img, {inner, y}, {width - inner, y}, 0.6f, {rgb(ink.r, ink.g, ink.b, 0.22f), true});
}

void rhumbLines(Image& img, Vec2 c) {
    // 900 pixels is more than the chart's diagonal of about 837, so each line crosses the sheet
    // wherever the centre is.
    for (int i = 0; i < 16; ++i)
        line(img, c, polar(c, 900, i * 22.5f), 0.5f, {rgb(ink.r, ink.g, ink.b, 0.16f), true});
}

void compassRose(Image& img, Vec2 c, float r) {
    // A pale disc mutes the lines and tints already under the rose, so the rose must come after
    // them.
    fillCircle(img, c, r * 1.02f, {rgb(0.9f, 0.83f, 0.66f, 0.8f), true});
    ring(img, c, r, 1.2f, {ink, true});
    ring(img, c, r * 0.9f, 0.7f, {ink, true});
    for (int i = 0; i < 32; ++i) line(img, polar(c, r * 0.9f, i * 11.25f), polar(c, r, i * 11.25f), 0.6f, {ink, true});
    for (int i = 0; i < 8; ++i) {
        const float a = i * 45.0f;
        // Even points are the four long ones in ink; odd ones are the shorter red diagonals.
        const float len = i % 2 == 0 ? r * 0.95f : r * 0.6f;
        const float w = i % 2 == 0 ? r * 0.16f : r * 0.12f;
        // The two shoulders sit close to the centre on either side of the point. They split it
        // into an inked half and a pale half, which gives the faceted look.
        const Vec2 tip = polar(c, len, a), left = polar(c, w, a + 45), right = polar(c, w, a - 45);
        const Rgba fill = i % 2 == 0 ? ink : redInk;
        fillPolygon(img, {c, left, tip}, {fill, true});
        fillPolygon(img, {c, tip, right}, {rgb(0.92f, 0.86f, 0.7f), true});
        polyline(img, {c, left, tip, right}, 0.7f, {ink, true}, true);
    }
    fillCircle(img, c, 2, {ink, true});
    TextStyle style;
    style.height = 9;
    strokes(img, centredText("N", polar(c, r + 10, 90), style), 1.3f, {ink, true});
}

// Used for place names; the spacing is fixed here, while slant and colour can be set for each
// name.
void lettering(Image& img, const std::string& text, Vec2 topLeft, float size, float weight,
               float slant = 0.2f, const Rgba& colour = ink) {
    TextStyle style;
    style.height = size;
    style.slant = slant;
    style.spacing = 2.2f;
    strokes(img, textStrokes(text, topLeft, style), weight, {colour, true});
}

void cartouche(Image& img) {
    // Low on the left, inside the part of the chart that a 4:3 screen shows and clear of the
    // menus and the mission's title.
    const Box b{100, 318, 210, 372};
    // Slightly see-through, so the chart beneath still shows faintly.
    fillRoundedBox(img, b, 5, {rgb(0.93f, 0.87f, 0.7f, 0.85f), true});
    polyline(img, {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}, 1.2f, {ink, true}, true);
    polyline(img, {{b.x0 + 3.5f, b.y0 + 3.5f}, {b.x1 - 3.5f, b.y0 + 3.5f}, {b.x1 - 3.5f, b.y1 - 3.5f},
                   {b.x0 + 3.5f, b.y1 - 3.5f}},
             0.6f, {ink, true}, true);
    const float mid = (b.x0 + b.x1) / 2;
    TextStyle title;
    title.height = 8;
    title.spacing = 2;
    strokes(img, centredText("THE CLOUD SEA", {mid, b.y0 + 16}, title), 1.3f, {ink, true});
    TextStyle sub;
    sub.height = 4.5f;
    sub.slant = 0.2f;
    sub.spacing = 2;
    strokes(img, centredText("ISLES OF THE CHAIN", {mid, b.y0 + 29}, sub), 0.75f, {ink, true});
    strokes(img, centredText("SURVEYED 1949", {mid, b.y0 + 40}, sub), 0.7f,
            {rgb(ink.r, ink.g, ink.b, 0.8f), true});
}

void scaleBar(Image& img) {
    const float x0 = 520, y = 368, seg = 19;
    // Five bays of 19 pixels, alternately filled; the outline below closes the empty ones.
    for (int i = 0; i < 5; ++i) {
        const Box b{x0 + i * seg, y, x0 + (i + 1) * seg, y + 4};
        if (i % 2 == 0) fillPolygon(img, {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}, {ink, true});
    }
    polyline(img, {{x0, y}, {x0 + 5 * seg, y}, {x0 + 5 * seg, y + 4}, {x0, y + 4}}, 0.7f, {ink, true}, true);
    TextStyle s;
    s.height = 5.5f;
    // Steps by 5 to label only the ends, 0 and 50, so one bay stands for 10 leagues.
    for (int i = 0; i <= 5; i += 5)
        strokes(img, centredText(std::to_string(i * 10), {x0 + i * seg, y - 6}, s), 0.8f, {ink, true});
    strokes(img, centredText("LEAGUES", {x0 + 2.5f * seg, y + 12}, s), 0.8f, {ink, true});
}

void route(Image& img, const Polyline& points) {
    // A dashed airship route between the ports.
    float travelled = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const float len = length(b - a);
        // A leg of zero length skips this loop, so the divisions by len below are never reached
        // with zero.
        for (float s = 0; s < len; s += 1) {
            // Inks 5 pixels in every 9. Counting from the start of the route carries the pattern
            // round corners: after a first leg of 20 the next begins 2 pixels into a dash.
            if (std::fmod(travelled + s, 9) < 5) {
                // The last piece is shortened to end exactly at the corner.
                const Vec2 p = a + (b - a) * (s / len), q = a + (b - a) * (std::min(s + 1, len) / len);
                line(img, p, q, 0.9f, {rgb(redInk.r, redInk.g, redInk.b, 0.55f), true});
            }
        }
        travelled += len;
    }
}

}  // namespace

// Shifts map coordinates to chart pixels: 394, 119 becomes 449, 112. Islands, routes and labels
// tied to a mission all go through here, while plain coordinates elsewhere are already chart
// pixels.
Vec2 missionMark(int mapX, int mapY) { return {mapX + 55.0f, mapY - 7.0f}; }

Image missionChart() {
    Image img(width, height);
    const std::vector<Island> list = islands();
    paper(img);
    frame(img);
    const Vec2 rose{142, 92};
    // Drawn before sea and land, so the coasts and washes lie over the lines.
    rhumbLines(img, rose);
    // Must come from the same list that land() receives, or the hills would no longer match the
    // coast.
    const CoastField coastAt = coastField(list);
    cloudSea(img, coastAt);
    land(img, coastAt, list);
    compassRose(img, rose, 36);
    // The offsets keep the ends clear of the mission marks; the middle point is the centre of a
    // small island in the list.
    route(img, {missionMark(394, 119) + Vec2{-18, 10}, {395, 165}, missionMark(272, 242) + Vec2{20, -14}});
    route(img, {missionMark(394, 119) + Vec2{18, 6}, {530, 150}, {565, 128}});
    cartouche(img);
    scaleBar(img);
    // Names go on last so that no wash or hachure covers them.
    lettering(img, "PORT OF LEITH", missionMark(394, 119) + Vec2{-104, -4}, 6, 0.9f);
    lettering(img, "PORT MAXWELL", {532, 100}, 6, 0.9f);
    lettering(img, "TAVORENGA", {205, 136}, 6, 0.9f);
    lettering(img, "THE REFINERY", missionMark(272, 242) + Vec2{-34, 30}, 6, 0.9f);
    // Larger and fainter than the place names, as it labels a stretch of sea.
    lettering(img, "MARE NEBULARUM", {470, 395 - 100}, 9, 1.1f, 0.25f, rgb(ink.r, ink.g, ink.b, 0.55f));
    return img;
}

Image blobCross() {
    // The empty pixels are clear but already red, so blending with them at the edges brings in no
    // black.
    Image img(24, 24, rgb(0.55f, 0.12f, 0.07f, 0));
    const Vec2 c{12, 12};
    // A pale ring behind the mark lifts it off the inked chart.
    fillCircle(img, c, 10.5f, {rgb(0.95f, 0.9f, 0.75f, 0.55f)}, 2.5f);
    ring(img, c, 8.5f, 1.6f, {redInk});
    // The arms end about 8.5 pixels from the centre, right on the ring.
    line(img, {6, 6}, {18, 18}, 2.6f, {redInk});
    line(img, {18, 6}, {6, 18}, 2.6f, {redInk});
    return img;
}

}  // namespace zelmora::imagegen
