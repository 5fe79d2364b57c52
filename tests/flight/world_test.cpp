#include "flight/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/explosion.h"
#include "flight/island.h"
#include "flight/rockets.h"
#include "flight/turret.h"
#include "flight/waypoint.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

// A part that writes down what the world tells it.
class Log : public LevelPart {
public:
    explicit Log(std::vector<std::string>& lines, std::string name = "log") : lines(lines), name(std::move(name)) {}
    void clearLevel() override { lines.push_back(name + " cleared"); }
    void afterUpdate(float t) override { lines.push_back(name + " after update " + std::to_string(t)); }
    std::vector<std::string>& lines;
    std::string name;
};

class Counter : public LevelPart {
public:
    int value = 0;
};

// An entity that records the time of every update it gets, and whether the world's parts had
// already run in that frame.
class Recorder : public Entity {
public:
    explicit Recorder(std::vector<std::string>& lines) : lines(lines) {}
    void update(float t) override { lines.push_back("update " + std::to_string(t)); }
    std::vector<std::string>& lines;
};

class WorldObject : public testing::WeaponsWorld {
protected:
    // A level with something in every list and queue the world holds.
    void fillLevel(World& world);
};

void WorldObject::fillLevel(World& world) {
    Aircraft* ship = spawn("testship", {0, 500, 0});
    ASSERT_NE(ship, nullptr);
    ASSERT_FALSE(ship->turrets.empty());
    ship->setHandle("ship");
    ship->cannon->fire();
    ship->rocketRack->reload();
    ship->rocketRack->fire();
    Aircraft* wreck = spawn("testplane", {100, 500, 0});
    wreck->markDestroyed();
    spawnExplosion({0, 100, 0}, true, {0, 0, 0});
    createIsland("island", {0, -200, 0});
    createWaypoint({10, 20, 30}, "home");
    world.effectRequests.dustPuffs.push_back({});
    EXPECT_FALSE(world.allAircraft.empty());
    EXPECT_FALSE(world.liveAircraft.empty());
    EXPECT_FALSE(world.destroyedAircraft.empty());
    EXPECT_FALSE(world.aircraftByHandle.empty());
    EXPECT_FALSE(world.bullets.empty());
    EXPECT_FALSE(world.rocketList.empty());
    EXPECT_FALSE(world.explosionList.empty());
    EXPECT_FALSE(world.islands.empty());
    EXPECT_FALSE(world.waypoints.empty());
    EXPECT_FALSE(world.effectRequests.cannonFire.empty());
    EXPECT_FALSE(world.effectRequests.rocketExhaust.empty());
    EXPECT_FALSE(world.effectRequests.explosions.empty());
    EXPECT_FALSE(world.effectRequests.dustPuffs.empty());
}

void expectEmpty(const World& world) {
    EXPECT_TRUE(Entity::entityRegistry().empty());
    EXPECT_TRUE(world.allAircraft.empty());
    EXPECT_TRUE(world.liveAircraft.empty());
    EXPECT_TRUE(world.destroyedAircraft.empty());
    EXPECT_TRUE(world.aircraftByHandle.empty());
    EXPECT_TRUE(world.bullets.empty());
    EXPECT_TRUE(world.rocketList.empty());
    EXPECT_TRUE(world.explosionList.empty());
    EXPECT_TRUE(world.islands.empty());
    EXPECT_TRUE(world.waypoints.empty());
    EXPECT_TRUE(world.effectRequests.empty());
}

TEST_F(WorldObject, ClearLeavesNothingBehind) {
    World& world = *flight.world;
    testing::CaptureStdout quiet;
    fillLevel(world);
    // Twice: the second clear finds an empty level and must be as harmless.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        world.clear();
        expectEmpty(world);
    }
    // The level after it is made as the first was.
    fillLevel(world);
    world.clear();
    expectEmpty(world);
}

