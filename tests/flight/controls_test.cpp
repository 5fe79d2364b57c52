#include "flight/controls.h"

#include <gtest/gtest.h>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight_world.h"

namespace zelmora {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    testing::FlightWorld flight;
    Aircraft* plane = flight.plane();
};

TEST_F(ControlsTest, ElevatorRateDependsOnHowFarItGoes) {
    ASSERT_NE(plane, nullptr);
    struct Case {
        float from, demand, after;  // after 0.1 s
    };
    const Case cases[] = {
        {-10, -30, -14},  // a large demand is approached at 40 per second
        {-30, 0, -20},  // leaving a large deflection: 100 per second
        {-20, 0, 0},  // within 20 of neutral: 400 per second
        {0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        plane->aero->setControls(c.from, 0, 0, 0);
        Controls demand{c.demand, 0, 0};
        demand.apply(*plane, 0.1f);
        EXPECT_NEAR(currentControls(*plane).elevator, c.after, 1e-4f);
    }
}

TEST_F(ControlsTest, RudderAndAileronsMoveAtTwoHundredPerSecond) {
    ASSERT_NE(plane, nullptr);
    plane->aero->setControls(0, 0, 0, 0);
    Controls demand{0, 50, -50};
    demand.apply(*plane, 0.1f);
    EXPECT_NEAR(plane->aero->controls[1], 20.0f, 1e-4f);
    EXPECT_NEAR(plane->aero->controls[2], 20.0f, 1e-4f);
    EXPECT_NEAR(plane->aero->controls[3], -20.0f, 1e-4f);
    Controls now = currentControls(*plane);
    EXPECT_NEAR(now.aileron, -20.0f, 1e-4f);
}

TEST(Controls, LimitAndReset) {
    Controls c{-80, 60, 12};
    c.limit(50, 50, 50);
    EXPECT_EQ(c.elevator, -50);
    EXPECT_EQ(c.rudder, 50);
    EXPECT_EQ(c.aileron, 12);
    c.reset();
    EXPECT_EQ(c.elevator, 0);
    EXPECT_EQ(c.rudder, 0);
    EXPECT_EQ(c.aileron, 0);
}

}  // namespace
}  // namespace zelmora
