/*
 * Puts pilots into small scenes and checks which order, status text, behaviour and target they end
 * up with. The fixture builds one world on first use and places aircraft in it; a test then takes
 * an aircraft's pilot, gives it an order or sets its fields by hand, runs an update and reads the
 * result. Pilots start inactive, so a test about flying or thinking first gives an order that
 * wakes them, such as autopilot or attack. Tests that count messages empty the world's inbox
 * beforehand, because all of a test's aircraft post to the same one.
 */
#include "pilots/ai.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "flight/rockets.h"
#include "pilots/avoidanceAI.h"
#include "pilots/pilot_world.h"
#include "pilots/variousAI.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

// A power of two, so that whole numbers of frames add up without rounding: 320 frames are exactly
// 5 s. The tests that stop right at a time limit rely on this.
constexpr float frameTime = 1.0f / 64.0f;

// A pilot that counts its re-thinks.
class CountingAI : public AI {
public:
    using AI::AI;
    // Notes the time first and then lets the real re-think run, so the intervals measured are
    // those of an ordinary pilot.
    void rethink(float dt) override {
        times.push_back(clock);
        AI::rethink(dt);
    }
    // Set by the test before each update; the pilot does not advance it, so a stale value would
    // give false gaps.
    float clock = 0;
    std::vector<float> times;
};

// A behaviour that only counts its updates.
class CountingBehaviour : public LowLevelAI {
public:
    using LowLevelAI::LowLevelAI;
    // Touches neither the controls nor rocketClock. When rocketClock moves in a test, the pilot
    // has therefore run the guns by a path other than this method.
    void update(float) override { ++updates; }
    int updates = 0;
};

class AITest : public ::testing::Test {
protected:
    // Goes through world(), so the world exists before the first aircraft is made. Without a
    // direction the aircraft flies along -X.
    Aircraft* at(int faction, vector p, vector dir = {-1, 0, 0}) {
        return world().fighter(faction, p, dir);
    }
    // Built only when asked for. EnemyChoice never calls this and makes its own worlds, so the two
    // kinds do not exist side by side.
    PilotWorld& world() {
        if (!flying) flying = std::make_unique<PilotWorld>();
        return *flying;
    }
    std::unique_ptr<PilotWorld> flying;
};

// One pilot takes all the orders in turn, so each check also shows that the new order displaced
// what the previous one left behind.
TEST_F(AITest, OrdersReplaceTheBehaviourAndWriteOrderAndStatus) {
    Aircraft* me = at(1, {0, 1000, 0});
    Aircraft* enemy = at(2, {-800, 1000, 0}, {1, 0, 0});
    AI& ai = PilotWorld::pilot(me);
    EXPECT_FALSE(ai.active);
    EXPECT_EQ(ai.order, "");
    EXPECT_EQ(ai.statusText, "");

    ai.waitFor(enemy->id);  // "wait" leaves an inactive pilot inactive
    EXPECT_EQ(ai.order, "wait");
    EXPECT_EQ(ai.statusText, "Waiting");
    EXPECT_FALSE(ai.active);
    EXPECT_NE(dynamic_cast<KeepOnBeamAI*>(ai.behaviour.get()), nullptr);

    ai.autopilot();
    EXPECT_EQ(ai.order, "autopilot");
    EXPECT_EQ(ai.statusText, "Autopilot");
    EXPECT_TRUE(ai.active);
    EXPECT_NE(dynamic_cast<AutopilotAI*>(ai.behaviour.get()), nullptr);
    // A cast also succeeds for a derived class, so the plain autopilot is only pinned down by
    // ruling out the airship one as well.
    EXPECT_EQ(dynamic_cast<AirshipAutopilotAI*>(ai.behaviour.get()), nullptr);

    ai.deactivate();
    EXPECT_FALSE(ai.active);
    // Deactivating stops the pilot but keeps the last order on record.
    EXPECT_EQ(ai.order, "autopilot");

    ai.simpleAutopilot(0.2f, 500, 0.7f, true);
    auto* simple = dynamic_cast<SimpleAutopilotAI*>(ai.behaviour.get());
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->bank, 0.2f);
    EXPECT_EQ(simple->altitude, 500.0f);
    EXPECT_EQ(simple->throttle, 0.7f);
    EXPECT_TRUE(simple->holdAltitude);
    EXPECT_EQ(ai.statusText, "Autopilot");
    EXPECT_TRUE(ai.active);

    ai.formation(enemy->id, {-40, 0, -40});
    EXPECT_EQ(ai.order, "formation");
    EXPECT_EQ(ai.statusText, "Keeping formation");
    EXPECT_NE(dynamic_cast<FormationAI*>(ai.behaviour.get()), nullptr);

    // The target has to be set before the attack order, since the status text takes in the
    // target's name when the order is given.
    ai.setTarget(enemy->id);
    ai.attack();
    EXPECT_EQ(ai.order, "attack_target");
    EXPECT_EQ(ai.statusText, "Attacking " + enemy->name);
    EXPECT_NE(dynamic_cast<DogFightAI*>(ai.behaviour.get()), nullptr);

    ai.rocketAttack();
    EXPECT_EQ(ai.order, "rocket_attack_target");
    EXPECT_EQ(ai.statusText, "Attacking " + enemy->name);
    EXPECT_NE(dynamic_cast<RocketAttackAI*>(ai.behaviour.get()), nullptr);

    // Id 0 stands for no target; the order is still accepted and the text shows question marks in
    // place of a name.
    ai.setTarget(0);
    ai.attack();
    EXPECT_EQ(ai.statusText, "Attacking ???");

    ai.goDown();
    EXPECT_EQ(ai.order, "go_down");
    EXPECT_EQ(ai.statusText, "(going down)");
    // Compares the exact type, because a dynamic_cast to LowLevelAI would accept every behaviour
    // derived from it.
    EXPECT_EQ(typeid(*ai.behaviour), typeid(LowLevelAI));
}