TEST_F(WorldObject, ClearKeepsTheFactoriesAndThePartsAndTellsThePartsInTheirOrder) {
    World& world = *flight.world;
    std::vector<std::string> lines;
    world.attach(std::make_unique<Log>(lines, "first"));
    world.attach(std::make_unique<Log>(lines, "second"));  // replaces the first, in its place
    world.part<Counter>().value = 3;
    int pilots = 0;
    world.pilotFactory = [&pilots](Aircraft&) -> std::unique_ptr<Pilot> {
        ++pilots;
        return nullptr;
    };
    testing::CaptureStdout quiet;
    world.clear();
    EXPECT_EQ(lines, std::vector<std::string>{"second cleared"});
    ASSERT_NE(world.find<Counter>(), nullptr);
    EXPECT_EQ(world.part<Counter>().value, 3);
    spawn("testplane");
    EXPECT_EQ(pilots, 1);
}

// The world's frame: whole physics steps, then every entity's update and every part's frame hook
// with the time simulated (not the frame time), and the dead stay until `removeDead`.
TEST_F(WorldObject, AFrameGivesEveryoneTheSimulatedTimeAndKeepsTheDeadUntilRemoved) {
    World& world = *flight.world;
    std::vector<std::string> lines;
    world.attach(std::make_unique<Log>(lines));
    Recorder* recorder = Entity::registerEntity(std::make_unique<Recorder>(lines));
    const int32_t id = recorder->id;
    const float t = world.simulate(0.025f);
    EXPECT_FLOAT_EQ(t, 0.02f);
    EXPECT_EQ(lines, (std::vector<std::string>{"update " + std::to_string(t), "log after update " + std::to_string(t)}));
    // Paused: no step, but the updates and hooks still run, with 0.
    lines.clear();
    EXPECT_EQ(world.simulate(0), 0.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"update " + std::to_string(0.0f), "log after update " + std::to_string(0.0f)}));

    recorder->alive = false;
    world.simulate(0.01f);
    EXPECT_NE(Entity::registered(id), nullptr) << "the dead are drawn once more";
    world.removeDead();
    EXPECT_EQ(Entity::registered(id), nullptr);
}

// The step the world runs: every live aircraft's forces, then the rockets'.
TEST_F(WorldObject, ItsStepFliesTheAircraftAndTheRockets) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->setSpeed(90);
    a->rocketRack->reload();
    a->rocketRack->fire();
    ASSERT_EQ(rocketList().size(), 2u);
    Rocket* r = rocketList().front();
    const float rocketSpeed = length(r->velocity());
    for (int i = 0; i < 10; ++i) flight.world->simulate(0.01f);
    EXPECT_GT(length(r->velocity()), rocketSpeed) << "the motor burns only in the rockets' step";
    EXPECT_GT(a->gLoad, 0.5f) << "the load factor is found only in the aircraft's step";
}

TEST(WorldLifetime, PublishesItselfAndItsPhysicsWhileItLives) {
    EXPECT_FALSE(World::exists());
    {
        World outer(0.01f);
        EXPECT_EQ(&World::current(), &outer);
        EXPECT_EQ(Globals::physics, outer.physics.get());
        EXPECT_EQ(outer.physics->specialKinds, (std::vector<std::string>{"explosion", "bullet", "rocket", "island"}));
        EXPECT_FLOAT_EQ(outer.physics->stepSize, 0.01f);
        const int32_t outerId = Entity::registerEntity(std::make_unique<Entity>())->id;
        {
            // Each world has its entities of its own: the inner one neither sees nor takes the
            // outer one's.
            World inner(0.02f);
            EXPECT_EQ(&World::current(), &inner);
            EXPECT_EQ(Globals::physics, inner.physics.get());
            EXPECT_TRUE(Entity::entityRegistry().empty());
            Entity::registerEntity(std::make_unique<Entity>());
            inner.clear();
        }
        EXPECT_EQ(&World::current(), &outer);
        EXPECT_EQ(Globals::physics, outer.physics.get());
        EXPECT_NE(Entity::registered(outerId), nullptr);
    }
    EXPECT_FALSE(World::exists());
    EXPECT_EQ(Globals::physics, nullptr);
}

}  // namespace
}  // namespace zelmora
