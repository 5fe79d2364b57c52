#include "pilots/avoidanceSpace.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "flight/engine.h"
#include "pilots/ai.h"
#include "pilots/avoidanceAI.h"
#include "pilots/pilot_world.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

bool neighbours(Aircraft* a, Aircraft* b) {
    const auto& ids = PilotWorld::pilot(a).neighbourIds;
    return std::find(ids.begin(), ids.end(), b->id) != ids.end();
}

// Two aircraft of radius 10 closing head-on at 100 m/s each, `gap` metres apart, b `rise`
// metres higher than a.
struct HeadOn {
    explicit HeadOn(float gap, float rise = 0, float speed = 100) {
        a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0}, speed, 0.5f, "radius 10\n");
        b = sky.fighter(2, {-gap, 1000 + rise, 0}, {1, 0, 0}, speed, 0.5f, "radius 10\n");
        PilotWorld::pilot(a).autopilot();
        PilotWorld::pilot(b).autopilot();
        PilotWorld::pilot(a).rethinkTimer = PilotWorld::pilot(b).rethinkTimer = 100;
    }
    PilotWorld sky;
    Aircraft* a;
    Aircraft* b;
};

// The sweep computes the capsules' boxes itself; they must be the boxes the engine gives a
// capsule geometry placed on the same path, or pairs at the edge would come and go.
TEST(AvoidanceSpace, CapsuleBoxesAreTheEnginesOwn) {
    PilotWorld sky;  // the engine set up
    RandomGenerator dice;
    dice.seed(3);
    std::unique_ptr<Geom> capsule = Geom::capsule(nullptr, 1, 1);
    for (int round = 0; round < 300; ++round) {
        const vector a = dice.randomVector() * 4000.0f;
        // Along every kind of direction, axes included, and still (a sphere).
        vector path = dice.randomVector() * 1000.0f;
        if (round % 5 == 1) path = {0, 0, 0};
        if (round % 5 == 2) path = {path.x, 0, 0};
        if (round % 5 == 3) path = {0, 0, path.z};
        const float radius = 1.0f + 20.0f * static_cast<float>(dice.random());
        capsule->setCapsuleBetween(a, a + path, radius);
        std::array<double, 6> engine{};
        dGeomGetAABB(capsule->id, engine.data());
        const std::array<double, 6> ours = capsuleBox(a, a + path, radius);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(ours[i], engine[i], 1e-12 * (1 + std::fabs(engine[i]))) << round << " " << i;
    }
}

TEST(AvoidanceSpace, CrossingPathsMakeNeighboursBothWays) {
    HeadOn pair(300);
    pair.sky.avoidance->collide();
    EXPECT_TRUE(neighbours(pair.a, pair.b));
    EXPECT_TRUE(neighbours(pair.b, pair.a));
    // The lists are rebuilt, not appended to.
    pair.sky.avoidance->collide();
    EXPECT_EQ(PilotWorld::pilot(pair.a).neighbourIds.size(), 1u);
}

TEST(AvoidanceSpace, FarApartPathsAreNoNeighbours) {
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* b = sky.fighter(1, {0, 1000, 3000}, {-1, 0, 0});
    sky.avoidance->collide();
    EXPECT_FALSE(neighbours(a, b));
    EXPECT_TRUE(PilotWorld::pilot(a).neighbourIds.empty());
}

TEST(AvoidanceSpace, TheReflexPullsUpOrPushesDownHarderTheSooner) {
    struct Case { const char* what; float gap, rise; bool reflex; float elevatorA, elevatorB; };
    const Case cases[] = {
        // 1.4 s away: 50 x (1 - 0.7) = 15; a sees b above and pushes down, b pulls up.
        {"300 m apart", 300, 2, true, 15, -15},
        {"500 m apart: 2.4 s, no reflex yet", 500, 2, false, 0, 0},
        {"overlapping: the full 50", 6, 2, true, 50, -50},
    };
    for (const Case& c : cases) {
        HeadOn pair(c.gap, c.rise);
        pair.sky.avoidance->collide();
        EXPECT_TRUE(neighbours(pair.a, pair.b)) << c.what;
        for (auto [plane, elevator] : {std::pair{pair.a, c.elevatorA}, std::pair{pair.b, c.elevatorB}}) {
            AI& ai = PilotWorld::pilot(plane);
            ai.update(1.0f / 64);
            EXPECT_EQ(ai.avoidance->threatId != 0, c.reflex) << c.what;
            if (!c.reflex) continue;
            EXPECT_TRUE(ai.controlsTaken) << c.what;
            EXPECT_NEAR(ai.avoidance->controls.elevator, elevator, 0.05f) << c.what;
            EXPECT_EQ(ai.avoidance->controls.aileron, 0.0f);
            EXPECT_EQ(ai.avoidance->controls.rudder, 0.0f);
            EXPECT_EQ(plane->engine->targetThrottle, 1.0f);
        }
    }
}

