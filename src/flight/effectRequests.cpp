#include "flight/effectRequests.h"

#include "flight/world.h"

namespace zelmora {

void EffectRequests::clear() {
    cannonFire.clear();
    rocketExhaust.clear();
    explosions.clear();
    dustPuffs.clear();
}

bool EffectRequests::empty() const {
    return cannonFire.empty() && rocketExhaust.empty() && explosions.empty() && dustPuffs.empty();
}

std::vector<CannonFireData>& cannonFireQueue() { return World::current().effectRequests.cannonFire; }
std::vector<RocketExhaustData>& rocketExhaustQueue() { return World::current().effectRequests.rocketExhaust; }
std::vector<ExplosionData>& explosionQueue() { return World::current().effectRequests.explosions; }
std::vector<DustPuffData>& dustPuffQueue() { return World::current().effectRequests.dustPuffs; }

void initEffectQueues() { World::current().effectRequests.clear(); }

}  // namespace zelmora
