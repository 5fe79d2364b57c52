#include "presentation/islandRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "flight/island.h"
#include "framework/camera.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

std::array<float, 3> islandDustColour() {
    auto lighten = [](float byte) { return byte * 0.8f / 255 + 0.2f; };
    return {lighten(200), lighten(150), lighten(50)};
}

IslandRenderer::IslandRenderer(Island& island, Mesh& mesh_) : Renderer(island) {
    mesh = &mesh_;
    // Islands never move their faces: those turned away from the camera are left out before the
    // driver, which would shade their corners only to turn them away.
    facingOnly = true;
    for (const vector& p : mesh->positions) rimRadius = std::max(rimRadius, std::hypot(p.x, p.z));
}

int32_t IslandRenderer::render() {
    // A mesh without a coarse copy is drawn whole, every part of it.
    const bool twoCopies = mesh && mesh->part("far");
    partName = !twoCopies ? "" : coarse ? "far" : "main";
    return Renderer::render();
}

void installIslandRenderer() {
    setIslandRendererFactory([](Island& island, Mesh& mesh) -> std::unique_ptr<Renderer> {
        return std::make_unique<IslandRenderer>(island, mesh);
    });
}

void drawIslands(const std::unordered_map<int32_t, Island*>& islands, const Camera& camera, float aspect,
                 DrawingBacklog* backlog) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Without islands nothing of theirs is bound: the program is not even needed then.
    if (islands.empty()) return;
    Shader* shader = getShader("island");
    shader->use();
    shader->setCamera(camera);
    shader->setInt("auto_texture", 1);
    Texture* grit = getTexture("grit.png", true);
    grit->bindRepeating();
    grit->bind();
    // The nearest texel of the nearest level: the grit is noise, which reads the same either
    // way, and the software renderer fetches one texel a pixel instead of four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    // Nearest first: the early depth test then turns away the pixels of an island behind another
    // before they are shaded.
    std::vector<std::pair<float, Island*>> inView;
    for (const auto& [id, island] : islands) {
        if (!island->renderer) continue;
        if (!mayBeSeen(camera, island->position(), island->radius, sceneFar)) continue;
        if (!insideViewSides(camera, island->position(), island->radius, aspect)) continue;
        inView.emplace_back(length(island->position() - camera.position), island);
    }
    std::sort(inView.begin(), inView.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, island] : inView) {
        if (auto* renderer = dynamic_cast<IslandRenderer*>(island->renderer.get()))
            renderer->coarse = spansFewerThan(renderer->rimRadius, distance, camera.pixelsPerDegree, islandCoarseBelowPixels);
        const int32_t drawn = island->renderer->render();
        if (backlog) backlog->add(drawn);
    }
}

}  // namespace zelmora
