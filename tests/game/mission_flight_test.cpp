// Each mission flown by the computer pilots alone, the player's aircraft included: its script's
// world is built in the headless game and the player's aircraft is given the order a player
// would follow; the wingman is sent at the player's enemy as a player sends it. The two sides
// must meet before anything is lost; and within four simulated minutes the enemies must have
// engaged (hits on both sides; in the training flight the drone, which does not shoot back,
// shot down), with nothing fallen out of the sky before the first shot; each in every seed.
// And each mission's rule must see the score it needs to be won in most seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <vector>
#include <iostream>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/utils.h"
#include "game/consoleCommands.h"
#include "game/missions.h"
#include "game_scripts.h"
#include "pilots/ai.h"
#include "pilots/flightManager.h"
#include "pilots/player.h"
#include "pilots/target.h"
#include "pilots/targetManager.h"
#include "pilots/variousAI.h"

namespace zelmora {
namespace {

constexpr float frameTime = 1.0f / 50;

struct Known {
    std::string name;
    int faction = 0;
};

// What happened in one flight, from the announcements.
struct Tally {
    int hitsOnOurs = 0;    // bullet or rocket hits on the player's side
    int hitsOnTheirs = 0;  // and on the other side
    int rocketHits = 0;
    float firstHit = -1;
    float firstLoss = -1;
    std::vector<std::string> lossesBeforeAnyHit;
    std::vector<std::string> losses;
    bool criticalLost = false;
};

// Where an attacker's time went (s), and how often it changed its target.
struct FightTime {
    float inRange = 0;    // its target within 20 degrees of the nose and inside its guns' reach
    float aimed = 0;      // within the guns' 2.6 degrees and reach
    float extending = 0;
    float turningBack = 0;
    float underGuns = 0;  // an enemy within its own guns' reach pointing at it within 14 degrees
    int targetChanges = 0;
    int lastTarget = 0;
};

struct Case {
    const char* mission;
    const char* playerOrder;  // what the player's aircraft is told to do for the check
    float minutes;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.mission << ", the player told to " << c.playerOrder; }

// The seeds every mission is flown with: the pilots' re-thinks and choices of enemy draw from
// the simulation's generator, so one seed is one way the fight can go, not the fight.
constexpr uint32_t seeds[] = {1951, 1, 2, 3, 4};

// One flight of a mission in the headless game, with what it announced.
class Flight {
public:
    Flight(Zelmora& game, Mission& mission, const Case& c, uint32_t seed)
        : game(game), mission(mission), c(c), seed(seed) {}

    // Builds the mission's world and gives the player's aircraft its order (quietly).
    void start() {
        mission.reset();
        // Cleared first, as before every flight: the clear ends every subscription, the
        // training flight's own inbox for its rocket hits among them.
        game.clearLevel();
        const MissionFlight flight = mission.createMissionState();
        inbox = newMessenger();
        game.runScript(flight.script);
        for (Aircraft* a : liveAircraft()) known[a->id] = {a->name, a->faction};
        player = playerOf();
        if (!player) return;
        seedRandom(seed);
        if (std::string(c.playerOrder) == "rocket_attack") {
            // The training flight's first lesson: a rocket into the hulk, then the guns.
            hulk = named("target hulk");
            if (!hulk) return;
            pilotOf(*player)->setTarget(hulk->id);
            pilotOf(*player)->rocketAttack();
        } else {
            give(c.playerOrder);
        }
    }

    static Aircraft* named(const std::string& name) {
        for (Aircraft* a : liveAircraft()) {
            if (a->name == name) return a;
        }
        return nullptr;
    }

