#include "pilots/flightManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/rockets.h"
#include "framework/messenger.h"
#include "framework/sound.h"
#include "framework/textOverlay.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"
#include "pilots/radio.h"
#include "pilots/targetManager.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

constexpr float frameTime = 1.0f / 64;

// The player's aircraft P heading +X with its wingman W 300 m behind, both of faction 1.
class FlightManagerTest : public ::testing::Test {
protected:
    FlightManagerTest() {
        radioMessages.clear();
        squelchStarted = false;
        player.setAircraft(own);
        PilotWorld::pilot(own).wingmanId = w->id;
        // The first scan happens at once; nothing new is in range after it.
        flight().update(0);
        radioMessages.clear();
    }

    FlightManager& flight() { return *player.flightManager; }
    AI& wingmanPilot() { return PilotWorld::pilot(w); }
    // Every radio line said since the last call.
    std::vector<std::string> heard() {
        std::vector<std::string> lines;
        for (const RadioMessage& m : radioMessages) lines.push_back(m.text);
        radioMessages.clear();
        squelchStarted = false;
        return lines;
    }
    Aircraft* ship(int faction, vector at) {
        return world.fighter(faction, at, {1, 0, 0}, 20, 0.5f, "gasbag (0 2 0) 500 3\n");
    }

    PilotWorld world;
    Player player;
    Aircraft* own = world.fighter(1, {0, 1000, 0}, {1, 0, 0});
    Aircraft* w = world.fighter(1, {-300, 1000, 0}, {1, 0, 0});
};

using Lines = std::vector<std::string>;

TEST_F(FlightManagerTest, WaitAndFormationAnswerOnceThenSayTheyAlreadyDo) {
    flight().orderWait();
    EXPECT_EQ(wingmanPilot().order, "wait");
    flight().orderWait();
    flight().orderFormation();
    EXPECT_EQ(wingmanPilot().order, "formation");
    EXPECT_EQ(wingmanPilot().targetId, 0);
    flight().orderFormation();
    EXPECT_EQ(heard(), (Lines{" (Red 2): Got you, standing by.", " (Red 2): Still waiting.",
                              " (Red 2): Joining formation.", " (Red 2): Keeping formation."}));
}

TEST_F(FlightManagerTest, TheWingmansPilotNameLeadsItsLines) {
    w->pilotName = "Kess";
    flight().orderFormation();
    EXPECT_EQ(heard(), Lines{"Kess (Red 2): Joining formation."});
}

TEST_F(FlightManagerTest, AttackMyTargetTakesOnlyALiveEnemy) {
    Aircraft* friendly = world.fighter(1, {500, 1000, 0}, {1, 0, 0});
    Aircraft* gone = world.fighter(2, {600, 1000, 0}, {1, 0, 0});
    gone->disable();
    flight().orderFormation();
    heard();
    for (Aircraft* t : {static_cast<Aircraft*>(nullptr), friendly, gone}) {
        player.targetManager->setTarget(t);
        flight().orderAttackMyTarget();
        EXPECT_EQ(wingmanPilot().order, "formation");
        EXPECT_EQ(heard(), Lines{});
    }
}

TEST_F(FlightManagerTest, AnAirshipGetsRocketsOnlyWhenTheWingmanHasThem) {
    Aircraft* bandit = world.fighter(2, {800, 1000, 0}, {1, 0, 0});
    Aircraft* airship = ship(2, {900, 1100, 0});
    struct Case {
        const char* name;
        Aircraft* target;
        int rockets;  // pairs on the wingman's rack, -1 for no rack
        const char* order;
    } cases[] = {
        {"a plane: guns", bandit, 2, "attack_target"},
        {"an airship, rockets loaded: rockets", airship, 2, "rocket_attack_target"},
        {"an airship, rack empty: guns", airship, 0, "attack_target"},
        {"an airship, no rack: guns", airship, -1, "attack_target"},
    };
    // A wingman with a rack of rockets.
    w = world.fighter(1, {-300, 1000, 0}, {1, 0, 0}, 90, 0.5f, "rocket (-1 0 0) 2 (0 -0.6 6) (0 -0.6 5)\n");
    PilotWorld::pilot(own).wingmanId = w->id;
    ASSERT_NE(w->rocketRack, nullptr);
    for (const Case& c : cases) {
        if (c.rockets < 0) w->rocketRack.reset();
        if (w->rocketRack) w->rocketRack->remaining = c.rockets;
        player.targetManager->setTarget(c.target);
        flight().orderAttackMyTarget();
        EXPECT_EQ(wingmanPilot().order, c.order) << c.name;
        EXPECT_EQ(wingmanPilot().targetId, c.target->id) << c.name;
        EXPECT_EQ(heard(), Lines{" (Red 2): Attacking your target."}) << c.name;
    }
}

