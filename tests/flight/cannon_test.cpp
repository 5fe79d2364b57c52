#include "flight/cannon.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <vector>

#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/globals.h"
#include "weapons_world.h"

namespace zelmora {
namespace {

// A gun carrier without wings or engine: a body with a sphere that bullets can meet.
class Carrier : public Entity {
public:
    Carrier() {
        kind = "carrier";
        radius = 5;
        dMass m;
        dMassSetSphereTotal(&m, 1000, 5);
        dBodySetMass(body, &m);
        geom = Geom::sphere(Globals::physics->space, 5);
        geom->setBody(body);
        geom->setEntity(this);
        geom->addCategory(collisionCategory::sphere);
        gravityOff();
    }
};

CannonData gun(const std::string& kind, int barrels, float speed = 500) {
    CannonData d;
    d.kind = kind;
    d.dir = {-1, 0, 0};
    d.muzzleSpeed = speed;
    for (int i = 0; i < barrels; ++i) d.barrels.push_back({0, 0, i % 2 ? -1.0f : 1.0f});
    return d;
}

class CannonTest : public testing::WeaponsWorld {
protected:
    Carrier* carrier(vector at = {0, 0, 0}) {
        Carrier* c = Entity::registerEntity(std::make_unique<Carrier>());
        c->setPosition(at);
        return c;
    }
    // The frames (counted from 0) in which the gun fired, over n frames of dt.
    static std::vector<int> shotFrames(Cannon& c, int n, float dt) {
        std::vector<int> frames;
        for (int i = 0; i < n; ++i) {
            const size_t before = cannonFireQueue().size();
            c.update(dt);
            if (cannonFireQueue().size() > before) frames.push_back(i);
        }
        return frames;
    }
};

TEST_F(CannonTest, FastGunWithFourBarrelsFiresEveryThirdFrameOfTwentyMilliseconds) {
    Cannon c(gun("fast", 4), *carrier(), 0);
    EXPECT_EQ(c.cycle, 3);
    EXPECT_FLOAT_EQ(c.interval, 0.05f);
    c.startFiring();
    EXPECT_EQ(shotFrames(c, 12, 0.02f), (std::vector<int>{0, 3, 6, 9}));
}

TEST_F(CannonTest, CannonAlternatesBarrelsAtItsJitteredInterval) {
    Cannon c(gun("cannon", 2), *carrier(), 0);
    EXPECT_EQ(c.cycle, 1);
    c.startFiring();
    const float dt = 1.0f / 128;
    const std::vector<int> frames = shotFrames(c, 1000, dt);
    ASSERT_GE(frames.size(), 10u);
    for (size_t i = 1; i < frames.size(); ++i) {
        const float gap = static_cast<float>(frames[i] - frames[i - 1]) * dt;
        EXPECT_GE(gap, 0.57f);
        EXPECT_LE(gap, 0.63f + dt);
    }
    for (size_t i = 0; i < cannonFireQueue().size(); ++i)
        EXPECT_EQ(cannonFireQueue()[i].barrel, static_cast<int32_t>(i % 2));
    // Every shot of a slow gun is a real bullet.
    EXPECT_EQ(bullets().size(), frames.size());
}

TEST_F(CannonTest, FastBurstMakesRealBulletsOnShotsOneFourAndSeven) {
    Cannon c(gun("fast", 4), *carrier(), 0);
    std::vector<size_t> bulletsAfterShot;
    for (int shot = 0; shot < 7; ++shot) {
        c.fire();
        bulletsAfterShot.push_back(bullets().size());
    }
    EXPECT_EQ(bulletsAfterShot, (std::vector<size_t>{1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(cannonFireQueue().size(), 7u);
}

TEST_F(CannonTest, ABurstResumedBeforeTheTimerRunsOutContinuesTheCount) {
    Cannon c(gun("fast", 1), *carrier(), 0);  // 0.2 s between shots
    c.startFiring();
    c.update(0.01f);  // shot 1: a real bullet
    EXPECT_EQ(bullets().size(), 1u);
    c.stopFiring();
    c.update(0.01f);  // the timer still runs
    c.startFiring();
    for (int i = 0; i < 45; ++i) c.update(0.01f);  // shots 2 and 3: effects only
    EXPECT_EQ(cannonFireQueue().size(), 3u);
    EXPECT_EQ(bullets().size(), 1u);

    c.stopFiring();
    for (int i = 0; i < 40; ++i) c.update(0.01f);  // long enough: the count starts over
    c.startFiring();
    c.update(0.01f);
    EXPECT_EQ(cannonFireQueue().size(), 4u);
    EXPECT_EQ(bullets().size(), 2u);
}

TEST_F(CannonTest, GunsThatCannotFire) {
    Cannon noBarrels(gun("fast", 0), *carrier(), 0);
    EXPECT_FALSE(noBarrels.hasGuns);
    EXPECT_TRUE(std::isfinite(noBarrels.interval));
    noBarrels.startFiring();
    EXPECT_FALSE(noBarrels.firing);
    noBarrels.update(0.1f);

    Cannon noKind(gun("", 2), *carrier(), 0);
    noKind.startFiring();
    for (int i = 0; i < 100; ++i) noKind.update(0.01f);

    Cannon paused(gun("cannon", 2), *carrier(), 0);
    paused.startFiring();
    for (int i = 0; i < 10; ++i) paused.update(0);

    EXPECT_TRUE(cannonFireQueue().empty());
    EXPECT_TRUE(bullets().empty());
}

TEST_F(CannonTest, BulletsLeaveAtMuzzleSpeedFromAheadOfTheMuzzle) {
    Carrier* owner = carrier({0, 100, 0});
    owner->setVelocity({-200, 0, 0});
    Cannon c(gun("cannon", 1, 500), *owner, 0);
    c.fire();
    ASSERT_EQ(bullets().size(), 1u);
    Bullet* b = bullets().begin()->second;
    // The box reaches from the muzzle (0, 0, 1) to 80 ahead; forward is -X.
    EXPECT_NEAR(b->position().x, -40, 1e-4);
    EXPECT_NEAR(b->position().y, 100, 1e-4);
    EXPECT_NEAR(b->position().z, 1, 1e-4);
    // Muzzle speed plus the carrier's, give or take the spread of 6 m/s per axis.
    const vector v = b->velocity() - vector(-700, 0, 0);
    EXPECT_LT(std::abs(v.x), 6.0f);
    EXPECT_LT(std::abs(v.y), 6.0f);
    EXPECT_LT(std::abs(v.z), 6.0f);
    EXPECT_EQ(b->shooterId, owner->id);
    EXPECT_EQ(cannonFireQueue().at(0).entityId, owner->id);
}

TEST_F(CannonTest, ATurretGunCarriesItsCarriersId) {
    Carrier* turret = carrier();
    Cannon c(gun("cannon", 1), *turret, 99);
    c.fire();
    ASSERT_EQ(bullets().size(), 1u);
    EXPECT_EQ(bullets().begin()->second->shooterId, 99);
    // Its muzzle effects appear at the turret itself.
    EXPECT_EQ(cannonFireQueue().at(0).entityId, turret->id);
}

TEST_F(CannonTest, EnemyBulletsAreOrange) {
    Carrier* blue = carrier();
    blue->faction = 1;
    Carrier* red = carrier({0, 50, 0});
    red->faction = 2;
    Cannon(gun("cannon", 1), *blue, 0).fire();
    Cannon(gun("cannon", 1), *red, 0).fire();
    for (const auto& [id, b] : bullets()) {
        const bool enemy = b->shooterId == red->id;
        const std::array<float, 4> expected =
            enemy ? std::array<float, 4>{1, 0.4f, 0, 1} : std::array<float, 4>{1, 1, 0.85f, 1};
        EXPECT_EQ(b->headColour, expected);
        EXPECT_EQ(b->tailColour, expected);
    }
}

TEST_F(CannonTest, BulletsExpireAfterTwoSeconds) {
    Cannon c(gun("cannon", 1), *carrier({0, 1000, 0}), 0);
    c.fire();
    const int32_t id = bullets().begin()->first;
    for (int i = 0; i < 16; ++i) {
        Entity::updateAll(0.125f);
        Entity::removeDead();
    }
    EXPECT_NE(Entity::registered(id), nullptr);  // age exactly 2: not yet
    Entity::updateAll(0.125f);
    Entity::removeDead();
    EXPECT_EQ(Entity::registered(id), nullptr);
    EXPECT_TRUE(bullets().empty());
}

TEST_F(CannonTest, ABulletIgnoresItsShooterAndIsSpentOnItsFirstHit) {
    Carrier* shooter = carrier({0, 0, 0});
    Carrier* target = carrier({-60, 0, 0});
    target->setVelocity({0, 0, 40});
    Cannon c(gun("cannon", 1, 100), *shooter, 0);
    c.fire();
    const int32_t bulletId = bullets().begin()->first;
    // Ten steps in one frame: the box overlaps the target's sphere in every one of them.
    frame(0.1f);
    EXPECT_EQ(Entity::registered(bulletId), nullptr);
    ASSERT_EQ(explosionList().size(), 1u);
    Explosion* e = explosionList().front();
    EXPECT_FALSE(e->big);
    EXPECT_NEAR(e->velocity().z, 30, 1e-3);  // 0.75 of the target's velocity
    EXPECT_LE(length(e->position() - target->position()), 5.01f);  // where it struck
}

TEST_F(CannonTest, ABulletStruckIntoAnIslandExplodesThere) {
    writeBox("rock", 50, 10, 50);
    createIsland("rock", {0, -30, 0});  // its top face at y = -20
    Carrier* shooter = carrier({0, 0, 0});
    Cannon c(gun("cannon", 1, 300), *shooter, 0);
    shooter->setOrientation({-1, -1, 0}, {0, 1, 0});  // nose 45 degrees down, at the rock
    c.fire();
    float t = 0;
    while (!bullets().empty() && t < 1) t += frame(0.05f);
    EXPECT_TRUE(bullets().empty());
    ASSERT_EQ(explosionList().size(), 1u);
    EXPECT_FALSE(explosionList().front()->big);
    EXPECT_EQ(explosionList().front()->velocity(), vector(0, 0, 0));
    const vector at = explosionList().front()->position();
    EXPECT_NEAR(at.y, -20, 5);  // where the box met the rock's top face
    EXPECT_LT(at.x, 0);
}

TEST_F(CannonTest, AHeldTriggerKeepsOnlyTwoSecondsOfBullets) {
    Aircraft* a = spawn("testplane", {0, 2000, 0});
    a->gravityOff();
    a->setVelocity({-90, 0, 0});
    a->cannon->startFiring();
    size_t most = 0;
    for (int i = 0; i < 640; ++i) {  // 10 s
        frame(1.0f / 64);
        most = std::max(most, bullets().size());
    }
    // A real bullet every shot, a shot every 0.57 to 0.63 s, each living 2 s.
    EXPECT_GE(most, 3u);
    EXPECT_LE(most, 4u);
    EXPECT_GE(cannonFireQueue().size(), 15u);
    EXPECT_TRUE(isFinite(a->position()));
}

TEST_F(CannonTest, OneBulletDamagesOnce) {
    Carrier* shooter = carrier({0, 1000, 0});
    Aircraft* target = spawn("testtarget", {-60, 1000, 0});
    target->gravityOff();
    target->setVelocity({0, 0, 200});
    Cannon c(gun("cannon", 1, 500), *shooter, 0);
    c.fire();
    frame(0.1f);  // ten physics steps, the box inside the target's mesh in each of them
    EXPECT_EQ(announced("damaged", target->id), 1u);
    EXPECT_EQ(announced("bullet_hit", target->id), 1u);
    EXPECT_TRUE(bullets().empty());
    ASSERT_EQ(explosionList().size(), 1u);
    // A hit on an aircraft at 200 m/s leaves a small explosion drifting at 150 m/s.
    EXPECT_NEAR(explosionList().front()->velocity().z, 150, 1e-2);
    // Damaged once: a bullet of 4 takes at most 4 / 4.5 of the core.
    EXPECT_GE(target->core->health, 1 - 4 / 4.5f - 1e-6f);
}

TEST_F(CannonTest, ABulletThroughTheSphereThatMissesTheMeshFliesOn) {
    Carrier* shooter = carrier({0, 1000, 0});
    Aircraft* target = spawn("testtarget", {-60, 1000, 7.5f});
    target->gravityOff();
    Cannon c(gun("cannon", 1, 500), *shooter, 0);
    c.fire();
    frame(0.02f);
    EXPECT_EQ(bullets().size(), 1u);
    EXPECT_TRUE(explosionList().empty());
    EXPECT_EQ(announced("damaged", target->id), 0u);
}

}  // namespace
}  // namespace zelmora