TEST_F(AITest, AnAirshipGetsTheAirshipAutopilot) {
    Aircraft* ship = createAircraft(world().resource(
        testing::fighterText(1) + "gasbag (0 2 0) 1000 5\n", "airship"));
    // Stops here if the aircraft is not classed as an airship, as the autopilot picked below would
    // then prove nothing.
    ASSERT_EQ(ship->aircraftType, "airship");
    PilotWorld::pilot(ship).autopilot();
    EXPECT_NE(dynamic_cast<AirshipAutopilotAI*>(PilotWorld::pilot(ship).behaviour.get()), nullptr);
}

// A pilot derived from AI is still found as one; a pilot of another kind, or none, is not.
TEST_F(AITest, ThePilotOfAnAircraftIsFoundWhateverItsKindOfAI) {
    // Derives from Pilot directly, so a lookup that took every Pilot for an AI would be caught.
    struct OtherPilot : Pilot {
        void update(float) override {}
        [[nodiscard]] bool announcedGoingDown() const override { return false; }
    };
    Aircraft* me = at(1, {0, 1000, 0});
    AI* plain = &PilotWorld::pilot(me);
    EXPECT_EQ(pilotOf(*me), plain);
    EXPECT_EQ(pilotOf(static_cast<const Entity&>(*me)), plain);
    auto counting = std::make_unique<CountingAI>(*me);
    // Taken before the move, which leaves counting empty. The assignment after it destroys the
    // first pilot, so plain must not be followed from then on.
    AI* derived = counting.get();
    me->ai = std::move(counting);
    EXPECT_EQ(pilotOf(*me), derived);
    me->ai = std::make_unique<OtherPilot>();
    EXPECT_EQ(pilotOf(*me), nullptr);
    me->ai.reset();
    EXPECT_EQ(pilotOf(*me), nullptr);
}

