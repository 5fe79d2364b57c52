// Deterministic noise: every value is a pure function of its coordinates and a seed, so the
// images come out the same on every build.
#pragma once

#include <cstdint>

namespace zelmora::imagegen {

uint32_t hash(int x, int y, uint32_t seed);
// A float in [0, 1) from the hash of (x, y, seed).
float hashUnit(int x, int y, uint32_t seed);

// Gradient (Perlin-style) noise in about [-1, 1]. With a period above 0 it repeats every
// `period` units in both directions (for images that tile).
float gradientNoise(float x, float y, uint32_t seed, int period = 0);

// Fractal sum of gradient noise: `octaves` layers, each twice the frequency and `gain` times the
// amplitude of the one before; normalised to about [-1, 1].
float fractalNoise(float x, float y, uint32_t seed, int octaves, float gain = 0.5f, int period = 0);

// Distances to the nearest and second-nearest of one jittered point per unit cell (cellular
// noise), optionally periodic.
struct CellDistances {
    float nearest, second;
    uint32_t id;  // a hash of the nearest point's cell
};
CellDistances cellNoise(float x, float y, uint32_t seed, int period = 0);

// A small counter-based generator for placing things (stars, stains, dabs).
class Sequence {
public:
    explicit Sequence(uint32_t seed) : seed_(seed) {}
    float next();                       // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t seed_;
    int index_ = 0;
};

}  // namespace zelmora::imagegen