TEST(AvoidanceSpace, TwoPilotsMeetingNoseToNoseDodgeApart) {
    // The gun pass: both at one height, both a little nose up, so that each sees the other
    // just below its own wing plane. Judged by its own wings each would pull up, into the other.
    struct Case { const char* what; float pitchDegrees, rise; };
    const Case cases[] = {
        {"both 1 degree nose up, one height", 1, 0},
        {"both 1 degree nose up, b 2 m higher", 1, 2},
        {"both 1 degree nose down, b 2 m lower", -1, -2},
        {"dead level", 0, 0},
    };
    for (const Case& c : cases) {
        HeadOn pair(300, c.rise);
        const float p = toRadians(c.pitchDegrees);
        pair.a->setOrientation({-std::cos(p), std::sin(p), 0}, {std::sin(p), std::cos(p), 0});
        pair.b->setOrientation({std::cos(p), std::sin(p), 0}, {-std::sin(p), std::cos(p), 0});
        pair.sky.avoidance->collide();
        AI& a = PilotWorld::pilot(pair.a);
        AI& b = PilotWorld::pilot(pair.b);
        a.update(1.0f / 64);
        b.update(1.0f / 64);
        ASSERT_NE(a.avoidance->threatId, 0) << c.what;
        ASSERT_NE(b.avoidance->threatId, 0) << c.what;
        const float ea = a.avoidance->controls.elevator;
        const float eb = b.avoidance->controls.elevator;
        EXPECT_GT(std::fabs(ea), 10.0f) << c.what;
        EXPECT_LT(ea * eb, 0.0f) << c.what << ": one pulls up, the other pushes down";
        if (c.rise != 0) {
            EXPECT_EQ(eb < 0, c.rise > 0) << c.what << ": the higher one climbs";
        }
    }
}

TEST(AvoidanceSpace, SideBySideAtTheSameVelocityIsNoThreat) {
    PilotWorld sky;
    // Flying diagonally, so that the capsules' boxes overlap although the paths are 30 m apart.
    const vector course = normalize({-1, 0, -1});
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, course);
    Aircraft* b = sky.fighter(1, vector(0, 1000, 0) + normalize({1, 0, -1}) * 30.0f, course);
    PilotWorld::pilot(a).autopilot();
    sky.avoidance->collide();
    ASSERT_TRUE(neighbours(a, b));
    PilotWorld::pilot(a).avoidance->findThreat(2);
    EXPECT_EQ(PilotWorld::pilot(a).avoidance->threatId, 0);
    EXPECT_EQ(PilotWorld::pilot(a).avoidance->threatTime, -1.0f);
}

TEST(AvoidanceSpace, SmallThingsAreIgnoredAndTheSoonestThreatWins) {
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0}, 100);
    Aircraft* small = createAircraft(sky.resource(testing::fighterText(2) + "radius 2\n", "small"));
    small->setPosition({-200, 1000, 0});
    small->setOrientation({1, 0, 0}, {0, 1, 0});
    small->setSpeed(100);
    Aircraft* later = sky.fighter(2, {-350, 1000, 0}, {1, 0, 0}, 100);
    Aircraft* sooner = sky.fighter(2, {-300, 1000, 5}, {1, 0, 0}, 100);
    AI& ai = PilotWorld::pilot(a);
    ai.neighbourIds = {small->id, later->id, sooner->id};
    ai.avoidance->findThreat(2);
    EXPECT_EQ(ai.avoidance->threatId, sooner->id);
    // Passing 5 m apart with radii 5 + 5: they touch when 300 - 200 t = sqrt(10^2 - 5^2).
    EXPECT_NEAR(ai.avoidance->threatTime, (300 - std::sqrt(75.0f)) / 200, 1e-3f);
}

