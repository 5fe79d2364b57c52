#include "flight/rockets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/engine.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/renderer.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

using RocketTest = testing::WeaponsWorld;

TEST_F(RocketTest, RackLoadsOnFirstFireThenEmptiesFromItsLastPair) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    RocketRack& rack = *a->rocketRack;
    EXPECT_TRUE(rack.hasRockets);
    EXPECT_EQ(rack.capacity, 2);
    EXPECT_EQ(rack.remaining, 0);
    ASSERT_EQ(rack.launchPoints.size(), 4u);
    EXPECT_EQ(rack.launchPoints[0], vector(0, -0.6f, 6));
    EXPECT_EQ(rack.launchPoints[1], vector(0, -0.6f, -6));

    rack.fire();  // spent on loading
    EXPECT_EQ(rack.remaining, 2);
    EXPECT_TRUE(rocketList().empty());

    rack.fire();
    ASSERT_EQ(rocketExhaustQueue().size(), 2u);
    EXPECT_EQ(rocketExhaustQueue()[0].position, rack.launchPoints[2]);
    EXPECT_EQ(rocketExhaustQueue()[1].position, rack.launchPoints[3]);
    rack.fire();
    ASSERT_EQ(rocketExhaustQueue().size(), 4u);
    EXPECT_EQ(rocketExhaustQueue()[2].position, rack.launchPoints[0]);
    EXPECT_EQ(rocketExhaustQueue()[3].position, rack.launchPoints[1]);
    EXPECT_EQ(rocketList().size(), 4u);
    EXPECT_EQ(rack.remaining, 0);

    rack.fire();  // reloads again
    EXPECT_EQ(rocketList().size(), 4u);
    EXPECT_EQ(rack.remaining, 2);
}

TEST_F(RocketTest, ARackWithoutRocketsNeverLaunches) {
    Aircraft* a = spawn("testtarget", {0, 500, 0});
    RocketRack& rack = *a->rocketRack;
    EXPECT_FALSE(rack.hasRockets);
    for (int i = 0; i < 3; ++i) rack.fire();
    EXPECT_EQ(rack.remaining, 0);
    EXPECT_TRUE(rocketList().empty());
}

// A wreck's own guns stop with its update, and its rack too (its turrets fire on until it goes).
TEST_F(RocketTest, ADestroyedAircraftLaunchesNoRockets) {
    Aircraft* a = spawn("testplane", {0, 500, 0});
    RocketRack& rack = *a->rocketRack;
    rack.reload();
    a->markDestroyed();
    rack.fire();
    EXPECT_TRUE(rocketList().empty());
    EXPECT_TRUE(rocketExhaustQueue().empty());
    EXPECT_EQ(rack.remaining, 2);
}

TEST_F(RocketTest, ACountThatTheLaunchPointsDoNotBackIsCutDown) {
    Aircraft* a = spawn("testtarget", {0, 500, 0});
    struct Case {
        int32_t count;
        size_t positions;
        int32_t capacity;
    };
    for (const Case& c : {Case{-3, 2, 0}, Case{5, 2, 2}, Case{2000000000, 1, 1}, Case{1, 0, 0}}) {
        RocketRackData data;
        data.count = c.count;
        data.dir = {-1, 0, 0};
        for (size_t i = 0; i < c.positions; ++i) data.positions.push_back({0, -1, 3.0f + i});
        RocketRack rack(data, *a);
        EXPECT_EQ(rack.capacity, c.capacity) << c.count;
        EXPECT_EQ(rack.launchPoints.size(), 2 * static_cast<size_t>(c.capacity));
        EXPECT_EQ(rack.hasRockets, c.capacity > 0);
        for (int i = 0; i < 4; ++i) rack.fire();
        EXPECT_GE(rack.remaining, 0);
    }
}

