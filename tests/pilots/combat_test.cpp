// The computer pilots fighting on the game's own aircraft types, headless with the real physics:
// duels between every pair of fighter types, battles of eight against eight, and an aircraft
// that flies into a rock. The duels and the battles are judged over many seeds at once, so
// that no one seed's luck decides them.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flight/aero.h"
#include "flight/cannon.h"
#include "flight/controls.h"
#include "flight/island.h"
#include "flight/undercarriage.h"
#include "flight/rockets.h"
#include "framework/physics.h"
#include "pilots/combat.h"
#include "pilots/target.h"
#include "pilots/variousAI.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::Combat;
using testing::Fate;

// The acid eats a core below this height; nothing undamaged may go so low.
constexpr float acidTop = -1500.0f;

// What the duels and the battles must reach. The duels' own aim is every pair hitting within a
// minute and shooting down within three minutes in most of ten seeds; today 12 of the 16 pairs
// hit so and 13 shoot down so, 123 of the 160 duels hitting and 123 shooting down (over seeds
// 1 to 30, 375 and 373 of 480), and the bounds sit two standard deviations below that, since any
// change to how the pilots fly reshuffles the seeds.
// A slower type catches a faster one only where the geometry lets it. Flying straight from its
// start at its own full speed (from cruise speed, with the overboost), the Yak, 45 to 80 m/s
// slower than the jets, could be where its target is at the same moment within a minute in only
// 2 or 3 seeds of ten against each jet, always in a crossing pass within the first 8 s, and
// three times within three minutes in at most 4: no pursuit brings those pairs to the aim. The
// Meteor and the Vampire, 2 and 12 m/s slower than the Sukhoi, could meet it so within a minute
// in 8 and 7 seeds, and within three minutes in all ten. The Meteor reaches the aim; the
// Vampire shoots the Sukhoi down in 6 seeds (20 of 30) but hits it within a minute in only 3
// (11 of 30), since its chances in the first minute are mostly the opening crossing passes, at
// up to 90 degrees.
constexpr int minimumPairsHitting = 11;
constexpr int minimumPairsShootingDown = 11;
constexpr int minimumHits = 118;
constexpr int minimumShotDown = 119;
// The battles' own aim is half of one side shot down within five minutes in every seed; today
// all 12 seeds see it, with 66 shot down of the better-scoring sides in all (62 to 79 as the
// pilots' laws changed; over 36 seeds, 35 are decided and 210 shot down); one seed's luck is
// allowed for.
constexpr uint32_t battleSeeds = 12;
constexpr int minimumBattlesDecided = 11;
constexpr int minimumBattleShotDown = 56;

const char* const fighterTypes[] = {"meteor", "vampire", "sukhoi", "yak"};

// What one duel came to.
struct DuelOutcome {
    bool hitWithinAMinute = false;
    bool shotDownWithinThreeMinutes = false;
    bool attackerShotDown = false;  // by its target
};

// How the target of a duel flies.
enum class TargetFlies {
    // The autopilot's steady turn at full throttle and random bank, never reacting to its
    // attacker.
    steadyTurn,
    // Its own computer pilot told to attack enemy planes of its own choosing, as every enemy
    // fighter in the missions is: it may evade, extend or turn to fight its attacker.
    fighting,
    // Given no order, as an aircraft a script spawns and never orders: its pilot stays
    // inactive with the do-nothing behaviour, so the controls stay where they were made
    // (neutral) and the throttle where it was set (full). It flies on in its trim, never
    // reacting, neither climbing away from the acid nor turning from a rock.
    noOrder,
};

