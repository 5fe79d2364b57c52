// The computer pilots fighting on the game's own aircraft types, headless with the real physics:
// duels between every pair of fighter types, battles of eight against eight, and an aircraft
// that flies into a rock. Each case flies its seeds in one test, so that CTest
// runs the cases side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flight/cannon.h"
#include "flight/island.h"
#include "flight/rockets.h"
#include "pilots/combat.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Combat;
using testing::Fate;

// The acid eats a core below this height; nothing undamaged may go so low.
constexpr float acidTop = -1500.0f;

struct Duel {
    const char* attacker;
    const char* target;
    // Of ten seeds, how many must see a hit within 60 s and the target shot down within 180 s.
    int hitsWithinAMinute;
    int shotDownWithinThreeMinutes;
};

void PrintTo(const Duel& duel, std::ostream* out) { *out << duel.attacker << " attacks " << duel.target; }

std::string duelName(const ::testing::TestParamInfo<Duel>& info) {
    return std::string(info.param.attacker) + "_attacks_" + info.param.target;
}

class DuelTest : public ::testing::TestWithParam<Duel> {};

TEST_P(DuelTest, TheAttackerHitsAndShootsTheTargetDown) {
    // The attacker at 1000 m, pointed at a target 1.5 km away on a random bearing that flies a
    // steady turn of random bank and direction, holding its height, as the training drone does.
    const Duel duel = GetParam();
    int hitEarly = 0;
    int shotDown = 0;
    std::ostringstream seeds;
    for (int seed = 1; seed <= 10; ++seed) {
        Combat combat;
        seedRandom(static_cast<uint32_t>(seed));
        const float bearing = 2 * pi * static_cast<float>(random());
        const float heading = 2 * pi * static_cast<float>(random());
        const float bankSide = random() < 0.5 ? -1.0f : 1.0f;
        const float bank = bankSide * (0.3f + 0.4f * static_cast<float>(random()));
        const vector there{1500 * std::cos(bearing), 1000, 1500 * std::sin(bearing)};
        Aircraft* a = combat.spawn(duel.attacker, 1, {0, 1000, 0}, normalize(vector(there.x, 0, there.z)));
        Aircraft* b = combat.spawn(duel.target, 2, there, {std::cos(heading), 0, std::sin(heading)});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(bank, 1000, 1, true);
        combat.flyFor(180, [&] { return combat.fate(b).lost || combat.fate(a).lost; });
        const Fate& target = combat.fate(b);
        const Fate& attacker = combat.fate(a);
        hitEarly += target.firstHitTaken >= 0 && target.firstHitTaken < 60;
        shotDown += target.lost && target.hitsTaken > 0;
        seeds << " seed " << seed << ": " << target.hitsTaken << " hits, first at "
              << target.firstHitTaken << " s, " << (target.lost ? "shot down" : "flying");
        EXPECT_FALSE(attacker.lostUndamaged()) << "seed " << seed;
        EXPECT_FALSE(target.lostUndamaged()) << "seed " << seed;
        EXPECT_GT(attacker.lowestUndamaged, acidTop) << "seed " << seed;
        EXPECT_GT(target.lowestUndamaged, acidTop) << "seed " << seed;
    }
    if (duel.hitsWithinAMinute > 0) {
        EXPECT_GE(hitEarly, duel.hitsWithinAMinute) << seeds.str();
    }
    if (duel.shotDownWithinThreeMinutes > 0) {
        EXPECT_GE(shotDown, duel.shotDownWithinThreeMinutes) << seeds.str();
    }
}

// The least of ten seeds each pair must reach, two below what it reaches today, for the seeds'
// sake (none is asked where hardly any is reached). A slower
// type cannot catch a faster one that does not turn towards it (the Yak against the jets, the
// Vampire against the Sukhoi, the fastest); and from astern most rounds strike the tail end,
// where the hits on a wing point stop counting once it is at 0.2, while the Meteor and the
// Vampire repair themselves, so that those are seldom shot down within three minutes.
INSTANTIATE_TEST_SUITE_P(EveryPairOfFighters, DuelTest,
                         ::testing::Values(Duel{"meteor", "meteor", 3, 3},
                                           Duel{"meteor", "vampire", 8, 6},
                                           Duel{"meteor", "sukhoi", 2, 0},
                                           Duel{"meteor", "yak", 5, 6},
                                           Duel{"vampire", "meteor", 2, 0},
                                           Duel{"vampire", "vampire", 3, 3},
                                           Duel{"vampire", "sukhoi", 2, 0},
                                           Duel{"vampire", "yak", 8, 8},
                                           Duel{"sukhoi", "meteor", 7, 1},
                                           Duel{"sukhoi", "vampire", 7, 3},
                                           Duel{"sukhoi", "sukhoi", 3, 5},
                                           Duel{"sukhoi", "yak", 8, 7},
                                           Duel{"yak", "meteor", 1, 0},
                                           Duel{"yak", "vampire", 2, 0},
                                           Duel{"yak", "sukhoi", 0, 0},
                                           Duel{"yak", "yak", 3, 6}),
                         duelName);

// Of each group of three seeds, most must see at least two of one side shot down in five
// minutes; nothing may be lost undamaged, nor sink undamaged to where the acid eats it.
class BattleTest : public ::testing::TestWithParam<int> {};

