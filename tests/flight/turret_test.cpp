#include "flight/turret.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "flight/trapeze.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

class TurretTest : public testing::WeaponsWorld {
protected:
    Turret* turretOf(Aircraft& a) {
        EXPECT_EQ(a.turrets.size(), 1u);
        return a.turrets.empty() ? nullptr : Entity::getAs<Turret>(a.turrets.front());
    }
    // A direction at `degrees` from the mount normal (0, 1, 0), in the x-y plane.
    static vector offNormal(float degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0};
    }
};

TEST_F(TurretTest, IsMadeWithItsCarrierAndAimsSquareToItsMount) {
    testing::CaptureStdout out;
    Aircraft* ship = spawn("testship", {0, 800, 0});
    const std::string printed = out.take();
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(printed.find("Turret " + toString(t->id) + " created on entity " + toString(ship->id)),
              std::string::npos);
    EXPECT_EQ(t->kind, "turret");
    EXPECT_EQ(t->aimDir, cross(vector(0, 1, 0), vector(0.1f, 0.99f, -0.37f)));
    EXPECT_NEAR(dot(t->aimDir, t->mountDir), 0, 1e-6);
    EXPECT_EQ(t->cannon->shooterId, ship->id);
    EXPECT_EQ(t->cannon->cycle, 3);
    EXPECT_EQ(ship->aircraftType, "airship");
}

TEST_F(TurretTest, AimsOnlyStrictlyInsideItsCone) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    struct Case {
        vector dir;
        bool accepted;
    };
    const Case cases[] = {
        {{0, 1, 1}, true},         // 45 degrees off
        {offNormal(59.9f), true},  // just inside
        {{1, 0.5f, 0}, false},     // about 63 degrees off
        {offNormal(60.1f), false},
        {{0, -1, 0}, false},
        {{0, 0, 0}, false},  // no direction at all
        {{nan32, 1, 0}, false},
        {{0, 1, 0}, false},  // along the normal: the barrels' roll is undefined
        {{0, 3, 0}, false},
    };
    for (const Case& c : cases) {
        const vector before = {1, 1, 0};
        t->aimAt(before);
        const vector kept = t->aimDir;
        t->aimAt(c.dir);
        if (c.accepted) {
            EXPECT_NEAR(length(t->aimDir - normalize(c.dir)), 0, 1e-6) << toString(c.dir);
        } else {
            EXPECT_EQ(t->aimDir, kept) << toString(c.dir);
        }
    }
}

TEST_F(TurretTest, RidesOnItsCarrierWithAWellFormedOrientation) {
    Aircraft* ship = spawn("testship", {100, 800, 0});
    ship->setVelocity({-50, 0, 0});
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    t->aimAt({0.2f, 1, 0});
    frame(0.1f);
    EXPECT_NEAR(length(t->position() - ship->localToWorld({0, 1, 0})), 0, 1e-3);
    EXPECT_NEAR(length(t->velocity() - ship->localPointVelocity({0, 1, 0})), 0, 1e-3);
    EXPECT_NEAR(length(t->forward() - ship->localToWorldDir(normalize(vector(0.2f, 1, 0)))), 0, 1e-4);
    EXPECT_TRUE(isFinite(t->localToWorldDir({0, 1, 0})));
}

// An aim the turret takes is an aim its barrels follow: a direction so near the mount normal
// that no rotation can be built from the two must be refused, not taken while the turret keeps
// its old orientation and fires somewhere else.
TEST_F(TurretTest, EveryAcceptedAimIsWhereTheBarrelsPoint) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    for (float degrees : {0.005f, 0.02f, 0.05f, 0.1f, 1.0f}) {
        t->aimAt({0.5f, 1, 0});
        t->followParent();
        t->aimAt(offNormal(degrees));
        t->followParent();
        EXPECT_NEAR(length(t->forward() - ship->localToWorldDir(normalize(t->aimDir))), 0, 1e-4)
            << degrees << " degrees off the mount normal";
    }
}

TEST_F(TurretTest, FactionIsTheCarriersAtCreation) {
    dir.write("aircraft/redship.ac", testing::weaponsPlaneText("faction 2\nturret testturret (0 1 0) (0 1 0) 60\n"));
    Aircraft* ship = spawn("redship", {0, 800, 0});
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->faction, 2);
    ship->faction = 1;
    frame(0.1f);
    EXPECT_EQ(t->faction, 2);
}

TEST_F(TurretTest, ItsBulletsNeverHitItsCarrier) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    ship->gravityOff();
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    t->aimAt({-1, 1, 0});  // the box starts inside the carrier's sphere and mesh
    t->cannon->startFiring();
    run(1.0f, 0.05f);
    EXPECT_FALSE(bullets().empty());
    EXPECT_TRUE(explosionList().empty());
    EXPECT_TRUE(flight.inbox->inbox.empty());
}

// A wreck's turrets go on riding on it and firing until the wreck is removed, which takes them
// along.
TEST_F(TurretTest, TurretsOfADestroyedCarrierFireUntilItIsRemoved) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    Turret* t = turretOf(*ship);
    ASSERT_NE(t, nullptr);
    const int32_t turretId = t->id;
    t->cannon->startFiring();
    ship->markDestroyed();
    EXPECT_TRUE(t->active);
    ship->setPosition({100, 700, 0});
    run(0.5f, 0.05f);
    EXPECT_FALSE(cannonFireQueue().empty());
    EXPECT_FALSE(bullets().empty());
    EXPECT_LT(length(t->position() - ship->localToWorld(t->mountPos)), 1e-3f) << "it rides on the wreck";
    ship->alive = false;
    {
        testing::CaptureStdout quiet;
        run(0.1f, 0.05f);
    }
    EXPECT_EQ(Entity::registered(turretId), nullptr);
    cannonFireQueue().clear();
    run(0.5f, 0.05f);
    EXPECT_TRUE(cannonFireQueue().empty());
}

TEST_F(TurretTest, RemovingTheCarrierTakesItsTurretsAlong) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    const int32_t turretId = ship->turrets.front();
    ship->alive = false;
    Entity::removeDead();
    Entity::removeDead();
    EXPECT_EQ(Entity::registered(turretId), nullptr);
}

TEST_F(TurretTest, MissingTurretResourceSkipsTheTurret) {
    dir.write("aircraft/bareship.ac",
              testing::weaponsPlaneText("turret nosuchturret (0 1 0) (0 1 0) 60\n"));
    Aircraft* ship = spawn("bareship", {0, 800, 0});
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(ship->turrets.empty());
}

TEST_F(TurretTest, TrapezeApproachPointLiesAheadAndBelow) {
    Aircraft* ship = spawn("testship", {0, 800, 0});
    ASSERT_NE(ship->trapeze(), nullptr);
    EXPECT_EQ(ship->trapeze()->hookPoint, vector(5, -20, 0));
    EXPECT_EQ(ship->trapeze()->approachPoint, vector(-5, -30, 0));
    EXPECT_EQ(spawn("testplane")->trapeze(), nullptr);
}

}  // namespace
}  // namespace zelmora