// The attacker at 1000 m, pointed at a target 1.5 km away on a random bearing and heading.
// Flying a steady turn, the target holds its height on a bank (its sine) of 0.3 to 0.7 either
// way at full throttle, on a circle some 6 to 45 km across at the types' top speeds, never
// reacting to its attacker (unlike the training drone, which circles a couple of kilometres
// across at half throttle). Neither may be lost undamaged, nor sink undamaged to where the
// acid eats it.
DuelOutcome flyDuel(const char* attackerType, const char* targetType, uint32_t seed, std::ostream& log,
                    TargetFlies flies = TargetFlies::steadyTurn) {
    Combat combat;
    seedRandom(seed);
    const float bearing = 2 * pi * static_cast<float>(random());
    const float heading = 2 * pi * static_cast<float>(random());
    const float bankSide = random() < 0.5 ? -1.0f : 1.0f;
    const float bank = bankSide * (0.3f + 0.4f * static_cast<float>(random()));
    const vector there{1500 * std::cos(bearing), 1000, 1500 * std::sin(bearing)};
    Aircraft* a = combat.spawn(attackerType, 1, {0, 1000, 0}, normalize(vector(there.x, 0, there.z)));
    Aircraft* b = combat.spawn(targetType, 2, there, {std::cos(heading), 0, std::sin(heading)});
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    if (!a || !b) return {};
    Combat::attack(a, b);
    if (flies == TargetFlies::fighting) {
        Combat::attackPlanes(b);
    } else if (flies == TargetFlies::steadyTurn) {
        Combat::pilot(b).simpleAutopilot(bank, 1000, 1, true);
    }
    combat.flyFor(180, [&] { return combat.fate(b).lost || combat.fate(a).lost; });
    const Fate& target = combat.fate(b);
    const Fate& attacker = combat.fate(a);
    const std::string which = std::string(attackerType) + " attacks " + targetType + ", seed " + std::to_string(seed);
    EXPECT_FALSE(attacker.lostUndamaged()) << which;
    EXPECT_FALSE(target.lostUndamaged()) << which;
    EXPECT_GT(attacker.lowestUndamaged, acidTop) << which;
    EXPECT_GT(target.lowestUndamaged, acidTop) << which;
    log << " " << target.hitsTaken << (target.lost ? "x" : "");
    if (attacker.lost) log << "/" << attacker.hitsTaken << "x";
    return {target.firstHitTaken >= 0 && target.firstHitTaken < 60, target.lost && target.hitsTaken > 0,
            attacker.lost && attacker.hitsTaken > 0};
}

// What one pair of types came to over ten seeds against one kind of target, and its line of the
// printed table: the hits taken by the target in each seed ("x": shot down), and where the
// attacker was lost the hits it took ("/3x").
struct PairOutcome {
    int hitting = 0;           // seeds with the target hit within 60 s
    int shootingDown = 0;      // the target shot down within 180 s
    int attackerShotDown = 0;  // the attacker shot down by its target
    std::string line;
};

PairOutcome flyPair(const char* attacker, const char* target, TargetFlies flies) {
    PairOutcome p;
    std::ostringstream seeds;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const DuelOutcome o = flyDuel(attacker, target, seed, seeds, flies);
        p.hitting += o.hitWithinAMinute;
        p.shootingDown += o.shotDownWithinThreeMinutes;
        p.attackerShotDown += o.attackerShotDown;
    }
    std::ostringstream line;
    line << attacker << " attacks " << target << ": " << p.hitting << " hit within 60 s, " << p.shootingDown
         << " shot down within 180 s, " << p.attackerShotDown << " attackers shot down;" << seeds.str() << "\n";
    p.line = line.str();
    return p;
}

TEST(DuelTest, EveryPairOfFightersHitsWithinAMinuteAndShootsDownWithinThreeInMostOfTenSeeds) {
    // Each of the sixteen pairs over ten seeds; a pair succeeds when most of its seeds hit
    // within 60 s and most shoot the target down within 180 s. Counted over all the pairs, so
    // that one seed going either way moves the count by one, not a pair's verdict.
    int pairsHitting = 0, pairsShootingDown = 0, pairsSucceeding = 0, hits = 0, shotDown = 0;
    std::ostringstream table;
    for (const char* attacker : fighterTypes) {
        for (const char* target : fighterTypes) {
            const PairOutcome p = flyPair(attacker, target, TargetFlies::steadyTurn);
            table << p.line;
            hits += p.hitting;
            shotDown += p.shootingDown;
            pairsHitting += p.hitting > 5;
            pairsShootingDown += p.shootingDown > 5;
            pairsSucceeding += p.hitting > 5 && p.shootingDown > 5;
        }
    }
    table << "pairs hitting in most seeds " << pairsHitting << ", shooting down in most seeds "
          << pairsShootingDown << ", both " << pairsSucceeding << "; of 160 duels " << hits
          << " hit within 60 s, " << shotDown << " shot down within 180 s\n";
    std::cout << table.str();
    EXPECT_GE(pairsHitting, minimumPairsHitting) << table.str();
    EXPECT_GE(pairsShootingDown, minimumPairsShootingDown) << table.str();
    EXPECT_GE(hits, minimumHits) << table.str();
    EXPECT_GE(shotDown, minimumShotDown) << table.str();
}

