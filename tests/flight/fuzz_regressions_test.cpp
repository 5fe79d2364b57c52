// Inputs the fuzzers found, kept so that the faults they showed stay mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "flight_world.h"

namespace zelmora {
namespace {

std::string regressionText(const std::string& name) {
    std::ifstream in(testing::sourceDir() / "tests/flight/regressions" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The type made from the text, flying level at 80 m/s, 500 m up; none when it cannot be made.
Aircraft* launch(testing::FlightWorld& world, const std::string& text) {
    Aircraft* aircraft;
    {
        testing::CaptureStdout quiet;
        aircraft = createAircraft(world.resource(text));
    }
    if (!aircraft) return nullptr;
    aircraft->setPosition({0, 500, 0});
    aircraft->setSpeed(80);
    return aircraft;
}

// Types whose wings are far too strong for their mass and inertia: explicit wing forces used to
// spin or speed them up further every step until the state overflowed to NaN.
TEST(FuzzRegressions, OverstrongTypesStayFinite) {
    const std::string texts[] = {
        regressionText("overstrong_offset_wing.ac"),
        "name S\nmass (0 0 0) 1000 6 2 8\nwing (0 0 1000) (0 1 0) 1 0\n",
        "name S\nmass (0 0 0) 1000 6 2 8\nwing (0 0 0) (0 1 0) 100000000 0\n",
    };
    for (const std::string& text : texts) {
        testing::FlightWorld world;
        Aircraft* aircraft = launch(world, text);
        ASSERT_NE(aircraft, nullptr);
        for (int frame = 0; frame < 100; ++frame) world.frame(1.0f / 64);
        EXPECT_TRUE(isFinite(aircraft->position())) << text;
        EXPECT_TRUE(isFinite(aircraft->velocity())) << text;
        EXPECT_LE(length(aircraft->angularVelocity()), Aircraft::maxAngularSpeed * 1.01f) << text;
    }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// A wing of 10^14 square metres flings its aircraft beyond any sensible world in one step; the
// collision space's grid cannot hold such a place, so the aircraft leaves the world instead of
// ending the game, and it goes with the next removal of the dead.
TEST(FuzzRegressions, RunawayAircraftLeavesTheWorld) {
    testing::FlightWorld world;
    Aircraft* aircraft = launch(world, regressionText("runaway_wing_area.ac"));
    ASSERT_NE(aircraft, nullptr);
    int32_t id = aircraft->id;
    std::string said;
    {
        testing::CaptureStdout out;
        for (int frame = 0; frame < 10; ++frame) world.frame(1.0f / 64);
        said = out.take();
    }
    EXPECT_NE(said.find("Entity " + std::to_string(id) + " (aircraft) left the world"),
              std::string::npos)
        << said;
    EXPECT_EQ(Entity::get(id), nullptr);
    Entity::removeDead();
    EXPECT_EQ(Entity::registered(id), nullptr);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// A wing of 10^35 square metres makes a force beyond the range of a float: an infinite force
// used to reach the physics engine, which stopped the step half done on a rotation it could not
// normalise (and left what the step had allocated behind). A force that is not finite is not
// applied, so the aircraft flies on with its other forces.
TEST(FuzzRegressions, ForceBeyondTheFloatRangeNeverReachesThePhysicsEngine) {
    const std::string texts[] = {
        regressionText("overflowing_wing_force.ac"),
        "name S\nmass (0 0 0) 1000 6 2 8\nwing (0 0 8) (0 1 0) 2e35 0\n",
    };
    for (const std::string& text : texts) {
        testing::FlightWorld world;
        Aircraft* aircraft;
        {
            testing::CaptureStdout quiet;
            aircraft = createAircraft(world.resource(text));
        }
        ASSERT_NE(aircraft, nullptr);
        aircraft->setPosition({0, 500, 0});
        aircraft->setSpeed(80);
        std::string said;
        {
            testing::CaptureStdout out;
            for (int frame = 0; frame < 10; ++frame) world.frame(1.0f / 64);
            said = out.take();
        }
        EXPECT_EQ(said.find("ODE"), std::string::npos) << said;
        EXPECT_TRUE(isFinite(aircraft->position()));
        EXPECT_TRUE(isFinite(aircraft->velocity()));
    }
}

}  // namespace
}  // namespace zelmora
