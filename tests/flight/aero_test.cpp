#include "flight/aero.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "flight/damage.h"
#include "flight/resources.h"
#include "flight_world.h"
#include "framework/entity.h"
#include "framework/log.h"

namespace zelmora {
namespace {

// A wing of area 10 met by air from +X at 50 m/s, its normal tilted so that the sine of the
// angle of attack is s.
struct WingCase {
    float s;
    float cl;  // hand-computed lift coefficient
    float stall;
};

TEST(Wing, LiftAndDragAgainstHandComputedValues) {
    const WingCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.1f, 0.4f, 0.0f},  // the line; the flat plate (0.199) is smaller
        {0.25f, 1.0f, 0.4f},
        {0.26f, 1.04f, 0.5f},
        {0.285f, 0.5464f, 0.75f},  // the curve gives 0.52, the flat plate sin(2 asin 0.285) more
        {0.5f, 0.8660f, 1.0f},  // sin 60 degrees, fully stalled
        {-0.1f, -0.4f, 0.0f},  // air on the other face: lift reverses
    };
    const float rho = 1.2f, v = 50.0f, area = 10.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        ComponentSet set;
        Wing wing(WingData{{0, 0, 0}, {0, 1, 0}, area, 0}, set);
        const vector n{c.s, std::sqrt(1.0f - c.s * c.s), 0.0f};
        const WingForces f = wing.forcesWorld({v, 0, 0}, n, rho);

        const float q = rho * v * v * area;
        EXPECT_NEAR(f.dragMagnitude, q * (1.3f * c.s * c.s + 0.02f), q * 1e-5f);
        EXPECT_NEAR(f.drag.x, f.dragMagnitude, q * 1e-5f);
        EXPECT_NEAR(f.aoaSine, std::fabs(c.s), 1e-6f);
        EXPECT_NEAR(f.stall, c.stall, 1e-4f);
        // Lift is square to the air, along the part of the normal square to it: straight up.
        EXPECT_NEAR(f.lift.x, 0.0f, q * 1e-5f);
        EXPECT_NEAR(f.lift.y, q * c.cl, q * 1e-4f);
        EXPECT_NEAR(f.lift.z, 0.0f, q * 1e-5f);
    }
}

TEST(Wing, DestroyedWingGivesNoLiftButFullDrag) {
    ComponentSet set;
    Wing wing(WingData{{0, 0, 0}, {0, 1, 0}, 10, 0}, set);
    wing.component->health = 0.0f;
    const WingForces f = wing.forcesWorld({50, 0, 0}, {0.1f, std::sqrt(0.99f), 0}, 1.2f);
    EXPECT_EQ(f.lift.y, 0.0f);
    EXPECT_NEAR(f.dragMagnitude, 1.2f * 2500 * 10 * (1.3f * 0.01f + 0.02f), 0.01f);
}

TEST(Wing, DeflectedNormalLongerThanOneKeepsAFiniteLift) {
    // A control pushes the normal past unit length, so |s| can exceed 1, where the flat-plate
    // value is undefined: the curve's value (0) holds and nothing turns NaN.
    ComponentSet set;
    Wing wing(WingData{{0, 0, 0}, {1, 0, 0}, 10, 0.05f}, set);
    const WingForces f = wing.forcesWorld({50, 0, 0}, wing.deflectedNormal(40.0f), 1.2f);  // normal + (2, 0, 0)
    EXPECT_GT(f.aoaSine, 1.0f);
    EXPECT_TRUE(isFinite(f.lift));
    EXPECT_TRUE(std::isfinite(f.dragMagnitude));
}

TEST(Wing, StillAirGivesNoForce) {
    ComponentSet set;
    Wing wing(WingData{{0, 0, 0}, {0, 1, 0}, 10, 0}, set);
    const WingForces f = wing.forcesWorld({0, 0, 0}, {0, 1, 0}, 1.2f);
    EXPECT_EQ(f.dragMagnitude, 0.0f);
    EXPECT_TRUE(isFinite(f.lift));
    EXPECT_EQ(length(f.lift), 0.0f);
}

class AeroTest : public ::testing::Test {
protected:
    testing::FlightWorld flight;
};