TEST(AvoidanceSpace, WrecksParkedAircraftAndBrokenEntitiesDoNotUpsetTheSweep) {
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* wreck = sky.fighter(2, {-200, 1000, 0}, {1, 0, 0});
    Aircraft* parked = sky.fighter(2, {-300, 1000, 0}, {1, 0, 0});
    parked->setVelocity({0, 0, 0});  // a zero-length capsule
    Entity* odd = Entity::registerEntity(std::make_unique<Entity>());
    odd->avoidable = true;  // no radius yet
    Aircraft* blownUp = sky.fighter(2, {-100, 1000, 0}, {1, 0, 0});
    wreck->markDestroyed();
    sky.avoidance->collide();
    EXPECT_FALSE(neighbours(a, wreck));
    EXPECT_TRUE(neighbours(a, parked));
    EXPECT_TRUE(neighbours(a, blownUp));
    // The entity without a radius sweeps nothing: nobody meets it.
    for (const auto& [id, e] : Entity::entityRegistry()) {
        const AI* pilot = pilotOf(*e);
        if (pilot) {
            EXPECT_EQ(std::count(pilot->neighbourIds.begin(), pilot->neighbourIds.end(), odd->id), 0);
        }
    }
    // A body whose velocity went to NaN leaves the search until it is sound again.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    dBodySetLinearVel(blownUp->body, nan, 0, 0);
    sky.avoidance->collide();
    EXPECT_FALSE(neighbours(a, blownUp));
    EXPECT_TRUE(PilotWorld::pilot(blownUp).neighbourIds.empty());
    blownUp->setVelocity({90, 0, 0});
    sky.avoidance->collide();
    EXPECT_TRUE(neighbours(a, blownUp));
    // Nor does one so fast that its path runs out of numbers within the look-ahead; the others
    // still meet one another, in this sweep and the next.
    for (int sweep = 0; sweep < 2; ++sweep) {
        dBodySetLinearVel(blownUp->body, 1e38f, 0, 0);
        sky.avoidance->collide();
        EXPECT_FALSE(neighbours(a, blownUp));
        EXPECT_TRUE(PilotWorld::pilot(blownUp).neighbourIds.empty());
        EXPECT_TRUE(neighbours(a, parked));
    }
    blownUp->setVelocity({90, 0, 0});
    sky.avoidance->collide();
    EXPECT_TRUE(neighbours(a, blownUp));
    for (int i = 0; i < 10; ++i) sky.frame(1.0f / 64);
}

TEST(AvoidanceSpace, AfterAResetOnlyTheNewLevelsAircraftAreNeighbours) {
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* b = sky.fighter(2, {-300, 1000, 0}, {1, 0, 0});
    sky.avoidance->collide();
    ASSERT_TRUE(neighbours(a, b));
    // Reset with the capsules still alive: they come back into the new space on the next sweep.
    sky.avoidance->reset();
    sky.avoidance->collide();
    EXPECT_TRUE(neighbours(a, b));
    // A level clear: everything removed, then the space reset.
    Entity::killAll();
    Entity::removeDead();
    sky.avoidance->reset();
    Aircraft* c = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* d = sky.fighter(2, {-300, 1000, 0}, {1, 0, 0});
    sky.avoidance->collide();
    EXPECT_EQ(PilotWorld::pilot(c).neighbourIds, std::vector<int>{d->id});
}

// The plainest reading of the sweep: every pair of capsules whose boxes overlap (touching
// counts), taken in order of the owners' ids, offered to both pilots, each keeping its nearest
// few (a nearer one takes the place of the first of the farthest). `crowd` is in id order.
std::vector<std::vector<int>> plainNeighbours(const std::vector<Aircraft*>& crowd) {
    std::vector<std::vector<int>> ids(crowd.size());
    std::vector<std::vector<float>> distances(crowd.size());
    const auto offer = [&](size_t to, size_t from) {
        const vector d = crowd[from]->position() - crowd[to]->position();
        const float distance = dot(d, d);
        if (ids[to].size() < maxNeighbours) {
            ids[to].push_back(crowd[from]->id);
            distances[to].push_back(distance);
            return;
        }
        size_t farthest = 0;
        for (size_t k = 1; k < distances[to].size(); ++k)
            if (distances[to][k] > distances[to][farthest]) farthest = k;
        if (distance < distances[to][farthest]) {
            ids[to][farthest] = crowd[from]->id;
            distances[to][farthest] = distance;
        }
    };
    const auto box = [&](size_t i) {
        const vector p = crowd[i]->position();
        return capsuleBox(p, p + crowd[i]->velocity() * avoidanceLookAhead, crowd[i]->radius);
    };
    for (size_t i = 0; i < crowd.size(); ++i) {
        for (size_t j = i + 1; j < crowd.size(); ++j) {
            const std::array<double, 6> a = box(i), b = box(j);
            bool overlap = true;
            for (size_t axis = 0; axis < 3; ++axis)
                overlap = overlap && a[2 * axis] <= b[2 * axis + 1] && b[2 * axis] <= a[2 * axis + 1];
            if (!overlap) continue;
            offer(i, j);
            offer(j, i);
        }
    }
    return ids;
}

