#include "flight/island.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include "framework/globals.h"
#include "framework/mesh.h"
#include "framework/renderer.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

// A heavy ball that lies on islands like an aircraft's sphere would.
class Ball : public Entity {
public:
    explicit Ball(float r) {
        kind = "ball";
        radius = r;
        dMass m;
        dMassSetSphereTotal(&m, 100, r);
        dBodySetMass(body, &m);
        geom = Geom::sphere(Globals::physics->space, r);
        geom->setBody(body);
        geom->setEntity(this);
        geom->addCategory(collisionCategory::sphere);
        geom->addCollides(collisionCategory::sphere);
        geom->addCollides(collisionCategory::island);
    }
};

class IslandTest : public testing::WeaponsWorld {
protected:
    IslandTest() { writeBox("rock", 50, 10, 50); }
    Ball* ball(vector at, float r = 1) {
        Ball* b = Entity::registerEntity(std::make_unique<Ball>(r));
        b->setPosition(at);
        return b;
    }
};

TEST(DustStrength, FollowsSpeedAndSize) {
    struct Case {
        float radius, speed, wheel, body;
    };
    for (const Case& c : {Case{0.5f, 10, 0.05f, 2}, Case{0.5f, 4, 0.02f, 1}, Case{1, 400, 1, 2},
                          Case{0.4f, 2, 0.008f, 0.5f}})
        EXPECT_NEAR(wheelDustStrength(c.radius, c.speed), c.wheel, 1e-6) << c.speed;
    EXPECT_FLOAT_EQ(bodyDustStrength(4), 1);
    EXPECT_FLOAT_EQ(bodyDustStrength(12), 2);
    EXPECT_FLOAT_EQ(bodyDustStrength(2), 0.5f);
}

TEST_F(IslandTest, MissingMeshCreatesNothing) {
    const auto before = Entity::entityRegistry().size();
    EXPECT_EQ(createIsland("nowhere", {0, 0, 0}), nullptr);
    EXPECT_EQ(Entity::entityRegistry().size(), before);
    EXPECT_TRUE(islands().empty());
}

TEST_F(IslandTest, StandsWhereItWasPutWithItsMeshRadius) {
    Island* island = createIsland("rock", {0, -10, 0});
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(islands().at(island->id), island);
    EXPECT_NEAR(island->radius, std::sqrt(50.0f * 50 * 2 + 100), 1e-3);
    run(1);
    EXPECT_NEAR(island->position().y, -10, 1e-4);
    island->alive = false;
    Entity::removeDead();
    EXPECT_TRUE(islands().empty());
}

TEST_F(IslandTest, TheInstalledRendererDrawsItsMesh) {
    Mesh* given = nullptr;
    setIslandRendererFactory([&given](Island& island, Mesh& mesh) {
        given = &mesh;
        auto r = std::make_unique<Renderer>(island);
        r->mesh = &mesh;
        return r;
    });
    Island* island = createIsland("rock", {0, 0, 0});
    setIslandRendererFactory(nullptr);
    ASSERT_NE(island->renderer, nullptr);
    EXPECT_EQ(given, getMesh("rock"));
    EXPECT_EQ(&island->renderer->owner, island);
}

TEST_F(IslandTest, HoldsABodyThatFallsOnIt) {
    createIsland("rock", {0, -10, 0});
    Ball* b = ball({0, 5, 0});
    run(3);
    // Resting on the top face at y = 0 without sinking through.
    EXPECT_NEAR(b->position().y, 1, 0.05);
    EXPECT_LT(length(b->velocity()), 0.1f);
}

TEST_F(IslandTest, SlidingRaisesDustByItsSpeed) {
    createIsland("rock", {0, -10, 0});
    struct Case {
        float speed, strength;
    };
    for (const Case& c : {Case{4, 1}, Case{12, 2}}) {
        Ball* b = ball({0, 0.999f, 0});
        b->setVelocity({c.speed, 0, 0});
        dustPuffQueue().clear();
        flight.world->physics->step(0.01f, [](float) {});
        ASSERT_FALSE(dustPuffQueue().empty()) << c.speed;
        EXPECT_LE(dustPuffQueue().size(), 3u);
        EXPECT_NEAR(dustPuffQueue()[0].strength, c.strength, 0.05f) << c.speed;
        EXPECT_NEAR(dustPuffQueue()[0].position.y, 0, 0.01f);
        b->alive = false;
        Entity::removeDead();
    }
}

TEST_F(IslandTest, RestingMakesNoDust) {
    createIsland("rock", {0, -10, 0});
    Ball* b = ball({0, 0.999f, 0});
    b->setVelocity({0.1f, 0, 0});
    flight.world->physics->step(0.01f, [](float) {});
    EXPECT_TRUE(dustPuffQueue().empty());
}

}  // namespace
}  // namespace zelmora
