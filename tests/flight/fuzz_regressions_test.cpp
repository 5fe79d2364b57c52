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
        Aircraft* aircraft;
        {
            testing::CaptureStdout quiet;
            aircraft = createAircraft(world.resource(text));
        }
        ASSERT_NE(aircraft, nullptr);
        aircraft->setPosition({0, 500, 0});
        aircraft->setSpeed(80);
        for (int frame = 0; frame < 100; ++frame) world.frame(1.0f / 64);
        EXPECT_TRUE(isFinite(aircraft->position())) << text;
        EXPECT_TRUE(isFinite(aircraft->velocity())) << text;
        EXPECT_LE(length(aircraft->angularVelocity()), Aircraft::maxAngularSpeed * 1.01f) << text;
    }
}

}  // namespace
}  // namespace zelmora
