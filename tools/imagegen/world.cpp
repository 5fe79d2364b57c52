#include "world.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace zelmora::imagegen {

namespace {

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgba bytes(int r, int g, int b) { return rgb(r / 255.0f, g / 255.0f, b / 255.0f); }

}  // namespace

Image skyGradient() {
    // The scene's default sky colours: pale gold above, a bright horizon band, burnt orange
    // towards the cloud sea; the same curve as the sky program so either can stand for the other.
    const Rgba top = bytes(200, 180, 130), middle = bytes(200, 190, 100), bottom = bytes(200, 80, 0);
    Image img(16, 256);
    for (int y = 0; y < 256; ++y) {
        const float elevation = (0.5f - (y + 0.5f) / 256) * 3.14159265f;
        const float e = std::sin(elevation);
        Rgba c;
        if (e >= 0) {
            const float t = std::pow(std::clamp(e / 0.75f, 0.0f, 1.0f), 0.6f);
            c = mix(scaled(middle, 1.08f), scaled(top, 0.92f), t);
        } else {
            const float t = std::pow(std::clamp(-e, 0.0f, 1.0f), 0.45f);
            c = mix(scaled(middle, 1.02f), scaled(bottom, 0.8f), t);
        }
        c.a = 1;
        for (int x = 0; x < 16; ++x) img.at(x, y) = c;
    }
    return img;
}

Image grit() {
    // Rock and earth seen from a few metres: pebbles (cellular noise) in a gritty matrix, with
    // cracks along the cell borders and a slow mottle; every layer has a period dividing 256.
    constexpr int size = 256;
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = x / static_cast<float>(size), v = y / static_cast<float>(size);
            // Warp the stone cells so they read as broken rock, not paving.
            const float wu = u + fractalNoise(u * 6, v * 6, 108, 3, 0.5f, 6) * 0.035f;
            const float wv = v + fractalNoise(u * 6, v * 6, 109, 3, 0.5f, 6) * 0.035f;
            const float mottle = fractalNoise(u * 4, v * 4, 101, 4, 0.55f, 4);
            const float fine = fractalNoise(u * 32, v * 32, 102, 3, 0.6f, 32);
            const float ridges = 1 - std::abs(fractalNoise(u * 8, v * 8, 110, 4, 0.55f, 8));
            const CellDistances stones = cellNoise(wu * 9, wv * 9, 103, 9);
            const float stoneShade = (hashUnit(static_cast<int>(stones.id), 1, 104) - 0.5f) * 0.16f;
            const float edge = stones.second - stones.nearest;
            const float stone = smooth(0.04f, 0.3f, edge) * smooth(0.35f, 0.6f, ridges);
            const float crack = (1 - smooth(0.0f, 0.05f, edge)) * smooth(0.4f, 0.7f, ridges);
            const CellDistances gravel = cellNoise(u * 48, v * 48, 105, 48);
            const float pebble = smooth(0.35f, 0.12f, gravel.nearest) *
                                 (hashUnit(static_cast<int>(gravel.id), 2, 106) - 0.45f) * 0.22f;
            float g = 0.5f + mottle * 0.13f + fine * 0.1f + (ridges - 0.6f) * 0.12f +
                      stone * stoneShade - crack * 0.1f + pebble;
            g = std::clamp(0.5f + (g - 0.5f) * 1.9f, 0.12f, 0.9f);
            const float warm = 0.5f + 0.5f * fractalNoise(u * 3, v * 3, 107, 2, 0.5f, 3);
            img.at(x, y) = rgb(g * (1.04f + 0.06f * warm), g * (0.98f + 0.02f * warm),
                               g * (0.9f - 0.06f * warm));
        }
    }
    return img;
}

Image cloudHeights() {
    // Metres from the map's grey: r * 2000 / 256 - 1000; the game adds up to 300 of jitter.
    // Round the island chain (within about 12 km of the origin) the sea lies low, 900 to 600
    // below the islands' tops, in long swells; farther out it heaves up into banks that stand on
    // the horizon, though never above the lowest island's level.
    Image img(cloudMapSize, cloudMapSize);
    const float cell = cloudMapSpan / cloudMapSize;
    for (int j = 0; j < cloudMapSize; ++j) {
        for (int i = 0; i < cloudMapSize; ++i) {
            const float x = i * cell - cloudMapSpan / 2, z = j * cell - cloudMapSpan / 2;
            const float km = std::hypot(x, z) / 1000;
            const float swell = fractalNoise(x / 12000, z / 12000, 201, 3, 0.5f);
            const float billow = 1 - std::abs(fractalNoise(x / 22000, z / 22000, 202, 3, 0.5f));
            const float far = smooth(12, 45, km);
            float metres = -870 + swell * 110 + far * (100 + billow * billow * 380 + swell * 100);
            metres = std::clamp(metres, -1000.0f, -200.0f);
            const float grey = (metres + 1000) * 256 / 2000 / 255;
            img.at(i, j) = rgb(grey, grey, grey);
        }
    }
    return img;
}

}  // namespace zelmora::imagegen
