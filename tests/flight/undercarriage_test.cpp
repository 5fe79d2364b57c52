#include "flight/undercarriage.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/globals.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

class UndercarriageTest : public testing::WeaponsWorld {
protected:
    static std::vector<float> brakes(const Undercarriage& u) {
        std::vector<float> torques;
        for (const Wheel* w : u.wheels) torques.push_back(w->brakeTorque);
        return torques;
    }
    // Every wheel sits where its aircraft carries it.
    static void expectWheelsAttached(const Aircraft& a) {
        for (const Wheel* w : a.undercarriage->wheels)
            EXPECT_LT(length(w->localToWorld(w->pos) - a.localToWorld(w->pos)), 0.05f);
    }
};

TEST_F(UndercarriageTest, ANewAircraftHasItsGearUpAndIgnoresTheBrakes) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    Undercarriage& u = *a->undercarriage;
    EXPECT_FALSE(u.lowered);
    ASSERT_EQ(u.wheels.size(), 3u);
    for (const Wheel* w : u.wheels) {
        EXPECT_FALSE(w->active);
        EXPECT_EQ(w->kind, "wheel");
        EXPECT_EQ(w->joint, nullptr);
    }
    u.brakesOn();
    EXPECT_EQ(brakes(u), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(u.wheels[0]->renderer->partName, "nosewheel");
}

TEST_F(UndercarriageTest, GearMovesOnceASecondAtMost) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    Undercarriage& u = *a->undercarriage;
    u.lower();
    EXPECT_TRUE(u.lowered);
    for (const Wheel* w : u.wheels) EXPECT_TRUE(w->active);
    u.update(0.5f);
    u.raise();
    EXPECT_TRUE(u.lowered);  // still locked out
    u.update(0.5f);
    u.raise();
    EXPECT_FALSE(u.lowered);
    for (const Wheel* w : u.wheels) {
        EXPECT_FALSE(w->active);
        EXPECT_EQ(w->joint, nullptr);
    }
}

TEST_F(UndercarriageTest, BrakeTorquesFollowTheGear) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    Undercarriage& u = *a->undercarriage;
    u.lower();
    EXPECT_EQ(brakes(u), (std::vector<float>{0, 0, 0}));
    u.brakesOn();
    EXPECT_EQ(brakes(u), (std::vector<float>{2500, 2500, 2500}));
    u.brakesOff();
    EXPECT_EQ(brakes(u), (std::vector<float>{5, 5, 5}));
    u.update(1);
    u.raise();
    u.update(1);
    u.lower();
    EXPECT_EQ(brakes(u), (std::vector<float>{0, 0, 0}));
}

TEST_F(UndercarriageTest, PlaceOnGroundPutsTheLowestWheelOnIt) {
    Aircraft* a = spawn("gearplane");
    a->undercarriage->placeOnGround({0, 100, 0});
    EXPECT_NEAR(a->position().y, 102.5f, 1e-4);
    EXPECT_TRUE(a->undercarriage->lowered);

    Aircraft* bare = spawn("testtarget");
    bare->undercarriage->placeOnGround({0, 100, 0});
    EXPECT_NEAR(bare->position().y, 101, 1e-4);
}

TEST_F(UndercarriageTest, MovingAnAircraftWithItsGearDownMovesItsWheels) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->gravityOff();
    a->undercarriage->lower();
    frame(0.1f);
    // Through the entity, as the console's commands move whatever they hold.
    Entity& moved = *a;
    moved.setPosition({5000, 800, -3000});
    expectWheelsAttached(*a);
    moved.setOrientation({0, 0, -1}, {0, 1, 0});
    expectWheelsAttached(*a);
    frame(0.1f);
    expectWheelsAttached(*a);
    EXPECT_LT(length(a->velocity()), 1.0f);
    EXPECT_NEAR(a->position().x, 5000, 0.5);
}

