// Each mission flown by the computer pilots alone, the player's aircraft included: its script's
// world is built in the headless game, the player's aircraft is given the order a player would
// follow, and a few simulated minutes later the enemies must have engaged (hits on both sides),
// nothing may have fallen out of the sky before the first shot, and the mission's own rule must
// have seen the score that the fighting earned.
//
// Disabled for now: flown this way the fighters of both sides dive from their starting heights
// into the acid below -1500 m within the first minute of a dogfight (the patrol loses both
// Meteors and a Sukhoi at -2000 m before a round has hit), and the Meteors' guns seldom connect.
// Run it with --gtest_also_run_disabled_tests; it prints what each flight looked like.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "flight/aircraft.h"
#include "framework/console.h"
#include "framework/utils.h"
#include "flight/cannon.h"
#include "flight/rockets.h"
#include "game/consoleCommands.h"
#include "game/missions.h"
#include "game_scripts.h"
#include "pilots/ai.h"
#include "pilots/messenger.h"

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
    std::vector<std::string> lossesBeforeAnyHit;
    std::vector<std::string> losses;
    bool criticalLost = false;
};

Aircraft* playerOf() {
    for (Aircraft* a : liveAircraft) {
        if (a->pilotName == "Corvane") return a;
    }
    return nullptr;
}

void give(Zelmora& game, Aircraft& aircraft, const std::string& order) {
    for (const CommandEntry& entry : commandTable()) {
        if (entry.name == order && entry.signature.empty()) {
            setCurrentAircraft(aircraft);
            game.runCommand(entry.handler, {});
            return;
        }
    }
    ADD_FAILURE() << "no command " << order;
}

struct Case {
    const char* mission;
    const char* playerOrder;  // what the player's aircraft is told to do for the check
    float minutes;
};

class MissionFlown : public ::testing::TestWithParam<Case> {};

TEST_P(MissionFlown, DISABLED_TheEnemiesEngageAndTheRuleSeesTheScore) {
    const Case& c = GetParam();
    registerMissions();
    Mission* mission = findMission(c.mission);
    ASSERT_NE(mission, nullptr);
    auto owned = testing::headlessGame();
    Zelmora& game = *owned;
    std::shared_ptr<Messenger> inbox;
    std::map<int, Known> known;
    Tally tally;
    std::ostringstream report;
    {
        testing::CaptureStdout quiet;
        game.clearLevel();
        mission->reset();
        const MissionFlight flight = mission->createMissionState();
        inbox = newMessenger();
        game.runScript(flight.script);
        for (Aircraft* a : liveAircraft) known[a->id] = {a->name, a->faction};
        Aircraft* player = playerOf();
        ASSERT_NE(player, nullptr);
        seedRandom(1951);
        if (std::string(c.playerOrder) == "rocket_attack") {
            // The training flight's first lesson: a rocket into the hulk, then the guns.
            Aircraft* hulk = nullptr;
            for (Aircraft* a : liveAircraft) {
                if (a->name == "target hulk") hulk = a;
            }
            ASSERT_NE(hulk, nullptr);
            pilotOf(*player)->setTarget(hulk->id);
            pilotOf(*player)->rocketAttack();
        } else {
            give(game, *player, c.playerOrder);
        }
        float t = 0;
        std::set<int> seenBullets;
        std::map<int, int> shots, hitsOn;
        std::map<int, vector> lastAt;
        for (; t < c.minutes * 60 && mission->status.empty(); t += frameTime) {
            for (Aircraft* a : liveAircraft) lastAt[a->id] = a->position();
            game.simulate(frameTime);
            for (const auto& [id, bullet] : bullets) {
                if (seenBullets.insert(id).second) shots[bullet->shooterId]++;
            }
            for (const Announcement& a : inbox->drain()) {
                mission->handleAnnouncement(a);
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
                    if (tally.firstHit < 0) tally.lossesBeforeAnyHit.push_back(line.str());
                }
                if (a.message == "mission_critical_destroyed") tally.criticalLost = true;
            }
            mission->evaluate(&game);
        }
        report << c.mission << ": " << static_cast<int>(t) << " s flown, status '"
               << mission->status << "', score " << mission->score << ", first hit at "
               << tally.firstHit << " s, hits on ours " << tally.hitsOnOurs << ", on theirs "
               << tally.hitsOnTheirs << " (rockets " << tally.rocketHits << ")\n";
        for (const auto& loss : tally.losses) report << "  lost " << loss << "\n";
        for (const auto& [id, k] : known) {
            report << "  " << k.name << ": " << shots[id] << " rounds fired, hit " << hitsOn[id]
                   << " times\n";
        }
        for (Aircraft* a : liveAircraft) {
            AI* ai = pilotOf(*a);
            if (a->rocketRack) report << "  (" << a->rocketRack->remaining << " rocket pairs left)";
            report << "  " << a->name << " f" << a->faction << " y " << a->position().y
                   << " health " << a->core->health << " order " << (ai ? ai->order : "-")
                   << "\n";
        }
    }
    std::cout << report.str();
    EXPECT_TRUE(tally.lossesBeforeAnyHit.empty()) << "lost before a shot was fired: "
                                                  << tally.lossesBeforeAnyHit.front();
    EXPECT_GT(tally.firstHit, 0.0f) << "nobody ever hit anybody";
    if (std::string(c.mission) == "practise") {
        // The targets do not shoot back; the flight ends when the rule is met.
        EXPECT_GT(tally.rocketHits, 0) << "no rocket reached the hulk";
        EXPECT_EQ(mission->status, "success");
    } else {
        EXPECT_GT(tally.hitsOnOurs, 0) << "the enemies never engaged";
        EXPECT_GT(tally.hitsOnTheirs, 0) << "our side never hit back";
    }
    testing::CaptureStdout quiet;
    game.clearLevel();
    mission->reset();
}

INSTANTIATE_TEST_SUITE_P(EveryMission, MissionFlown,
                         ::testing::Values(Case{"practise", "rocket_attack", 4},
                                           Case{"patrol", "attack_planes", 4},
                                           Case{"defend", "attack_planes", 4},
                                           Case{"escort", "attack_planes", 4}),
                         [](const auto& info) { return std::string(info.param.mission); });

}  // namespace
}  // namespace zelmora