// A duel against a target that fights back or flies on unordered, and what one pair of types
// must reach over seeds 1 to 10. Where the pair reaches the duels' own aim there (six of ten),
// its bound is that aim. Where it falls short, one measurement of ten seeds is no basis: any
// change to how the pilots fly reshuffles the seeds, and a bound at that one measurement fails
// for a law no worse than before. There the bound is what ten seeds are expected to reach at the
// pair's rate over seeds 1 to 30, less two binomial standard deviations, rounded down; nought is
// no check. The whole table's totals hold the rest: a law that flies worse loses there, even
// where each pair's own bound still passes. A duel is decided when either of the two is shot
// down; that is no aim of the duels (a jet that escapes a Yak it cannot beat leaves its duel
// undecided), so its bound always rests on the thirty seeds, unless the pair's shooting down
// already holds it to six.
struct DuelPair {
    const char* attacker;
    const char* target;
    int minimumHitting;       // of ten seeds, the target hit within 60 s
    int minimumShootingDown;  // the target shot down within 180 s
    int minimumDecided;       // either shot down within 180 s
};

std::ostream& operator<<(std::ostream& out, const DuelPair& d) {
    return out << d.attacker << " attacks " << d.target;
}

// Flies one pair over ten seeds against the given kind of target and holds it to its bounds.
void judgeDuels(const DuelPair& d, TargetFlies flies) {
    const PairOutcome p = flyPair(d.attacker, d.target, flies);
    std::cout << p.line;
    if (d.minimumHitting > 0) {
        EXPECT_GE(p.hitting, d.minimumHitting) << p.line;
    }
    if (d.minimumShootingDown > 0) {
        EXPECT_GE(p.shootingDown, d.minimumShootingDown) << p.line;
    }
    if (d.minimumDecided > 0) {
        EXPECT_GE(p.shootingDown + p.attackerShotDown, d.minimumDecided) << p.line;
    }
}

// What a whole table of sixteen pairs must come to over seeds 1 to 10: each bound lies two
// binomial standard deviations (summed over the pairs) beyond what the table is expected to
// reach at its pairs' rates over seeds 1 to 30, rounded away from the expectation.
struct DuelTotals {
    int minimumHits;
    int minimumShotDown;
    int minimumDecided;
    int maximumAttackersShotDown;
};

void judgeTable(const DuelPair (&pairs)[16], TargetFlies flies, const DuelTotals& bounds) {
    int hits = 0, shotDown = 0, attackersShotDown = 0;
    std::ostringstream table;
    for (const DuelPair& d : pairs) {
        const PairOutcome p = flyPair(d.attacker, d.target, flies);
        table << p.line;
        hits += p.hitting;
        shotDown += p.shootingDown;
        attackersShotDown += p.attackerShotDown;
    }
    table << "of 160 duels " << hits << " hit within 60 s, " << shotDown << " shot down within 180 s, "
          << shotDown + attackersShotDown << " decided, " << attackersShotDown << " attackers shot down\n";
    std::cout << table.str();
    EXPECT_GE(hits, bounds.minimumHits) << table.str();
    EXPECT_GE(shotDown, bounds.minimumShotDown) << table.str();
    EXPECT_GE(shotDown + attackersShotDown, bounds.minimumDecided) << table.str();
    EXPECT_LE(attackersShotDown, bounds.maximumAttackersShotDown) << table.str();
}

std::string pairName(const ::testing::TestParamInfo<DuelPair>& info) {
    return std::string(info.param.attacker) + "_" + info.param.target;
}

class FightingDuelTest : public ::testing::TestWithParam<DuelPair> {};

TEST_P(FightingDuelTest, TheAttackerHitsWithinAMinuteAndShootsDownWithinThreeInMostOfTenSeeds) {
    judgeDuels(GetParam(), TargetFlies::fighting);
}