TEST_F(FlightManagerTest, TheWingmanAnswersHitsAndItsTargetsEnd) {
    Aircraft* bandit = world.fighter(2, {800, 1000, 0}, {1, 0, 0});
    wingmanPilot().setTarget(bandit->id);
    wingmanPilot().timeSinceHitReport = 10;
    for (int i = 0; i < 3; ++i) announce(w->id, "bullet_hit");
    announce(own->id, "bullet_hit");
    announce(bandit->id, "damaged");
    announce(bandit->id, "going_down", 0, 50);
    announce(bandit->id, "destroyed", 0, 50);
    flight().update(frameTime);
    EXPECT_EQ(heard(), (Lines{" (Red 2): I'm hit!", " (Red 2): He's going down.", " (Red 2): Got him."}));
    EXPECT_TRUE(flight().messenger->inbox.empty());
    // Within 4 s of the last report a hit is not reported again.
    wingmanPilot().timeSinceHitReport = 3.9f;
    announce(w->id, "bullet_hit");
    flight().update(frameTime);
    EXPECT_EQ(heard(), Lines{});
}

TEST_F(FlightManagerTest, AWingmanWhoLostItsTargetRejoins) {
    wingmanPilot().attack();
    wingmanPilot().setTarget(0);
    wingmanPilot().order = "choose_enemy_plane";
    flight().update(frameTime);
    EXPECT_EQ(wingmanPilot().order, "formation");
    EXPECT_EQ(heard(), Lines{" (Red 2): Joining formation."});
}

TEST_F(FlightManagerTest, TheInboxIsReadAlsoWithoutAWingman) {
    PilotWorld::pilot(own).wingmanId = 0;
    Aircraft* bandit = world.fighter(2, {800, 1000, 0}, {1, 0, 0});
    announce(bandit->id, "destroyed");
    flight().update(frameTime);
    EXPECT_TRUE(flight().messenger->inbox.empty());
    // A wingman who joins later hears nothing stale.
    PilotWorld::pilot(own).wingmanId = w->id;
    wingmanPilot().setTarget(bandit->id);
    flight().update(frameTime);
    EXPECT_EQ(heard(), Lines{});
}

TEST_F(FlightManagerTest, AResetOutsideALevelClearLeavesNoInboxBehind) {
    const size_t before = messengerCount();
    for (int i = 0; i < 5; ++i) player.setAircraft(own);
    EXPECT_EQ(messengerCount(), before);
}

TEST_F(FlightManagerTest, NewEnemiesInRangeAreCalledOutOnceWithOneClick) {
    ship(2, {0, 1000, -1000});
    world.fighter(2, {1000, 1600, 1000}, {1, 0, 0});
    world.fighter(2, {6000, 1000, 0}, {1, 0, 0});  // too far
    world.fighter(1, {500, 1000, 0}, {1, 0, 0});   // a friend
    const size_t sounds = liveSoundCount();
    flight().scanForBandits();
    EXPECT_EQ(heard(), (Lines{" (Red 2): Airship, left, 9 o'clock.", " (Red 2): Bandit, right, 2 o'clock high."}));
    EXPECT_EQ(liveSoundCount(), sounds + 1);
    flight().scanForBandits();
    EXPECT_EQ(heard(), Lines{});
}

TEST_F(FlightManagerTest, AnEnemySeenWithoutAWingmanIsNeverCalledOut) {
    PilotWorld::pilot(own).wingmanId = 0;
    world.fighter(2, {1000, 1000, 0}, {1, 0, 0});
    flight().scanForBandits();
    PilotWorld::pilot(own).wingmanId = w->id;
    flight().scanForBandits();
    EXPECT_EQ(heard(), Lines{});
}

TEST_F(FlightManagerTest, ScansComeOneToTwoSecondsApart) {
    flight().scanTimer = -1;
    flight().update(0);
    EXPECT_GE(flight().scanTimer, 1);
    EXPECT_LE(flight().scanTimer, 2);
}

TEST_F(FlightManagerTest, ThePanelShowsTheWingmanAndGoesEmptyWithoutOne) {
    flight().orderFormation();
    TextOverlay panel;
    flight().updatePanel(panel);
    EXPECT_EQ(panel.text, "Red 2\n" + wingmanPilot().statusText + "\n300 yards\n6 o'clock");
    w->disable();
    flight().updatePanel(panel);
    EXPECT_EQ(panel.text, "");
    // A reset forgets the wingman: nothing of the last level is read.
    player.reset();
    EXPECT_EQ(flight().wingmanId, 0);
    EXPECT_EQ(flight().wingman(), nullptr);
}

}  // namespace
}  // namespace zelmora