TEST_F(AITest, FirstActiveUpdateRethinksAtOnceThenEveryThreeToThreeAndAHalfSeconds) {
    // The interval between re-thinks is drawn at random; a fixed seed makes the run repeatable.
    seedRandom(2024);
    Aircraft* me = at(1, {0, 1000, 0});
    auto counting = std::make_unique<CountingAI>(*me);
    CountingAI& ai = *counting;
    me->ai = std::move(counting);
    ai.update(frameTime);
    EXPECT_TRUE(ai.times.empty()) << "an inactive pilot does not think";
    ai.autopilot();
    // 1920 frames, or 30 s. At the longest gap of about 3.52 s, eight gaps take some 28.1 s, so
    // nine re-thinks fit and the demand for eight below leaves one to spare.
    for (int i = 0; i < 64 * 30; ++i) {
        ai.clock = i * frameTime;
        ai.update(frameTime);
    }
    ASSERT_GE(ai.times.size(), 8u);
    EXPECT_EQ(ai.times.front(), 0.0f);
    for (size_t i = 1; i < ai.times.size(); ++i) {
        const float gap = ai.times[i] - ai.times[i - 1];
        EXPECT_GE(gap, 3.0f);
        // A re-think can only happen on a frame, so an interval that runs out between two frames
        // is seen up to one frame late.
        EXPECT_LE(gap, 3.5f + frameTime);
    }
}

TEST_F(AITest, LayersFlyInOrderAndTheGunsAlwaysRun) {
    Aircraft* me = at(1, {0, -900, 0});  // deep enough for climb to safety
    Aircraft* other = at(0, {-300, -900, 0}, {1, 0, 0});
    me->setSpeed(100);
    other->setSpeed(100);
    AI& ai = PilotWorld::pilot(me);
    ai.autopilot();
    // Far longer than the few frames flown here, so no re-think replaces the counting behaviour
    // put in below.
    ai.rethinkTimer = 100;
    auto counting = std::make_unique<CountingBehaviour>(ai);
    CountingBehaviour& behaviour = *counting;
    ai.behaviour = std::move(counting);

    // A head-on neighbour 1.4 s away: the reflex flies, nothing else does, the guns still tick.
    ai.neighbourIds = {other->id};
    // The neighbour list is filled by hand because updating the pilot runs no neighbour sweep.
    ai.update(frameTime);
    EXPECT_TRUE(ai.controlsTaken);
    EXPECT_EQ(ai.avoidance->threatId, other->id);
    // At -900 m the climb would have cause to engage; that it has not shows that the reflex comes
    // before it.
    EXPECT_FALSE(ai.climbToSafety->engaged);
    EXPECT_EQ(behaviour.updates, 0);
    EXPECT_FLOAT_EQ(behaviour.rocketClock, frameTime);

    // No neighbour: climb to safety takes over at -900 m.
    ai.neighbourIds.clear();
    ai.update(frameTime);
    EXPECT_TRUE(ai.controlsTaken);
    EXPECT_TRUE(ai.climbToSafety->engaged);
    EXPECT_EQ(behaviour.updates, 0);
    EXPECT_FLOAT_EQ(behaviour.rocketClock, 2 * frameTime);

    // Safe height: the behaviour flies (this one applies nothing).
    me->setPosition({0, 1000, 0});
    ai.update(frameTime);  // the frame that releases climb to safety is still flown by it
    ai.update(frameTime);
    EXPECT_FALSE(ai.climbToSafety->engaged);
    EXPECT_FALSE(ai.controlsTaken);
    // Two updates ran at the new height but only one reached the behaviour, the first having gone
    // to the climb.
    EXPECT_EQ(behaviour.updates, 1);
}

TEST_F(AITest, DeactivatedInTheMiddleOfABurstLetsGoOfTheTrigger) {
    Aircraft* me = at(1, {0, 1000, 0});
    Aircraft* enemy = at(2, {-500, 1000, 0});
    AI& ai = PilotWorld::pilot(me);
    ai.setTarget(enemy->id);
    ai.attack();
    ai.rethinkTimer = 100;
    // Starts a burst by hand, with half a second left to run. The re-think timer is held off so
    // that nothing else changes the attack meanwhile.
    ai.behaviour->firing = true;
    ai.behaviour->burstTimer = 0.5f;
    // A whole world frame, so that the pilot's wish to fire gets as far as the cannon.
    world().frame(1.0f / 64);
    ASSERT_TRUE(me->cannon->firing);
    ai.deactivate();  // the player takes over
    // Checked before another frame runs: deactivate itself has to release the cannon, because an
    // inactive pilot will not do it later.
    EXPECT_FALSE(me->cannon->firing);
    // One second, twice what was left of the burst, so a burst that had merely been paused would
    // show up again.
    for (int i = 0; i < 64; ++i) world().frame(1.0f / 64);
    EXPECT_FALSE(me->cannon->firing) << "nobody holds the trigger";
    EXPECT_EQ(ai.order, "attack_target");
}