TEST_F(AeroTest, GasBagBuoyancyFollowsItsHealth) {
    Entity owner;
    ComponentSet set;
    GasBag bag(GasBagData{{0, 5, 0}, 1000, 10}, owner, set);
    EXPECT_NEAR(bag.force.y, 9810.0f, 0.01f);
    EXPECT_EQ(bag.force.x, 0.0f);
    bag.component->health = 0.0f;
    bag.update(0.0f);
    EXPECT_NEAR(bag.force.y, 4905.0f, 0.01f);
    EXPECT_FLOAT_EQ(bag.component->strength, 100.0f);
    EXPECT_FLOAT_EQ(bag.component->radius, 10.0f);
}

TEST_F(AeroTest, GasBagLiftsAtItsPositionLessTheHorizontalCentreOffset) {
    Entity owner;
    owner.centreOffset = {1, 2, 3};
    ComponentSet set;
    GasBag bag(GasBagData{{4, 5, 6}, 1000, 10}, owner, set);
    EXPECT_EQ(bag.pos, vector(3, 5, 3));
    // Hits are taken in model coordinates: the damage sphere stays on the bag itself.
    EXPECT_EQ(bag.component->pos, vector(4, 5, 6));
}

TEST_F(AeroTest, ControlsReachAllButTheLastWing) {
    struct Case {
        int wings;
        int tilted;  // wings that receive their value
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 3}, Case{5, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.wings);
        AircraftResource r;
        for (int i = 0; i < c.wings; ++i) r.wings.push_back(WingData{{0, 0, 0}, {0, 1, 0}, 1, 0.1f});
        Entity owner;
        ComponentSet set;
        Aero aero(r, owner, set);
        aero.setControls(10, 20, -30, 30);
        EXPECT_EQ(aero.controls[3], 30.0f);
        const float values[4] = {10, 20, -30, 30};
        for (int i = 0; i < c.wings; ++i) {
            vector want = i < c.tilted ? vector(0.1f * values[i], 1, 0) : vector(0, 1, 0);
            EXPECT_NEAR(aero.effectiveNormal(static_cast<size_t>(i)).x, want.x, 1e-5f) << "wing " << i;
        }
    }
}

TEST_F(AeroTest, AileronAngleOfAttackUsesTheAileronWingsThereAre) {
    // Air from straight ahead: a wing whose normal leans forward by s meets it at the sine s.
    // Only wings 2 and 3 count, however steeply the others meet the air.
    struct Case {
        std::vector<float> sines;
        float want;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.3f}, 0.3f},
        {{0.5f, 0.5f, 0.1f, 0.3f, 0.6f}, 0.3f},
        {{0.5f, 0.5f, 0.3f, 0.1f}, 0.3f},
        {{0.5f, 0.5f}, 0.0f},
        {{}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sines.size());
        AircraftResource r;
        for (float s : c.sines) r.wings.push_back(WingData{{0, 0, 0}, {s, std::sqrt(1 - s * s), 0}, 1, 0});
        Entity owner;
        owner.setSpeed(40.0f);
        ComponentSet set;
        Aero aero(r, owner, set);
        aero.computeForces();
        EXPECT_NEAR(aero.aileronAngleOfAttack(), c.want, 1e-5f);
    }
}

TEST_F(AeroTest, ComponentsFollowTheCoreInWingThenBagOrder) {
    AircraftResource r;
    r.wings.push_back(WingData{{1, 0, 0}, {0, 1, 0}, 10, 0});
    r.gasBags.push_back(GasBagData{{0, 5, 0}, 100, 4});
    Entity owner;
    ComponentSet set;
    set.add({0, 0, 0}, 4.5f, 1.5f);
    Aero aero(r, owner, set);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_TRUE(set[1].isPoint());
    EXPECT_FLOAT_EQ(set[1].strength, 11.5f);
    EXPECT_FALSE(set[2].isPoint());
    EXPECT_EQ(aero.wings[0].component, &set[1]);
    EXPECT_EQ(aero.gasBags[0].component, &set[2]);
}

