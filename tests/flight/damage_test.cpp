#include "flight/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight_world.h"

namespace zelmora {
namespace {

TEST(Component, DamageIsRandomUpToAmountOverStrength) {
    seedRandom(7);
    // A core of size 1.5 (strength 4.5) hit by a bullet (4) loses between 0 and 0.889.
    float most = 0.0f, least = 1.0f;
    for (int i = 0; i < 2000; ++i) {
        Component core({0, 0, 0}, 4.5f, 1.5f);
        core.damage(4.0f);
        const float loss = 1.0f - core.health;
        most = std::max(most, loss);
        least = std::min(least, loss);
    }
    EXPECT_LE(most, 4.0f / 4.5f + 1e-6f);
    EXPECT_GT(most, 0.85f);  // the whole range is used
    EXPECT_GE(least, 0.0f);
    EXPECT_LT(least, 0.05f);
}

TEST(Component, HealthStopsAtZero) {
    seedRandom(3);
    Component wing({0, 0, 0}, 11.5f, -1.0f);  // area 10: loses up to 2.609 to a hit of 30
    for (int i = 0; i < 50; ++i) wing.damage(30.0f);
    EXPECT_EQ(wing.health, 0.0f);
}

class ComponentSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedRandom(11);
        set.add({0, 0, 0}, 4.5f, 1.5f);  // core
        set.add({0, 0, 5}, 11.5f, -1.0f);  // left wing
        set.add({0, 0, -5}, 11.5f, -1.0f);  // right wing
        set.add({0, 6, 0}, 16.0f, 4.0f);  // gas bag
    }
    ComponentSet set;
};

TEST_F(ComponentSetTest, NearestPointComponentSkipsSpheresAndKeepsTheEarlierOnTies) {
    EXPECT_EQ(set.nearestPointComponent({0, 0, 4}), &set[1]);
    EXPECT_EQ(set.nearestPointComponent({0, 0, -4}), &set[2]);
    EXPECT_EQ(set.nearestPointComponent({0, 0, 0}), &set[1]);  // equal distances
    EXPECT_EQ(set.nearestPointComponent({0, 6, 0}), &set[1]);  // not the bag
    ComponentSet spheres;
    spheres.add({0, 0, 0}, 1, 1);
    EXPECT_EQ(spheres.nearestPointComponent({0, 0, 0}), nullptr);
}

TEST_F(ComponentSetTest, AHitInsideTheCoreDamagesTheNearestWingToo) {
    set.hit({0, 0, 0.5f}, 4.0f);
    EXPECT_LT(set[0].health, 1.0f);
    EXPECT_LT(set[1].health, 1.0f);
    EXPECT_EQ(set[2].health, 1.0f);
    EXPECT_EQ(set[3].health, 1.0f);
}

TEST_F(ComponentSetTest, APointOnASpheresSurfaceIsOutsideIt) {
    set.hitInRadius({0, 1.5f, 0}, 4.0f);
    EXPECT_EQ(set[0].health, 1.0f);
    set.hitInRadius({0, 1.49f, 0}, 4.0f);
    EXPECT_LT(set[0].health, 1.0f);
}

TEST_F(ComponentSetTest, AWingAtOneFifthTakesNoFurtherHits) {
    set[1].health = 0.2f;
    set.hitNearest({0, 0, 5}, 30.0f);
    EXPECT_EQ(set[1].health, 0.2f);
    set[1].health = 0.21f;
    set.hitNearest({0, 0, 5}, 300.0f);
    EXPECT_LT(set[1].health, 0.21f);
}

TEST_F(ComponentSetTest, RepairStopsAtFull) {
    set[0].health = 0.5f;
    set[1].health = 0.99f;
    set.repairAll(0.1f);
    EXPECT_FLOAT_EQ(set[0].health, 0.6f);
    EXPECT_FLOAT_EQ(set[1].health, 1.0f);
}

// A stand-in for the computer pilot.
class FakePilot : public Pilot {
public:
    void update(float) override { ++updates; }
    bool announcedGoingDown() const override { return goingDown; }
    int updates = 0;
    bool goingDown = false;
};

