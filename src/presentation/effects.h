// Effect requests: the small value records that guns, rockets, explosions and island contacts
// leave behind during the simulation, where nothing may be drawn or heard directly. The scene
// turns them into flames, particles and sounds once per frame and empties the queues.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

class Cannon;
class Island;

// One shot of one barrel.
struct CannonFireData {
    int32_t entityId = 0;            // the gun's owner: the aircraft, or the turret itself
    const Cannon* cannon = nullptr;  // lives as long as its owner; the owner is looked up first
    int32_t barrel = 0;              // index into Cannon.barrels
};

// One rocket launch: smoke at the rack.
struct RocketExhaustData {
    int32_t entityId = 0;  // the launching aircraft
    vector position;       // launch point in that aircraft's frame
};

// One explosion's sounds.
struct ExplosionData {
    vector position;  // world frame
    bool big = false;
};

// One island contact that raises dust.
struct DustPuffData {
    vector position;  // contact point, world frame
    vector velocity;  // of the touching body at the contact
    float strength = 0;
    vector normal;
    const Island* island = nullptr;  // queues are emptied at every level clear, before islands go
};

// A muzzle flame shown this frame.
struct FlameData {
    vector offset;  // muzzle point in the entity's frame
    int32_t entityId = 0;
};

// Oldest first.
extern std::vector<CannonFireData> cannonFireQueue;
extern std::vector<RocketExhaustData> rocketExhaustQueue;
extern std::vector<ExplosionData> explosionQueue;
extern std::vector<DustPuffData> dustPuffQueue;
extern std::vector<FlameData> flameQueue;

// Empties the four request queues (a level clear drops every pending request).
void initEffectQueues();

}  // namespace zelmora