TEST_F(AeroTest, WingForcesUseTheBodysMotion) {
    // A body moving along its nose at 40 m/s: air from +X in the body frame. A wing whose normal
    // is rotated with the body still sees the same angle of attack.
    AircraftResource r;
    r.wings.push_back(WingData{{0, 0, 0}, {0.1f, std::sqrt(0.99f), 0}, 10, 0});
    Entity owner;
    owner.setOrientation({0, 0, -1}, {0, 1, 0});  // nose along -Z
    owner.setSpeed(40.0f);
    ComponentSet set;
    Aero aero(r, owner, set);
    aero.computeForces();
    const WingForces f = aero.wingForces(0);
    EXPECT_NEAR(f.aoaSine, 0.1f, 1e-4f);
    const float q = 1.2f * 1600 * 10;
    EXPECT_NEAR(f.lift.y, q * 0.4f, q * 1e-3f);
    // Drag points the way the air goes: backwards along the body, that is +Z in the world.
    EXPECT_NEAR(f.drag.z, aero.totalDrag, q * 1e-4f);
}

// The bits of a float, any NaN the same NaN.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return std::isnan(f) ? 0x7fc00000u : b;
}

bool sameBits(vector a, vector b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

std::array<dReal, 3> doubles(const dReal* a) { return {a[0], a[1], a[2]}; }

void expectSameBits(const WingForces& got, const WingForces& want) {
    EXPECT_TRUE(sameBits(got.lift, want.lift)) << toString(got.lift) << " " << toString(want.lift);
    EXPECT_TRUE(sameBits(got.drag, want.drag)) << toString(got.drag) << " " << toString(want.drag);
    EXPECT_EQ(bitsOf(got.dragMagnitude), bitsOf(want.dragMagnitude));
    EXPECT_EQ(bitsOf(got.stall), bitsOf(want.stall));
    EXPECT_EQ(bitsOf(got.aoaSine), bitsOf(want.aoaSine));
}

// Random wings on a body in random motion, by round: wing counts that fill the lanes or leave
// some empty, wings stalled, reversed, deflected past unit normals, damaged, in still air and at
// no place at all.
struct WingFlight {
    WingFlight(RandomGenerator& dice, int round) {
        const int counts[] = {1, 3, 4, 5, 6, 8, 9};
        const int count = counts[round % 7];
        for (int i = 0; i < count; ++i) {
            resource.wings.push_back(WingData{dice.randomVector() * 8, dice.randomVector() + vector(0, 0.2f, 0),
                                              1 + 10 * static_cast<float>(dice.random()), 0.05f});
        }
        if (round % 11 == 3) resource.wings[0].pos.y = nan32;  // a wing at no place: computed, never applied
        const float choices[] = {1.0f, 0.5f, 0.0f};
        for (int i = 0; i < count; ++i) healths.push_back(choices[dice.randomInt(3)]);
        // Controls up to 40, which push a normal well past unit length.
        control = round % 5 == 0 ? 40.0f : 4 * static_cast<float>(dice.random() - 0.5);
        const bool still = round % 13 == 0;
        velocity = still ? vector(0, 0, 0) : dice.randomVector() * 250;
        spin = still ? vector(0, 0, 0) : dice.randomVector() * 3;
        const vector axis = dice.randomVector();
        rotation[0] = dice.random() - 0.5;
        rotation[1] = axis.x;
        rotation[2] = axis.y;
        rotation[3] = axis.z;
        dNormalize4(rotation);
        centreOffset = dice.randomVector();
    }
    // The wings' healths and controls.
    void setUp(Aero& aero, ComponentSet& set) const {
        for (size_t c = 0; c < set.size(); ++c) set[c].health = healths[c];
        aero.setControls(control, -control, control * 0.5f, -control * 0.5f);
    }
    // The body's place and motion.
    void move(Entity& e) const {
        e.centreOffset = centreOffset;
        dBodySetQuaternion(e.body, rotation);
        dBodySetLinearVel(e.body, velocity.x, velocity.y, velocity.z);
        dBodySetAngularVel(e.body, spin.x, spin.y, spin.z);
    }

    AircraftResource resource;
    std::vector<float> healths;  // one per wing's component
    float control;
    vector velocity, spin, centreOffset;
    dQuaternion rotation;
};

// The wings are computed several at a time; each must still get exactly what the force law gives
// it alone (a seeded flight depends on every bit). The body's summed force must be that of the
// wings' forces added one by one at their points.
TEST_F(AeroTest, WingsComputedTogetherGetEachWingsOwnForcesToTheBit) {
    RandomGenerator dice;
    dice.seed(5);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const WingFlight flight(dice, round);
        const int count = static_cast<int>(flight.resource.wings.size());
        Entity owner, twin;
        ComponentSet set;
        Aero aero(flight.resource, owner, set);
        flight.setUp(aero, set);
        flight.move(owner);
        flight.move(twin);

        std::vector<WingForces> alone;
        const BodyFrame& frame = owner.bodyFrame();
        float drag = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Wing& wing = aero.wings[i];
            const vector point = wing.pos + owner.centreOffset;
            double lever[3];
            frame.rotate(point.x, point.y, point.z, lever);
            const WingForces& f = alone.emplace_back(wing.forcesWorld(
                -frame.leverVelocity(lever), frame.directionToWorld(aero.effectiveNormal(i)), airDensity));
            drag += f.dragMagnitude;
            if (isFinite(wing.pos)) twin.addForceAtLocalPoint(f.lift + f.drag, wing.pos);
        }
        ForceSum sum(owner);
        aero.addForces(sum);
        sum.apply();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            expectSameBits(aero.wingForces(i), alone[i]);
        }
        EXPECT_EQ(bitsOf(aero.totalDrag), bitsOf(drag));
        EXPECT_EQ(doubles(dBodyGetForce(owner.body)), doubles(dBodyGetForce(twin.body)));
        EXPECT_EQ(doubles(dBodyGetTorque(owner.body)), doubles(dBodyGetTorque(twin.body)));
        if (HasFailure()) break;
    }
}