// Holds the going-down conditions (sinking 1 m/s, yawing at 0.6 rad/s, 30 m/s forward) for
// `frames` frames, breaking them in the frames listed.
void fallFor(Aircraft* a, int frames, const std::set<int>& breaks = {},
             bool playerClears = false, bool onIsland = false) {
    AI& ai = PilotWorld::pilot(a);
    for (int i = 0; i < frames; ++i) {
        // Set afresh each frame so that the conditions hold exactly. A listed frame has no sink at
        // all, which is enough to break them.
        a->setVelocity({-30, breaks.count(i) ? 0.0f : -1.0f, 0});
        dBodySetAngularVel(a->body, 0, 0.6, 0);
        a->touchingIsland = onIsland;  // as an island's contacts of this frame leave it
        ai.update(frameTime);
        if (playerClears) ai.goingDown = false;  // as the player's update does for its aircraft
    }
}

int countWord(const std::vector<std::string>& words, const std::string& word) {
    return static_cast<int>(std::count(words.begin(), words.end(), word));
}

TEST_F(AITest, GoingDownIsAnnouncedOnceWithTheScoreWhichIsThenSpent) {
    Aircraft* me = at(2, {0, 1000, 0});
    me->score = 150;
    AI& ai = PilotWorld::pilot(me);
    ai.autopilot();
    // Reading the words also empties the inbox; this throws away what was posted while the scene
    // was set up.
    world().words();
    fallFor(me, 320);  // 5.0 s exactly: not yet more than 5
    EXPECT_EQ(countWord(world().words(), "going_down"), 0);
    EXPECT_FALSE(ai.goingDown);
    fallFor(me, 1);  // 5.016 s
    // Copies the messages without emptying the inbox, so that sender and value can be examined as
    // well as the word.
    const auto posted = world().inbox->inbox;
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front().message, "going_down");
    EXPECT_EQ(posted.front().sourceId, me->id);
    EXPECT_EQ(posted.front().value, 150.0f);
    // The score went out with the announcement. The destroyed message at the end must therefore
    // carry 0, or the same 150 would be counted twice.
    EXPECT_EQ(me->score, 0.0f);
    EXPECT_TRUE(ai.goingDown);
    EXPECT_TRUE(ai.announcedGoingDown());
    EXPECT_EQ(ai.order, "go_down");
    EXPECT_EQ(ai.statusText, "(going down)");
    world().words();
    fallFor(me, 128);
    EXPECT_EQ(countWord(world().words(), "going_down"), 0);
    // A later order lasts only for the frame it is given in.
    ai.autopilot();
    fallFor(me, 1);
    EXPECT_EQ(ai.order, "go_down");
    me->markDestroyed();
    const auto after = world().inbox->drain();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().message, "destroyed");
    EXPECT_EQ(after.front().value, 0.0f);
}

TEST_F(AITest, ABreakOfOneFrameStartsTheFiveSecondsOver) {
    Aircraft* me = at(2, {0, 1000, 0});
    PilotWorld::pilot(me).autopilot();
    world().words();
    // Frames 0 to 99 count, frame 100 breaks the fall, and frames 101 to 420 make 320 frames,
    // exactly 5 s and not yet more. Without the restart the announcement would have come long
    // before. The two frames after this pass the limit.
    fallFor(me, 321 + 100, {100});
    EXPECT_EQ(countWord(world().words(), "going_down"), 0);
    fallFor(me, 2);
    EXPECT_EQ(countWord(world().words(), "going_down"), 1);
}

TEST_F(AITest, ThePlayersAircraftOnAutopilotIsAnnouncedOnce) {
    Aircraft* me = at(1, {0, 1000, 0});
    me->score = 40;
    PilotWorld::pilot(me).autopilot();
    world().words();
    // Ten seconds with goingDown cleared after every frame, so that flag alone cannot be what
    // holds back a second announcement.
    fallFor(me, 64 * 10, {}, true);
    EXPECT_EQ(countWord(world().words(), "going_down"), 1);
}

