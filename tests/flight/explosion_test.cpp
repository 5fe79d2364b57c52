#include "flight/explosion.h"

#include <gtest/gtest.h>

#include "weapons_world.h"

namespace zelmora {
namespace {

using ExplosionTest = testing::WeaponsWorld;

struct LifetimeCase {
    bool big;
    int framesAlive;  // of 1/8 s: removed in the frame its age first exceeds the duration
    float radius;
};

TEST_F(ExplosionTest, LivesItsDurationThenGoes) {
    for (const LifetimeCase& c : {LifetimeCase{false, 8, 4}, LifetimeCase{true, 20, 40}}) {
        Explosion* e = spawnExplosion({1, 2, 3}, c.big, {0, 0, 0});
        const int32_t id = e->id;
        EXPECT_FLOAT_EQ(e->radius, c.radius);
        int frames = 0;
        while (Entity::registered(id) && frames < 100) {
            Entity::updateAll(0.125f);
            Entity::removeDead();
            ++frames;
        }
        // Age 1.0 (or 2.5) exactly is not past the duration; the next frame is.
        EXPECT_EQ(frames, c.framesAlive + 1) << (c.big ? "big" : "small");
        EXPECT_TRUE(explosionList().empty());
    }
}

TEST_F(ExplosionTest, QueuesItsSoundAndDriftsWithoutGravity) {
    Explosion* e = spawnExplosion({0, 100, 0}, false, {150, 0, 0});
    ASSERT_EQ(explosionQueue().size(), 1u);
    EXPECT_EQ(explosionQueue()[0].position, vector(0, 100, 0));
    EXPECT_FALSE(explosionQueue()[0].big);
    ASSERT_EQ(explosionList().size(), 1u);
    frame(0.5f);
    EXPECT_NEAR(e->position().x, 75, 1e-3);
    EXPECT_NEAR(e->position().y, 100, 1e-3);
    EXPECT_NEAR(length(e->velocity()), 150, 1e-3);
}

TEST_F(ExplosionTest, OrientationStaysARotation) {
    for (int i = 0; i < 50; ++i) {
        Explosion* e = spawnExplosion({0, 0, 0}, true, {0, 0, 0});
        EXPECT_NEAR(length(e->forward()), 1, 1e-5);
        EXPECT_NEAR(length(e->localToWorldDir({0, 1, 0})), 1, 1e-5);
    }
}

}  // namespace
}  // namespace zelmora
