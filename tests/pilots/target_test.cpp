#include "pilots/target.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

#include "flight/cannon.h"
#include "flight/resources.h"
#include "framework/log.h"
#include "pilots/pilot_world.h"

namespace zelmora {
namespace {

class TargetTest : public ::testing::Test {
protected:
    // A bare entity at p with velocity v, facing world -X with up +Y.
    Entity* body(vector p, vector v = {0, 0, 0}) {
        Entity* e = Entity::registerEntity(std::make_unique<Entity>());
        e->setPosition(p);
        e->setVelocity(v);
        return e;
    }
    testing::PilotWorld world;
};

void expectNoNumbers(const Target& t) {
    EXPECT_FALSE(t.valid);
    EXPECT_TRUE(std::isnan(t.distance));
    EXPECT_TRUE(std::isnan(t.range));
    EXPECT_TRUE(std::isnan(t.localDir.x));
    EXPECT_FALSE(t.ahead(0.0f));
    EXPECT_FALSE(t.below(0.0f));
    EXPECT_FALSE(t.leftOf(0.0f));
}

TEST_F(TargetTest, UnresolvedTargetsGiveNoNumbers) {
    Entity* me = body({0, 0, 0});
    Entity* dead = body({100, 0, 0});
    dead->alive = false;
    Entity* disabled = body({200, 0, 0});
    disabled->disable();
    for (int id : {0, 9999, dead->id, disabled->id}) {
        SCOPED_TRACE(id);
        expectNoNumbers(Target::onPoint(*me, id, {0, 0, 0}));
    }
}

TEST_F(TargetTest, StraightAheadOfTheNose) {
    Entity* me = body({10, 20, 30});
    Entity* it = body({-490, 20, 30});
    const Target t = Target::onPoint(*me, it->id, {0, 0, 0});
    ASSERT_TRUE(t.valid);
    EXPECT_FLOAT_EQ(t.distance, 500.0f);
    EXPECT_FLOAT_EQ(t.range, 500.0f);
    EXPECT_NEAR(t.localDir.x, -1.0f, 1e-6f);
    EXPECT_NEAR(t.localDir.y, 0.0f, 1e-6f);
    EXPECT_NEAR(t.localDir.z, 0.0f, 1e-6f);
    EXPECT_TRUE(t.ahead(-0.94f));
    EXPECT_EQ(t.target, it);
    EXPECT_EQ(t.observer, me);
}

TEST_F(TargetTest, LocalDirectionsFollowTheObserversAxes) {
    // Observer flying along world +Z: its left (+Z local) is world +X, up stays up.
    Entity* me = body({0, 0, 0});
    me->setOrientation({0, 0, 1}, {0, 1, 0});
    struct Case { vector where; bool ahead, below, left; };
    const Case cases[] = {
        {{0, 0, 300}, true, false, false},   // ahead
        {{0, 0, -300}, false, false, false}, // behind
        {{300, 0, 0}, false, false, true},   // on the left
        {{-300, 0, 0}, false, false, false}, // on the right
        {{0, -300, 10}, false, true, false}, // below
    };
    for (const Case& c : cases) {
        const Target t = Target::onPoint(*me, body(c.where)->id, {0, 0, 0});
        EXPECT_EQ(t.ahead(-0.5f), c.ahead) << toString(c.where);
        EXPECT_EQ(t.below(-0.5f), c.below) << toString(c.where);
        EXPECT_EQ(t.leftOf(0.5f), c.left) << toString(c.where);
    }
}

TEST_F(TargetTest, APointOnTheTargetTurnsWithIt) {
    Entity* me = body({0, 0, 0});
    Entity* it = body({-1000, 0, 0});
    it->setOrientation({0, 0, -1}, {0, 1, 0});  // its nose along world -Z
    const Target t = Target::onPoint(*me, it->id, {-100, 50, 0});  // 100 m ahead of its nose
    EXPECT_NEAR(t.worldDelta.x, -1000.0f, 1e-3f);
    EXPECT_NEAR(t.worldDelta.y, 50.0f, 1e-3f);
    EXPECT_NEAR(t.worldDelta.z, -100.0f, 1e-3f);
    // Range stays centre to centre.
    EXPECT_FLOAT_EQ(t.range, 1000.0f);
}

TEST_F(TargetTest, TargetUpIsInTheObserversAxes) {
    Entity* me = body({0, 0, 0});
    Entity* it = body({-500, 0, 0});
    it->setOrientation({-1, 0, 0}, {0, 0, 1});  // rolled onto its right side: its up is world +Z
    const Target t = Target::onPoint(*me, it->id, {0, 0, 0});
    EXPECT_NEAR(t.targetUp.y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.targetUp.z, 1.0f, 1e-5f);
}

TEST_F(TargetTest, AnAimPointAtTheObserverMakesNoDirection) {
    Entity* me = body({0, 0, 0});
    Entity* it = body({-50, 0, 0});
    const Target t = Target::onPoint(*me, it->id, {50, 0, 0});
    ASSERT_TRUE(t.valid);
    EXPECT_EQ(t.distance, 0.0f);
    EXPECT_FALSE(t.ahead(0.0f));
    EXPECT_FALSE(t.below(0.0f));
    EXPECT_FALSE(t.leftOf(0.0f));
}

TEST(LeadTime, CappedAtTwoSecondsAndNeverNaN) {
    struct Case { float range, muzzleSpeed, lead; };
    const Case cases[] = {
        {3000, 1000, 2.0f}, {500, 1000, 0.5f}, {2000, 1000, 2.0f},
        {500, 0, 2.0f},     {0, 0, 2.0f},      {500, nan32, 2.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(leadTime(c.range, c.muzzleSpeed), c.lead) << c.range;
}

TEST_F(TargetTest, InterceptLeadsByTheRelativeMotion) {
    CannonData data;
    data.muzzleSpeed = 1000;
    Entity* me = body({0, 0, 0}, {-100, 0, 0});
    Cannon gun(data, *me, 0);
    struct Case { vector targetVelocity; float range, factor; vector aimOffset; };
    const Case cases[] = {
        {{-100, 0, 0}, 500, 1.0f, {0, 0, 0}},       // flies our velocity: no lead
        {{-100, 0, 50}, 500, 1.0f, {0, 0, 25.031f}},  // 0.5006 s of 50 m/s sideways to meet it
        {{-100, 0, 50}, 3000, 1.0f, {0, 0, 100}},   // 2 s, not 3
        {{-100, 0, 50}, 3000, 0.3f, {0, 0, 30}},    // a turret's lead factor
    };
    for (const Case& c : cases) {
        Entity* it = body({-c.range, 0, 0}, c.targetVelocity);
        const Target t = Target::intercept(*me, gun, it->id, c.factor);
        ASSERT_TRUE(t.valid);
        const vector offset = t.worldDelta - t.relative;
        EXPECT_NEAR(offset.x, c.aimOffset.x, 1e-3f) << c.range;
        EXPECT_NEAR(offset.z, c.aimOffset.z, 1e-3f) << c.range << " " << c.factor;
    }
}

TEST(InterceptTime, TheRoundsReachTheTargetWhereItWillBeThen) {
    // Rounds at 800 m/s relative to us. Closing head-on at 350 m/s from 1 km, the meeting comes
    // after 1000 / 1150 s, not 1000 / 800 (0.87 against 1.25 s); receding, later.
    struct Case { vector relative, motion; float time; };
    const Case cases[] = {
        {{-1000, 0, 0}, {350, 0, 0}, 1000.0f / 1150},     // head-on
        {{-1000, 0, 0}, {-100, 0, 0}, 1000.0f / 700},     // running away from us
        {{-1000, 0, 0}, {350, 0, 60}, 0.0f},              // head-on and crossing
        {{-600, 200, 300}, {150, -40, -120}, 0.0f},       // coming down at us from the side
        {{-1000, 0, 0}, {0, 0, 0}, 1000.0f / 800},        // still
        {{-3000, 0, 0}, {-100, 0, 0}, 2.0f},              // beyond the rounds' two seconds
    };
    for (const Case& c : cases) {
        const float t = interceptTime(c.relative, c.motion, 800);
        if (c.time > 0) {
            EXPECT_NEAR(t, c.time, 0.01f) << toString(c.relative);
        }
        // Where the rounds and the target meet, a metre either way.
        if (t < 2.0f) {
            EXPECT_NEAR(length(c.relative + c.motion * t), 800 * t, 1.0f) << toString(c.relative);
        }
    }
    EXPECT_FLOAT_EQ(interceptTime({-500, 0, 0}, {0, 0, 0}, 0), 2.0f);  // no muzzle speed
}

TEST(TurningDisplacement, FollowsTheTurnItIsGiven) {
    // 100 m/s turning at 0.1 rad/s about the vertical: a circle of 1 km, the nose swinging from
    // +X towards -Z.
    const float quarter = 0.5f * pi / 0.1f;
    struct Case { vector velocity, rate; float time; vector moved; };
    const Case cases[] = {
        {{100, 0, 0}, {0, 0, 0}, 10, {1000, 0, 0}},                   // no turn
        {{100, 0, 0}, {0.3f, 0, 0}, 10, {1000, 0, 0}},                // a roll about its path
        {{100, 0, 0}, {0, 0.1f, 0}, quarter, {1000, 0, -1000}},       // a quarter of the circle
        {{100, 0, 0}, {0, 0.1f, 0}, 2 * quarter, {0, 0, -2000}},      // half of it
        {{100, 0, 0}, {0, 0.1f, 0}, 4 * quarter, {0, 0, 0}},          // round and back
        {{100, 0, 0}, {0, -0.1f, 0}, quarter, {1000, 0, 1000}},       // the other way round
        {{100, 10, 0}, {0, 0.1f, 0}, quarter, {1000, 10 * quarter, -1000}},  // climbing
    };
    for (const Case& c : cases) {
        const vector d = turningDisplacement(c.velocity, c.rate, c.time);
        EXPECT_NEAR(d.x, c.moved.x, 0.05f) << c.time;
        EXPECT_NEAR(d.y, c.moved.y, 0.05f) << c.time;
        EXPECT_NEAR(d.z, c.moved.z, 0.05f) << c.time;
    }
}

TEST(TurningDisplacement, MatchesTheTurnFlownInSmallSteps) {
    // A tilted turn about an axis that is neither along the path nor square to it.
    const vector rate{0.02f, 0.05f, -0.03f};
    vector v{80, 20, -150};
    vector flown{0, 0, 0};
    const float dt = 0.001f;
    for (int i = 0; i < 12000; ++i) {
        const vector next = v + cross(rate, v) * dt;
        flown = flown + (v + next) * (0.5f * dt);
        v = next * (length(vector(80, 20, -150)) / length(next));
    }
    const vector d = turningDisplacement({80, 20, -150}, rate, 12.0f);
    EXPECT_NEAR(d.x, flown.x, 1.0f);
    EXPECT_NEAR(d.y, flown.y, 1.0f);
    EXPECT_NEAR(d.z, flown.z, 1.0f);
}

TEST_F(TargetTest, CutOffAimsWhereATurningTargetWillBeByTheTimeWeGetThere) {
    // The target circles us 2 km out at 100 m/s; at 200 m/s we need 10 s to anywhere on its
    // circle, by which time it has come half a radian round.
    Entity* me = body({0, 0, 0}, {-200, 0, 0});
    Entity* it = body({-2000, 0, 0}, {0, 0, 100});
    dBodySetAngularVel(it->body, 0, 0.05f, 0);
    const Target t = Target::cutOff(*me, it->id);
    ASSERT_TRUE(t.valid);
    EXPECT_NEAR(t.distance, 2000.0f, 1.0f);
    EXPECT_NEAR(t.range, 2000.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(t.worldDelta.z, -t.worldDelta.x), 0.5f, 1e-3f);
    // Flying straight on: 10 s to its present place, by when it is 1 km on; then the time to
    // there, 11.2 s, gives the point.
    dBodySetAngularVel(it->body, 0, 0, 0);
    const Target straight = Target::cutOff(*me, it->id);
    EXPECT_NEAR(straight.worldDelta.x, -2000.0f, 1e-2f);
    EXPECT_NEAR(straight.worldDelta.z, 100.0f * length(vector(2000, 0, 1000)) / 200.0f, 0.1f);
    // A third step: the time to that point, 11.46 s, gives the next.
    const Target further = Target::cutOff(*me, it->id, 3);
    EXPECT_NEAR(further.worldDelta.x, -2000.0f, 1e-2f);
    EXPECT_NEAR(further.worldDelta.z, 100.0f * length(vector(2000, 0, straight.worldDelta.z)) / 200.0f, 0.1f);
    EXPECT_GT(further.worldDelta.z, straight.worldDelta.z + 20.0f);
}

TEST(CutOffTime, TheTimeToGetThereWithinHalfAMinute) {
    EXPECT_FLOAT_EQ(cutOffTime(2000, 200), 10.0f);
    EXPECT_FLOAT_EQ(cutOffTime(20000, 200), 30.0f);
    EXPECT_FLOAT_EQ(cutOffTime(20, 0), 20.0f);  // standing still counts as a metre a second
}

TEST_F(TargetTest, FormationHeightCorrection) {
    EXPECT_FLOAT_EQ(formationHeightCorrection(30), 100.0f);  // 30 m below the slot
    EXPECT_FLOAT_EQ(formationHeightCorrection(-1), -10.0f);  // 1 m above it
    EXPECT_FLOAT_EQ(formationHeightCorrection(0.5f), 25.0f);
    // Through the record: a leader level at 1000 m, the observer 30 m below its slot.
    Entity* leader = body({0, 1000, 0});
    Entity* me = body({100, 970, 100});
    const Target t = Target::formationPoint(*me, leader->id, {-1000, 0, 0}, {-40, 0, -40});
    ASSERT_TRUE(t.valid);
    // Slot: 40 m behind (world +X) and 40 m to the leader's right (world -Z); 1000 m ahead along
    // the nose (world -X); raised by the full 100 m.
    const vector aim = t.observer->position() + t.worldDelta;
    EXPECT_NEAR(aim.x, 40.0f - 1000.0f, 1e-2f);
    EXPECT_NEAR(aim.y, 1100.0f, 1e-2f);
    EXPECT_NEAR(aim.z, -40.0f, 1e-2f);
}

TEST_F(TargetTest, WeAreFasterOnlyAgainstSlowerTypesOrThingsThatAreNotAircraft) {
    Aircraft* me = world.fighter(1, {0, 1000, 0}, {-1, 0, 0});
    Entity* balloon = body({-500, 1000, 0});
    EXPECT_TRUE(Target::onPoint(*me, balloon->id, {0, 0, 0}).weAreFaster());
    Aircraft* same = world.fighter(2, {-500, 1000, 0}, {1, 0, 0});
    EXPECT_FALSE(Target::onPoint(*me, same->id, {0, 0, 0}).weAreFaster());
    AircraftResource& slowType = world.resource(testing::fighterText(2) + "performance 800 1 50 120 90 600\n", "slow");
    Aircraft* slow = createAircraft(slowType);
    EXPECT_TRUE(Target::onPoint(*me, slow->id, {0, 0, 0}).weAreFaster());
    EXPECT_FALSE(Target::onPoint(*slow, me->id, {0, 0, 0}).weAreFaster());
}

}  // namespace
}  // namespace zelmora
