// What the presentation makes of the simulation's effect requests (flight/effectRequests.h):
// once a frame, at the end of the scene update, every queued request becomes a muzzle flame,
// smoke, dust and sounds, and the queues are emptied. The same module keeps the muzzle flames of
// the frame and the exhaust glows behind jet and rocket engines.
#pragma once

#include <cstdint>
#include <vector>

#include "flight/effectRequests.h"
#include "flight/world.h"
#include "framework/utils.h"

namespace zelmora {

class Aircraft;
class Camera;
class Entity;
class Mesh;
struct AircraftResource;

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

// Every queued request, queue by queue (gun fire, rocket launches, explosions, dust), oldest
// first, turned into what is seen and heard; then the queues are empty. A request whose entity
// is gone is skipped.
void processEffectQueues();
// The sounds of gun fire and explosions, read before a level's first shot: a file read minutes
// into a flight leaves the heap bigger than it was, with the copies it went through.
void loadEffectSounds();
void cannonFireEffect(const CannonFireData& request);
void rocketExhaustEffect(const RocketExhaustData& request);
void explosionEffect(const ExplosionData& request);
void dustPuffEffect(const DustPuffData& request);

void initFlames();
void addFlame(const Entity& entity, vector offset);
void clearFlames();
// Last frame's flames go, unless the game is paused (dt 0): a flame shows for one frame.
void expireFlames(float dt);
// The "flame" mesh at every flame's muzzle, without a program.
void drawFlames();
// The flame and the exhaust glow, loaded once a level before its first frame so that their
// display lists exist before the first shot or the first jet.
void loadEffectMeshes();

// One glow at one exhaust point of an aircraft, flickering every frame with the throttle.
class Exhaust {
public:
    explicit Exhaust(vector position) : position(position) {}
    // Nothing changes while paused (dt below a millisecond).
    void update(float dt, const Aircraft& aircraft);

    vector position;  // in the aircraft's frame
    float length = 0;
    float width = 1;
    float alpha = 0;
};

[[nodiscard]] std::vector<Exhaust> createExhausts(const AircraftResource& resource);
// The glows of the visible aircraft the camera may see, through the "effect" program.
void drawExhausts(const std::vector<Aircraft*>& aircraft, const Camera& camera);
// The glow model fades out towards its tail: every corner beyond x 0.5 gets alpha 0 (the mesh's
// display lists are to be compiled again for it to show).
void fadeExhaustTail(Mesh& mesh);

}  // namespace zelmora
