#include "presentation/effects.h"

namespace zelmora {

std::vector<FlameData>& flameQueue() { return World::current().part<FlameQueue>().flames; }

void dropEffectRequests() {
    initEffectQueues();
    flameQueue().clear();
}

}  // namespace zelmora
