/*
 * Turns integer grid positions and a seed into repeatable pseudo-random values, then builds smooth
 * and cellular noise from them. Both kinds wrap their grid indices before hashing, which makes
 * them tile, and fractalNoise stacks the smooth kind. Only Sequence keeps state, so its results
 * depend on call order.
 */
#include "noise.h"

#include <cmath>

namespace zelmora::imagegen {

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9e3779b9u ^ static_cast<uint32_t>(x) * 0x85ebca6bu ^
                 static_cast<uint32_t>(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float hashUnit(int x, int y, uint32_t seed) {
    // Keeping 24 bits fits a float exactly: the largest result is 16777215/16777216, still below
    // 1.
    return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f;
}

namespace {

int wrap(int v, int period) {
    if (period <= 0) return v;
    // The remainder of a negative value is negative in C++, so -1 with period 4 goes through 3 to
    // 3.
    return ((v % period) + period) % period;
}

// Slope and curvature are zero at 0 and 1, which hides the cell borders.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float corner(int ix, int iy, float dx, float dy, uint32_t seed, int period) {
    const float angle = hashUnit(wrap(ix, period), wrap(iy, period), seed) * 6.2831853f;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

float gradientNoise(float x, float y, uint32_t seed, int period) {
    // A plain cast would turn -0.3 into 0 instead of -1 and make fx negative.
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float u = fade(fx), v = fade(fy);
    const float a = corner(ix, iy, fx, fy, seed, period);
    const float b = corner(ix + 1, iy, fx - 1, fy, seed, period);
    const float c = corner(ix, iy + 1, fx, fy - 1, seed, period);
    const float d = corner(ix + 1, iy + 1, fx - 1, fy - 1, seed, period);
    const float top = a + (b - a) * u;
    const float bottom = c + (d - c) * u;
    // Unit gradients peak at about 0.707 in the cell centre, so the square root of two stretches
    // that to 1.
    return (top + (bottom - top) * v) * 1.41421356f;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves, float gain, int period) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += gradientNoise(x, y, seed + static_cast<uint32_t>(o) * 1013u, period) * amplitude;
        total += amplitude;
        amplitude *= gain;
        x *= 2;
        y *= 2;
        // Doubles along with x and y so every octave repeats over the same original distance; 0
        // stays unperiodic.
        period *= 2;
    }
    // Needs at least one octave, or this divides zero by zero.
    return sum / total;
}

CellDistances cellNoise(float x, float y, uint32_t seed, int period) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    CellDistances out{1e9f, 1e9f, 0};
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int cx = wrap(ix + i, period), cy = wrap(iy + j, period);
            // The hash takes the wrapped cell but the position the unwrapped one, keeping
            // distances right across the seam.
            const float px = ix + i + hashUnit(cx, cy, seed);
            const float py = iy + j + hashUnit(cx, cy, seed + 7u);
            const float d = std::hypot(px - x, py - y);
            if (d < out.nearest) {
                out.second = out.nearest;
                out.nearest = d;
                out.id = hash(cx, cy, seed + 13u);
            } else if (d < out.second) {
                out.second = d;
            }
        }
    }
    return out;
}

// The counter serves as the x coordinate, so equal seeds replay equal values.
float Sequence::next() { return hashUnit(index_++, 0x5eed, seed_); }

}  // namespace zelmora::imagegen