// Against a target that fights, the types decide a duel more than the order does: in a turning
// fight the Yak beats every jet, the Vampire the Meteor and the Sukhoi, and the Meteor the
// Sukhoi, whichever of the two was told to attack. The better type shoots the other down in
// most seeds as attacker and as target; the worse one, attacking, seldom hits and is shot down
// instead (the Sukhoi after the Vampire in half the seeds). Two of one type often circle each
// other undecided for three minutes: two Yaks, two Vampires or two Sukhois in about half the
// seeds. Over seeds 1 to 30, 242 of the 480 duels hit within a minute and 202 shoot down within
// three, and 128 attackers are shot down by their targets.
const DuelPair fightingDuels[] = {
    {"meteor", "meteor", 6, 2, 2},  {"meteor", "vampire", 0, 0, 0}, {"meteor", "sukhoi", 6, 6, 6},
    {"meteor", "yak", 0, 0, 1},     {"vampire", "meteor", 6, 6, 6}, {"vampire", "vampire", 0, 0, 1},
    {"vampire", "sukhoi", 6, 6, 6}, {"vampire", "yak", 0, 0, 4},    {"sukhoi", "meteor", 0, 0, 2},
    {"sukhoi", "vampire", 0, 0, 3}, {"sukhoi", "sukhoi", 1, 1, 2},  {"sukhoi", "yak", 0, 0, 4},
    {"yak", "meteor", 6, 6, 6},     {"yak", "vampire", 6, 6, 6},    {"yak", "sukhoi", 6, 6, 6},
    {"yak", "yak", 0, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(EveryPair, FightingDuelTest, ::testing::ValuesIn(fightingDuels), pairName);

class UnorderedDuelTest : public ::testing::TestWithParam<DuelPair> {};

TEST_P(UnorderedDuelTest, TheAttackerHitsWithinAMinuteAndShootsDownWithinThreeInMostOfTenSeeds) {
    judgeDuels(GetParam(), TargetFlies::noOrder);
}

// Against a target given no order, which climbs away straight at full throttle in its trim
// (40 to 70 m/s up for a jet, 7 to 11 km up by three minutes), the speeds decide: an attacker
// of the target's type or of a faster one shoots it down in nine or ten seeds of ten, while
// a slower one reaches it only in the seeds where its heading first brings it across the
// attacker's nose, and never from behind. The Meteor and the Vampire, 5 to 15 m/s slower than
// the Sukhoi in the climb, shoot it down in three or four seeds of ten; the Yak, 50 to 90 m/s
// slower than the jets, has one crossing pass at most, which seldom does for a jet. Over seeds
// 1 to 30, 379 of the 480 duels hit within a minute and 358 shoot down within three. Undamaged,
// nothing comes near the acid.
const DuelPair unorderedDuels[] = {
    {"meteor", "meteor", 6, 6, 6},  {"meteor", "vampire", 6, 6, 6}, {"meteor", "sukhoi", 1, 1, 1},
    {"meteor", "yak", 6, 6, 6},     {"vampire", "meteor", 6, 6, 6}, {"vampire", "vampire", 6, 6, 6},
    {"vampire", "sukhoi", 0, 0, 0}, {"vampire", "yak", 6, 6, 6},    {"sukhoi", "meteor", 6, 6, 6},
    {"sukhoi", "vampire", 6, 6, 6}, {"sukhoi", "sukhoi", 6, 6, 6},  {"sukhoi", "yak", 6, 6, 6},
    {"yak", "meteor", 0, 0, 0},     {"yak", "vampire", 1, 0, 0},    {"yak", "sukhoi", 0, 0, 0},
    {"yak", "yak", 6, 6, 6},
};

INSTANTIATE_TEST_SUITE_P(EveryPair, UnorderedDuelTest, ::testing::ValuesIn(unorderedDuels), pairName);

TEST(DuelTableTest, AgainstTargetsThatFightTheWholeTableHitsShootsDownAndLosesNoMoreThanItDid) {
    // Expected over seeds 1 to 30: 80.7 hits, 67.3 shot down, 110.0 decided and 42.7 attackers
    // shot down, each with a standard deviation of 4.3 to 5.4. The attackers' bound stays where
    // it was set for a law that lost 40.0.
    judgeTable(fightingDuels, TargetFlies::fighting, {71, 59, 99, 49});
}

TEST(DuelTableTest, AgainstTargetsGivenNoOrderTheWholeTableHitsAndShootsDown) {
    // Expected over seeds 1 to 30: 126.3 hits (a standard deviation of 3.4) and 119.3 shot
    // down (2.5). A target given no order never fires, so no attacker may be lost to it.
    judgeTable(unorderedDuels, TargetFlies::noOrder, {119, 114, 114, 0});
}

// The number of one side's aircraft shot down in the better side's favour.
int flyBattle(uint32_t seed) {
    // Meteors and Vampires against Sukhois and Yaks on a circle of 1.5 km at 1000 m, each told
    // to attack enemy planes of its own choosing. Over open sea: among the world's islands a
    // battle costs a minute a seed, their meshes being tested against every aircraft near them.
    // Nothing may be lost undamaged, nor sink undamaged to where the acid eats it.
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

TEST(BattleTest, EightAgainstEightShootDownHalfOfOneSideInFiveMinutes) {
    // Twelve seeds; a battle is decided when at least half of one side (four) is shot down.
    int decided = 0, shotDown = 0;
    std::ostringstream seeds;
    for (uint32_t seed = 1; seed <= battleSeeds; ++seed) {
        const int n = flyBattle(seed);
        decided += n >= 4;
        shotDown += n;
        seeds << " seed " << seed << ": " << n << ";";
    }
    std::cout << "of one side shot down:" << seeds.str() << " decided " << decided << "\n";
    EXPECT_GE(decided, minimumBattlesDecided) << seeds.str();
    EXPECT_GE(shotDown, minimumBattleShotDown) << seeds.str();
}

// Where every aircraft of a seeded fight of six, and of two that collide, is after 40 s.
std::vector<vector> flySeededFight() {
    Combat combat;
    seedRandom(5);
    std::vector<Aircraft*> fighters;
    for (int i = 0; i < 6; ++i) {
        const float angle = 2 * pi * static_cast<float>(i) / 6;
        const vector p{800 * std::cos(angle), 1000, 800 * std::sin(angle)};
        Aircraft* a = combat.spawn(fighterTypes[i % 4], 1 + i % 2, p, normalize(vector(-p.x, 0, -p.z)));
        if (!a) return {};
        Combat::attackPlanes(a);
        fighters.push_back(a);
    }
    // Two more that fly into each other, whose contact the solver resolves.
    for (float x : {-30.0f, 30.0f}) {
        Aircraft* a = combat.spawn("yak", 0, {x, 1500, 0}, {x < 0 ? 1.0f : -1.0f, 0, 0});
        if (!a) return {};
        fighters.push_back(a);
    }
    combat.flyFor(40, [] { return false; });
    std::vector<vector> places;
    for (Aircraft* a : fighters) places.push_back(a->position());
    return places;
}

TEST(SeededFightTest, AFightFlownAgainInTheSameProcessIsTheSameFight) {
    // The solver's constraint order comes from the physics engine's own random generator; left
    // running from one world to the next, a seeded duel or battle came out differently after
    // others had been flown before it.
    const std::vector<vector> first = flySeededFight();
    for (int i = 0; i < 1000; ++i) dRand();  // what the solver draws in a battle flown in between
    const std::vector<vector> again = flySeededFight();
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, again[i].x) << i;
        EXPECT_EQ(first[i].y, again[i].y) << i;
        EXPECT_EQ(first[i].z, again[i].z) << i;
    }
}

TEST(ExtendTest, AFasterFighterWithASlowerOneOnItsTailStopsFlipFlopping) {
    // A Meteor with a Yak 850 m on its tail, each told to attack the other. The Meteor, the
    // faster, extends while the Yak is within 900 m; turning back as soon as the range had
    // opened beyond that and extending again once it closed, it flip-flopped at 900 m, five to
    // twenty-one extensions in a minute and a half, never turning round to fight.
    for (uint32_t seed : {1u, 2u, 3u}) {
        Combat combat;
        seedRandom(seed);
        Aircraft* fast = combat.spawn("meteor", 1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* slow = combat.spawn("yak", 2, {850, 1000, 0}, {-1, 0, 0});
        ASSERT_NE(fast, nullptr);
        ASSERT_NE(slow, nullptr);
        Combat::attack(fast, slow);
        Combat::attack(slow, fast);
        int extensions = 0;
        bool wasExtending = false;
        combat.flyFor(90, [&] {
            const auto* fight = dynamic_cast<const DogFightAI*>(Combat::pilot(fast).behaviour.get());
            const bool extending = fight && fight->extending;
            extensions += extending && !wasExtending;
            wasExtending = extending;
            return combat.fate(fast).lost;
        });
        EXPECT_LE(extensions, 2) << "seed " << seed;
    }
}

TEST(ClosingTest, AnAttackerAKilometreBehindATargetOfItsOwnTypeClosesToFire) {
    // Each type 1000 m behind another of its own, which flies a gentle turn at full throttle.
    // At full throttle the attacker settled there and closed at a metre a second, beyond its
    // guns' reach, for the whole fight.
    for (const char* type : fighterTypes) {
        Combat combat;
        seedRandom(1);
        Aircraft* a = combat.spawn(type, 1, {1000, 1000, 0}, {-1, 0, 0});
        Aircraft* b = combat.spawn(type, 2, {0, 1000, 0}, {-1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(0.35f, 1000, 1, true);
        combat.flyFor(60, [&] { return combat.fate(b).hitsTaken > 0 || combat.fate(a).lost; });
        EXPECT_GT(combat.fate(b).hitsTaken, 0) << type << " never hit within a minute";
    }
}

TEST(FineAimTest, AFighterPullingHardOntoATargetJustBelowItsNoseStopsTheNoseOnTheAim) {
    // Each type in a hard pull, its elevator at -40 and its nose rising at 0.3 rad/s, with its
    // target 500 m ahead and 1.7 degrees below the gun line, flying straight on. The aim asks
    // for a push at once; demanded at full against the pull, the elevator took two seconds to
    // come round, the nose swung on below the target and then 10 to 16 degrees past it above, and no
    // round hit in four seconds.
    for (const char* type : fighterTypes) {
        Combat combat;
        seedRandom(1);
        Aircraft* a = combat.spawn(type, 1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* b = combat.spawn(type, 2, {-500, 985, 0}, {-1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(0, 985, 1, true);
        a->aero->setControls(-40, 0, 0, 0);
        const vector pitchingUp = a->localToWorldDir({0, 0, -0.3f});
        dBodySetAngularVel(a->body, pitchingUp.x, pitchingUp.y, pitchingUp.z);
        float aboveTheAim = -1.0f, offTheAimLater = 0.0f;
        combat.flyFor(4, [&] {
            const Target t = Target::intercept(*a, *a->cannon, b->id, a->resource->aimFactor);
            aboveTheAim = std::max(aboveTheAim, t.localDir.y);
            if (combat.time > 2.0f) offTheAimLater = std::max(offTheAimLater, std::fabs(t.localDir.y));
            return combat.fate(a).lost || combat.fate(b).lost;
        });
        // Sines of the angle: 0.05 is about 3 degrees, 0.02 about one.
        EXPECT_LT(aboveTheAim, 0.05f) << type << " swung back past the aim";
        EXPECT_LT(offTheAimLater, 0.02f) << type << " still off the aim after two seconds";
    }
}

TEST(CutOffTest, ASlowerFighterCutsInsideTheSteadyTurnOfAFasterOne) {
    // A Meteor 1.3 km behind a Sukhoi, the faster type, that flies a steady turn at full
    // throttle. Chasing it at the guns' lead, the Meteor followed it round the turn and was
    // still 900 m behind after three minutes, never in reach of its guns.
    for (float bank : {0.66f, -0.5f}) {
        Combat combat;
        seedRandom(1);
        Aircraft* a = combat.spawn("meteor", 1, {1300, 1000, 0}, {-1, 0, 0});
        Aircraft* b = combat.spawn("sukhoi", 2, {0, 1000, 0}, {-1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(bank, 1000, 1, true);
        float nearest = 1e9f;
        combat.flyFor(120, [&] {
            nearest = std::min(nearest, length(b->position() - a->position()));
            return combat.fate(b).hitsTaken > 0 || combat.fate(a).lost;
        });
        EXPECT_LT(nearest, a->resource->gunRange) << "bank " << bank;
        EXPECT_GT(combat.fate(b).hitsTaken, 0) << "bank " << bank << ": never hit within two minutes";
    }
}

TEST(CutOffTest, ASlowerFighterShootsDownAFasterOneThatHoldsItsTurn) {
    // A Vampire 900 m and 1.3 km behind a Sukhoi, 12 m/s the faster, that flies a steady turn
    // 15 km across at full throttle. Cutting it off two steps ahead, the Vampire closed at a few
    // metres a second from a kilometre out and turned onto it only 700 to 750 m off, where its
    // guns barely reach: three or four hits a pass, a pass a minute, and the Sukhoi still
    // flying after three minutes.
    for (float behind : {900.0f, 1300.0f}) {
        Combat combat;
        seedRandom(1);
        Aircraft* a = combat.spawn("vampire", 1, {behind, 1000, 0}, {-1, 0, 0});
        Aircraft* b = combat.spawn("sukhoi", 2, {0, 1000, 0}, {-1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(0.66f, 1000, 1, true);
        combat.flyFor(180, [&] { return combat.fate(b).lost || combat.fate(a).lost; });
        EXPECT_FALSE(combat.fate(a).lost) << behind << " m behind";
        EXPECT_TRUE(combat.fate(b).lost && combat.fate(b).hitsTaken > 0)
            << behind << " m behind: not shot down within three minutes, " << combat.fate(b).hitsTaken << " hits";
    }
}

TEST(EscortTest, AnEscortTakesTheFightersOnTheAirlinerBeforeTheOneOnItsOwnTail) {
    // A Meteor beside the airliner it guards, a Yak 1 km behind the Meteor and after it, two more
    // a kilometre off the airliner and after that. Taking the tail threat first, the escort
    // fought the Yak after itself and left the airliner to the others. Once on one of those, it
    // stays on it at the next looks round. A friend that has guns of its own is not guarded so.
    struct Case { const char* prey; bool guarded; };
    for (const Case& c : {Case{"airliner", true}, Case{"meteor", false}}) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            const std::string which = std::string(c.prey) + ", seed " + std::to_string(seed);
            Combat combat;
            seedRandom(seed);
            Aircraft* friendly = combat.spawn(c.prey, 1, {-300, 1000, 200}, {-1, 0, 0});
            Aircraft* escort = combat.spawn("meteor", 1, {0, 1000, 0}, {-1, 0, 0});
            Aircraft* onItsTail = combat.spawn("yak", 2, {1000, 1000, 0}, {-1, 0, 0});
            Aircraft* onThePrey[] = {combat.spawn("yak", 2, {-1200, 1000, 600}, {1, 0, 0}),
                                     combat.spawn("yak", 2, {-1200, 1000, -400}, {1, 0, 0})};
            ASSERT_TRUE(friendly && escort && onItsTail && onThePrey[0] && onThePrey[1]);
            Combat::attack(onItsTail, escort);
            for (Aircraft* yak : onThePrey) Combat::attack(yak, friendly);
            AI& pilot = Combat::pilot(escort);
            pilot.chooseEnemy("plane");
            const int first = pilot.targetId;
            if (c.guarded) {
                EXPECT_TRUE(first == onThePrey[0]->id || first == onThePrey[1]->id) << which;
            } else {
                EXPECT_EQ(first, onItsTail->id) << which;
            }
            for (int look = 0; look < 5; ++look) {
                pilot.chooseEnemy("plane");
                EXPECT_EQ(pilot.targetId, first) << which << ", look " << look;
            }
        }
    }
}

TEST(DragTest, AJetWithAYakOnItsTailDragsItStraightOntoTheGunsOfItsFriend) {
    // Two Meteors after one Yak, the Yak 400 m behind the first of them and after it, the
    // second 1.5 km off to the side. Extending round in a turn and turning back after the Yak,
    // the first pulled into the turn the Yak had the better of, the Yak stayed behind it, and the
    // friend chasing that turn got it into its sights within a minute in 3 of 10 seeds. Flown
    // straight on at full speed, the chased one leaves the Yak flying straight after it, onto
    // the friend's guns.
    int yakShotDown = 0;
    std::ostringstream log;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        Combat combat;
        seedRandom(seed);
        Aircraft* chased = combat.spawn("meteor", 1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* yak = combat.spawn("yak", 2, {400, 1000, 0}, {-1, 0, 0});
        Aircraft* friendly = combat.spawn("meteor", 1, {300, 1000, 1500}, {-1, 0, 0});
        ASSERT_TRUE(chased && yak && friendly);
        Combat::attack(yak, chased);
        Combat::attack(chased, yak);
        Combat::attack(friendly, yak);
        combat.flyFor(60, [&] { return combat.fate(yak).lost || combat.fate(chased).lost; });
        const bool down = combat.fate(yak).lost && combat.fate(yak).hitsTaken > 0;
        yakShotDown += down;
        log << " seed " << seed << ": " << (down ? "Yak shot down" : "Yak flies on") << " at "
            << static_cast<int>(combat.time) << " s, chased Meteor hit " << combat.fate(chased).hitsTaken << ";";
        for (Aircraft* a : {chased, friendly}) EXPECT_FALSE(combat.fate(a).lostUndamaged()) << "seed " << seed;
    }
    std::cout << log.str() << "\n";
    EXPECT_GE(yakShotDown, 6) << log.str();
}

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

TEST(SpinTest, AnUndamagedFighterLeftSpinningFliesOutOfItInsteadOfIntoTheAcid) {
    // Two fighters that meet head-on may collide: the solver parts them unhurt, and one is
    // left tumbling on its side at 30 m/s. Each type, attacking a target far off, flies out of
    // the spin before the acid; the Vampire, left to its fighting laws and five seconds on to
    // the do-nothing of an aircraft going down, spun on with its controls frozen, still
    // spinning a minute later.
    for (const char* type : fighterTypes) {
        Combat combat;
        Aircraft* a = combat.spawn(type, 1, {0, 1000, 0}, {1, 0, 0});
        Aircraft* b = combat.spawn("yak", 2, {0, 1500, 4000}, {1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        Combat::attack(a, b);
        Combat::pilot(b).simpleAutopilot(0, 1500, 0.5f, true);
        // As a Vampire was 3 s after colliding head-on with a Sukhoi: on its side, tumbling
        // and slewing round, falling at 25 m/s.
        a->setOrientation({-0.3596f, 0.5802f, 0.7308f}, {0.7943f, 0.6013f, -0.0864f});
        a->setVelocity({-15.5f, -25.0f, -3.0f});
        dBodySetAngularVel(a->body, 3.7, 2.9, 0);
        a->aero->setControls(27, 0, -17, 17);
        combat.flyFor(60, [] { return false; });
        EXPECT_FALSE(combat.fate(a).lost) << type;
        EXPECT_GT(combat.fate(a).lowestUndamaged, acidTop) << type;
        EXPECT_GT(a->forwardSpeed(), a->resource->cruiseSpeed / 2) << type << " is still spinning";
    }
}

TEST(HitPointTest, ARoundFromAsternCountsWhereItReachedNotOnTheTailCone) {
    // A round's box along the top of a Meteor's fuselage from astern, its head 2 to 5 m short
    // of the tail's far end: which component the hit takes follows from the point. Asked for
    // any contact, ODE reported the same grazing touch on the tail cone for every one of them.
    Combat combat;
    Aircraft* target = combat.spawn("meteor", 2, {0, 1000, 0}, {-1, 0, 0});
    ASSERT_NE(target, nullptr);
    std::vector<float> reached;
    for (float head : {5.0f, 4.0f, 3.0f, 2.0f}) {
        Bullet* b = createBullet(0, 80);
        // The box reaches 80 m back from its head along the target's nose-to-tail axis.
        b->setPosition(target->localToWorld({head + 40, 0.6f, 0.3f}));
        dBodySetQuaternion(b->body, dBodyGetQuaternion(target->body));
        bool hit = false;
        const vector p = target->worldToLocal(collisionPoint(*b, *target, hit));
        ASSERT_TRUE(hit) << "head at " << head;
        EXPECT_GE(p.x, head - 0.5f) << "beyond the round's head";
        reached.push_back(p.x);
        b->kill();
        combat.fly();
    }
    EXPECT_GT(reached.front() - reached.back(), 2.0f) << "every round counted at one point";
}

TEST(RockTest, AFighterLyingOnItsBackOnAnIslandIsGivenUpAsGoingDown) {
    // Dropped on its back onto the runway island at a standstill: unhurt, but it can neither
    // roll nor fly off, and left as it was it would lie there, neither flying nor down, for
    // the rest of the flight.
    Combat combat;
    seedRandom(1);
    {
        testing::CaptureStdout quiet;
        ASSERT_NE(createIsland("island_large", {0, 0, 0}), nullptr);
    }
    Aircraft* a = combat.spawn("meteor", 1, {450, 8, 0}, {-1, 0, 0});
    Aircraft* enemy = combat.spawn("sukhoi", 2, {-4000, 1000, 0}, {-1, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(enemy, nullptr);
    a->setOrientation({-1, 0, 0}, {0, -1, 0});
    a->setSpeed(0);
    Combat::pilot(enemy).autopilot();
    Combat::attack(a, enemy);
    combat.flyFor(15, [&] { return Combat::pilot(a).announcedGoingDown(); });
    EXPECT_TRUE(Combat::pilot(a).announcedGoingDown()) << "left lying on its back";
    // Five seconds at rest on its back, after a fall of a second or two.
    EXPECT_LT(combat.time, 8.0f);
    EXPECT_EQ(combat.fate(a).hitsTaken, 0);
}

TEST(RockTest, AFighterStoppedUprightOnTheRunwayIslandTakesOffAgain) {
    // Come down on its belly with the gear up, unhurt, after a dive at an enemy low over the
    // runway island: the rock's grip held it at full throttle, and it stood there, not given up
    // and never flying, for the rest of the flight. (A Yak, on a tail wheel, tips onto its nose
    // on the run.)
    for (const char* type : {"vampire", "meteor", "sukhoi"}) {
        Combat combat;
        seedRandom(1);
        {
            testing::CaptureStdout quiet;
            ASSERT_NE(createIsland("island_large", {0, 0, 0}), nullptr);
        }
        // At the runway's east end, where the take-off run is the runway's length.
        Aircraft* a = combat.spawn(type, 1, {650, 3, 0}, {-1, 0, 0});
        Aircraft* enemy = combat.spawn("bomber", 2, {-4000, 1000, 0}, {-1, 0, 0});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(enemy, nullptr);
        ASSERT_FALSE(a->undercarriage->lowered);
        a->setSpeed(0);
        Combat::pilot(enemy).autopilot();
        Combat::attack(a, enemy);
        float highest = -1e9f;
        combat.flyFor(90, [&] {
            highest = std::max(highest, a->position().y);
            return combat.fate(a).lost || highest > 200.0f;
        });
        EXPECT_GT(highest, 200.0f) << type << " never took off again";
        EXPECT_FALSE(Combat::pilot(a).announcedGoingDown()) << type;
        EXPECT_FALSE(a->undercarriage->lowered) << type << " flies on with its wheels down";
    }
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