// A processor without AVX takes the wings one at a time: the same flights to the bit, every
// wing's values, the drag and the sums added to forces already on the body (whose order of
// adding shows in the last bits).
TEST_F(AeroTest, WingsOneAtATimeGetWhatTheLanesGiveThemToTheBit) {
    if (wingArithmetic() != WingArithmetic::lanes) GTEST_SKIP() << "without AVX only one of the two ways runs";
    RandomGenerator dice;
    dice.seed(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const WingFlight flight(dice, round);
        Entity inLanes, oneByOne;
        ComponentSet lanesSet, oneByOneSet;
        Aero lanes(flight.resource, inLanes, lanesSet);
        Aero single(flight.resource, oneByOne, oneByOneSet);
        flight.setUp(lanes, lanesSet);
        flight.setUp(single, oneByOneSet);
        const vector force = dice.randomVector() * 3e4;
        const vector torque = dice.randomVector() * 1e5;
        for (Entity* e : {&inLanes, &oneByOne}) {
            flight.move(*e);
            dBodyAddForce(e->body, force.x, force.y, force.z);
            dBodyAddTorque(e->body, torque.x, torque.y, torque.z);
        }
        ForceSum lanesSum(inLanes);
        lanes.addForces(lanesSum, WingArithmetic::lanes);
        lanesSum.apply();
        ForceSum oneByOneSum(oneByOne);
        single.addForces(oneByOneSum, WingArithmetic::oneByOne);
        oneByOneSum.apply();
        for (size_t i = 0; i < flight.resource.wings.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameBits(single.wingForces(i), lanes.wingForces(i));
        }
        EXPECT_EQ(bitsOf(single.totalDrag), bitsOf(lanes.totalDrag));
        EXPECT_EQ(doubles(dBodyGetForce(oneByOne.body)), doubles(dBodyGetForce(inLanes.body)));
        EXPECT_EQ(doubles(dBodyGetTorque(oneByOne.body)), doubles(dBodyGetTorque(inLanes.body)));
        if (HasFailure()) break;
    }
}

TEST_F(AeroTest, StandingStillMakesNoDrag) {
    Aircraft* a = flight.plane();
    ASSERT_NE(a, nullptr);
    a->aero->computeForces();
    EXPECT_EQ(a->aero->totalDrag, 0.0f);
}

}  // namespace
}  // namespace zelmora