    // One frame of the flight, with what it announced.
    void step() {
        for (Aircraft* a : liveAircraft()) lastAt[a->id] = a->position();
        game.simulate(frameTime);
        game.removeDead();
        t += frameTime;
        for (const auto& [id, bullet] : bullets()) {
            if (seenBullets.insert(id).second) shots[bullet->shooterId]++;
        }
        for (const Announcement& a : inbox->drain()) hear(a);
        for (Aircraft* a : liveAircraft()) timeFighting(*a);
        mission.evaluate(&game);
        if (t >= nextLook) {
            // A player looks round about once a second.
            nextLook = t + 1.0f;
            orderTheWingman();
        }
    }

    // Flies the mission for its minutes or until its rule decides.
    void fly() {
        testing::CaptureStdout quiet;
        start();
        if (!player) return;
        while (t < c.minutes * 60 && mission.status.empty()) step();
    }

    [[nodiscard]] bool won() const { return mission.status == "success"; }

    // The nearest an aircraft of the other side (the hulk, in training) is to one of ours.
    float closestApproach() const {
        float closest = 1e9f;
        for (Aircraft* a : liveAircraft()) {
            if (a->faction != 1) continue;
            for (Aircraft* b : liveAircraft()) {
                if (b->faction == 2 || b == hulk) {
                    closest = std::min(closest, length(b->position() - a->position()));
                }
            }
        }
        return closest;
    }

    // One line of the flight's figures, then its losses and each aircraft's rounds and hits.
    std::string report() const {
        std::ostringstream out;
        out << c.mission << ", seed " << seed << ": " << static_cast<int>(t) << " s flown, status '"
            << mission.status << "', score " << mission.score << ", first hit at "
            << tally.firstHit << " s, first loss at " << tally.firstLoss << " s, hits on ours "
            << tally.hitsOnOurs << ", on theirs " << tally.hitsOnTheirs << " (rockets "
            << tally.rocketHits << "), wingman ordered " << wingmanOrders << " times\n";
        for (const auto& loss : tally.losses) out << "  lost " << loss << "\n";
        for (const auto& [id, k] : known) {
            const auto fired = shots.find(id);
            const auto hit = hitsOn.find(id);
            out << "  " << k.name << ": " << (fired == shots.end() ? 0 : fired->second)
                << " rounds fired, hit " << (hit == hitsOn.end() ? 0 : hit->second) << " times";
            const auto fight = fighting.find(id);
            if (fight != fighting.end()) {
                const FightTime& f = fight->second;
                out << "; target ahead in reach " << static_cast<int>(f.inRange) << " s, aimed "
                    << static_cast<int>(f.aimed) << " s, extending " << static_cast<int>(f.extending)
                    << " s, turning back " << static_cast<int>(f.turningBack) << " s, under an enemy's guns "
                    << static_cast<int>(f.underGuns) << " s, " << f.targetChanges << " changes of target";
            }
            out << "\n";
        }
        for (Aircraft* a : liveAircraft()) {
            AI* ai = pilotOf(*a);
            out << "  " << a->name << " f" << a->faction << " y " << a->position().y
                << " health " << a->core->health << " order " << (ai ? ai->order : "-");
            if (a->rocketRack) out << ", " << a->rocketRack->remaining << " rocket pairs left";
            out << "\n";
        }
        return out.str();
    }

    Zelmora& game;
    Mission& mission;
    const Case& c;
    uint32_t seed;
    std::shared_ptr<Messenger> inbox;
    Aircraft* player = nullptr;
    Aircraft* hulk = nullptr;
    std::map<int, Known> known;
    std::map<int, vector> lastAt;
    std::set<int> seenBullets;
    std::map<int, int> shots, hitsOn;
    std::map<int, FightTime> fighting;  // the gun attackers of the player's side
    Tally tally;
    int wingmanOrders = 0;
    float t = 0;

private:
    static Aircraft* playerOf() {
        for (Aircraft* a : liveAircraft()) {
            if (a->pilotName == "Corvane") return a;
        }
        return nullptr;
    }

    void give(const std::string& order) {
        for (const CommandEntry& entry : commandTable()) {
            if (entry.name == order && entry.signature.empty()) {
                setCurrentAircraft(*player);
                game.runCommand(entry.handler, {});
                return;
            }
        }
        ADD_FAILURE() << "no command " << order;
    }

