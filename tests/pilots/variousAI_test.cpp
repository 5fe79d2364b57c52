#include "pilots/variousAI.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <functional>

#include "flight/cannon.h"
#include "flight/controls.h"
#include "flight/engine.h"
#include "flight/rockets.h"
#include "framework/log.h"
#include "pilots/ai.h"
#include "pilots/avoidanceAI.h"
#include "pilots/combat.h"
#include "pilots/pilot_world.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

constexpr float frameTime = 1.0f / 64.0f;

TEST(AutopilotLaws, BankTowardsTheCourse) {
    struct Case { float f, s, bank; };
    const Case cases[] = {
        {0.0f, 1.0f, 0.7f},   {0.0f, -1.0f, -0.7f}, {0.0f, 0.0f, -0.7f},  // 90 degrees off
        {-1.0f, 0.0f, -0.7f},                                           // reversed
        {0.9f, 0.3f, 0.45f},  {0.9f, -0.2f, -0.3f},                      // within 60 degrees
        {0.6f, 0.8f, 0.7f},                                             // 1.5 s, still clamped
        {1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(autopilotBank(c.f, c.s), c.bank, 1e-5f) << c.f << " " << c.s;
}

TEST(AutopilotLaws, ClimbRateAndGainFromTheHeightError) {
    // 300 m low at 100 m/s: the climb is limited to 0.15 x 100, with the full gain of 3.
    EXPECT_FLOAT_EQ(autopilotClimbRate(300, 0.15f, 100), 15.0f);
    EXPECT_FLOAT_EQ(autopilotGain(300), 3.0f);
    // 100 m high: -100 (the lower bound), gain 0.75.
    EXPECT_FLOAT_EQ(autopilotClimbRate(-100, 0.15f, 100), -100.0f);
    EXPECT_FLOAT_EQ(autopilotGain(-100), 0.75f);
    EXPECT_FLOAT_EQ(autopilotClimbRate(-500, 0.15f, 100), -100.0f);
    EXPECT_FLOAT_EQ(autopilotGain(150), 1.5f);
    EXPECT_FLOAT_EQ(autopilotClimbRate(5, 0.15f, 100), 5.0f);
}

class BehaviourTest : public ::testing::Test {
protected:
    Aircraft* me() {
        if (!mine) mine = world().fighter(1, {0, 1000, 0}, {-1, 0, 0});
        return mine;
    }
    AI& ai() { return PilotWorld::pilot(me()); }
    // What a layer's demand is after the given laws, the final shaping included.
    Controls expected(const std::function<void(LowLevelAI&)>& laws) {
        LowLevelAI reference(ai());
        reference.controls.reset();
        laws(reference);
        reference.finishControls();
        return reference.controls;
    }
    static void expectControls(const Controls& got, const Controls& want, const char* what) {
        EXPECT_NEAR(got.elevator, want.elevator, 1e-3f) << what;
        EXPECT_NEAR(got.rudder, want.rudder, 1e-3f) << what;
        EXPECT_NEAR(got.aileron, want.aileron, 1e-3f) << what;
    }
    // Made on first use: the scene tables build a fresh world per scene instead, and only one
    // world may exist at a time.
    PilotWorld& world() {
        if (!flying) flying = std::make_unique<PilotWorld>();
        return *flying;
    }
    std::unique_ptr<PilotWorld> flying;
    Aircraft* mine = nullptr;
};

TEST_F(BehaviourTest, ClimbToSafetyTakesOverBelow800AndHandsBackAbove500) {
    ClimbToSafetyAI& climb = *ai().climbToSafety;
    struct Step { float height; bool flies, engagedAfter; };
    const Step steps[] = {
        {-700, false, false}, {-801, true, true},  {-600, true, true},
        {-499, true, false},  {-499, false, false}, {-700, false, false},
    };
    for (const Step& s : steps) {
        me()->setPosition({0, s.height, 0});
        ai().controlsTaken = false;
        climb.update(frameTime);
        EXPECT_EQ(ai().controlsTaken, s.flies) << s.height;
        EXPECT_EQ(climb.engaged, s.engagedAfter) << s.height;
        if (s.flies) {
            EXPECT_EQ(climb.throttle, 1.0f);
            EXPECT_EQ(me()->engine->targetThrottle, 1.0f);
        }
    }
}

TEST_F(BehaviourTest, ClimbToSafetyTakesOverAFastDiveWhileItHasTheHeight) {
    // A push takes two seconds to swing to a full pull: a dive that will pass -800 m within a
    // second is taken over at once, and kept while it still would.
    ClimbToSafetyAI& climb = *ai().climbToSafety;
    struct Step { float height, sink; bool flies, engagedAfter; };
    const Step steps[] = {
        {0, 0, false, false},     {-500, 250, false, false},  // at -750 in a second: not yet
        {-500, 350, true, true},  {-450, 400, true, true},    // kept while -800 is in reach
        {-450, 300, true, false},                             // flown once more, handed back
        {-450, 300, false, false}, {-850, 0, true, true},     // below -800, as ever
        {-600, 0, true, true},    {-300, 0, true, false},    {-300, 0, false, false},
    };
    for (const Step& s : steps) {
        me()->setPosition({0, s.height, 0});
        me()->setVelocity({-200, -s.sink, 0});
        ai().controlsTaken = false;
        climb.update(frameTime);
        EXPECT_EQ(ai().controlsTaken, s.flies) << s.height << " sinking at " << s.sink;
        EXPECT_EQ(climb.engaged, s.engagedAfter) << s.height << " sinking at " << s.sink;
    }
}

// The lowest height an aircraft reaches in a flight of the given length, cut short if it is lost.
float lowestUntilLost(testing::Combat& combat, Aircraft* a, float seconds) {
    float lowest = a->position().y;
    combat.flyFor(seconds, [&] {
        lowest = std::min(lowest, a->position().y);
        return combat.fate(a).lost;
    });
    return lowest;
}

TEST(ClimbToSafetyChase, AnAttackerDivingAfterATargetBelowPullsOutAboveTheAcid) {
    // A Meteor at -550 m diving at 80 degrees and 270 m/s after a target 900 m below it, just
    // past the vertical, pushes over to hold its aim. Taken over only at -800 m, it bottomed out
    // at -1563 m, undamaged, in the acid.
    testing::Combat combat;
    seedRandom(7);
    const float pitch = toRadians(80.0f);
    const vector forward{-std::cos(pitch), -std::sin(pitch), 0};
    Aircraft* a = combat.spawn("meteor", 1, {0, -550, 0}, {-1, 0, 0});
    Aircraft* target = combat.spawn("yak", 2, {150, -1450, 0}, {-1, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(target, nullptr);
    a->setOrientation(forward, {-std::sin(pitch), std::cos(pitch), 0});
    a->setSpeed(270);
    target->setSpeed(100);
    testing::Combat::pilot(target).simpleAutopilot(0, target->position().y, 1, true);
    testing::Combat::attack(a, target);
    const float lowest = lowestUntilLost(combat, a, 30);
    EXPECT_FALSE(combat.fate(a).lost);
    EXPECT_GT(lowest, -1500.0f);
}

struct Dive {
    float pitchDegrees;  // below the horizon
    float bankDegrees;   // 180: inverted
};

class ClimbToSafetyDive : public ::testing::TestWithParam<Dive> {};

TEST_P(ClimbToSafetyDive, PullsOutBeforeTheAcidEatsTheCore) {
    // A Meteor at -790 m in a steep dive at 250 m/s, chasing a target far above: climb to
    // safety takes over at -800 m and must bottom out above -1500 m, where the acid begins, and
    // climb away. Circling up round the target, as it once did, lost such dives.
    testing::Combat combat;
    seedRandom(7);
    const Dive dive = GetParam();
    const float pitch = toRadians(dive.pitchDegrees);
    const float bank = toRadians(dive.bankDegrees);
    const vector forward{-std::cos(pitch), -std::sin(pitch), 0};
    // Our up axis before the roll is square to the nose in the vertical plane; the roll turns it
    // about the nose.
    const vector level{-std::sin(pitch), std::cos(pitch), 0};
    const vector up = level * std::cos(bank) + cross(forward, level) * std::sin(bank);
    Aircraft* a = combat.spawn("meteor", 1, {0, -790, 0}, {-1, 0, 0});
    Aircraft* target = combat.spawn("sukhoi", 2, {-3000, 1500, 0}, {-1, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(target, nullptr);
    a->setOrientation(forward, up);
    a->setSpeed(250);
    testing::Combat::pilot(target).autopilot();
    testing::Combat::attack(a, target);
    const float lowest = lowestUntilLost(combat, a, 40);
    EXPECT_FALSE(combat.fate(a).lost);
    EXPECT_GT(lowest, -1500.0f);
    EXPECT_GT(a->position().y, -500.0f) << "did not climb back";
}

INSTANTIATE_TEST_SUITE_P(SteepDives, ClimbToSafetyDive,
                         ::testing::Values(Dive{45, 0}, Dive{65, 0}, Dive{84, 0}, Dive{84, 90},
                                           Dive{65, 180}, Dive{84, 180}, Dive{75, -120}),
                         [](const auto& info) {
                             const int bank = int(info.param.bankDegrees);
                             return "pitch" + std::to_string(int(info.param.pitchDegrees)) +
                                    (bank < 0 ? "_bankLeft" : "_bank") + std::to_string(std::abs(bank));
                         });

TEST_F(BehaviourTest, FormationStatusByTheDistanceToTheLeader) {
    for (float distance : {400.0f, 600.0f}) {
        PilotWorld fresh;
        Aircraft* lead = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* wing = fresh.fighter(1, {distance, 1000, 0}, {-1, 0, 0});
        AI& pilot = PilotWorld::pilot(wing);
        pilot.formation(lead->id, {-40, 0, -40});
        pilot.behaviour->update(frameTime);
        EXPECT_EQ(pilot.statusText, distance < 500 ? "Keeping formation" : "Joining formation");
    }
}

TEST_F(BehaviourTest, AFormationWithoutLeaderLeavesTheControlsAlone) {
    Aircraft* lead = world().fighter(1, {0, 1000, 0}, {-1, 0, 0});
    ai().formation(lead->id, {-40, 0, -40});
    me()->engine->targetThrottle = 0.33f;
    const Controls before = currentControls(*me());
    lead->markDestroyed();
    ai().controlsTaken = false;
    ai().behaviour->update(frameTime);
    EXPECT_FALSE(ai().controlsTaken);
    expectControls(currentControls(*me()), before, "untouched");
    EXPECT_EQ(me()->engine->targetThrottle, 0.33f);
}

TEST_F(BehaviourTest, TheSimpleAutopilotKeepsAClimbRateWrittenFromOutside) {
    ai().simpleAutopilot(0.1f, 500, 0.6f, false);
    auto& simple = dynamic_cast<SimpleAutopilotAI&>(*ai().behaviour);
    EXPECT_EQ(simple.climbRate, 0.0f);
    simple.climbRate = 12;
    simple.update(frameTime);
    EXPECT_EQ(simple.climbRate, 12.0f);
    EXPECT_EQ(me()->engine->targetThrottle, 0.6f);
    simple.holdAltitude = true;  // 500 m below where we are: the full descent
    simple.update(frameTime);
    EXPECT_EQ(simple.climbRate, -50.0f);
}

// Dog-fight scenes: our fighter at (0, 1000, 0) flying along -X at `speed`; the target placed
// in our local axes flying our velocity (so the lead is zero).
struct FightScene {
    const char* what;
    vector where;
    float speed;
    float targetTopSpeed;
    const char* lawCase;  // "climb", "match", "level", "extend", "pull"
};

TEST_F(BehaviourTest, DogFightCases) {
    const FightScene scenes[] = {
        {"300 m up, 1500 m off: too steep, too slow to zoom", {-1469, 300, 0}, 70, 150, "climb"},
        {"300 m up, 1500 m off, fast enough to zoom", {-1469, 300, 0}, 80, 150, "match"},
        {"within 20 degrees at 1900 m", {-1850, 0, 400}, 90, 150, "match"},
        {"within 20 degrees at 2100 m", {-2040, 0, 450}, 90, 150, "level"},
        {"faster, target behind at 800 m", {800, 0, 0}, 90, 120, "extend"},
        {"faster, target behind at 950 m", {950, 0, 0}, 90, 120, "pull"},
        {"slower, target behind at 800 m", {800, 0, 0}, 90, 200, "pull"},
    };
    for (const FightScene& s : scenes) {
        PilotWorld fresh;
        Aircraft* a = fresh.fighter(1, {0, 1000, 0}, {-1, 0, 0}, s.speed);
        const std::string type = "performance 800 1 50 " + toString(s.targetTopSpeed) + " 90 600\n";
        Aircraft* t = createAircraft(fresh.resource(testing::fighterText(2) + type, "other"));
        t->setPosition(a->position() + s.where);
        t->setVelocity(a->velocity());
        AI& pilot = PilotWorld::pilot(a);
        pilot.setTarget(t->id);
        pilot.attack();
        const Target r = Target::intercept(*a, *a->cannon, t->id, 1.0f);
        LowLevelAI reference(pilot);
        const std::string law = s.lawCase;
        reference.controls.reset();
        if (law == "climb") reference.climbTowards(r, -1);
        if (law == "match" || law == "level") reference.aimGuns(r);
        if (law == "match") reference.matchRoll(r);
        if (law == "level") reference.levelWings();
        if (law == "extend") reference.climbTowards(r, a->resource->topSpeed);
        if (law == "pull") reference.steer(r);
        reference.finishControls();
        // With the target in its sights the attacker holds its firing distance behind it;
        // otherwise it flies at full throttle.
        reference.throttle = 1.0f;
        if (law == "match" || law == "level") reference.throttleToKeep(r, DogFightAI::firingDistance);
        pilot.behaviour->update(frameTime);
        expectControls(pilot.behaviour->controls, reference.controls, s.what);
        EXPECT_EQ(pilot.behaviour->throttle, reference.throttle) << s.what;
        EXPECT_TRUE(pilot.controlsTaken) << s.what;
    }
}

TEST_F(BehaviourTest, ADogFightTimesHowLongItsTargetHoldsItsTurn) {
    // The turn is held while the target's angular velocity stays within the tolerance of the
    // one it had when the turn began; a new turn, or a new target, starts the clock again, and
    // flying straight on, however steadily, is no turn.
    Aircraft* t = world().fighter(2, {-2000, 1000, 0}, {-1, 0, 0});
    Aircraft* other = world().fighter(2, {-2000, 1000, 500}, {-1, 0, 0});
    ai().setTarget(t->id);
    ai().attack();
    auto& fight = dynamic_cast<DogFightAI&>(*ai().behaviour);
    const auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) fight.update(frameTime);
    };
    const float tolerance = DogFightAI::turnTolerance;
    dBodySetAngularVel(t->body, 0, 0.03, 0);
    fly(1);
    EXPECT_EQ(fight.turnHeldFor, 0.0f);
    fly(100);
    EXPECT_NEAR(fight.turnHeldFor, 100 * frameTime, 1e-3f);
    // Drifting by less than the tolerance from where the turn began, it still holds; drifting
    // on past it, it no longer does, although each step was smaller than the tolerance.
    dBodySetAngularVel(t->body, 0, 0.03 + 0.8 * tolerance, 0);
    fly(10);
    EXPECT_NEAR(fight.turnHeldFor, 110 * frameTime, 1e-3f);
    EXPECT_FALSE(fight.targetHoldsATurn()) << "held for less than " << DogFightAI::heldTurnTime << " s";
    fly(100);
    EXPECT_TRUE(fight.targetHoldsATurn()) << "held for " << fight.turnHeldFor << " s";
    dBodySetAngularVel(t->body, 0, 0.03 + 1.2 * tolerance, 0);
    fly(1);
    EXPECT_EQ(fight.turnHeldFor, 0.0f) << "a turn changed by more than the tolerance";
    EXPECT_FALSE(fight.targetHoldsATurn());
    fly(10);
    EXPECT_NEAR(fight.turnHeldFor, 10 * frameTime, 1e-3f);
    dBodySetAngularVel(other->body, 0, 0.03 + 1.2 * tolerance, 0);
    ai().setTarget(other->id);
    fly(1);
    EXPECT_EQ(fight.turnHeldFor, 0.0f) << "another target, turning as the last did";
    dBodySetAngularVel(other->body, 0, 0.5 * tolerance, 0);
    fly(300);
    EXPECT_GT(fight.turnHeldFor, DogFightAI::heldTurnTime);
    EXPECT_FALSE(fight.targetHoldsATurn()) << "flying straight on";
}

TEST_F(BehaviourTest, ADogFightWithoutATargetLeavesTheControlsAlone) {
    ai().setTarget(12345);
    ai().attack();
    me()->engine->targetThrottle = 0.4f;
    ai().controlsTaken = false;
    ai().behaviour->update(frameTime);
    EXPECT_FALSE(ai().controlsTaken);
    EXPECT_EQ(me()->engine->targetThrottle, 0.4f);
}

TEST_F(BehaviourTest, RocketRunCases) {
    struct Scene { const char* what; vector targetPlace; const char* lawCase; int pairsFired; };
    // The target hangs still where it is put, so that the meeting place is the target's own
    // place raised by what the rockets fall on the way.
    const Scene scenes[] = {
        {"1100 m dead ahead: pointed, too far to fire", {-1100, 0, 0}, "pointed", 0},
        {"600 m dead ahead: a pair", {-600, 0, 0}, "pointed", 1},
        {"250 m dead ahead: too near", {-250, 0, 0}, "pointed", 0},
        {"90 degrees off at 1200 m: extend", {0, 0, 1200}, "extend", 0},
        {"90 degrees off at 1400 m: pull", {0, 0, 1400}, "pull", 0},
    };
    for (const Scene& s : scenes) {
        PilotWorld fresh;
        Aircraft* a = createAircraft(fresh.resource(
            testing::fighterText(1) + "rocket (-1 0 0) 2 (0 -1 2) (0 -1 3)\n", "rockets"));
        a->setPosition({0, 1000, 0});
        a->setSpeed(90);
        a->rocketRack->reload();
        Aircraft* t = fresh.fighter(2, {0, 0, 0}, {-1, 0, 0});
        t->setPosition(a->position() + s.targetPlace);
        t->setVelocity({0, 0, 0});
        AI& pilot = PilotWorld::pilot(a);
        pilot.setTarget(t->id);
        pilot.rocketAttack();
        pilot.behaviour->rocketClock = 1;
        const Target r = Target::rocketIntercept(*a, *a->rocketRack, t->id);
        LowLevelAI reference(pilot);
        const std::string law = s.lawCase;
        reference.controls.reset();
        if (law == "pointed") {
            reference.aimGuns(r);
            reference.matchRoll(r);
        }
        if (law == "extend") reference.climbTowards(r, -1);
        if (law == "pull") reference.steer(r);
        reference.finishControls();
        pilot.behaviour->update(frameTime);
        expectControls(pilot.behaviour->controls, reference.controls, s.what);
        EXPECT_EQ(a->rocketRack->remaining, 2 - s.pairsFired) << s.what;
        EXPECT_FALSE(pilot.behaviour->wantFire) << s.what << ": a rocket run never asks for guns";
    }
}

TEST(RocketFlightTime, FromTheLaunchSpeedAndTheMotor) {
    // 100 m/s and 100 m/s^2 cover 100 t + 50 t^2: 1 s to 150 m, 2 s to 400 m.
    EXPECT_NEAR(rocketFlightTime(150, 100, 100), 1.0f, 1e-5f);
    EXPECT_NEAR(rocketFlightTime(400, 100, 100), 2.0f, 1e-5f);
    // Without a motor it coasts; without any speed it takes the bullets' cap.
    EXPECT_NEAR(rocketFlightTime(150, 100, 0), 1.5f, 1e-5f);
    EXPECT_EQ(rocketFlightTime(150, 0, 0), 2.0f);
}

TEST(RocketIntercept, LeadsByTheTargetsMotionAndAllowsForTheFall) {
    // From a launcher at 150 m/s along -X, a target 600 m ahead crossing at 20 m/s: the aim is
    // its place moved by its velocity over the flight and raised by half g t^2.
    PilotWorld sky;
    Aircraft* a = createAircraft(
        sky.resource(testing::fighterText(1) + "rocket (-1 0 0) 1 (0 -1 2)\n", "rockets"));
    ASSERT_NE(a->rocketRack->rocketResource, nullptr);
    a->setPosition({0, 1000, 0});
    a->setOrientation({-1, 0, 0}, {0, 1, 0});
    a->setSpeed(150);
    Aircraft* t = sky.fighter(2, {-600, 1000, 0}, {0, 0, 1});
    t->setVelocity({0, 0, 20});
    const AircraftResource& rocket = *a->rocketRack->rocketResource;
    const float acceleration = rocket.maxThrust / static_cast<float>(rocket.mass.mass);
    const Target r = Target::rocketIntercept(*a, *a->rocketRack, t->id);
    ASSERT_TRUE(r.valid);
    const float time = rocketFlightTime(std::sqrt(sqr(600.0f) + sqr(20.0f * rocketFlightTime(600, 200, acceleration))),
                                        200, acceleration);
    const vector aim = r.worldDelta - r.relative;
    EXPECT_NEAR(aim.z, 20.0f * time, 0.01f);
    EXPECT_NEAR(aim.y, 0.5f * gravityAcceleration * sqr(time), 0.01f);
    EXPECT_NEAR(aim.x, 0.0f, 0.01f);
    // A launcher sinking through the air (its velocity below its nose) throws the rockets low:
    // the aim rises by that angle over the distance.
    a->setVelocity({-150, -15, 0});
    const Target sinking = Target::rocketIntercept(*a, *a->rocketRack, t->id);
    EXPECT_GT(sinking.worldDelta.y - r.worldDelta.y, 0.05f * 600.0f);
}

TEST_F(BehaviourTest, WaitingCirclesTheLeader) {
    Aircraft* lead = world().fighter(1, {0, 1000, 2000}, {-1, 0, 0});
    ai().waitFor(lead->id);
    ai().autopilot();  // activate, then wait again: the wait keeps whatever activity there was
    ai().waitFor(lead->id);
    EXPECT_TRUE(ai().active);
    const Target r = Target::onPoint(*me(), lead->id, {0, 0, 0});
    const Controls want = expected([&](LowLevelAI& l) { l.climbTowards(r, -1); });
    ai().behaviour->update(frameTime);
    expectControls(ai().behaviour->controls, want, "circling");
    EXPECT_EQ(me()->engine->targetThrottle, 1.0f);
}

// ---- Real flight --------------------------------------------------------------------------

float headingError(const Aircraft& a, vector course) {
    return std::acos(clamp(dot(a.horizontalForward(), course), -1.0f, 1.0f));
}

TEST(PilotsInFlight, TheAutopilotHoldsAltitudeAndHeading) {
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    PilotWorld::pilot(a).autopilot();
    sky.frame(frameTime);
    // A gust turns the nose 40 degrees off course and 6 degrees up.
    a->setOrientation({-std::cos(0.7f), 0.1f, std::sin(0.7f)}, {0, 1, 0});
    a->setSpeed(90);
    float worstAltitude = 0;
    float worstHeading = 0;
    for (int i = 0; i < 64 * 90; ++i) {
        sky.frame(frameTime);
        if (i < 64 * 30) continue;  // back on course within half a minute, then held for one
        worstAltitude = std::max(worstAltitude, std::fabs(a->position().y - 1000));
        worstHeading = std::max(worstHeading, headingError(*a, {-1, 0, 0}));
    }
    EXPECT_LT(worstAltitude, 15.0f);
    EXPECT_LT(toDegrees(worstHeading), 3.0f);
    EXPECT_NEAR(length(a->velocity()), 90.0f, 5.0f);
}

TEST(PilotsInFlight, TheAutopilotEngagedInAClimbingTurnHoldsTheHeadingItTook) {
    // Engaged 20 degrees nose up and banked 45 degrees to the right: the course is the
    // horizontal part of the nose, and its side the horizontal square to it on the left.
    const float pitch = toRadians(20);
    const float bank = toRadians(45);
    const vector forward{-std::cos(pitch), std::sin(pitch), 0};
    const vector levelUp{std::sin(pitch), std::cos(pitch), 0};
    const vector up = levelUp * std::cos(bank) - vector(0, 0, 1) * std::sin(bank);
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    a->setOrientation(forward, up);
    a->setSpeed(90);
    ASSERT_GT(a->bankSine(), 0.6f);
    AI& pilot = PilotWorld::pilot(a);
    pilot.autopilot();
    const auto& autopilot = dynamic_cast<const AutopilotAI&>(*pilot.behaviour);
    EXPECT_NEAR(autopilot.heading.x, -1.0f, 1e-5f);
    EXPECT_NEAR(dot(autopilot.side, autopilot.heading), 0.0f, 1e-5f);
    EXPECT_NEAR(autopilot.side.z, 1.0f, 1e-5f);
    float worstHeading = 0;
    for (int i = 0; i < 64 * 90; ++i) {
        sky.frame(frameTime);
        if (i < 64 * 30) continue;
        worstHeading = std::max(worstHeading, headingError(*a, {-1, 0, 0}));
    }
    EXPECT_LT(toDegrees(worstHeading), 3.0f);
}

TEST(PilotsInFlight, TwoAutopilotsMeetingHeadOnAtOneHeightDodgeEachOther) {
    // Mirror images of each other 2 km apart: whatever one pilot sees, so does the other, and
    // only a reflex that splits the pair keeps their 5 m spheres apart.
    PilotWorld sky;
    Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* b = sky.fighter(1, {-2000, 1000, 0}, {1, 0, 0});
    PilotWorld::pilot(a).autopilot();
    PilotWorld::pilot(b).autopilot();
    float closest = 1e9f;
    bool dodged = false;
    for (int i = 0; i < 64 * 20; ++i) {
        sky.frame(frameTime);
        closest = std::min(closest, length(a->position() - b->position()));
        dodged = dodged || PilotWorld::pilot(a).avoidance->threatId != 0;
    }
    EXPECT_TRUE(dodged);
    // The reflex lets go as soon as the spheres' paths no longer meet, so they pass close to
    // the 10 m of the two radii, less a little for the controls' lag.
    EXPECT_GT(closest, 9.0f);
}

// 5 t carried by two gas bags, a big tail plane and fin, small side planes, a slow jet.
const std::string blimp =
    "name Blimp\nmass (0 0 0) 5000 40 8 8\nradius 25\nmax_thrust 6000\n"
    "wing (18 0 0) (0 1 0) 20 0.004\n"
    "wing (18 3 0) (0 0 1) 15 0.004\n"
    "wing (0 0 -5) (0 1 0) 4 0.002\n"
    "wing (0 0 5) (0 1 0) 4 0.002\n"
    "wing (0 0 0) (0 0 1) 30 0\n"
    "gasbag (-10 3 0) 2500 6\ngasbag (10 3 0) 2500 6\n"
    "performance 800 1 10 40 30 600\nfaction 2\n";

// The blimp's hull, 40 x 20 x 20 m, for the rockets' exact hit test (kept for the run, as the
// game's mesh cache keeps its meshes).
Mesh* blimpMesh() {
    static Mesh* mesh = [] {
        testing::CaptureStdout quiet;
        return new Mesh("test_blimp_hull", testing::boxObj(20, 10, 10));
    }();
    return mesh;
}

TEST(PilotsInFlight, TheAirshipAutopilotHoldsItsHeightAndTurnsBackOntoItsCourse) {
    PilotWorld sky;
    Aircraft* a = createAircraft(sky.resource(blimp, "blimp"));
    ASSERT_EQ(a->aircraftType, "airship");
    a->setPosition({0, 500, 0});
    a->setSpeed(30);
    a->engine->throttle = a->engine->targetThrottle = 0.3f;
    PilotWorld::pilot(a).autopilot();
    sky.frame(frameTime);
    // Knocked 34 degrees off its course.
    a->setOrientation({-std::cos(0.6f), 0, std::sin(0.6f)}, {0, 1, 0});
    a->setSpeed(30);
    float worstHeight = 0;
    for (int i = 0; i < 64 * 120; ++i) {
        sky.frame(frameTime);
        worstHeight = std::max(worstHeight, std::fabs(a->position().y - 500));
    }
    EXPECT_LT(worstHeight, 10.0f);
    EXPECT_LT(toDegrees(headingError(*a, {-1, 0, 0})), 2.0f);
    EXPECT_NEAR(length(a->velocity()), 30.0f, 2.0f);
}

TEST(PilotsInFlight, ARocketRunOnAnAirshipScoresAHit) {
    testing::TempDir dir;
    // Finless, so that it flies where it is launched and only drops; the aim allows for that.
    dir.write("aircraft/rocket60lb.ac",
              "name Rocket\nmass (0 0 0) 30 2 0.3 0.3\nradius 1.5\nmax_thrust 3000\n");
    // Unguided rockets from 300 to 1000 m scatter: of three runs (three seeds), at least one
    // puts a rocket into the hull.
    int runsWithAHit = 0;
    for (uint32_t seed : {5u, 6u, 7u}) {
        PilotWorld sky;
        seedRandom(seed);
        AircraftResource& blimpType = sky.resource(blimp, "blimp");
        blimpType.mesh = blimpMesh();
        Aircraft* ship = createAircraft(blimpType);
        ship->setPosition({-2500, 1000, 300});
        ship->setSpeed(30);
        ship->engine->throttle = ship->engine->targetThrottle = 0.3f;
        PilotWorld::pilot(ship).autopilot();
        Aircraft* a = createAircraft(sky.resource(
            testing::fighterText(1) + "rocket (-1 0 0) 4 (0 -1 2) (0 -1 2.5) (0 -1 3) (0 -1 3.5)\n",
            "rocketeer"));
        a->setPosition({0, 1000, 0});
        a->setSpeed(90);
        a->engine->throttle = a->engine->targetThrottle = 0.5f;
        a->rocketRack->reload();
        AI& pilot = PilotWorld::pilot(a);
        pilot.setTarget(ship->id);
        pilot.rocketAttack();
        sky.words();
        bool hit = false;
        for (int i = 0; i < 64 * 60 && !hit; ++i) {
            sky.frame(frameTime);
            for (const std::string& w : sky.words()) hit = hit || w == "rocket_hit";
        }
        EXPECT_LT(a->rocketRack->remaining, 4) << "seed " << seed;
        runsWithAHit += hit;
    }
    EXPECT_GE(runsWithAHit, 1);
}

TEST(PilotsInFlight, AWingmanHoldsItsSlotThroughAMinuteOfTurning) {
    PilotWorld sky;
    Aircraft* lead = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Aircraft* wing = sky.fighter(1, {100, 1000, 100}, {-1, 0, 0});
    // The leader circles at a bank sine of 0.25 holding 1000 m.
    PilotWorld::pilot(lead).simpleAutopilot(0.25f, 1000, 0.6f, true);
    PilotWorld::pilot(wing).formation(lead->id, {-40, 0, -40});
    float worst = 0;
    for (int i = 0; i < 64 * 90; ++i) {
        sky.frame(frameTime);
        if (i < 64 * 30) continue;  // half a minute to join
        const vector slot = lead->position() + lead->horizontalForward() * -40.0f +
                            lead->horizontalSide() * -40.0f;
        worst = std::max(worst, length(wing->position() - slot));
    }
    EXPECT_LT(worst, 15.0f);
    EXPECT_EQ(PilotWorld::pilot(wing).statusText, "Keeping formation");
}

TEST(PilotsInFlight, TwoEnemiesOrderedToAttackEachOtherScoreAHit) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        PilotWorld sky;
        seedRandom(seed);
        Aircraft* a = sky.fighter(1, {0, 1000, 0}, {-1, 0, 0});
        Aircraft* b = sky.fighter(2, {-1500, 1000, 200}, {1, 0, 0});
        PilotWorld::pilot(a).setTarget(b->id);
        PilotWorld::pilot(a).attack();
        PilotWorld::pilot(b).setTarget(a->id);
        PilotWorld::pilot(b).attack();
        sky.words();
        bool hit = false;
        bool fired = false;
        for (int i = 0; i < 64 * 60 && !hit; ++i) {
            sky.frame(frameTime);
            fired = fired || a->cannon->firing || b->cannon->firing;
            for (const std::string& w : sky.words()) hit = hit || w == "bullet_hit";
        }
        EXPECT_TRUE(fired) << "seed " << seed;
        EXPECT_TRUE(hit) << "seed " << seed << ": no hit within a minute";
    }
}

}  // namespace
}  // namespace zelmora
