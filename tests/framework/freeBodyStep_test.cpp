#include "framework/freeBodyStep.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/physics.h"

namespace zelmora {
namespace {

// What a body is made with, beyond its random state.
struct Kind {
    const char* name;
    bool gyroscopic = true;
    bool gravity = true;
    double maxAngularSpeed = dInfinity;
};

// Two engine worlds holding the same bodies in the same states: one is stepped by the engine's
// quick-step, the other by `FreeBodyStep`, and every number of every body must come out the same
// to the bit.
class FreeBodyStepTest : public ::testing::Test {
protected:
    static constexpr double step = 0.01;
    static constexpr double gravity = -9.81;

    void SetUp() override {
        dInitODE2(0);
        for (dWorldID& w : worlds) {
            w = dWorldCreate();
            dWorldSetGravity(w, 0, gravity, 0);
        }
    }
    void TearDown() override {
        for (dGeomID g : geoms) dGeomDestroy(g);
        for (dWorldID w : worlds) dWorldDestroy(w);
        dCloseODE();
    }

    // A body of that kind in each world, in the same random state, with a box on it.
    void addBody(const Kind& kind) {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        dMass mass;
        dMassSetBoxTotal(&mass, 500 + 4000 * (u(random) + 1), 3 + 5 * (u(random) + 1), 1 + u(random) * 0.5,
                         4 + 3 * (u(random) + 1));
        dQuaternion q{u(random), u(random), u(random), u(random)};
        const double state[12] = {1000 * u(random), 1000 + 500 * u(random), 1000 * u(random), 150 * u(random),
                                  20 * u(random),   150 * u(random),        3 * u(random),    3 * u(random),
                                  3 * u(random),    0,                      0,                0};
        for (int w = 0; w < 2; ++w) {
            dBodyID b = dBodyCreate(worlds[w]);
            dBodySetMass(b, &mass);
            dBodySetPosition(b, state[0], state[1], state[2]);
            dBodySetQuaternion(b, q);
            dBodySetLinearVel(b, state[3], state[4], state[5]);
            dBodySetAngularVel(b, state[6], state[7], state[8]);
            dBodySetGyroscopicMode(b, kind.gyroscopic);
            dBodySetGravityMode(b, kind.gravity);
            dBodySetMaxAngularSpeed(b, kind.maxAngularSpeed);
            dGeomID box = dCreateBox(nullptr, 6, 2, 8);
            dGeomSetBody(box, b);
            geoms.push_back(box);
            bodies[w].push_back(b);
        }
        kinds.push_back(kind.name);
    }

    // The same random force and torque on the same body of each world.
    void push() {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (size_t i = 0; i < bodies[0].size(); ++i) {
            const double f[6] = {5e4 * u(random), 5e4 * u(random), 5e4 * u(random),
                                 2e4 * u(random), 2e4 * u(random), 2e4 * u(random)};
            for (auto& list : bodies) {
                dBodyAddForce(list[i], f[0], f[1], f[2]);
                dBodyAddTorque(list[i], f[3], f[4], f[5]);
            }
        }
    }

    static void expectSameBits(const dReal* a, const dReal* b, int n, const std::string& what) {
        EXPECT_EQ(std::memcmp(a, b, sizeof(dReal) * static_cast<size_t>(n)), 0) << what;
    }

    void expectSameStates(int stepNumber) {
        for (size_t i = 0; i < bodies[0].size(); ++i) {
            dBodyID e = bodies[0][i];
            dBodyID f = bodies[1][i];
            const std::string what = std::string(kinds[i]) + " after step " + std::to_string(stepNumber);
            expectSameBits(dBodyGetPosition(e), dBodyGetPosition(f), 3, what + ": position");
            expectSameBits(dBodyGetQuaternion(e), dBodyGetQuaternion(f), 4, what + ": quaternion");
            const dReal* re = dBodyGetRotation(e);
            const dReal* rf = dBodyGetRotation(f);
            for (int row = 0; row < 3; ++row) expectSameBits(re + 4 * row, rf + 4 * row, 3, what + ": rotation");
            expectSameBits(dBodyGetLinearVel(e), dBodyGetLinearVel(f), 3, what + ": velocity");
            expectSameBits(dBodyGetAngularVel(e), dBodyGetAngularVel(f), 3, what + ": angular velocity");
            expectSameBits(dBodyGetForce(e), dBodyGetForce(f), 3, what + ": force left");
            expectSameBits(dBodyGetTorque(e), dBodyGetTorque(f), 3, what + ": torque left");
            // The geometry follows the body it rides.
            dReal boxE[6];
            dReal boxF[6];
            dGeomGetAABB(geoms[2 * i], boxE);
            dGeomGetAABB(geoms[2 * i + 1], boxF);
            expectSameBits(boxE, boxF, 6, what + ": box");
        }
    }