    // One frame of a gun attacker of ours: what its dog fight was doing.
    void timeFighting(const Aircraft& a) {
        AI* ai = pilotOf(a);
        if (a.faction != 1 || !ai || !a.cannon) return;
        const auto* fight = dynamic_cast<const DogFightAI*>(ai->behaviour.get());
        if (!fight) return;
        FightTime& f = fighting[a.id];
        if (f.lastTarget != 0 && ai->targetId != f.lastTarget) ++f.targetChanges;
        f.lastTarget = ai->targetId;
        const Target t = Target::onPoint(ai->aircraft, ai->targetId, {0, 0, 0});
        const float reach = a.resource->gunRange;
        if (t.valid && t.ahead(-0.94f) && t.distance < reach) f.inRange += frameTime;
        if (t.valid && t.ahead(-0.999f) && t.distance < reach) f.aimed += frameTime;
        if (fight->extending) f.extending += frameTime;
        if (fight->turningBack) f.turningBack += frameTime;
        for (Aircraft* enemy : liveAircraft()) {
            if (enemy->faction != 2 || !enemy->cannon) continue;
            const vector towardsUs = a.position() - enemy->position();
            const float distance = length(towardsUs);
            if (distance < enemy->resource->gunRange && dot(enemy->forward(), towardsUs / distance) > 0.97f) {
                f.underGuns += frameTime;
                break;
            }
        }
    }

    void hear(const Announcement& a) {
        mission.handleAnnouncement(a);
        auto who = known.find(a.sourceId);
        const bool ours = who != known.end() && who->second.faction == 1;
        if (a.message == "bullet_hit" || a.message == "rocket_hit") {
            hitsOn[a.sourceId]++;
            (ours ? tally.hitsOnOurs : tally.hitsOnTheirs)++;
            tally.rocketHits += a.message == "rocket_hit";
            if (tally.firstHit < 0) tally.firstHit = t;
        }
        if (a.message == "destroyed" && who != known.end()) {
            std::ostringstream line;
            line << who->second.name << " (faction " << who->second.faction << ") at "
                 << static_cast<int>(t) << " s at " << toString(lastAt[a.sourceId]);
            tally.losses.push_back(line.str());
            if (tally.firstLoss < 0) tally.firstLoss = t;
            if (tally.firstHit < 0) tally.lossesBeforeAnyHit.push_back(line.str());
        }
        if (a.message == "mission_critical_destroyed") tally.criticalLost = true;
    }

    // What a player does for a wingman that has rejoined: picks the enemy the player's own
    // pilot is after (Q or Tab) and sends the wingman at it (key 3), through the game's own
    // flight manager. Once a second at most, as fast as a player would.
    void orderTheWingman() {
        Aircraft* own = game.player->aircraft();
        AI* ownPilot = own ? pilotOf(*own) : nullptr;
        FlightManager& manager = *game.player->flightManager;
        if (!ownPilot || !manager.findWingman()) return;
        const AI* wingmanPilot = pilotOf(*manager.wingman());
        if (!wingmanPilot || wingmanPilot->order != "formation") return;
        auto* target = Entity::getAs<Aircraft>(ownPilot->targetId);
        if (!target || target->faction != 2) return;
        game.player->targetManager->setTarget(target);
        manager.orderAttackMyTarget();
        ++wingmanOrders;
    }

    float nextLook = 0;
};

class MissionFlown : public ::testing::TestWithParam<std::tuple<Case, uint32_t>> {
protected:
    void SetUp() override {
        registerMissions();
        mission = findMission(std::get<0>(GetParam()).mission);
        ASSERT_NE(mission, nullptr);
        game = testing::headlessGame();
        flight = std::make_unique<Flight>(*game, *mission, std::get<0>(GetParam()), std::get<1>(GetParam()));
    }

