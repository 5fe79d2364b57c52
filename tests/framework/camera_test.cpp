#include "framework/camera.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmora {
namespace {

constexpr float tolerance = 1e-6f;

void expectNear(vector actual, vector expected, float eps = tolerance) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// An orthonormal, right-handed frame: left = up x forward, up = forward x left.
void expectValidFrame(const Camera& camera) {
    ASSERT_TRUE(isFinite(camera.forward) && isFinite(camera.up) && isFinite(camera.left));
    EXPECT_NEAR(length(camera.forward), 1, 1e-5f);
    EXPECT_NEAR(length(camera.up), 1, 1e-5f);
    EXPECT_NEAR(length(camera.left), 1, 1e-5f);
    EXPECT_NEAR(dot(camera.forward, camera.up), 0, 1e-5f);
    EXPECT_NEAR(dot(camera.forward, camera.left), 0, 1e-5f);
    EXPECT_NEAR(dot(camera.up, camera.left), 0, 1e-5f);
    expectNear(cross(camera.forward, camera.left), camera.up, 1e-5f);
}

TEST(Camera, NewCameraLooksDownMinusZAndUpdateKeepsIt) {
    Camera camera;
    for (int i = 0; i < 2; ++i) {
        expectNear(camera.forward, {0, 0, -1});
        expectNear(camera.up, {0, 1, 0});
        expectNear(camera.left, {-1, 0, 0});
        camera.update(0.1f);
    }
    EXPECT_EQ(camera.fov, 90);
    EXPECT_TRUE(std::isnan(camera.leadTime));
}

TEST(Camera, TurnClampsPitchButNotYaw) {
    Camera camera;
    camera.turn(0, 10);
    EXPECT_EQ(camera.pitch, 1.539380431175232f);
    camera.turn(0, -20);
    EXPECT_EQ(camera.pitch, -1.539380431175232f);
    Camera other;
    other.turn(10, 0);
    EXPECT_EQ(other.yaw, 10);
}

TEST(Camera, LookAlongSetsTheFrame) {
    Camera camera;
    camera.lookAlong({1, 0, 0});
    EXPECT_NEAR(camera.yaw, pi / 2, tolerance);
    EXPECT_EQ(camera.pitch, 0);
    camera.update(0);
    expectNear(camera.forward, {1, 0, 0});
    expectNear(camera.left, {0, 0, -1});
    expectValidFrame(camera);
}

TEST(Camera, LookAlongSomethingThatIsNoDirectionKeepsTheAngles) {
    for (vector d : {vector(0, 0, 0), vector(nan32, 0, -1), vector(1, std::numeric_limits<float>::infinity(), 0)}) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        Camera camera;
        camera.yaw = 0.3f;
        camera.pitch = -0.2f;
        camera.lookAlong(d);
        EXPECT_EQ(camera.yaw, 0.3f);
        EXPECT_EQ(camera.pitch, -0.2f);
        camera.turn(0.1f, 0.1f);
        camera.update(0);
        expectValidFrame(camera);
    }
}

TEST(Camera, LimitYawEasesBackTowardsTheNearerEnd) {
    struct Case {
        float yaw, expected;
    };
    for (float turns : {0.0f, 1.0f}) {
        for (Case c : {Case{-0.55f, -0.5f}, Case{-1.0f, -0.9f}, Case{0.2f, 0.2f}, Case{0.7f, 0.6f}}) {
            SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " plus " << turns << " turns");
            Camera camera;
            camera.yaw = c.yaw + turns * 2 * pi;
            camera.limitYaw(-0.5f, 0.5f, 0.1f);
            // The arc test works on the circle: compare the angle, not the count of turns.
            EXPECT_NEAR(std::remainder(camera.yaw - c.expected, 2 * pi), 0, 1e-5f);
        }
    }
}

TEST(Camera, LimitPitchStepsTowardsTheRange) {
    struct Case {
        float pitch, expected;
    };
    for (Case c : {Case{0.3f, 0.25f}, Case{0.16f, 0.14f}, Case{-0.6f, -0.55f}, Case{0.0f, 0.0f}}) {
        Camera camera;
        camera.pitch = c.pitch;
        camera.limitPitch(-0.4f, 0.14f, 0.05f);
        EXPECT_NEAR(camera.pitch, c.expected, 1e-6f) << c.pitch;
    }
}

