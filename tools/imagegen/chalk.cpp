/*
 * Strokes are painted into a per-pixel coverage buffer, and a second buffer remembers the grain
 * setting of whichever stroke won each pixel. The segment version only joins pieces into paths and
 * hands them to stroke(), which does the drawing. Grain is applied when the sheet is read out, and
 * reading changes nothing, so a sheet can be read at any point and drawn on again. The free
 * functions at the end turn unit outlines into pixel paths ready for stroke().
 */
#include "chalk.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace zelmora::imagegen {

ChalkSheet::ChalkSheet(int width, int height, uint32_t seed)
    : width_(width), height_(height), seed_(seed),
      coverage_(static_cast<size_t>(width) * height, 0.0f),
      toothAmount_(static_cast<size_t>(width) * height, 0.0f) {}

// Depends only on the pixel and the sheet's seed, so crossing strokes skip over the same pits.
float ChalkSheet::tooth(int x, int y) const {
    // The board's grain: fine pits where the chalk skips, and a coarser streakiness.
    const float fine = fractalNoise(x * 0.9f, y * 0.9f, seed_ + 71, 2, 0.5f);
    const float coarse = fractalNoise(x * 0.18f, y * 0.25f, seed_ + 72, 2, 0.5f);
    const float v = fine * 0.7f + coarse * 0.5f;
    // Stretches the middle of the noise: -0.35 becomes 0, 0 becomes 0.5 and 0.35 becomes 1, with
    // the rest clamped.
    return std::clamp((v + 0.35f) / 0.7f, 0.0f, 1.0f);
}

void ChalkSheet::stroke(const Polyline& points, const ChalkStyle& style, bool closed) {
    if (points.empty()) return;
    // The counter gives each stroke its own noise, so adding or reordering strokes changes the
    // look of those after it. An empty stroke returns earlier and uses up no number.
    const uint32_t strokeSeed = seed_ * 31u + static_cast<uint32_t>(strokeCount_++) * 977u;
    Polyline path = points;
    if (closed) path.push_back(points.front());
    // Resample finely so the wobble and pressure can vary along the stroke.
    Polyline fine;
    std::vector<float> along;
    float travelled = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 d = path[i + 1] - path[i];
        const float len = length(d);
        // A 1.5 pixel piece gives 2 steps of 0.75; a zero-length piece still gets one.
        const int steps = std::max(1, static_cast<int>(len / 0.6f));
        for (int s = 0; s < steps; ++s) {
            fine.push_back(path[i] + d * (static_cast<float>(s) / steps));
            along.push_back(travelled + len * s / steps);
        }
        travelled += len;
    }
    // Each piece leaves its end to the next one's start, so the last point has to be added here.
    fine.push_back(path.back());
    along.push_back(travelled);
    // A closed loop overshoots its start a little, as a hand does.
    if (closed && fine.size() > 3) {
        // Starts at 1 because point 0 already ends the loop. The distances carry on past the full
        // length, so the noise runs on without a jump.
        for (size_t i = 1; i < std::min<size_t>(fine.size(), 4); ++i) {
            fine.push_back(fine[i]);
            along.push_back(travelled + along[i]);
        }
        travelled = along.back();
    }
    Polyline wobbled(fine.size());
    for (size_t i = 0; i < fine.size(); ++i) {
        const Vec2 prev = fine[i > 0 ? i - 1 : i], next = fine[i + 1 < fine.size() ? i + 1 : i];
        Vec2 dir = next - prev;
        const float len = length(dir);
        // Neighbours that coincide give no direction; a fixed one avoids dividing by zero.
        dir = len > 0 ? dir * (1 / len) : Vec2{1, 0};
        const Vec2 normal{-dir.y, dir.x};
        const float w = gradientNoise(along[i] * 0.09f, 0.5f, strokeSeed) * style.wobble;
        wobbled[i] = fine[i] + normal * w;
    }
    for (size_t i = 0; i + 1 < wobbled.size(); ++i) {
        const Vec2 a = wobbled[i], b = wobbled[i + 1];
        const float s = along[i];
        // Starts at 0.6 of the width and is full 1.6 pixels in, since 0.6 + 1.6 / 4 = 1.
        const float taper = std::min({1.0f, 0.6f + s / 4, 0.6f + (travelled - s) / 4});
        const float half =
            style.width / 2 * taper * (0.85f + 0.3f * (0.5f + 0.5f * gradientNoise(s * 0.05f, 3.5f, strokeSeed)));
        const float press = style.pressure *
                            (0.72f + 0.28f * (0.5f + 0.5f * gradientNoise(s * 0.04f, 7.5f, strokeSeed)));
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1)));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float d = segmentDistance({x + 0.5f, y + 0.5f}, a, b) - half;
                const float c = coverage(d, 1.1f) * press;
                float& cell = at(x, y);
                // Keeps the strongest coverage instead of adding, otherwise the overlapping ends
                // of neighbouring pieces would build up into beads.
                if (c > cell) {
                    cell = c;
                    toothAmount_[static_cast<size_t>(y) * width_ + x] = style.tooth;
                }
            }
        }
    }
}

