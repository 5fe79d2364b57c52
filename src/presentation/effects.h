// What the presentation keeps of the simulation's effect requests (flight/effectRequests.h):
// the muzzle flames shown this frame, which only the presentation fills.
#pragma once

#include <cstdint>
#include <vector>

#include "flight/effectRequests.h"
#include "flight/world.h"
#include "framework/utils.h"

namespace zelmora {

// A muzzle flame shown this frame.
struct FlameData {
    vector offset;  // muzzle point in the entity's frame
    int32_t entityId = 0;
};

// The flames of the level, emptied with it.
class FlameQueue : public LevelPart {
public:
    void clearLevel() override { flames.clear(); }
    std::vector<FlameData> flames;
};

// The current world's flames, oldest first.
[[nodiscard]] std::vector<FlameData>& flameQueue();

// Every pending effect request and this frame's flames.
void dropEffectRequests();

}  // namespace zelmora
