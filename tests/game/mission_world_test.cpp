// What each mission's script builds is what its briefing promises and its rule needs: the
// player's aircraft and wingman with the briefing's names, the named airships, enemies of the
// other side whose scores make the rule reachable but not by a single kill, the aircraft the
// mission must not lose marked so, friends worth nothing, an order for every computer pilot, and
// every aircraft in clear air above the islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/undercarriage.h"
#include "framework/log.h"
#include "framework/physics.h"
#include "game/missions.h"
#include "game_scripts.h"
#include "pilots/ai.h"

namespace zelmora {
namespace {

struct Expected {
    const char* mission;
    const char* playerType;  // the type's `name`
    const char* playerName;
    const char* wingmanPilot;  // empty: no wingman
    const char* enemyType;     // every enemy's type
    float threshold;           // the rule's score
    std::vector<std::string> friends;   // named aircraft of the player's side
    std::vector<std::string> critical;  // the ones whose loss fails the mission
};

const Expected missions[] = {
    {"practise", "Vampire", "Blue 1", "", "Yak", 5, {"Boadicea"}, {}},
    {"patrol", "Meteor", "Red 1", "Dunmarrow", "Sukhoi", 35, {}, {}},
    {"defend", "Vampire", "Red 1", "Ellstrop", "", 75,
     {"Boadicea", "Perelandra", "Port of Leith", "Phaeton", "Empress"},
     {"Boadicea", "Perelandra", "Port of Leith", "Phaeton", "Empress"}},
    {"escort", "Meteor", "Red 1", "Dunmarrow", "", 55, {"Tavorenga One"}, {"Tavorenga One"}},
};

Aircraft* named(const std::string& name) {
    for (Aircraft* a : liveAircraft()) {
        if (a->name == name) return a;
    }
    return nullptr;
}

class MissionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        registerMissions();
        game = testing::headlessGame();
    }
    void TearDown() override {
        testing::CaptureStdout quiet;
        game->clearLevel();
    }
    void build(const Mission& mission) {
        testing::CaptureStdout quiet;
        game->clearLevel();
        game->runScript(mission.script);
    }
    std::unique_ptr<Zelmora> game;
};

TEST_F(MissionWorld, EachMissionBuildsWhatItsBriefingAndRuleNeed) {
    for (const Expected& e : missions) {
        SCOPED_TRACE(e.mission);
        Mission* mission = findMission(e.mission);
        ASSERT_NE(mission, nullptr);
        build(*mission);

        Aircraft* player = named(e.playerName);
        ASSERT_NE(player, nullptr) << "no " << e.playerName;
        EXPECT_EQ(player->resource->name, e.playerType);
        EXPECT_EQ(player->pilotName, "Corvane");
        EXPECT_EQ(player->faction, 1);
        if (std::string(e.wingmanPilot).empty()) {
            EXPECT_EQ(pilotOf(*player)->wingmanId, 0);
        } else {
            Aircraft* wingman = named("Red 2");
            ASSERT_NE(wingman, nullptr);
            EXPECT_EQ(wingman->pilotName, e.wingmanPilot);
            EXPECT_EQ(wingman->resource->name, e.playerType);
            EXPECT_EQ(wingman->faction, 1);
            EXPECT_EQ(pilotOf(*wingman)->order, "formation");
            EXPECT_EQ(pilotOf(*player)->wingmanId, wingman->id) << "not the player's wingman";
        }
        for (const std::string& name : e.friends) {
            Aircraft* a = named(name);
            ASSERT_NE(a, nullptr) << "no " << name;
            EXPECT_EQ(a->faction, 1) << name;
        }
        for (const std::string& name : e.critical) {
            ASSERT_NE(named(name), nullptr) << name;
            EXPECT_TRUE(named(name)->missionCritical) << name;
        }

        float enemyScore = 0, bestSingle = 0;
        int enemies = 0;
        for (Aircraft* a : liveAircraft()) {
            SCOPED_TRACE(a->name);
            const bool listed = std::count(e.critical.begin(), e.critical.end(), a->name) > 0;
            EXPECT_EQ(a->missionCritical, listed);
            if (a->faction == 2) {
                ++enemies;
                enemyScore += a->score;
                bestSingle = std::max(bestSingle, a->score);
                if (std::string(e.enemyType).size()) {
                    EXPECT_EQ(a->resource->name, e.enemyType);
                }
            } else {
                // Every side's losses count towards the score.
                EXPECT_EQ(a->score, 0.0f) << "a friend or a neutral with a score";
            }
            EXPECT_TRUE(a->faction == 1 || a->faction == 2 || a->name == "target hulk")
                << "faction " << a->faction;
            // Every computer pilot has been told what to do; the player's is the player.
            if (a != player) {
                ASSERT_NE(pilotOf(*a), nullptr);
                EXPECT_TRUE(pilotOf(*a)->active) << "a computer pilot without an order";
                EXPECT_FALSE(pilotOf(*a)->order.empty());
            } else {
                EXPECT_FALSE(pilotOf(*a)->active) << "the player's aircraft was given an order";
            }
        }
        EXPECT_GT(enemies, 0);
        EXPECT_GT(enemyScore, e.threshold) << "the rule cannot be met";
        if (std::string(e.mission) == "practise") {
            // The drone's fall is the score; the hulk only has to take a rocket.
            ASSERT_NE(named("target drone"), nullptr);
            EXPECT_GT(named("target drone")->score, e.threshold);
            ASSERT_NE(named("target hulk"), nullptr);
            EXPECT_LE(named("target hulk")->score, e.threshold);
        } else {
            EXPECT_LE(bestSingle, e.threshold) << "one kill wins the mission";
            EXPECT_GE(enemies, 2);
        }
    }
}

