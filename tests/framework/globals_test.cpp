#include "framework/globals.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/entity.h"
#include "world_fixture.h"

namespace zelmora {
namespace {

class EntityTexts : public testing::WorldTest {
protected:
    Entity& at(vector position) {
        auto* e = Entity::registerEntity(std::make_unique<Entity>());
        e->setPosition(position);
        return *e;
    }
    // An observer at the origin with its nose along -Z (heading 0).
    Entity& observer() {
        Entity& e = at({0, 0, 0});
        e.setOrientation({0, 0, -1}, {0, 1, 0});
        return e;
    }
};

TEST_F(EntityTexts, RangeIsToTheNearestHundredYards) {
    struct Case {
        float distance;
        const char* text;
    };
    const Case cases[] = {
        {1249.9f, "1200 yards"}, {1250.0f, "1300 yards"}, {49.0f, "0 yards"},
        {50.0f, "100 yards"},    {0.0f, "0 yards"},       {23456.0f, "23500 yards"},
    };
    Entity& from = at({10, 20, 30});
    for (const Case& c : cases) {
        // Along a diagonal, so that all three components count.
        const float side = c.distance / std::sqrt(3.0f);
        Entity& to = at({10 + side, 20 - side, 30 + side});
        EXPECT_EQ(rangeText(from, to), c.text) << c.distance;
        EXPECT_EQ(rangeText(to, from), c.text) << c.distance;
    }
}

TEST_F(EntityTexts, RangeToAPlaceThePhysicsLostIsNoNumber) {
    Entity& from = at({0, 0, 0});
    Entity& lost = at({0, 0, 0});
    dBodySetPosition(lost.body, std::nan(""), 0, 0);
    EXPECT_EQ(rangeText(from, lost), "? yards");
    EXPECT_EQ(rangeText(lost, from), "? yards");
    dBodySetPosition(lost.body, 3e38, 3e38, 0);
    EXPECT_EQ(rangeText(from, lost), "? yards");
    dBodySetPosition(lost.body, 1e15, 0, 0);
    EXPECT_EQ(rangeText(from, lost), "1000000000 yards");
}

TEST_F(EntityTexts, ClockPositionFollowsTheObserversHeading) {
    struct Case {
        float angle;      // radians right of the nose, in the horizontal plane
        float elevation;  // radians above the horizontal
        const char* capitalised;
        const char* lower;
    };
    const float hour = 2 * pi / 12;
    const Case cases[] = {
        {0, 0, "12 o'clock", "12 o'clock"},
        {pi, 0, "6 o'clock", "6 o'clock"},
        {-pi + 0.01f, 0, "6 o'clock", "6 o'clock"},
        {pi / 2, 0, "Right, 3 o'clock", "right, 3 o'clock"},
        {-pi / 2, 0, "Left, 9 o'clock", "left, 9 o'clock"},
        {-0.3f, 0, "Left, 11 o'clock", "left, 11 o'clock"},
        {0.49f * hour, 0, "12 o'clock", "12 o'clock"},
        {0.51f * hour, 0, "Right, 1 o'clock", "right, 1 o'clock"},
        {5 * hour, 0, "Right, 5 o'clock", "right, 5 o'clock"},
        {7 * hour - 2 * pi, 0, "Left, 7 o'clock", "left, 7 o'clock"},
        {toRadians(30), toRadians(30), "Right, 1 o'clock high", "right, 1 o'clock high"},
        {toRadians(-60), toRadians(-40), "Left, 10 o'clock low", "left, 10 o'clock low"},
        {0, toRadians(20), "12 o'clock", "12 o'clock"},
        {pi, toRadians(-20), "6 o'clock", "6 o'clock"},
    };
    for (const Case& c : cases) {
        Entity& me = observer();
        const float flat = 1000 * std::cos(c.elevation);
        Entity& other = at({flat * std::sin(c.angle), 1000 * std::sin(c.elevation), -flat * std::cos(c.angle)});
        EXPECT_EQ(clockPositionText(me, other, true), c.capitalised) << c.angle << " " << c.elevation;
        EXPECT_EQ(clockPositionText(me, other, false), c.lower) << c.angle << " " << c.elevation;
    }
}

TEST_F(EntityTexts, ClockPositionTurnsWithTheObserver) {
    Entity& me = at({100, 0, 100});
    me.setOrientation({1, 0, 0}, {0, 1, 0});  // nose along +X, heading pi/2
    EXPECT_EQ(clockPositionText(me, at({100, 0, 0}), true), "Left, 9 o'clock");
    EXPECT_EQ(clockPositionText(me, at({100, 0, 200}), true), "Right, 3 o'clock");
    EXPECT_EQ(clockPositionText(me, at({0, 0, 100}), true), "6 o'clock");
}

}  // namespace
}  // namespace zelmora
