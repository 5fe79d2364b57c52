// Rocket racks and rockets. A rack holds pairs of launch points (each point and its mirror image
// across the centre line) loaded with unguided rockets; each firing launches one pair. A rocket
// flies on its fins and motor until it burns out or touches something, and then explodes.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "flight/world.h"
#include "framework/entity.h"
#include "framework/utils.h"

namespace zelmora {

class Aero;
class Aircraft;
class ComponentSet;
class Engine;
struct AircraftResource;
struct RocketRackData;

class RocketRack {
public:
    RocketRack(const RocketRackData& data, Aircraft& owner);

    void reload();
    // Launches one pair, or, on an empty rack, reloads it (the press is spent on reloading).
    void fire();
    void launch(vector localPos, vector localDir);

    bool hasRockets = false;
    Aircraft& owner;
    std::vector<vector> launchPoints;  // owner's frame: 2k is position k, 2k + 1 its mirror image
    int32_t capacity = 0;              // pairs
    int32_t remaining = 0;             // pairs loaded
    vector dir;                        // owner's frame
    const AircraftResource* rocketResource = nullptr;  // "rocket60lb"; cached for the whole run
};

class Rocket : public Entity {
public:
    explicit Rocket(const AircraftResource& resource);
    ~Rocket() override;

    void destroy() override;
    void update(float dt) override;
    void collide(Entity& other) override;
    void createGeometry();
    // other may be null (burnt out). The rocket is spent at once: it cannot hit again in the
    // remaining physics steps of the frame.
    void explode(Entity* other);
    void physicsStep(float step);

    const AircraftResource& resource;
    std::unique_ptr<ComponentSet> components;  // only the fins' points; nothing damages a rocket
    std::unique_ptr<Aero> aero;
    std::unique_ptr<Engine> engine;
    float age = 0;       // s
    float burnTime = 4;  // s
    int32_t shooterId = 0;
};

// The rocket renderer (with its motor sound) lives in the presentation layer, which installs its
// maker at start-up; without one a rocket flies undrawn (tests, benchmarks).
void setRocketRendererFactory(RocketRendererFactory factory);

// Every existing rocket, in launch order; the registry owns them.
[[nodiscard]] std::list<Rocket*>& rocketList();
void initRocketList();

Rocket* createRocket(const AircraftResource& resource);

// One physics step of every rocket, in launch order (after the aircraft's steps).
void physicsStepRockets(float step);

inline constexpr int32_t rocketHitParts = 6;
inline constexpr float rocketHitDamage = 30.0f;
inline constexpr float rocketLaunchSpeed = 50.0f;  // m/s, added to the launcher's

}  // namespace zelmora