TEST_F(MissionWorld, TheConvoyFliesAsTheBoardDrawsIt) {
    // The board: the convoy heads left (west), two abreast, Perelandra and Port of Leith in the
    // lead, Phaeton and Empress next, Boadicea at the tail; the Vampires behind her; the raiders
    // come from the lower left (the southwest), on the convoy's left front.
    Mission* mission = findMission("defend");
    ASSERT_NE(mission, nullptr);
    build(*mission);
    Aircraft* tail = named("Boadicea");
    ASSERT_NE(tail, nullptr);
    const vector forward = tail->horizontalForward();
    const vector right = normalize(cross(forward, vector(0, 1, 0)));
    auto ahead = [&](const char* name) {
        Aircraft* a = named(name);
        EXPECT_NE(a, nullptr) << name;
        return a ? dot(a->position() - tail->position(), forward) : 0.0f;
    };
    auto toTheRight = [&](const char* name) {
        Aircraft* a = named(name);
        return a ? dot(a->position() - tail->position(), right) : 0.0f;
    };
    for (const char* ship : {"Perelandra", "Port of Leith", "Phaeton", "Empress"}) {
        SCOPED_TRACE(ship);
        EXPECT_GT(dot(named(ship)->horizontalForward(), forward), 0.99f) << "not in line";
    }
    EXPECT_GT(ahead("Phaeton"), 200.0f);
    EXPECT_GT(ahead("Empress"), 200.0f);
    EXPECT_GT(ahead("Perelandra"), ahead("Phaeton") + 200.0f);
    EXPECT_GT(ahead("Port of Leith"), ahead("Empress") + 200.0f);
    EXPECT_GT(toTheRight("Perelandra"), toTheRight("Port of Leith"));
    EXPECT_GT(toTheRight("Phaeton"), toTheRight("Empress"));
    EXPECT_LT(ahead("Red 1"), 0.0f);
    EXPECT_LT(ahead("Red 2"), 0.0f);
    int raiders = 0;
    for (Aircraft* a : liveAircraft()) {
        if (a->faction != 2) continue;
        ++raiders;
        SCOPED_TRACE(a->name);
        const vector d = a->position() - tail->position();
        EXPECT_LT(dot(d, right), -2000.0f) << "not on the convoy's left";
        EXPECT_GT(dot(d, forward), ahead("Perelandra")) << "not ahead of the convoy";
    }
    EXPECT_EQ(raiders, 5);
}

TEST_F(MissionWorld, TheFlyByPassesClearOfTheIntrosWorld) {
    // The title's two Meteors fly straight along -x at 150 m from x = 300, at z = -25 and -10,
    // for as long as the fly-by lasts: nothing the intro builds may stand in their way.
    {
        testing::CaptureStdout quiet;
        game->clearLevel();
        game->runScript("intro");
    }
    ASSERT_FALSE(islands().empty());
    const float length = 8000, meteorRadius = 8;
    std::unique_ptr<Geom> ray = Geom::ray(nullptr, length);
    for (float z : {-25.0f, -10.0f}) {
        for (vector offset : {vector(0, 0, 0), vector(0, meteorRadius, 0), vector(0, -meteorRadius, 0),
                              vector(0, 0, meteorRadius), vector(0, 0, -meteorRadius)}) {
            const vector start = vector(300, 150, z) + offset;
            ray->setRay(start, start + vector(-length, 0, 0));
            for (const auto& [id, island] : islands()) {
                ASSERT_NE(island->geom, nullptr);
                EXPECT_TRUE(collideGeoms(*ray, *island->geom, 1).empty())
                    << "an island at " << toString(island->position()) << " in the way of "
                    << toString(start);
            }
            for (Aircraft* a : liveAircraft()) {
                const vector d = a->position() - start;
                EXPECT_GT(std::hypot(d.y, d.z), a->radius) << a->name << " in the way";
            }
        }
    }
}

