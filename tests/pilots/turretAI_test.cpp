#include "pilots/turretAI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "flight/cannon.h"
#include "flight/effectRequests.h"
#include "flight/turret.h"
#include "pilots/pilot_world.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

constexpr float frameTime = 1.0f / 64.0f;

// An airship of the faction at (0, 1000, 0) with one turret on top: mount normal up, a cone of
// 80 degrees about it, so the gun reaches everything more than 10 degrees above its horizon.
struct Gunnery {
    explicit Gunnery(int faction) {
        dir.write("aircraft/gun_turret.ac",
                  "name Gun turret\ncannon fast_gun (-1 0 0) 800 2 (0 0 0.3) (0 0 -0.3)\n");
        ship = createAircraft(sky.resource(testing::fighterText(faction) +
                                               "gasbag (0 2 0) 1000 5\n"
                                               "turret gun_turret (0 3 0) (0 1 0) 80\n",
                                           "ship" + std::to_string(faction)));
        ship->setPosition({0, 1000, 0});
        turret = static_cast<Turret*>(Entity::registered(ship->turrets.at(0)));
        turret->followParent();
        gunner = dynamic_cast<TurretAI*>(turret->ai.get());
    }
    // An enemy plane `distance` metres from the turret at `elevation` degrees above its horizon,
    // `bearing` degrees round from world -X.
    Aircraft* plane(int faction, float distance, float elevation, float bearing = 0,
                    const std::string& extra = "") {
        const float e = toRadians(elevation);
        const float b = toRadians(bearing);
        const vector d{-std::cos(e) * std::cos(b), std::sin(e), std::cos(e) * std::sin(b)};
        Aircraft* a = createAircraft(sky.resource(testing::fighterText(faction) + extra, "plane"));
        a->setPosition(turret->position() + d * distance);
        return a;
    }
    testing::TempDir dir;
    PilotWorld sky;
    Aircraft* ship = nullptr;
    Turret* turret = nullptr;
    TurretAI* gunner = nullptr;
};

TEST(TurretAI, SidesAndKinds) {
    {
        Gunnery neutral(0);
        ASSERT_NE(neutral.gunner, nullptr);
        neutral.plane(1, 500, 45);
        neutral.plane(2, 500, 45, 90);
        neutral.gunner->chooseTarget("plane");
        EXPECT_EQ(neutral.gunner->targetId, 0);
    }
    Gunnery g(1);
    g.plane(1, 500, 45);  // a friend
    g.plane(0, 500, 45, 30);  // a neutral
    g.plane(2, 500, 45, 60, "gasbag (0 2 0) 1000 5\n");  // an enemy airship
    g.gunner->chooseTarget("plane");
    EXPECT_EQ(g.gunner->targetId, 0);
    Aircraft* enemy = g.plane(2, 500, 45, 90);
    g.gunner->chooseTarget("plane");
    EXPECT_EQ(g.gunner->targetId, enemy->id);
}

TEST(TurretAI, OneInReachIsPreferredAndAmongSeveralTheChoiceIsRandom) {
    Gunnery g(1);
    Aircraft* inCone = g.plane(2, 700, 45);
    g.plane(2, 300, -20, 90);  // nearer, but below the turret's horizon: outside the cone
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        seedRandom(seed);
        g.gunner->setTarget(0);
        g.gunner->chooseTarget("plane");
        EXPECT_EQ(g.gunner->targetId, inCone->id);
    }
    Aircraft* second = g.plane(2, 400, 60, 180);
    std::set<int> chosen;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        g.gunner->chooseTarget("plane");
        chosen.insert(g.gunner->targetId);
    }
    EXPECT_EQ(chosen, (std::set<int>{inCone->id, second->id}));
}

TEST(TurretAI, OneOutOfReachIsTakenOnlyWithoutATarget) {
    Gunnery g(1);
    Aircraft* far = g.plane(2, 900, 45);
    g.gunner->chooseTarget("plane");
    EXPECT_EQ(g.gunner->targetId, far->id);
    Aircraft* other = g.plane(2, 950, 45, 90);
    for (int i = 0; i < 10; ++i) {
        g.gunner->chooseTarget("plane");
        EXPECT_EQ(g.gunner->targetId, far->id) << "the current target stays";
    }
    far->markDestroyed();
    g.gunner->chooseTarget("plane");
    EXPECT_EQ(g.gunner->targetId, other->id);
}

