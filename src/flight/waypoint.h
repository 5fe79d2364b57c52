// Waypoints: named markers with a model, placed by the mission scripts.
#pragma once

#include <string>
#include <unordered_map>

#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

class Waypoint : public Entity {
public:
    Waypoint();

    void destroy() override;

    std::string name;
};

// By name; a later waypoint of the same name takes the entry. The registry owns them.
// The current world's waypoints, by name.
[[nodiscard]] std::unordered_map<std::string, Waypoint*>& waypoints();

Waypoint* createWaypoint(vector position, const std::string& name);

}  // namespace zelmora