TEST_F(RocketTest, TheInstalledRendererComesWithEveryRocket) {
    int made = 0;
    setRocketRendererFactory([&made](Rocket& r) {
        ++made;
        return std::make_unique<Renderer>(r);
    });
    Aircraft* a = spawn("testplane", {0, 500, 0});
    a->rocketRack->reload();
    a->rocketRack->fire();
    setRocketRendererFactory(nullptr);
    EXPECT_EQ(made, 2);
    for (Rocket* r : rocketList()) EXPECT_NE(r->renderer, nullptr);
}

TEST_F(RocketTest, LaunchedRocketFliesAheadAtFullThrottleAndBurnsOut) {
    Aircraft* a = spawn("testplane", {0, 3000, 0});
    a->setVelocity({-100, 0, 0});
    a->rocketRack->reload();
    a->rocketRack->fire();
    ASSERT_EQ(rocketList().size(), 2u);
    Rocket* r = rocketList().front();
    EXPECT_EQ(r->shooterId, a->id);
    EXPECT_NEAR(r->velocity().x, -150, 3);
    EXPECT_FLOAT_EQ(r->engine->throttle, 1);
    EXPECT_GE(r->burnTime, 4.0f);
    EXPECT_LE(r->burnTime, 4.4f);
    const int32_t id = r->id;
    float t = 0;
    while (Entity::registered(id) && t < 6) t += frame(1.0f / 64);
    EXPECT_GE(t, 4.0f);
    EXPECT_LE(t, 4.45f);
    // A burnt-out rocket's explosion stands still.
    ASSERT_FALSE(explosionList().empty());
    EXPECT_TRUE(explosionList().front()->big);
    EXPECT_EQ(explosionList().front()->velocity(), vector(0, 0, 0));
}

TEST_F(RocketTest, AHitDamagesSixTimesAndIsAnnouncedOnce) {
    Aircraft* shooter = spawn("testplane", {0, 1000, 0});
    Aircraft* target = spawn("testtarget", {-40, 999.4f, 6});
    shooter->gravityOff();
    target->gravityOff();
    target->setVelocity({0, 0, 8});
    shooter->rocketRack->reload();
    shooter->rocketRack->launch(shooter->rocketRack->launchPoints[0], {-1, 0, 0});
    ASSERT_EQ(rocketList().size(), 1u);
    const int32_t rocketId = rocketList().front()->id;
    float t = 0;
    while (Entity::registered(rocketId) && t < 3) t += frame(0.1f);
    EXPECT_LT(t, 1.0f);
    EXPECT_EQ(announced("damaged", target->id), 6u);
    EXPECT_EQ(announced("rocket_hit", target->id), 1u);
    EXPECT_EQ(announced("damaged", shooter->id), 0u);
    ASSERT_EQ(explosionList().size(), 1u);
    EXPECT_TRUE(explosionList().front()->big);
    EXPECT_NEAR(explosionList().front()->velocity().z, 6, 0.05);
}

TEST_F(RocketTest, IslandsStopRocketsWithoutDamage) {
    createIsland("island", {0, -10, 0});
    Aircraft* a = spawn("testplane", {0, 30, 0});
    a->gravityOff();
    a->rocketRack->reload();
    a->rocketRack->launch({0, -0.6f, 6}, {0, -1, 0});  // straight down
    ASSERT_EQ(rocketList().size(), 1u);
    // Along the launcher's up axis: the nose still points the way it flies.
    EXPECT_LT(rocketList().front()->forward().y, -0.99f);
    EXPECT_TRUE(isFinite(rocketList().front()->localToWorldDir({0, 1, 0})));
    const int32_t rocketId = rocketList().front()->id;
    float t = 0;
    while (Entity::registered(rocketId) && t < 3) t += frame(0.1f);
    EXPECT_LT(t, 2.0f);
    EXPECT_TRUE(flight.inbox->inbox.empty());
    ASSERT_EQ(explosionList().size(), 1u);
    EXPECT_NEAR(explosionList().front()->position().y, 0, 6);
}

}  // namespace
}  // namespace zelmora