TEST(TurretAI, FiresOnlyWithTheAimWithin8DegreesAndInside800Metres) {
    struct Case { float distance, offDegrees; bool fires; };
    const Case cases[] = {{600, 5, true}, {600, 10, false}, {850, 5, false}, {600, 0, true}};
    for (const Case& c : cases) {
        Gunnery g(1);
        Aircraft* enemy = g.plane(2, c.distance, 45);
        // Barrels turned c.offDegrees to the side of the line to the enemy.
        const vector line = normalize(enemy->position() - g.turret->position());
        const vector side{0, 0, 1};
        const float off = toRadians(c.offDegrees);
        g.turret->aimDir = g.ship->worldToLocalDir(line * std::cos(off) + side * std::sin(off));
        g.turret->followParent();
        g.gunner->update(frameTime);
        EXPECT_EQ(g.turret->cannon->firing, c.fires) << c.distance << " m, " << c.offDegrees;
        // And the gunner swings the barrels onto the enemy for the next frame.
        EXPECT_GT(dot(normalize(g.ship->localToWorldDir(g.turret->aimDir)), line), 0.9999f);
    }
}

TEST(TurretAI, HitsAPlaneDivingAtTheShip) {
    // The gunner leads by only 0.3 of the relative motion: a diving attacker, coming down the
    // line of sight, is what it can hit.
    Gunnery g(1);
    Aircraft* enemy = g.plane(2, 1000, 45);
    enemy->setOrientation(g.turret->position() - enemy->position(), {0, 1, 0});
    enemy->setSpeed(90);
    g.sky.words();
    bool hit = false;
    for (int i = 0; i < 64 * 10 && !hit; ++i) {
        g.sky.frame(frameTime);
        for (const std::string& w : g.sky.words()) hit = hit || w == "bullet_hit";
    }
    EXPECT_TRUE(hit);
}

// A destroyed carrier is only disabled: its gunner goes on choosing, aiming and firing until the
// carrier is removed.
TEST(TurretAI, AimsAndFiresFromADestroyedCarrier) {
    Gunnery g(1);
    Aircraft* enemy = g.plane(2, 600, 45, 120);
    g.ship->markDestroyed();
    g.sky.frame(frameTime);
    ASSERT_EQ(g.gunner->targetId, enemy->id);
    bool fired = false;
    for (int i = 0; i < 64; ++i) {
        g.sky.frame(frameTime);
        for (const CannonFireData& shot : cannonFireQueue()) fired = fired || shot.entityId == g.turret->id;
        cannonFireQueue().clear();
    }
    EXPECT_TRUE(fired);
    const vector line = normalize(enemy->position() - g.turret->position());
    EXPECT_GT(dot(normalize(g.ship->localToWorldDir(g.turret->aimDir)), line), std::cos(toRadians(8)));
}

class CountingGunner : public TurretAI {
public:
    using TurretAI::TurretAI;
    void rethink(float dt) override {
        times.push_back(clock);
        TurretAI::rethink(dt);
    }
    float clock = 0;
    std::vector<float> times;
};

TEST(TurretAI, ChoosesEveryThreeToThreeAndAHalfSecondsAndKeepsItsTargetBetween) {
    seedRandom(77);
    Gunnery g(1);
    auto counting = std::make_unique<CountingGunner>(*g.turret);
    CountingGunner& gunner = *counting;
    g.turret->ai = std::move(counting);
    Aircraft* first = g.plane(2, 700, 45);
    gunner.update(frameTime);
    ASSERT_EQ(gunner.targetId, first->id);
    Aircraft* nearer = g.plane(2, 200, 60, 90);
    (void)nearer;
    for (int i = 1; i < 64 * 20; ++i) {
        gunner.clock = i * frameTime;
        if (gunner.times.size() == 1) {
            EXPECT_EQ(gunner.targetId, first->id);
        }
        gunner.update(frameTime);
    }
    ASSERT_GE(gunner.times.size(), 5u);
    for (size_t i = 1; i < gunner.times.size(); ++i) {
        const float gap = gunner.times[i] - gunner.times[i - 1];
        EXPECT_GE(gap, 3.0f);
        EXPECT_LE(gap, 3.5f + frameTime);
    }
}

}  // namespace
}  // namespace zelmora
