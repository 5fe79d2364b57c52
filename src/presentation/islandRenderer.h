// Floating islands: each island's mesh at its body transform through the "island" program,
// which tiles the rock detail "grit.png" with texture coordinates of its own making. The renderer
// also holds the colour of the dust that aircraft raise on the island.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "framework/renderer.h"

namespace zelmora {

class Camera;
class Island;

// The sand colour bytes (200, 150, 50), lightened: × 0.8 / 255 + 0.2 each.
[[nodiscard]] std::array<float, 3> islandDustColour();

class IslandRenderer : public Renderer {
public:
    IslandRenderer(Island& island, Mesh& mesh);

    std::array<float, 3> dustColour = islandDustColour();
};

// Every island made from now on gets its renderer.
void installIslandRenderer();

// Depth test and face culling on (and left on), the program and the detail texture bound, then
// every island the camera may see.
void drawIslands(const std::unordered_map<int32_t, Island*>& islands, const Camera& camera);

}  // namespace zelmora