std::vector<Aircraft*> randomCrowd(PilotWorld& sky, RandomGenerator& dice, int count, float spread) {
    std::vector<Aircraft*> crowd;
    for (int i = 0; i < count; ++i) {
        vector p = dice.randomVector() * spread;
        p.y += 1000.0f;
        const float speed = 50.0f + 150.0f * static_cast<float>(dice.random());
        crowd.push_back(sky.fighter(1 + i % 2, p, dice.randomVector(), speed));
    }
    return crowd;
}

// Crowds of every density: the lists, their order included, must be those of the plainest
// reading.
TEST(AvoidanceSpace, NeighboursAreThoseOfEveryOverlappingPairInIdOrder) {
    RandomGenerator dice;
    dice.seed(8);
    for (float spread : {30.0f, 300.0f, 3000.0f}) {
        SCOPED_TRACE(spread);
        PilotWorld sky;
        const std::vector<Aircraft*> crowd = randomCrowd(sky, dice, 40, spread);
        sky.avoidance->collide();
        const std::vector<std::vector<int>> ids = plainNeighbours(crowd);
        size_t full = 0;
        for (size_t i = 0; i < crowd.size(); ++i) {
            EXPECT_EQ(PilotWorld::pilot(crowd[i]).neighbourIds, ids[i]) << i;
            full += ids[i].size() == maxNeighbours;
        }
        // The dense crowd fills most lists, so that the places of the farthest are tried.
        if (spread < 100.0f) {
            EXPECT_GE(full, crowd.size() / 2);
        }
    }
}

// The sweep starts from the last frame's order: frame after frame, while the aircraft pass one
// another, some are shot down and others arrive, its lists stay those of the plainest reading.
TEST(AvoidanceSpace, FrameAfterFrameTheListsStayThoseOfEveryOverlappingPair) {
    RandomGenerator dice;
    dice.seed(5);
    PilotWorld sky;
    std::vector<Aircraft*> crowd = randomCrowd(sky, dice, 30, 400.0f);
    size_t pairsSeen = 0;
    for (int frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(frame);
        if (frame % 40 == 39) crowd[crowd.size() / 2]->markDestroyed();
        if (frame % 50 == 49) {
            const std::vector<Aircraft*> more = randomCrowd(sky, dice, 2, 400.0f);
            crowd.insert(crowd.end(), more.begin(), more.end());
        }
        std::vector<int> ids;
        for (Aircraft* a : crowd) ids.push_back(a->id);
        sky.frame(1.0f / 64);
        // Shot down or broken up in a collision: out of the sweep, and gone after the frame.
        crowd.clear();
        for (int id : ids) {
            if (Entity* e = Entity::get(id)) crowd.push_back(static_cast<Aircraft*>(e));
        }
        const std::vector<std::vector<int>> expected = plainNeighbours(crowd);
        for (size_t i = 0; i < crowd.size(); ++i) {
            ASSERT_EQ(PilotWorld::pilot(crowd[i]).neighbourIds, expected[i]) << i;
            pairsSeen += expected[i].size();
        }
    }
    // Crowded enough that the lists are long and change as the aircraft move.
    EXPECT_GT(pairsSeen, 200u * 30u);
}

// A crowd in one place makes every pair neighbours in the broad phase; each pilot keeps only
// its nearest few, so that the lists grow with the aircraft and not with their pairs.
TEST(AvoidanceSpace, ACrowdKeepsOnlyTheNearestNeighboursOfEachPilot) {
    PilotWorld sky;
    // A row of 20 along Z, half a metre apart, all flying the same way: every capsule (radius 5)
    // overlaps every other.
    std::vector<Aircraft*> row;
    for (int i = 0; i < 20; ++i) row.push_back(sky.fighter(1, {0, 1000, 0.5f * float(i)}, {-1, 0, 0}));
    sky.avoidance->collide();
    for (size_t i = 0; i < row.size(); ++i) {
        const auto& ids = PilotWorld::pilot(row[i]).neighbourIds;
        ASSERT_EQ(ids.size(), maxNeighbours) << i;
        // The nearest eight: at most four places away, or further on the one side at either end.
        std::vector<std::pair<int, int>> byDistance;
        for (size_t j = 0; j < row.size(); ++j)
            if (j != i) byDistance.push_back({std::abs(int(j) - int(i)), row[j]->id});
        std::sort(byDistance.begin(), byDistance.end());
        const int cut = byDistance[maxNeighbours - 1].first;
        for (int id : ids) {
            const auto found = std::find_if(byDistance.begin(), byDistance.end(),
                                            [id](const auto& e) { return e.second == id; });
            ASSERT_NE(found, byDistance.end());
            EXPECT_LE(found->first, cut) << i;
        }
    }
}

}  // namespace
}  // namespace zelmora