// The number of one side's aircraft shot down in the better side's favour.
int flyBattle(uint32_t seed) {
    // Meteors and Vampires against Sukhois and Yaks on a circle of 1.5 km at 1000 m, each told
    // to attack enemy planes of its own choosing. Over open sea: among the world's islands a
    // battle costs a minute a seed, their meshes being tested against every aircraft near them.
    Combat combat;
    seedRandom(seed);
    const char* ours[] = {"meteor", "vampire"};
    const char* theirs[] = {"sukhoi", "yak"};
    constexpr int count = 16;
    for (int i = 0; i < count; ++i) {
        const float angle = 2 * pi * static_cast<float>(i) / count;
        const vector p{1500 * std::cos(angle), 1000.0f + 20.0f * static_cast<float>(i % 5),
                       1500 * std::sin(angle)};
        const int faction = 1 + i % 2;
        const char* key = faction == 1 ? ours[(i / 2) % 2] : theirs[(i / 2) % 2];
        Aircraft* a = combat.spawn(key, faction, p, normalize(vector(-p.x, 0, -p.z)));
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        Combat::attackPlanes(a);
    }
    combat.flyFor(300, [] { return false; });
    int shotDown[3] = {};
    for (const auto& [id, fate] : combat.fates) {
        shotDown[fate.faction] += fate.lost && fate.hitsTaken > 0;
        EXPECT_FALSE(fate.lostUndamaged()) << "seed " << seed << ": " << fate.type << " " << id << " lost unhurt";
        EXPECT_GT(fate.lowestUndamaged, acidTop) << "seed " << seed << ": " << fate.type << " " << id;
    }
    return std::max(shotDown[1], shotDown[2]);
}

TEST_P(BattleTest, EightAgainstEight) {
    int decided = 0;
    std::ostringstream seeds;
    for (int seed = GetParam(); seed < GetParam() + 3; ++seed) {
        const int shotDown = flyBattle(static_cast<uint32_t>(seed));
        decided += shotDown >= 2;
        seeds << " seed " << seed << ": " << shotDown << " of one side shot down;";
    }
    EXPECT_GE(decided, 2) << seeds.str();
}

INSTANTIATE_TEST_SUITE_P(SeedsInThrees, BattleTest, ::testing::Values(1, 4));

TEST(RockTest, AFighterThatFliesIntoARockFliesOffAgain) {
    // At 200 m/s into the side of a rock, 150 m below its top: it stops there unhurt (the
    // islands do no damage), must not be given up as going down, and flies on.
    Combat combat;
    seedRandom(1);
    {
        testing::CaptureStdout quiet;
        ASSERT_NE(createIsland("island_rock", {0, 0, 0}), nullptr);
    }
    Aircraft* a = combat.spawn("meteor", 1, {300, -150, 0}, {-1, 0, 0});
    Aircraft* enemy = combat.spawn("sukhoi", 2, {-3000, 1000, 0}, {-1, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(enemy, nullptr);
    a->setSpeed(200);
    Combat::pilot(enemy).autopilot();
    Combat::attack(a, enemy);
    float slowest = 1e9f;
    combat.flyFor(60, [&] {
        slowest = std::min(slowest, length(a->velocity()));
        return combat.fate(a).lost;
    });
    EXPECT_LT(slowest, 50.0f) << "never hit the rock";
    EXPECT_FALSE(Combat::pilot(a).announcedGoingDown());
    EXPECT_FALSE(combat.fate(a).lost);
    EXPECT_GT(combat.fate(a).lowestUndamaged, acidTop);
    EXPECT_GT(a->forwardSpeed(), 100.0f) << "not flying again";
}

TEST(RocketRunTest, EveryPairOfARunAtTheDriftingHulkStrikesItsHull) {
    // The training flight's first lesson: a Vampire at 150 m/s, 1.5 km off the old airship hulk
    // that drifts at 8 m/s, fires its four pairs at it. Aimed at a point fixed 100 m ahead of the
    // hulk's nose and 50 m above, every rocket passed over its nose.
    for (uint32_t seed : {1u, 2u, 3u}) {
        Combat combat;
        seedRandom(seed);
        Aircraft* hulk = combat.spawn("airship", 0, {-2400, 620, 600}, {0, 0, 1});
        Aircraft* a = combat.spawn("vampire", 1, {500, 660, -460}, {0, 0, -1});
        ASSERT_NE(hulk, nullptr);
        ASSERT_NE(a, nullptr);
        hulk->setSpeed(8);
        hulk->engine->throttle = hulk->engine->targetThrottle = 0.3f;
        Combat::pilot(hulk).simpleAutopilot(0, 620, 0.3f, true);
        a->setSpeed(150);
        a->rocketRack->reload();
        Combat::attack(a, hulk);
        Combat::pilot(a).rocketAttack();
        std::set<int> launched;
        combat.flyFor(90, [&] {
            for (const Rocket* r : rocketList()) launched.insert(r->id);
            return a->rocketRack->remaining == 0 && rocketList().empty();
        });
        EXPECT_EQ(launched.size(), 8u) << "seed " << seed;
        EXPECT_GE(combat.fate(hulk).hitsTaken, 7) << "seed " << seed;
    }
}

}  // namespace
}  // namespace zelmora