TEST_F(AITest, AnUndamagedAircraftStandingOnAnIslandIsNotGivenUp) {
    // Flown into a rock, an aircraft slides and slews about slowly as one going down does; it
    // can still fly off again, but given up nothing would fly it and it would slide into the
    // acid unhurt. A damaged one on the rock is given up as before.
    struct Case { const char* what; bool onIsland, touchedFirst; float wingHealth; int announced; };
    // The second and fourth rows fall alike in the air and differ only in an earlier touch, so the
    // pilot has to remember the contact after it ends.
    const Case cases[] = {
        {"on an island, undamaged", true, true, 1.0f, 0},
        {"tumbling off the island it hit, undamaged", false, true, 1.0f, 0},
        {"on an island, a wing hit", true, true, 0.6f, 1},
        {"in the air, undamaged", false, false, 1.0f, 1},
    };
    for (const Case& c : cases) {
        Aircraft* me = at(2, {0, 1000, 0});
        (*me->components)[1].health = c.wingHealth;
        AI& ai = PilotWorld::pilot(me);
        ai.autopilot();
        world().words();
        // A single frame of contact is enough to be remembered through the six seconds that
        // follow.
        if (c.touchedFirst) fallFor(me, 1, {}, false, true);
        fallFor(me, 64 * 6, {}, false, c.onIsland);
        EXPECT_EQ(countWord(world().words(), "going_down"), c.announced) << c.what;
        EXPECT_EQ(ai.order, c.announced ? "go_down" : "autopilot") << c.what;
    }
    // Once it has flown fast again, a slow fall is a fall like any other.
    Aircraft* me = at(2, {0, 1000, 0});
    AI& ai = PilotWorld::pilot(me);
    ai.autopilot();
    fallFor(me, 1, {}, false, true);
    // One frame at 100 m/s ends the memory of the contact: the same undamaged fall that was
    // excused in the second row is now announced.
    me->setVelocity({-100, 0, 0});
    ai.update(frameTime);
    world().words();
    fallFor(me, 64 * 6);
    EXPECT_EQ(countWord(world().words(), "going_down"), 1);
}

TEST_F(AITest, InactivePilotsAreNotWatched) {
    Aircraft* me = at(1, {0, 1000, 0});
    world().words();
    fallFor(me, 64 * 10);
    EXPECT_EQ(countWord(world().words(), "going_down"), 0);
    // 640 frames add 10 s, which puts the starting value at 100.
    EXPECT_FLOAT_EQ(PilotWorld::pilot(me).timeSinceHitReport, 110.0f);  // it still ages
}

TEST_F(AITest, Factions) {
    struct Case { int ours, theirs; bool enemy, friendly; };
    // Faction 0 is nobody's enemy and a friend only to its own kind, so a pair can be neither;
    // isFriend is not the opposite of isEnemy.
    const Case cases[] = {
        {1, 2, true, false}, {2, 1, true, false}, {0, 1, false, false}, {0, 2, false, false},
        {1, 0, false, false}, {1, 1, false, true}, {2, 2, false, true}, {0, 0, false, true},
    };
    for (const Case& c : cases) {
        Aircraft* me = at(c.ours, {0, 1000, 0});
        Aircraft* other = at(c.theirs, {0, 1000, 100});
        EXPECT_EQ(PilotWorld::pilot(me).isEnemy(*other), c.enemy) << c.ours << " " << c.theirs;
        EXPECT_EQ(PilotWorld::pilot(me).isFriend(*other), c.friendly) << c.ours << " " << c.theirs;
    }
}

// Enemy choice from the aircraft at (0, 1000, 0) flying along world -X, faction 1.
struct Contact {
    vector position;
    vector heading;
    // Faction 2 is the enemy of the choosing pilot, so a scene names a faction only for friends
    // and neutrals.
    int faction = 2;
    bool airship = false;
    bool goingDown = false;
};
struct Scene {
    const char* what;
    std::vector<Contact> contacts;
    int current;               // index of the current target, -1 for none
    std::set<int> choices;     // indices that may be chosen; empty: none
};