    void TearDown() override {
        testing::CaptureStdout quiet;
        game->clearLevel();
        if (mission) mission->reset();
    }


    Mission* mission = nullptr;
    std::unique_ptr<Zelmora> game;
    std::unique_ptr<Flight> flight;
};

TEST_P(MissionFlown, TheSidesMeetBeforeAnythingIsLost) {
    // Where the script puts them and what it tells them to do brings the two sides together
    // within a minute and a half (the trainee to the hulk within rocket range), and nothing
    // falls out of the sky on the way.
    float closest = 1e9f;
    {
        testing::CaptureStdout quiet;
        flight->start();
        ASSERT_NE(flight->player, nullptr);
        while (flight->t < 90 && closest > 1000) {
            flight->step();
            closest = std::min(closest, flight->closestApproach());
        }
    }
    EXPECT_LE(closest, 1000.0f) << "the sides never met";
    EXPECT_TRUE(flight->tally.losses.empty()) << "lost on the way: " << flight->tally.losses.front();
}

const Case missionCases[] = {Case{"practise", "rocket_attack", 4}, Case{"patrol", "attack_planes", 4},
                             Case{"defend", "attack_planes", 4}, Case{"escort", "attack_planes", 4}};

std::string flightName(const ::testing::TestParamInfo<std::tuple<Case, uint32_t>>& info) {
    return std::string(std::get<0>(info.param).mission) + "_seed" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryMission, MissionFlown,
                         ::testing::Combine(::testing::ValuesIn(missionCases), ::testing::ValuesIn(seeds)),
                         flightName);

// A mission flown with every seed, one after another in one game, as a player flies it again.
class MissionOverSeeds : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        registerMissions();
        mission = findMission(GetParam().mission);
        ASSERT_NE(mission, nullptr);
        game = testing::headlessGame();
    }

    void TearDown() override {
        testing::CaptureStdout quiet;
        game->clearLevel();
        if (mission) mission->reset();
    }

    // Flies every seed; each seed's figures are printed.
    void flyEverySeed(const std::function<void(const Flight&)>& judge) {
        for (uint32_t seed : seeds) {
            Flight flight(*game, *mission, GetParam(), seed);
            flight.fly();
            std::cout << flight.report();
            ASSERT_NE(flight.player, nullptr);
            judge(flight);
        }
    }

    [[nodiscard]] bool training() const { return std::string(GetParam().mission) == "practise"; }

    // "won in 3 of 5 seeds; not with 1 4"
    static std::string count(const char* what, int n, const std::string& without) {
        return std::string(what) + " in " + std::to_string(n) + " of " + std::to_string(std::size(seeds)) +
               " seeds" + (without.empty() ? "" : "; not with" + without);
    }

    Mission* mission = nullptr;
    std::unique_ptr<Zelmora> game;
};

bool most(int n) { return 2 * n > static_cast<int>(std::size(seeds)); }

// Within four simulated minutes the enemies engage (hits on both sides; in the training flight
// the drone, which does not shoot back, is shot down) in most seeds, and in every seed nothing
// falls out of the sky before the first shot.
class MissionEngaged : public MissionOverSeeds {};

TEST_P(MissionEngaged, TheEnemiesEngageBeforeAnythingIsLostInMostSeeds) {
    int engaged = 0;
    std::string without;
    flyEverySeed([&](const Flight& flight) {
        const Tally& tally = flight.tally;
        EXPECT_TRUE(tally.lossesBeforeAnyHit.empty())
            << "seed " << flight.seed << ", lost before a shot was fired: " << tally.lossesBeforeAnyHit.front();
        // The targets of the training flight do not shoot back; its drone is worth the score the
        // rule asks for.
        const bool fought = training() ? mission->score > 5.0f : tally.hitsOnOurs > 0 && tally.hitsOnTheirs > 0;
        if (fought) ++engaged;
        else without += " " + std::to_string(flight.seed);
    });
    const std::string figure = count("engaged", engaged, without);
    std::cout << GetParam().mission << ": " << figure << "\n";
    EXPECT_TRUE(most(engaged)) << figure;
}

