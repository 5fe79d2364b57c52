// Islands: floating rocks made from meshes. Immovable: aircraft, wheels, bullets and rockets
// collide with them, and the touches of aircraft and wheels raise dust.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "flight/world.h"
#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

class Mesh;

class Island : public Entity {
public:
    Island();

    void destroy() override;
    void collide(Entity& other) override;
    void createGeometry(const Mesh& mesh);
};

// The island renderer lives in the presentation layer, which installs its maker at start-up;
// without one an island is simply not drawn (tests, benchmarks).
void setIslandRendererFactory(IslandRendererFactory factory);

// Every existing island by entity id; the registry owns them.
// The current world's islands, by entity id.
[[nodiscard]] std::unordered_map<int32_t, Island*>& islands();

// Null when the mesh cannot be loaded; nothing is created then.
Island* createIsland(const std::string& meshName, vector position);

// Dust strengths of one contact: a wheel rolling with speed (m/s) and radius (m), and any other
// body sliding with speed. No dust at all at 0.2 m/s or slower.
float wheelDustStrength(float wheelRadius, float speed);
float bodyDustStrength(float speed);
inline constexpr float dustMinimumSpeed = 0.2f;

}  // namespace zelmora