TEST(Camera, ZoomMovesAlongTheView) {
    Camera camera;
    camera.position = {1, 2, 3};
    camera.zoom(5);
    expectNear(camera.position, {1, 2, -2});
}

TEST(Camera, PixelsPerDegreeIsWidthOverFov) {
    EXPECT_NEAR(pixelsPerDegreeFor(640, 90), 7.111f, 0.001f);
}

TEST(Camera, MouseControlTimeRunsOnlyWhileMouseControlled) {
    Camera camera;
    camera.mouseControlled = true;
    camera.update(0.25f);
    camera.update(0.25f);
    EXPECT_EQ(camera.mouseControlTime, 0.5f);
    camera.mouseControlled = false;
    camera.update(0.25f);
    EXPECT_EQ(camera.mouseControlTime, 0);
}

TEST(Camera, LookOffsetTurnsTheView) {
    Camera camera;
    camera.lookOffset = {1, 0, 0};
    camera.update(0);
    expectNear(camera.forward, normalize(vector(1, 0, -1)));
    expectValidFrame(camera);
}

// Straight up or down leaves the world's up no say in the frame; the camera must still hand
// gluLookAt an orthonormal frame and keep its sideways direction, not collapse or flip.
TEST(Camera, LookingStraightUpOrDownKeepsAValidFrame) {
    for (vector d : {vector(0, 1, 0), vector(0, -1, 0), vector(0, 5, 0)}) {
        SCOPED_TRACE(testing::Message() << "direction " << d.y);
        Camera camera;
        camera.lookAlong(d);
        camera.update(0);
        expectValidFrame(camera);
        expectNear(camera.forward, normalize(d), 1e-5f);
        expectNear(camera.left, {-1, 0, 0}, 1e-5f);
    }
    // Yawed to +X first, then straight up: the left it had is kept.
    Camera camera;
    camera.lookAlong({1, 0, 0});
    camera.update(0);
    camera.pitch = pi / 2;
    camera.update(0);
    expectValidFrame(camera);
    expectNear(camera.left, {0, 0, -1}, 1e-5f);
}

TEST(Camera, ALookOffsetThatCancelsTheViewKeepsAValidFrame) {
    Camera camera;
    camera.lookOffset = {0, 0, 1};
    camera.update(0);
    expectValidFrame(camera);
    // Tilted off the vertical by the offset: the up hint takes over again.
    Camera tilted;
    tilted.pitch = pi / 2;
    tilted.lookOffset = {0, 0, -1};
    tilted.update(0);
    expectValidFrame(tilted);
    expectNear(tilted.forward, normalize(vector(0, 1, -1)), 1e-5f);
}

TEST(Camera, ShakeWithZeroMagnitudeKeepsThePositionButAdvancesTheWalks) {
    seedPresentationRandom(7);
    Camera camera;
    camera.position = {1, 2, 3};
    camera.shakePosition(0, 1);
    expectNear(camera.position, {1, 2, 3});
    // The walks moved: the same call with a magnitude now moves the camera, and differently
    // from a fresh camera that starts its walks at the same seed.
    seedPresentationRandom(7);
    Camera fresh;
    fresh.shakePosition(1, 1);
    seedPresentationRandom(7);
    camera.shakePosition(1, 1);
    EXPECT_NE(camera.position - vector(1, 2, 3), fresh.position);
}

TEST(Camera, ShakesMoveWithinTheirMagnitude) {
    seedPresentationRandom(3);
    Camera camera;
    for (int i = 0; i < 100; ++i) {
        Camera before = camera;
        camera.shakePosition(0.5f, 0.3f);
        // Three walks of at most 1 each along orthonormal axes.
        EXPECT_LE(length(camera.position - before.position), 0.5f * std::sqrt(3.0f) + 1e-5f);
        camera.shakeDirection(0.1f, 0.3f);
        EXPECT_LE(length(camera.forward - before.forward), 0.1f * std::sqrt(2.0f) + 1e-5f);
        camera.update(0);
    }
    expectValidFrame(camera);
}

TEST(Camera, JitterStaysAcrossTheView) {
    seedPresentationRandom(11);
    Camera camera;
    camera.jitterDirection(0.2f);
    EXPECT_EQ(camera.forward.z, -1);
    EXPECT_LE(std::abs(camera.forward.x), 0.1f);
    EXPECT_LE(std::abs(camera.forward.y), 0.1f);
    EXPECT_NE(camera.forward.x, 0);
}

}  // namespace
}  // namespace zelmora