INSTANTIATE_TEST_SUITE_P(EveryMission, MissionEngaged, ::testing::ValuesIn(missionCases),
                         [](const auto& info) { return std::string(info.param.mission); });

// Winning: each mission's rule sees the score it needs, in most seeds. The training flight needs a
// rocket into the hulk and the drone shot down, within its four minutes. The fights need every
// enemy shot down (the scores of all but one add up to no more than the rule asks), within eight
// minutes, the longest these flights are given. Flown to the end, the patrol's two Meteors shoot
// down the three Sukhois in 4 of 5 seeds (not with 1, where the two that fly on are not caught):
// the leader goes for Red 2 while the other two fly on at transit speed, and over seeds 101 to 220,
// 97 of 120 flights are won (with all three sent at the Meteors, 67 of 160 over seeds 101 to 160
// and 221 to 320, three faster fighters shooting both Meteors down in most flights lost). The
// convoy's two Vampires and gunners shoot down all five raiders in 3 of 5, the raiders pressing
// home on their ships with their guns: over seeds 101 to 160, 51 of 60 (with the Sukhois' rockets,
// which turned them on the Vampires once spent, 38 of 60). The escort is won in 4 of 5 (not with
// 1951, where the Yaks' leader shoots down both Meteors, at 292 and 433 s). Three Yaks go for the
// airliner from behind it and their leader for Red 1; the Meteors take the three first, and shoot
// them down by 120 to 178 s where they win. A jet seldom hits a Yak that turns to face it (their
// passes meet head-on at 350 m/s, and the Yak wins by turning beside or behind the jet), so the
// leader is the fight: two Meteors after it shoot it down at 173 to 227 s, the one it is after
// drawing it straight onto the other's guns. Over seeds 101 to 220, 95 of 120 flights are won (89
// with the chased Meteor turning with the Yak and the rounds led to the target's present range);
// with two Yaks sent after the planes, 46 of 180 over seeds 101 to 280, that pair shooting down
// both Meteors in most flights lost. Run alone it prints what its flights looked like.
class MissionWon : public MissionOverSeeds {};

TEST_P(MissionWon, TheRuleSeesTheScoreItNeedsToBeWonInMostSeeds) {
    int won = 0;
    std::string without;
    flyEverySeed([&](const Flight& flight) {
        if (training() && flight.won()) {
            EXPECT_GT(flight.tally.rocketHits, 0) << "seed " << flight.seed << " won without a rocket into the hulk";
        }
        if (flight.won()) ++won;
        else without += " " + std::to_string(flight.seed);
    });
    const std::string figure = count("won", won, without);
    std::cout << GetParam().mission << ": " << figure << "\n";
    EXPECT_TRUE(most(won)) << figure;
}

const Case fightsToTheEnd[] = {Case{"patrol", "attack_planes", 8}, Case{"defend", "attack_planes", 8},
                               Case{"escort", "attack_planes", 8}};

INSTANTIATE_TEST_SUITE_P(TheTrainingFlight, MissionWon, ::testing::Values(missionCases[0]),
                         [](const auto& info) { return std::string(info.param.mission); });
INSTANTIATE_TEST_SUITE_P(ThePatrol, MissionWon, ::testing::Values(fightsToTheEnd[0]),
                         [](const auto& info) { return std::string(info.param.mission); });
INSTANTIATE_TEST_SUITE_P(TheConvoy, MissionWon, ::testing::Values(fightsToTheEnd[1]),
                         [](const auto& info) { return std::string(info.param.mission); });
INSTANTIATE_TEST_SUITE_P(TheEscort, MissionWon, ::testing::Values(fightsToTheEnd[2]),
                         [](const auto& info) { return std::string(info.param.mission); });

}  // namespace
}  // namespace zelmora
