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
class DrawingBacklog;
class Island;

// The sand colour bytes (200, 150, 50), lightened: × 0.8 / 255 + 0.2 each.
[[nodiscard]] std::array<float, 3> islandDustColour();

// An island's mesh may hold a coarse copy of itself in the part "far": it is drawn instead of
// the model (the part "main") once the island's rim spans fewer than this many of the camera's
// `Camera.pixelsPerDegree`, about 60 pixels of a 16:10 window across its radius. There the copy
// changes about one pixel of the island in forty, along its outline, and the software renderer
// sets up a third of the triangles.
inline constexpr float islandCoarseBelowPixels = 128;

class IslandRenderer : public Renderer {
public:
    IslandRenderer(Island& island, Mesh& mesh);

    // The model or its coarse copy, as `drawIslands` chose for the camera.
    void render() override;

    std::array<float, 3> dustColour = islandDustColour();
    // The farthest the mesh reaches across from its vertical axis, metres.
    float rimRadius = 0;
    // Drawn from the coarse copy this frame.
    bool coarse = false;
};

// Every island made from now on gets its renderer.
void installIslandRenderer();

// Depth test and face culling on (and left on), the program and the detail texture bound, then
// every island the camera may see in a window of that aspect, nearest first, each from its
// model or its coarse copy.
void drawIslands(const std::unordered_map<int32_t, Island*>& islands, const Camera& camera, float aspect,
                 DrawingBacklog* backlog = nullptr);

}  // namespace zelmora
