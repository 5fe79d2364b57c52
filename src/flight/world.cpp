#include "flight/world.h"

#include <cassert>

#include "flight/aircraft.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/globals.h"

namespace zelmora {

namespace {
World* published = nullptr;
constexpr int maxClearRounds = 4;
}  // namespace

World::World(float stepSize) : physics(std::make_unique<PhysicsWorld>(stepSize)), previous(published) {
    physics->setSpecialKinds(specialKinds);
    Globals::physics = physics.get();
    published = this;
}

World::~World() {
    // The entities' destroys still reach the lists, the queues and the parts.
    physics->shutDown();
    dropEntityLists();
    parts.clear();
    physics.reset();
    if (published == this) {
        published = previous;
        Globals::physics = previous ? previous->physics.get() : nullptr;
    }
}

World& World::current() {
    assert(published && "no world lives now");
    return *published;
}

bool World::exists() { return published != nullptr; }

float World::simulate(float dt) {
    return simulate(dt, [this](float step) { physicsStep(step); });
}

float World::simulate(float dt, const std::function<void(float)>& perStep) {
    const float t = physics->step(dt, perStep);
    // No body moves from here to the next step but through the entities' setters.
    MotionSnapshot still;
    Entity::updateAll(t);
    // By index: a frame hook may attach another part.
    for (size_t i = 0; i < parts.size(); ++i) parts[i].second->afterUpdate(t);
    return t;
}

void World::physicsStep(float step) {
    physicsStepAircraft(step);
    physicsStepRockets(step);
}

void World::removeDead() { Entity::removeDead(); }

void World::clear() {
    // Every entity is destroyed before any is freed, so an aircraft's destroy still reaches its
    // own wheels and turrets.
    // A destroy that makes an entity (none should) would leave it for the next round.
    for (int round = 0; round < maxClearRounds && !Entity::entityRegistry().empty(); ++round) {
        Entity::killAll();
        Entity::removeDead();
    }
    dropEntityLists();
    destroyedAircraft.clear();
    aircraftByHandle.clear();
    for (size_t i = 0; i < parts.size(); ++i) parts[i].second->clearLevel();
    effectRequests.clear();
}

void World::dropEntityLists() {
    allAircraft.clear();
    liveAircraft.clear();
    bullets.clear();
    rocketList.clear();
    explosionList.clear();
    islands.clear();
    waypoints.clear();
}

void World::attachPart(std::type_index type, std::unique_ptr<LevelPart> part) {
    for (auto& entry : parts) {
        if (entry.first == type) {
            entry.second = std::move(part);
            return;
        }
    }
    parts.emplace_back(type, std::move(part));
}

LevelPart* World::findPart(std::type_index type) const {
    for (const auto& entry : parts) {
        if (entry.first == type) return entry.second.get();
    }
    return nullptr;
}

}  // namespace zelmora