// The same in the middle of a frame's updates, where each entity keeps the position and
// velocity it was first asked for: the wheels' local frame is their aircraft's model frame, so
// each wheel's position is its aircraft's.
TEST_F(UndercarriageTest, InsideAFramesUpdatesTheWheelsShowTheMoveAtOnce) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->gravityOff();
    a->undercarriage->lower();
    frame(0.1f);
    MotionSnapshot snapshot;
    for (const Wheel* w : a->undercarriage->wheels) EXPECT_LT(length(w->position() - a->position()), 0.05f);
    a->setPosition({5000, 800, -3000});
    for (const Wheel* w : a->undercarriage->wheels) EXPECT_LT(length(w->position() - a->position()), 0.05f);
    EXPECT_NEAR(a->position().x, 5000, 0.01);
}

TEST_F(UndercarriageTest, LoweringInFlightTakesTheWheelsAlongAtSpeed) {
    Aircraft* a = spawn("testplane", {0, 2000, 0});
    a->gravityOff();
    a->setVelocity({-100, 0, 0});
    a->undercarriage->lower();
    for (const Wheel* w : a->undercarriage->wheels)
        EXPECT_NEAR(length(w->velocity() - a->velocity()), 0, 1e-3);
    frame(0.1f);
    EXPECT_NEAR(a->velocity().x, -100, 1.0);
}

TEST_F(UndercarriageTest, SetDownOnAnIslandItComesToRestAndTakesOffAtFullThrottle) {
    createIsland("island", {0, -10, 0});
    Aircraft* a = spawn("testplane");
    a->undercarriage->placeOnGround({600, 0, 0});  // the island reaches to x = -800
    run(3);
    const float restHeight = a->position().y;
    EXPECT_NEAR(restHeight, 2.5f, 0.1f);  // wheel centres 2 below, radius 0.5
    EXPECT_LT(length(a->velocity()), 0.05f);
    expectWheelsAttached(*a);
    run(2);
    EXPECT_NEAR(a->position().y, restHeight, 0.01f);

    a->engine->throttle = 1;
    a->engine->targetThrottle = 1;
    a->undercarriage->brakesOff();
    float t = 0;
    while (a->position().y < restHeight + 10 && t < 30) t += frame(1.0f / 64);
    EXPECT_LT(t, 30.0f) << "never left the ground";
    EXPECT_LT(a->position().x, 400.0f);  // rolled forward along the nose
    EXPECT_NEAR(a->position().z, 0, 20);  // the locked steering holds it near its line
    EXPECT_GT(-a->velocity().x, 30.0f);
    EXPECT_TRUE(isFinite(a->position()));
}

// Raised wheels cost the stepped world nothing: their bodies wait in the parking world and their
// geometries out of the collision space, and a lowered wheel gets a body in the stepped world
// that carries its geometry, mass and motion, back in the space.
TEST_F(UndercarriageTest, RaisedWheelsWaitOutsideTheSteppedWorldAndWorkAgainWhenLowered) {
    createIsland("island", {0, -10, 0});
    Aircraft* a = spawn("testplane", {600, 500, 0});
    Undercarriage& u = *a->undercarriage;
    const auto expectWorld = [&](dWorldID expected, const char* when) {
        for (const Wheel* w : u.wheels) {
            EXPECT_EQ(dBodyGetWorld(w->body), expected) << when;
            EXPECT_EQ(dGeomGetBody(w->geom->id), w->body) << when;
            EXPECT_NEAR(w->massData().mass, w->mass, 1e-3f) << when;
            // A parked body that was enabled would be linked into the stepped world's islands.
            EXPECT_EQ(dBodyIsEnabled(w->body) != 0, expected == Globals::physics->world) << when;
            EXPECT_EQ(dGeomGetSpace(w->geom->id), expected == Globals::physics->world ? Globals::physics->space : nullptr)
                << when;
        }
    };
    const PhysicsWorld& physics = *Globals::physics;
    expectWorld(physics.parking, "new");
    u.lower();
    expectWorld(physics.world, "lowered");
    frame(1.5f);
    u.raise();
    expectWorld(physics.parking, "raised");
    frame(1.5f);
    // Set down again after a cycle, at rest and level as a new aircraft would be: the renewed
    // bodies stand on the island as the first did.
    a->setOrientation({-1, 0, 0}, {0, 1, 0});
    a->setVelocity({0, 0, 0});
    dBodySetAngularVel(a->body, 0, 0, 0);
    u.placeOnGround({600, 0, 0});
    expectWorld(physics.world, "lowered again");
    run(3);
    EXPECT_NEAR(a->position().y, 2.5f, 0.1f);
    EXPECT_LT(length(a->velocity()), 0.05f);
    expectWheelsAttached(*a);
}

