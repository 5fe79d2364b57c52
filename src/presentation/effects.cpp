#include "presentation/effects.h"

namespace zelmora {

std::vector<CannonFireData> cannonFireQueue;
std::vector<RocketExhaustData> rocketExhaustQueue;
std::vector<ExplosionData> explosionQueue;
std::vector<DustPuffData> dustPuffQueue;
std::vector<FlameData> flameQueue;

void initEffectQueues() {
    cannonFireQueue.clear();
    rocketExhaustQueue.clear();
    explosionQueue.clear();
    dustPuffQueue.clear();
}

}  // namespace zelmora
