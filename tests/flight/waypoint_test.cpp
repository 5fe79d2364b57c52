#include "flight/waypoint.h"

#include <gtest/gtest.h>

#include "weapons_world.h"

namespace zelmora {
namespace {

using WaypointTest = testing::WeaponsWorld;

TEST_F(WaypointTest, WaypointsByNameKeepTheLaterOne) {
    Waypoint* first = createWaypoint({0, 0, 0}, "home");
    Waypoint* second = createWaypoint({10, 0, 0}, "home");
    EXPECT_EQ(waypoints().at("home"), second);
    EXPECT_FLOAT_EQ(first->radius, 500);
    EXPECT_EQ(second->position(), vector(10, 0, 0));
    // The earlier one stays in the world; removing it must not take the later one's entry.
    first->alive = false;
    Entity::removeDead();
    ASSERT_EQ(waypoints().count("home"), 1u);
    EXPECT_EQ(waypoints().at("home"), second);
    second->alive = false;
    Entity::removeDead();
    EXPECT_EQ(waypoints().count("home"), 0u);
}

TEST_F(WaypointTest, WaypointWithoutItsModelHasAnEmptyRenderer) {
    Waypoint* w = createWaypoint({0, 0, 0}, "lost");
    ASSERT_NE(w->renderer, nullptr);
    EXPECT_EQ(w->renderer->mesh, nullptr);
}

}  // namespace
}  // namespace zelmora