TEST_F(AITest, EnemyChoice) {
    const vector east{1, 0, 0};  // behind us: flying away; ahead of us: coming our way
    const vector west{-1, 0, 0}; // our heading
    // Distances lie close to either side of the limits: 1600 m against a tail limit of 1500, and
    // 2999 against 3001 m. Where two indices are allowed the pick may fall on either; where one
    // is, it must win with every seed.
    const std::vector<Scene> scenes = {
        {"a plane 1000 m behind heading our way beats one 500 m ahead",
         {{{1000, 1000, 0}, west}, {{-500, 1000, 0}, east}}, -1, {0}},
        {"one behind flying away is no tail threat; both are near",
         {{{1000, 1000, 0}, east}, {{-500, 1000, 0}, east}}, -1, {0, 1}},
        {"a tail threat beyond 1500 m is only near",
         {{{1600, 1000, 0}, west}, {{-500, 1000, 0}, east}}, -1, {0, 1}},
        {"an enemy airship is never chosen for a plane",
         {{{-500, 1000, 0}, east, 2, true}}, -1, {}},
        {"friends and neutrals are not enemies",
         {{{-500, 1000, 0}, east, 1}, {{-600, 1000, 0}, east, 0}}, -1, {}},
        {"one going down is skipped", {{{-500, 1000, 0}, east, 2, false, true}}, -1, {}},
        {"a good current target stays against a nearer enemy",
         {{{-2000, 1000, 100}, east}, {{0, 1000, 400}, east}}, 0, {0}},
        {"a current target off the nose gives way to a near enemy",
         {{{0, 1000, 2000}, east}, {{-500, 1000, 0}, east}}, 0, {1}},
        {"a far current target stays when nothing is near",
         {{{4000, 1000, 0}, east}, {{-3500, 1000, 0}, east}}, 0, {0}},
        {"3001 m away is chosen when nothing nearer and no current target",
         {{{-3001, 1000, 0}, east}}, -1, {0}},
        {"3001 m away loses to one at 2999 m",
         {{{-3001, 1000, 0}, east}, {{0, 1000, 2999}, east}}, -1, {1}},
    };
    for (const Scene& scene : scenes) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(scene.what) + ", seed " + std::to_string(seed));
            seedRandom(seed);
            // A new world for each seed, so that no aircraft of an earlier scene can be chosen.
            PilotWorld fresh;
            Aircraft* me = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0});
            // Kept in the order of the contacts, so that a position in this list is the index used
            // by current and choices.
            std::vector<int> ids;
            for (const Contact& c : scene.contacts) {
                const std::string extra = c.airship ? "gasbag (0 2 0) 1000 5\n" : "";
                Aircraft* a = createAircraft(fresh.resource(
                    testing::fighterText(c.faction) + extra, c.airship ? "ship" : "fighter"));
                a->setPosition(c.position);
                a->setOrientation(c.heading, {0, 1, 0});
                PilotWorld::pilot(a).goingDown = c.goingDown;
                ids.push_back(a->id);
            }
            AI& ai = PilotWorld::pilot(me);
            ai.setTarget(scene.current >= 0 ? ids[scene.current] : 0);
            ai.chooseEnemy("plane");
            if (scene.choices.empty()) {
                EXPECT_EQ(ai.targetId, 0);
                continue;
            }
            const auto chosen = std::find(ids.begin(), ids.end(), ai.targetId);
            // Needed before the index is worked out: a target that is none of the contacts, or 0,
            // would give a position past the end.
            ASSERT_NE(chosen, ids.end());
            EXPECT_TRUE(scene.choices.count(static_cast<int>(chosen - ids.begin())));
        }
    }
}

TEST_F(AITest, AGoneTargetIsDroppedBeforeTheChoice) {
    Aircraft* me = at(1, {0, 1000, 0});
    Aircraft* old = at(2, {-500, 1000, 0});
    AI& ai = PilotWorld::pilot(me);
    ai.setTarget(old->id);
    // The pilot still holds the id at this point. As no other enemy is left, the choice has to end
    // with no target rather than the old one.
    old->markDestroyed();
    ai.chooseEnemy("plane");
    EXPECT_EQ(ai.targetId, 0);
}