// A stand-in for the aircraft renderer: counts what damage asks of it.
class FakeRenderer : public Renderer, public AircraftRendererHooks {
public:
    explicit FakeRenderer(Entity& owner, int& disposals) : Renderer(owner), disposals(disposals) {}
    void dispose() override { ++disposals; }
    void addDamageEmitter(vector localPos) override { emitters.push_back(localPos); }
    int& disposals;
    std::vector<vector> emitters;
};

class DestructionTest : public ::testing::Test {
protected:
    testing::FlightWorld flight;

    // Holds the aircraft at its height: no gravity, no motion.
    Aircraft* hovering(float y, const std::string& extra = "") {
        Aircraft* a = flight.plane(extra);
        a->gravityOff();
        a->setPosition({0, y, 0});
        return a;
    }
};

TEST_F(DestructionTest, EveryHitAnnouncesDamaged) {
    Aircraft* a = hovering(100);
    flight.words();
    a->takeHit(a->position() + vector(0, 0, 3), 4.0f);
    a->takeHit(a->position() + vector(0, 30, 0), 4.0f);  // far from everything
    EXPECT_EQ(flight.words(), (std::vector<std::string>{"damaged", "damaged"}));
}

TEST_F(DestructionTest, HitsAreTakenInModelCoordinates) {
    Aircraft* a = hovering(100);
    a->setOrientation({0, 0, -1}, {0, 1, 0});  // nose along world -Z: model +Z is world -X
    a->takeHit(a->position() + vector(-3, 0, 0), 4.0f);
    const auto& parts = *a->components;
    // The left aileron (wing 3) sits at model (0, 0, 3): the nearest point component to the hit.
    EXPECT_LT(parts[4].health, 1.0f);
    EXPECT_EQ(parts[3].health, 1.0f);
}

TEST_F(DestructionTest, SmallAircraftExplodesAndIsDestroyedHalfASecondLater) {
    Aircraft* a = hovering(100, "radius 14\n");
    a->core->health = 0.0001f;
    // The core is dead after any hit that draws a large enough random number.
    while (a->core->health > 0.0f) a->takeHit(a->position(), 30.0f);
    EXPECT_TRUE(a->exploding);
    EXPECT_TRUE(a->active);
    float simulated = 0;
    for (int i = 0; i < 3; ++i) simulated += flight.frame(0.125f);
    EXPECT_TRUE(a->active);
    EXPECT_FLOAT_EQ(a->explosionTime, simulated);
    // It goes in the first frame whose simulated time takes the explosion to half a second.
    float last = 0;
    for (int i = 0; i < 8 && a->active; ++i) last = flight.frame(0.125f);
    EXPECT_FALSE(a->active);
    EXPECT_GE(a->explosionTime, 0.5f);
    EXPECT_LT(a->explosionTime - last, 0.5f);
    EXPECT_TRUE(aircraftList().empty());
}

TEST_F(DestructionTest, LargeAircraftSinksInsteadOfExploding) {
    Aircraft* a = hovering(100, "radius 15\n");
    a->core->health = 0.0001f;
    while (a->core->health > 0.0f) a->takeHit(a->position(), 30.0f);
    EXPECT_FALSE(a->exploding);
    a->engine->targetThrottle = 1.0f;
    for (int i = 0; i < 16; ++i) flight.frame(0.125f);
    EXPECT_TRUE(a->active);
    EXPECT_EQ(a->engine->throttle, 0.0f);  // a dead core gives no power
    a->setPosition({0, -1999, 0});
    flight.frame(0.125f);
    EXPECT_TRUE(a->active);
    a->setPosition({0, -2001, 0});
    flight.frame(0.125f);
    EXPECT_FALSE(a->active);
}

TEST_F(DestructionTest, AnythingBelowMinus3500IsDestroyedAtOnce) {
    Aircraft* a = hovering(-3501);
    flight.frame(0.125f);
    EXPECT_FALSE(a->active);
    Aircraft* b = hovering(-1400);
    flight.frame(0.125f);
    EXPECT_TRUE(b->active);
}