void ChalkSheet::strokes(const std::vector<Segment>& segments, const ChalkStyle& style) {
    // Consecutive segments that meet become one stroke, so letters are drawn in one movement.
    Polyline current;
    for (const Segment& s : segments) {
        // Only a segment starting where the last one ended is joined, so the order and direction
        // of the list matter.
        if (!current.empty() && length(current.back() - s.a) < 0.01f) {
            current.push_back(s.b);
        } else {
            if (!current.empty()) stroke(current, style);
            current = {s.a, s.b};
        }
    }
    if (!current.empty()) stroke(current, style);
}

Image ChalkSheet::picture() const {
    Image img(width_, height_, rgb(1, 1, 1, 0));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float dust = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (img.inside(x + dx, y + dy)) dust += value(x + dx, y + dy);
            const float c = value(x, y);
            const float t = toothAmount_[static_cast<size_t>(y) * width_ + x];
            // With t = 0.4, a pit where tooth() is 0 keeps 60% of the chalk and a peak keeps all
            // of it.
            const float chalk = c * (1 - t + t * tooth(x, y));
            const float a = std::clamp(chalk + dust / 9 * 0.12f, 0.0f, 1.0f);
            const float shade = 0.9f + 0.1f * hashUnit(x, y, seed_ + 5);
            img.at(x, y) = rgb(shade, shade, shade, a);
        }
    }
    return img;
}

void ChalkSheet::rubOnto(Image& image, const Rgba& colour, int ox, int oy) const {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float c = value(x, y);
            if (c <= 0) continue;
            const float t = toothAmount_[static_cast<size_t>(y) * width_ + x];
            image.tint(x + ox, y + oy, colour, c * (1 - t + t * tooth(x, y)));
        }
    }
}

Polyline placed(const Polyline& unitPoints, Box box) {
    const float cx = (box.x0 + box.x1) / 2, half = (box.x1 - box.x0) / 2;
    Polyline out;
    // x counts in half widths from the centre, y in full heights from the top: {0.5, 0.5} in a box
    // 20 by 10 at the origin lands on {15, 5}.
    for (Vec2 p : unitPoints) out.push_back({cx + p.x * half, box.y0 + p.y * (box.y1 - box.y0)});
    return out;
}

Polyline mirroredOutline(const Polyline& rightHalf, Box box) {
    Polyline unit = rightHalf;
    // Walks back from tail to nose so both halves form one continuous path. The first point is not
    // repeated, so stroke() needs closed set to true.
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it) {
        if (it->x == 0) continue;  // the centre-line points are shared by both halves
        unit.push_back({-it->x, it->y});
    }
    return placed(unit, box);
}

}  // namespace zelmora::imagegen