TEST_F(AITest, AnEmptyRocketRackTurnsTheRunIntoAGunAttackOnAChosenPlane) {
    const std::string rockets = "rocket (-1 0 0) 1 (0 -1 2)\n";
    Aircraft* me = createAircraft(world().resource(testing::fighterText(1) + rockets, "rockets"));
    me->setPosition({0, 1000, 0});
    Aircraft* ship = createAircraft(world().resource(testing::fighterText(2) + "gasbag (0 2 0) 1000 5\n", "ship"));
    ship->setPosition({-800, 1000, 0});
    // About 1020 m away, farther than the airship at 800 m, so picking by distance alone would
    // give the wrong aircraft.
    Aircraft* plane = at(2, {-1000, 1000, 200});
    AI& ai = PilotWorld::pilot(me);
    ai.setTarget(ship->id);
    ai.rocketAttack();
    ASSERT_EQ(me->rocketRack->remaining, 0);  // never loaded
    ai.update(frameTime);
    EXPECT_EQ(ai.order, "choose_enemy_plane");
    // The text still reads as it does without a target, although targetId already names the plane.
    EXPECT_EQ(ai.statusText, "Attacking ???");
    EXPECT_EQ(ai.targetId, plane->id);
    EXPECT_NE(dynamic_cast<DogFightAI*>(ai.behaviour.get()), nullptr);
}

TEST_F(AITest, ARocketRunWhoseTargetIsGoneRethinksLikeAGunAttack) {
    const std::string rockets = "rocket (-1 0 0) 2 (0 -1 2) (0 -1 3)\n";
    Aircraft* me = createAircraft(world().resource(testing::fighterText(1) + rockets, "rockets"));
    me->setPosition({0, 1000, 0});
    // With rockets on the rack, an empty rack cannot be the reason for the change of order; only
    // the lost target can.
    me->rocketRack->reload();
    Aircraft* gone = at(2, {-800, 1000, 0});
    Aircraft* plane = at(2, {-1000, 1000, 200});
    AI& ai = PilotWorld::pilot(me);
    ai.setTarget(gone->id);
    ai.rocketAttack();
    gone->markDestroyed();
    ai.update(frameTime);
    EXPECT_EQ(ai.order, "choose_enemy_plane");
    EXPECT_EQ(ai.targetId, plane->id);
}

TEST_F(AITest, AnAttackOnOneGoingDownLooksForAnotherPlane) {
    Aircraft* me = at(1, {0, 1000, 0});
    Aircraft* falling = at(2, {-800, 1000, 0});
    Aircraft* plane = at(2, {-1000, 1000, 200});
    AI& ai = PilotWorld::pilot(me);
    ai.setTarget(falling->id);
    ai.attack();
    // Set directly on the target's pilot. The target is still alive and nearer than the other
    // plane, so only this flag can turn the attack away from it.
    PilotWorld::pilot(falling).goingDown = true;
    ai.update(frameTime);
    EXPECT_EQ(ai.order, "choose_enemy_plane");
    EXPECT_EQ(ai.targetId, plane->id);
}

TEST_F(AITest, AHookedTrapezeIsOnlyReadWhileItsAircraftIsAbout) {
    Aircraft* me = at(1, {0, 1000, 0});
    Aircraft* ship = createAircraft(world().resource(
        testing::fighterText(1) + "gasbag (0 2 0) 1000 5\ntrapeze (0 -3 0)\n", "carrier"));
    ASSERT_NE(ship->trapeze(), nullptr);
    AI& ai = PilotWorld::pilot(me);
    EXPECT_EQ(ai.hookedTrapeze(), nullptr);
    // The id and the pointer belong together: the id tells whether the carrier is still about, and
    // the pointer alone cannot.
    ai.hookTargetId = ship->id;
    ai.hookTrapeze = ship->trapeze();
    EXPECT_EQ(ai.hookedTrapeze(), ship->trapeze());
    ship->markDestroyed();
    // The trapeze is still in memory here, but being destroyed is already enough for it to be
    // withheld.
    EXPECT_EQ(ai.hookedTrapeze(), nullptr);
    ship->alive = false;
    Entity::removeDead();  // the trapeze is freed with its aircraft
    // hookTrapeze now points to freed memory, so the answer has to come from looking up the id,
    // without following the pointer.
    EXPECT_EQ(ai.hookedTrapeze(), nullptr);
}

}  // namespace
}  // namespace zelmora