TEST_F(DestructionTest, DepthDamageEatsTheCoreBelowMinus1500) {
    Aircraft* a = hovering(-1600);
    // One second in frames of 1/8 s: each frame's share of 4 units a second (100 m deep / 25)
    // over the time it simulated, scaled by its own random number and divided by the strength 4.5.
    seedRandom(99);
    std::vector<float> simulated;
    for (int i = 0; i < 8; ++i) simulated.push_back(flight.frame(0.125f));
    seedRandom(99);
    float expected = 1.0f;
    for (float t : simulated)
        expected = std::max(0.0f, expected - static_cast<float>(random()) * 4.0f * t / 4.5f);
    EXPECT_NEAR(a->core->health, expected, 1e-5f);
    EXPECT_LT(a->core->health, 1.0f);
    Aircraft* b = hovering(-1400);
    for (int i = 0; i < 8; ++i) flight.frame(0.125f);
    EXPECT_EQ(b->core->health, 1.0f);
}

TEST_F(DestructionTest, DestroyedAircraftIsRecordedAndAnnouncedOnce) {
    Aircraft* a = hovering(100, "faction 2\n");
    a->score = 5.0f;
    a->missionCritical = true;
    const int id = a->id;
    flight.words();
    std::vector<Announcement> seen;
    a->markDestroyed();
    a->markDestroyed();
    for (const Announcement& m : flight.inbox->drain()) seen.push_back(m);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, "destroyed");
    EXPECT_EQ(seen[0].sourceId, id);
    EXPECT_EQ(seen[0].value, 5.0f);
    EXPECT_EQ(seen[1].message, "mission_critical_destroyed");
    ASSERT_EQ(destroyedAircraft().size(), 1u);
    EXPECT_EQ(destroyedAircraft()[0].name, "Testplane");
    EXPECT_EQ(destroyedAircraft()[0].faction, 2);
    // Out of the live list, still in the list of all, no longer found by id.
    EXPECT_TRUE(aircraftList().empty());
    ASSERT_EQ(allAircraft().size(), 1u);
    EXPECT_EQ(allAircraft()[0], a);
    EXPECT_EQ(Entity::get(id), nullptr);
    EXPECT_EQ(Entity::registered(id), a);
}

TEST_F(DestructionTest, DestroyedCarriersTurretsLastUntilItIsRemoved) {
    Aircraft* a = hovering(100);
    auto* turret = Entity::registerEntity(std::make_unique<Entity>());
    turret->kind = "turret";
    const int turretId = turret->id;
    a->turrets.push_back(turretId);
    a->markDestroyed();
    EXPECT_TRUE(turret->active);
    EXPECT_TRUE(turret->alive);
    // Removing the carrier marks its turrets dead; they go in the next pass.
    a->alive = false;
    testing::CaptureStdout quiet;
    Entity::removeDead();
    EXPECT_FALSE(Entity::registered(turretId)->alive);
    Entity::removeDead();
    EXPECT_EQ(Entity::registered(turretId), nullptr);
    quiet.take();
}

TEST_F(DestructionTest, AutoRepairIsForTheMeteorAndVampireUntilTheyGoDown) {
    struct Case {
        std::string key;
        bool goingDown;
        float after;
    };
    const Case cases[] = {{"meteor", false, 0.6f}, {"vampire", false, 0.6f}, {"testplane", false, 0.5f},
                          {"meteor", true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Aircraft* a = createAircraft(flight.resource(testing::testPlaneText(), c.key));
        a->gravityOff();
        a->setPosition({0, 100, 0});
        auto pilot = std::make_unique<FakePilot>();
        pilot->goingDown = c.goingDown;
        a->ai = std::move(pilot);
        a->core->health = 0.5f;
        for (int i = 0; i < 40; ++i) flight.frame(0.125f);  // 5 s
        EXPECT_NEAR(a->core->health, c.after, 1e-4f);
        a->markDestroyed();
    }
}

TEST_F(DestructionTest, AirshipHitByARocketGetsASmokingHole) {
    int disposals = 0;
    Aircraft* a = hovering(100, "gasbag (0 5 0) 1000 4\n");
    auto renderer = std::make_unique<FakeRenderer>(*a, disposals);
    FakeRenderer* r = renderer.get();
    a->renderer = std::move(renderer);
    a->takeHit(a->position() + vector(0, 5, 0), 4.0f);
    EXPECT_TRUE(r->emitters.empty());
    a->takeHit(a->position() + vector(0, 5, 0), 30.0f);
    ASSERT_EQ(r->emitters.size(), 1u);
    EXPECT_NEAR(r->emitters[0].y, 5.0f, 1e-4f);
    a->markDestroyed();
    a->markDestroyed();
    EXPECT_EQ(disposals, 1);
}

}  // namespace
}  // namespace zelmora
