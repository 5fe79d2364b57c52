#include "pilots/mouse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/aero.h"
#include "flight/engine.h"
#include "framework/camera.h"
#include "framework/input.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

struct Controls {
    float e = 0, r = 0, a = 0, throttle = 0.5f;
};

class MouseTest : public ::testing::Test {
protected:
    ~MouseTest() override { mouseSensitivity = 100; }

    void set(const Controls& c) {
        plane->aero->setControls(c.e, c.r, -c.a, c.a);
        plane->engine->targetThrottle = c.throttle;
    }
    Controls read() const {
        return {plane->aero->controls[0], plane->aero->controls[1], plane->aero->controls[3],
                plane->engine->targetThrottle};
    }
    // The same hand for that many frames of dt.
    Controls fly(const MouseHand& hand, float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) flyByMouse(*plane, hand, dt);
        return read();
    }

    PilotWorld world;
    Aircraft* plane = world.fighter(1, {0, 1000, 0}, {1, 0, 0});
};

TEST_F(MouseTest, OneFrameOfMouseWheelAndKeysGivesTheControls) {
    struct Case {
        const char* name;
        Controls start;
        MouseHand hand;
        float sensitivity;
        Controls expected;
    } cases[] = {
        {"mouse still: nothing moves", {5, 0, 0, 0.5f}, {}, 100, {5, 0, 0, 0.5f}},
        {"away from the player lowers the nose", {}, {0, -10}, 100, {1.5f, 0, 0, 0.5f}},
        {"towards the player raises it", {}, {0, 20}, 100, {-3, 0, 0, 0.5f}},
        {"sensitivity 200 doubles the pitch", {}, {0, 20}, 200, {-6, 0, 0, 0.5f}},
        {"right rolls right", {}, {10, 0}, 100, {0, 0, 3, 0.5f}},
        {"sensitivity 200 doubles the roll", {}, {10, 0}, 200, {0, 0, 6, 0.5f}},
        {"fine mode: half the pitch", {}, {0, 20, true}, 100, {-1.5f, 0, 0, 0.5f}},
        {"fine mode: twice the roll, no re-centring", {0, 0, 30}, {10, 0, true}, 100, {0, 0, 36, 0.5f}},
        {"fine mode: the roll stops at 50", {0, 0, 45}, {100, 0, true}, 100, {0, 0, 50, 0.5f}},
        {"normal mode: the roll stops at 20", {}, {200, 0}, 100, {0, 0, 20, 0.5f}},
        {"the elevator stops at 50", {45}, {0, -100}, 100, {50, 0, 0, 0.5f}},
        {"eight steps up from 0.7 give 1", {0, 0, 0, 0.7f}, {0, 0, false, 8}, 100, {0, 0, 0, 1}},
        {"steps down stop at 0", {0, 0, 0, 0.1f}, {0, 0, false, -3}, 100, {0, 0, 0, 0}},
        {"a NaN throttle starts again from 0", {0, 0, 0, NAN}, {0, 0, false, 2}, 100, {0, 0, 0, 0.1f}},
        {"an infinite throttle starts again from 0", {0, 0, 0, INFINITY}, {}, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        mouseSensitivity = c.sensitivity;
        set(c.start);
        // dt 0: what one frame's motion does, before any re-centring.
        const Controls got = fly(c.hand, 0);
        EXPECT_NEAR(got.e, c.expected.e, 1e-4) << c.name;
        EXPECT_NEAR(got.r, c.expected.r, 1e-4) << c.name;
        EXPECT_NEAR(got.a, c.expected.a, 1e-4) << c.name;
        EXPECT_NEAR(got.throttle, c.expected.throttle, 1e-6) << c.name;
        EXPECT_EQ(plane->aero->controls[2], -plane->aero->controls[3]) << c.name;
    }
}

TEST_F(MouseTest, TheAileronsRecentreAndTheElevatorStays) {
    set({7, 0, 20});
    constexpr float dt = 1.0f / 96;
    // 30 per second while at 10 or more: 20 falls to 10 in a third of a second.
    EXPECT_NEAR(fly({}, dt, 32).a, 10, 1e-3);
    // Then proportionally, by a factor e^-3 a second.
    EXPECT_NEAR(fly({}, dt, 96).a, 10 * std::exp(-3.0f), 0.1);
    EXPECT_EQ(read().e, 7);
}

TEST_F(MouseTest, FineModeCreepsBackTo20) {
    set({-40});
    EXPECT_NEAR(fly({0, 0, true}, 1.0f / 64, 32).e, -25, 1e-3);
}

TEST_F(MouseTest, TheRudderKeysMoveItAndItComesBack) {
    constexpr float dt = 1.0f / 64;
    MouseHand z;
    z.rudderLeft = true;
    // 180 a second against the 80 that brings it back: net 100.
    EXPECT_NEAR(fly(z, dt, 16).r, -25, 1e-3);
    EXPECT_NEAR(fly(z, dt, 64).r, -50, 1e-3);
    EXPECT_NEAR(fly({}, dt, 32).r, -10, 1e-3);
    EXPECT_NEAR(fly({}, dt, 16).r, 0, 1e-3);
    MouseHand x;
    x.rudderRight = true;
    EXPECT_NEAR(fly(x, dt, 16).r, 25, 1e-3);
}

TEST_F(MouseTest, MouseFlyReadsTheInputModulesMouse) {
    Player player;
    mouseDY = 20;
    wheelSteps = 2;
    leftButton = false;
    set({0, 0, 0, 0.5f});
    mouseFly(player, 0);  // no aircraft: nothing
    EXPECT_EQ(read().e, 0);
    player.setAircraft(plane);
    mouseFly(player, 0);
    EXPECT_NEAR(read().e, -3, 1e-4);
    EXPECT_NEAR(read().throttle, 0.6f, 1e-6);
    mouseDY = 0;
    wheelSteps = 0;
}

TEST(MouseLook, TheRightButtonTurnsTheCameraAndTheWheelZoomsIt) {
    Camera camera;
    mouseDX = 10;
    mouseDY = -5;
    wheelSteps = 0;
    rightButton = false;
    mouseLook(&camera, 0);
    EXPECT_FALSE(camera.mouseControlled);
    EXPECT_EQ(camera.yaw, 0);
    rightButton = true;
    mouseLook(&camera, 0);
    EXPECT_TRUE(camera.mouseControlled);
    EXPECT_NE(camera.yaw, 0);
    mouseLook(nullptr, 0);  // a scene without a camera
    rightButton = false;
    mouseLook(&camera, 0);
    EXPECT_FALSE(camera.mouseControlled);
    mouseDX = mouseDY = 0;
}

}  // namespace
}  // namespace zelmora
