// Effect requests: the small value records that guns, rockets, explosions and island contacts
// leave behind during the simulation, where nothing may be drawn or heard directly. They carry
// ids and values only, never a pointer into an entity, so that a request read after its source
// died is harmless: the reader resolves the id and skips what is gone. The world owns the
// queues; the presentation turns them into flames, particles and sounds once a frame and empties
// them.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/utils.h"

namespace zelmora {

// One shot of one barrel.
struct CannonFireData {
    int32_t entityId = 0;  // the gun's owner: the aircraft, or the turret itself
    int32_t barrel = 0;    // index into Cannon.barrels
    vector muzzle;         // the barrel's muzzle point in the owner's frame
    vector direction;      // the firing direction in the owner's frame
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
    int32_t islandId = 0;
};

// The four queues, oldest request first.
struct EffectRequests {
    std::vector<CannonFireData> cannonFire;
    std::vector<RocketExhaustData> rocketExhaust;
    std::vector<ExplosionData> explosions;
    std::vector<DustPuffData> dustPuffs;

    void clear();
    [[nodiscard]] bool empty() const;
};

// The current world's queues.
[[nodiscard]] std::vector<CannonFireData>& cannonFireQueue();
[[nodiscard]] std::vector<RocketExhaustData>& rocketExhaustQueue();
[[nodiscard]] std::vector<ExplosionData>& explosionQueue();
[[nodiscard]] std::vector<DustPuffData>& dustPuffQueue();

// Empties the four request queues (a level clear drops every pending request).
void initEffectQueues();

}  // namespace zelmora