// A wreck stays where it was destroyed: the gear of a destroyed aircraft no longer moves, for
// wheels joined to it would wake its frozen body again.
TEST_F(UndercarriageTest, TheGearOfAWreckStaysUp) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->markDestroyed();
    frame(1.5f);  // past the lock-out
    const vector wreck = a->position();
    a->undercarriage->lower();
    EXPECT_FALSE(a->undercarriage->lowered);
    run(1);
    EXPECT_NEAR(length(a->position() - wreck), 0, 1e-3);
    for (const Wheel* w : a->undercarriage->wheels) EXPECT_FALSE(w->active);
}

TEST_F(UndercarriageTest, RemovedWithItsAircraft) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->undercarriage->lower();
    std::vector<int32_t> ids = a->undercarriage->wheelIds;
    a->alive = false;
    Entity::removeDead();
    Entity::removeDead();
    for (int32_t id : ids) EXPECT_EQ(Entity::registered(id), nullptr);
}

TEST_F(UndercarriageTest, LevelClearRemovesAircraftAndWheelsInAnyOrder) {
    for (int i = 0; i < 4; ++i) spawn("testplane", {0, 500.0f + 20 * i, 0})->undercarriage->lower();
    Entity::killAll();
    Entity::removeDead();
    EXPECT_TRUE(Entity::entityRegistry().empty());
}

// A wheel carried across the world's edge while its aircraft stays inside is removed on its
// own: its undercarriage lets it go, so that moving the aircraft, grounding it and the brakes
// afterwards touch only the wheels that are left.
TEST_F(UndercarriageTest, AWheelThatLeavesTheWorldAloneLeavesItsUndercarriage) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    Undercarriage& u = *a->undercarriage;
    u.lower();
    const int32_t leftWheel = u.wheelIds[1];
    // The left wheel sits 2 m to the left (+Z) of the aircraft: just beyond the edge.
    a->setPosition({0, 500, 1.0e7f - 1.0f});
    {
        testing::CaptureStdout out;
        frame(1.0f / 64);
        EXPECT_NE(out.take().find("Entity " + std::to_string(leftWheel) + " (wheel) left the world"),
                  std::string::npos);
    }
    EXPECT_EQ(Entity::registered(leftWheel), nullptr);
    ASSERT_EQ(u.wheels.size(), 2u);
    EXPECT_EQ(u.wheelIds, (std::vector<int32_t>{u.wheels[0]->id, u.wheels[1]->id}));
    a->setPosition({0, 500, 0});
    expectWheelsAttached(*a);
    u.brakesOff();
    EXPECT_EQ(brakes(u), (std::vector<float>{brakeTorqueOff, brakeTorqueOff}));
    u.update(gearLockout);
    u.raise();
    u.update(gearLockout);
    u.placeOnGround({0, 100, 0});
    EXPECT_TRUE(u.lowered);
    run(0.5f);
    EXPECT_TRUE(isFinite(a->position()));
    a->alive = false;
    Entity::removeDead();
    Entity::removeDead();
    EXPECT_TRUE(Entity::entityRegistry().empty());
}

}  // namespace
}  // namespace zelmora