TEST_F(MissionWorld, TheTrainingTargetsStayOnTheTrainingGround) {
    // Four minutes after the start the drone still circles near where it began, at its height,
    // and out of reach of Boadicea's gunners, and the hulk has drifted no further than a trainee
    // can follow; the player's Vampire is on the autopilot meanwhile.
    Mission* mission = findMission("practise");
    ASSERT_NE(mission, nullptr);
    build(*mission);
    Aircraft* drone = named("target drone");
    Aircraft* hulk = named("target hulk");
    Aircraft* player = named("Blue 1");
    Aircraft* boadicea = named("Boadicea");
    ASSERT_TRUE(drone && hulk && player && boadicea);
    pilotOf(*player)->autopilot();
    const vector droneStart = drone->position(), hulkStart = hulk->position();
    float droneFarthest = 0, hulkFarthest = 0, droneLow = 1e9f, droneHigh = -1e9f;
    float droneFromBoadicea = 1e9f;
    {
        testing::CaptureStdout quiet;
        for (float t = 0; t < 240; t += 1.0f / 50) {
            game->simulate(1.0f / 50);
            ASSERT_TRUE(drone->alive && hulk->alive);
            game->removeDead();
            const vector d = drone->position() - droneStart, h = hulk->position() - hulkStart;
            droneFarthest = std::max(droneFarthest, std::hypot(d.x, d.z));
            hulkFarthest = std::max(hulkFarthest, std::hypot(h.x, h.z));
            droneFromBoadicea =
                std::min(droneFromBoadicea, length(drone->position() - boadicea->position()));
            if (t > 30) {
                droneLow = std::min(droneLow, drone->position().y);
                droneHigh = std::max(droneHigh, drone->position().y);
            }
        }
    }
    EXPECT_LT(droneFarthest, 5000.0f) << "the drone flew off";
    EXPECT_GT(droneFarthest, 1000.0f) << "the drone does not fly a circle";
    EXPECT_GT(droneLow, 700.0f);
    EXPECT_LT(droneHigh, 900.0f);
    EXPECT_LT(hulkFarthest, 3500.0f) << "the hulk sailed off";
    EXPECT_GT(hulk->position().y, 450.0f) << "the hulk sinks towards the islands";
    // Her turrets reach 800 m or so: the drone is the trainee's to shoot down.
    EXPECT_GT(droneFromBoadicea, 2000.0f) << "Boadicea's gunners can reach the drone";
    EXPECT_GT(boadicea->position().y, 550.0f);
}

TEST_F(MissionWorld, TheIslandsOfTheWorldStandApart) {
    // Rock grown into rock would show as flickering faces where the two meshes cross.
    {
        testing::CaptureStdout quiet;
        game->clearLevel();
        game->runScript("world");
    }
    ASSERT_GE(islands().size(), 5u);
    for (const auto& [id, a] : islands()) {
        for (const auto& [otherId, b] : islands()) {
            if (otherId <= id) continue;
            EXPECT_TRUE(collideGeoms(*a->geom, *b->geom, 1).empty())
                << "islands at " << toString(a->position()) << " and " << toString(b->position());
        }
    }
}

TEST_F(MissionWorld, EveryAircraftStartsInClearAirAboveTheIslands) {
    for (const char* script : testing::gameScripts) {
        SCOPED_TRACE(script);
        {
            testing::CaptureStdout quiet;
            game->clearLevel();
            game->runScript(script);
        }
        for (Aircraft* a : liveAircraft()) {
            SCOPED_TRACE(a->name);
            const vector p = a->position();
            // Standing on its wheels on an island's top, or flying.
            if (a->undercarriage && a->undercarriage->lowered && a->forwardSpeed() < 1) {
                bool onTop = false;
                for (const auto& [id, island] : islands()) {
                    const vector d = p - island->position();
                    onTop |= std::hypot(d.x, d.z) < island->radius && d.y > 0 && d.y < 10;
                }
                EXPECT_TRUE(onTop) << "standing on nothing";
                continue;
            }
            EXPECT_GT(p.y, 250.0f) << "low over the cloud sea";
            EXPECT_LT(p.y, 3000.0f);
            EXPECT_GT(a->forwardSpeed(), a->resource->goingDownSpeed * 0.3f) << "hanging in the air";
            for (const auto& [id, island] : islands()) {
                const vector d = p - island->position();
                const float across = std::hypot(d.x, d.z);
                if (across < island->radius + a->radius) {
                    EXPECT_GT(d.y, a->radius + 100.0f) << "over an island too low";
                }
            }
            // The training Vampire hangs below Boadicea's envelope, inside its bounding sphere;
            // two aeroplanes must not start wing in wing.
            for (Aircraft* b : liveAircraft()) {
                if (a->aircraftType != "plane" || b->aircraftType != "plane") continue;
                if (b != a && length(b->position() - p) < a->radius + b->radius) {
                    ADD_FAILURE() << "overlaps " << b->name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zelmora