    void flySteps(FreeBodyStep& flight, int steps) {
        for (int n = 1; n <= steps; ++n) {
            push();
            dWorldQuickStep(worlds[0], step);
            flight.step(step, gravity);
            expectSameStates(n);
            if (HasFailure()) return;
        }
    }

    std::mt19937 random{20261220};
    dWorldID worlds[2]{};
    std::vector<dBodyID> bodies[2];
    std::vector<dGeomID> geoms;
    std::vector<const char*> kinds;
};

TEST_F(FreeBodyStepTest, StepsEveryKindOfBodyExactlyAsTheEnginesQuickStep) {
    const Kind kinds[] = {
        {"an aircraft"},
        {"a round (no gyroscopic term)", false},
        {"a body without gravity", true, false},
        // Spun up at about 5 rad/s, so that the cap bites in most steps.
        {"a body with a capped angular speed", true, true, 1.5},
    };
    for (int copies = 0; copies < 3; ++copies) {
        for (const Kind& kind : kinds) addBody(kind);
    }
    FreeBodyStep flight;
    ASSERT_TRUE(flight.prepare(bodies[1]));
    EXPECT_EQ(flight.size(), bodies[1].size());
    flySteps(flight, 300);
}

// Aircraft and rounds go through the step four at a time, each kind in lanes of its own: a
// battle's worth of each, mixed in the order they are made, not filling their last lanes.
TEST_F(FreeBodyStepTest, StepsAircraftAndRoundsMixedFourAtATimeAsTheEngineDoes) {
    const Kind aircraft{"an aircraft"};
    const Kind round{"a round (no gyroscopic term)", false};
    for (int i = 0; i < 16; ++i) addBody(i % 3 == 1 ? aircraft : round);
    FreeBodyStep flight;
    ASSERT_TRUE(flight.prepare(bodies[1]));
    EXPECT_EQ(flight.size(), bodies[1].size());
    flySteps(flight, 200);
}

TEST_F(FreeBodyStepTest, ABodyWhoseMassChangedIsPreparedWithTheNewInertia) {
    addBody({"an aircraft"});
    FreeBodyStep flight;
    ASSERT_TRUE(flight.prepare(bodies[1]));
    flySteps(flight, 20);
    // A new mass on the same body: a preparation must not keep the old inverse inertia.
    dMass heavier;
    dMassSetBoxTotal(&heavier, 9000, 2, 5, 9);
    for (auto& list : bodies) dBodySetMass(list[0], &heavier);
    ASSERT_TRUE(flight.prepare(bodies[1]));
    flySteps(flight, 20);
}

TEST_F(FreeBodyStepTest, RefusesBodiesWhoseStepItDoesNotReproduce) {
    using Setting = void (*)(dBodyID);
    const std::pair<const char*, Setting> settings[] = {
        {"kinematic", [](dBodyID b) { dBodySetKinematic(b); }},
        {"finite rotation", [](dBodyID b) { dBodySetFiniteRotationMode(b, 1); }},
        {"linear damping", [](dBodyID b) { dBodySetLinearDamping(b, 0.01); }},
        {"angular damping", [](dBodyID b) { dBodySetAngularDamping(b, 0.01); }},
        {"automatic disabling", [](dBodyID b) { dBodySetAutoDisableFlag(b, 1); }},
    };
    addBody({"an aircraft"});
    addBody({"an aircraft"});
    FreeBodyStep flight;
    for (const auto& [name, set] : settings) {
        dBodyID b = dBodyCreate(worlds[1]);
        set(b);
        std::vector<dBodyID> list = bodies[1];
        list.push_back(b);
        EXPECT_FALSE(flight.prepare(list)) << name;
        EXPECT_EQ(flight.size(), 0u) << name;
        dBodyDestroy(b);
    }
}

}  // namespace
}  // namespace zelmora
