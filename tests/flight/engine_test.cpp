#include "flight/engine.h"

#include <gtest/gtest.h>

#include "flight/aero.h"
#include "flight/damage.h"
#include "flight/resources.h"
#include "flight_world.h"

namespace zelmora {
namespace {

class EngineTest : public ::testing::Test {
protected:
    testing::FlightWorld flight;
    Entity owner;
    ComponentSet set;
    Component& core = set.add({0, 0, 0}, 4.5f, 1.5f);

    AircraftResource jet(float thrust) {
        AircraftResource r;
        r.maxThrust = thrust;
        return r;
    }
};

TEST_F(EngineTest, ThrottleFollowsItsTargetAtAFifthPerSecond) {
    Engine engine(jet(10000), owner);
    engine.targetThrottle = 1.0f;
    // Frames of 1/8 s: 0.025 a frame, full power after 40 frames (5 s) and not before.
    for (int frame = 1; frame <= 40; ++frame) {
        engine.update(0.125f, &core);
        EXPECT_NEAR(engine.throttle, std::min(1.0f, 0.025f * frame), 1e-5f) << frame;
    }
    engine.update(0.125f, &core);
    EXPECT_EQ(engine.throttle, 1.0f);  // it stops at the target
}

TEST_F(EngineTest, CoreHealthCapsTheThrottle) {
    struct Case {
        float health, throttle, after;
    };
    for (Case c : {Case{1.0f, 1.5f, 1.2f}, Case{0.5f, 1.0f, 0.6f}, Case{0.0f, 1.0f, 0.0f}, Case{1.0f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.health);
        Engine engine(jet(10000), owner);
        // As the console's `power` sets them: both fields at once.
        engine.throttle = engine.targetThrottle = c.throttle;
        core.health = c.health;
        engine.update(0.01f, &core);
        EXPECT_FLOAT_EQ(engine.throttle, c.after);
        EXPECT_FLOAT_EQ(engine.thrustMagnitude, c.after * 10000);
    }
}

TEST_F(EngineTest, RocketEnginesHaveNoCore) {
    Engine engine(jet(10000), owner);
    engine.throttle = engine.targetThrottle = 1.5f;
    engine.update(0.01f, nullptr);
    EXPECT_FLOAT_EQ(engine.throttle, 1.5f);
}

TEST_F(EngineTest, ThrustLaws) {
    AircraftResource prop;
    prop.maxPropPower = 500000;
    prop.hasPropPower = true;
    Engine propeller(prop, owner);
    EXPECT_NEAR(propeller.thrustFor(1, 0), 10000.0f / 6, 0.01f);
    EXPECT_NEAR(propeller.thrustFor(1, 50), 10000.0f, 0.01f);
    EXPECT_NEAR(propeller.thrustFor(1, 49.999f), 10000.0f, 0.2f);  // the two branches meet
    EXPECT_NEAR(propeller.thrustFor(1, 100), 5000.0f, 0.01f);
    Engine jetEngine(jet(15000), owner);
    for (float v : {0.0f, 50.0f, 300.0f}) EXPECT_FLOAT_EQ(jetEngine.thrustFor(0.5f, v), 7500.0f);
}

TEST_F(EngineTest, ThrustIsFixedAlongTheNoseAtUpdateAndActsAtTheCentreOfMass) {
    owner.setOrientation({0, 0, -1}, {0, 1, 0});
    owner.centreOffset = {1, 0, 0};
    Engine engine(jet(10000), owner);
    engine.throttle = engine.targetThrottle = 0.5f;
    engine.update(0.0f, &core);
    EXPECT_NEAR(engine.thrust.z, -5000.0f, 0.01f);
    EXPECT_NEAR(engine.thrust.x, 0.0f, 0.01f);
    engine.applyThrust();
    EXPECT_NEAR(owner.force().z, -5000.0f, 0.01f);
    // No torque: the body does not start to turn.
    flight.world->physics->step(0.01f, nullptr);
    EXPECT_NEAR(length(owner.angularVelocity()), 0.0f, 1e-9f);
}

TEST_F(EngineTest, PropellerTurnsWithTheThrottleAndWraps) {
    AircraftResource r = jet(1000);
    r.propellors.push_back(PropellorData{{-3, 0, 0}, {1, 0, 0}, "slow", "fast"});
    Engine engine(r, owner);
    ASSERT_EQ(engine.propellors.size(), 1u);
    EXPECT_GE(engine.propellors[0].phase, 0.0f);
    EXPECT_LT(engine.propellors[0].phase, 360.0f);
    engine.throttle = engine.targetThrottle = 1.0f;
    engine.propellors[0].angle = 129599.0f;
    engine.update(0.01f, &core);
    EXPECT_NEAR(engine.propellors[0].angle, 53.0f, 0.01f);
}

}  // namespace
}  // namespace zelmora
