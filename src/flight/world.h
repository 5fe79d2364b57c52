// The world: everything a level holds, in one object that the game object owns. The physics
// world and its entity registry, the module-level lists the rest of the game finds entities in
// (aircraft, bullets, rockets, explosions, islands, waypoints), the destroyed-aircraft records and
// the handle map, the effect requests of the frame, and the factories that higher layers install
// so that the flight layer can make pilots, gunners and renderers without including them.
//
// A frame, as the game runs it:
//     const float t = world.simulate(dt);  // physics steps, entity updates, frame hooks, all with t
//     ... the view reads the world and draws ...
//     world.removeDead();                  // only after drawing
// and a level ends with `clear`, which empties everything in the level clear's order.
//
// Higher layers keep their own per-level state in `LevelPart`s the world owns (the avoidance
// space, particles, trails, sounds, the view's level state): each is told of every clear, and of
// every frame after the entity update, and is found again by its type. They are not globals.
//
// The flight code reaches the world through `World::current()`, the one world published while it
// lives (as `Globals::physics` publishes its physics world).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flight/damage.h"
#include "flight/effectRequests.h"
#include "framework/physics.h"

namespace zelmora {

class Aircraft;
class Bullet;
class Explosion;
class Island;
class Mesh;
class Pilot;
class Renderer;
class Rocket;
class Turret;
class TurretGunner;
class Waypoint;

using PilotFactory = std::function<std::unique_ptr<Pilot>(Aircraft&)>;
using AircraftRendererFactory = std::function<std::unique_ptr<Renderer>(Aircraft&)>;
using RocketRendererFactory = std::function<std::unique_ptr<Renderer>(Rocket&)>;
using IslandRendererFactory = std::function<std::unique_ptr<Renderer>(Island&, Mesh&)>;
using TurretGunnerFactory = std::function<std::unique_ptr<TurretGunner>(Turret&)>;

// Per-level state of a higher layer, owned by the world.
class LevelPart {
public:
    virtual ~LevelPart() = default;
    // At every level clear, after the entities, the records and the handles have gone and
    // before the effect requests are dropped; parts in the order they were attached.
    virtual void clearLevel() {}
    // Once a frame after the entity update, with the time simulated (possibly 0).
    virtual void afterUpdate(float) {}
};

class World {
public:
    // The entity kinds whose collisions go to the entity's own `collide` instead of making
    // contacts; the first of the list that matches gets the call.
    static inline const std::vector<std::string> specialKinds{"explosion", "bullet", "rocket", "island"};

    // Makes the physics world with that fixed step and its special kinds, and publishes both
    // (`World::current`, `Globals::physics`).
    explicit World(float stepSize);
    // Every entity is removed (while the lists and parts they reach still exist), then the parts
    // go, then the physics world.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that lives now; there must be one.
    [[nodiscard]] static World& current();
    [[nodiscard]] static bool exists();

    // One frame's simulation: whole physics steps of `physicsStep` (or of perStep, which a game
    // object passes to run its own hook), every entity's update, then every part's frame hook,
    // each with the time simulated. Returns that time.
    float simulate(float dt);
    float simulate(float dt, const std::function<void(float)>& perStep);
    // One fixed step's own forces: every live aircraft in list order, then every rocket.
    void physicsStep(float step);
    // Frees the entities that died; the game calls it after the frame was drawn.
    void removeDead();
    // Empties the level: every entity killed and freed, the records and the handle map, every
    // part's level state, then the effect requests. The factories and the parts stay.
    void clear();

    // Hands the part to the world, which owns it from now on, and returns it. One part per
    // type: attaching a second of the same type replaces the first, in the same place.
    template <class T>
    T& attach(std::unique_ptr<T> part) {
        T& raw = *part;
        attachPart(typeid(T), std::unique_ptr<LevelPart>(std::move(part)));
        return raw;
    }
    // The part of that type, or null.
    template <class T>
    [[nodiscard]] T* find() const {
        return static_cast<T*>(findPart(typeid(T)));
    }
    // The part of that type, made (default-constructed) on first use.
    template <class T>
    T& part() {
        if (T* found = find<T>()) return *found;
        return attach(std::make_unique<T>());
    }

    std::unique_ptr<PhysicsWorld> physics;

    // Every aircraft created and not yet removed from the registry, in creation order.
    std::vector<Aircraft*> allAircraft;
    // The aircraft not yet destroyed, in creation order.
    std::vector<Aircraft*> liveAircraft;
    // One record per aircraft destroyed in this level.
    std::vector<AircraftRecord> destroyedAircraft;
    // Handle text to aircraft; an aircraft leaves it when it is removed.
    std::unordered_map<std::string, Aircraft*> aircraftByHandle;
    // Every bullet that exists, by entity id.
    std::unordered_map<int32_t, Bullet*> bullets;
    std::list<Rocket*> rocketList;
    std::list<Explosion*> explosionList;
    std::unordered_map<int32_t, Island*> islands;
    std::unordered_map<std::string, Waypoint*> waypoints;
    EffectRequests effectRequests;

    // Installed by the layers above at start-up; empty ones make nothing.
    PilotFactory pilotFactory;
    AircraftRendererFactory aircraftRendererFactory;
    RocketRendererFactory rocketRendererFactory;
    IslandRendererFactory islandRendererFactory;
    TurretGunnerFactory turretGunnerFactory;

private:
    void attachPart(std::type_index type, std::unique_ptr<LevelPart> part);
    [[nodiscard]] LevelPart* findPart(std::type_index type) const;
    // Empties every list that the entities' own destroys should already have emptied, so that
    // nothing can point at a freed entity whatever a destroy forgot.
    void dropEntityLists();

    std::vector<std::pair<std::type_index, std::unique_ptr<LevelPart>>> parts;
    // The world published before this one, published again when this one goes.
    World* previous = nullptr;
};

}  // namespace zelmora
