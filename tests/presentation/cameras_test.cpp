#include "presentation/cameras.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/weapons_world.h"
#include "presentation/cameraClipping.h"

namespace zelmora {
namespace {

void expectFiniteFrame(const Camera& c) {
    EXPECT_TRUE(isFinite(c.position) && isFinite(c.forward) && isFinite(c.up) && isFinite(c.left));
    EXPECT_NEAR(length(c.forward), 1, 1e-4f);
    EXPECT_NEAR(length(c.up), 1, 1e-4f);
}

TEST(OrbitNumbers, ZoomStaysBetweenMinusTwentyAndMinusThree) {
    struct Case {
        float amount, expected;
    };
    for (Case c : {Case{4, -3}, Case{-30, -20}, Case{1, -4}, Case{0, -5}}) {
        OrbitingCamera camera;
        camera.zoom(c.amount);
        EXPECT_EQ(camera.distance, c.expected) << c.amount;
    }
}

TEST(OrbitNumbers, DistanceAndScale) {
    EXPECT_NEAR(orbitDistance(10, -3), 21.17f, 0.01f);
    EXPECT_NEAR(orbitDistance(10, -5), 34.90f, 0.01f);
    EXPECT_NEAR(orbitDistance(10, -20), 1484.13f, 0.01f);
    EXPECT_NEAR(orbitDistance(1, IntroCamera().distance), 4.48f, 0.01f);
    EXPECT_NEAR(orbitScale(40), 20, 1e-5f);
    EXPECT_NEAR(orbitScale(5), 7.07f, 0.01f);
    EXPECT_EQ(orbitScale(-3), 0) << "no NaN for a negative radius";
}

TEST(OrbitNumbers, SpeedShake) {
    struct Case {
        float speed, dt, a, b, q;
    };
    for (Case c : {Case{50, 0.015f, 0.5f, 1, 0.015f}, Case{300, 0.015f, 1, 3, 0.015f},
                   Case{0, 0.2f, 0, 1, 0.02739f}, Case{150, -1, 1, 1.5f, 0}}) {
        const SpeedShake s = speedShake(c.speed, c.dt);
        EXPECT_NEAR(s.a, c.a, 1e-5f) << c.speed;
        EXPECT_NEAR(s.b, c.b, 1e-5f) << c.speed;
        EXPECT_NEAR(s.q, c.q, 1e-5f) << c.dt;
    }
}

TEST(TransitionNumbers, FractionOfTheBlend) {
    struct Case {
        float elapsed, duration, f;
    };
    for (Case c : {Case{0.5f, 1, 0.5f}, Case{2, 1, 1}, Case{0, 0, 1}, Case{0, -1, 1}, Case{0.1f, NAN, 1}}) {
        EXPECT_EQ(transitionFraction(c.elapsed, c.duration), c.f) << c.elapsed << " of " << c.duration;
    }
}

TEST(PadlockNumbers, DeadZonesAndNoLookingDown) {
    struct Case {
        const char* what;
        vector l, expected;
    };
    const Case cases[] = {
        {"straight ahead", {-1, 0, 0}, {-1, 0, 0}},
        {"0.2 to the side and level does not turn", normalize(vector(-1, 0, 0.2f)), {-0.98058f, 0, 0}},
        {"below never pitches down", normalize(vector(-1, -0.5f, 0)), {-0.89443f, 0, 0}},
        {"high up rises", {0, 1, 0}, {0, 1, 0}},
        {"far to the other side", {0, 0, -1}, {0, 0, -0.7f}},
    };
    for (const Case& c : cases) {
        const vector d = padlockDirection(c.l);
        EXPECT_NEAR(d.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(d.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(d.z, c.expected.z, 1e-4f) << c.what;
    }
}

class CameraTest : public testing::WeaponsWorld {
protected:
    Aircraft* plane(vector at, vector velocity = {0, 0, 0}) {
        Aircraft* a = spawn("testplane", at);
        a->setVelocity(velocity);
        return a;
    }
};

TEST_F(CameraTest, OrbitSitsBehindTheFocusAtTheZoomDistanceAndKeepsItsFocusWhenTheAircraftGoes) {
    Aircraft* a = plane({0, 500, 0});
    OrbitingCamera camera;
    camera.follow(*a);
    EXPECT_NEAR(camera.scale, orbitScale(5), 1e-5f);
    camera.update(0.015f);
    EXPECT_NEAR(length(camera.position - vector(0, 500, 0)), orbitDistance(camera.scale, -5), 1e-3f);
    EXPECT_GT(camera.position.z, 1) << "behind a view along -Z";
    a->alive = false;
    frame(0.01f);
    camera.pitch = -0.5f;
    camera.update(0.015f);
    EXPECT_NEAR(length(camera.position - vector(0, 500, 0)), orbitDistance(camera.scale, -5), 1e-3f);
    EXPECT_EQ(camera.velocity, vector(0, 0, 0));
    expectFiniteFrame(camera);
}

TEST_F(CameraTest, FastFlightShakesTheOrbitButNotTheDistanceMuch) {
    Aircraft* a = plane({0, 500, 0}, {0, 0, -300});
    OrbitingCamera camera;
    camera.follow(*a);
    float wobble = 0;
    for (int i = 0; i < 50; ++i) {
        camera.update(0.015f);
        wobble = std::max(wobble, length(camera.forward - vector(0, 0, -1)));
        expectFiniteFrame(camera);
    }
    EXPECT_GT(wobble, 0.001f) << "the view shakes at speed";
    EXPECT_LT(wobble, 0.3f);
}

TEST_F(CameraTest, AnEntityWithoutAFinitePlaceLeavesEveryCameraAValidFrame) {
    Aircraft* a = plane({0, 500, 0});
    Aircraft* target = plane({0, 500, -200});
    OrbitingTargetCamera orbit;
    orbit.follow(*a);
    orbit.setTargetId(target->id);
    orbit.keepTarget = true;
    TrackingCamera tracking;
    tracking.position = {100, 500, 0};
    tracking.track(*target);
    InternalTargetCamera cockpit;
    cockpit.mount(*a, {0, 1, 0}, {-1, 0, 0});
    cockpit.setTargetId(target->id);
    cockpit.padlock = true;
    std::vector<Camera*> cameras{&orbit, &tracking, &cockpit};
    for (Camera* c : cameras) c->update(0.015f);
    // Flung beyond any float: the bodies now hold infinities and NaN.
    target->setPosition({NAN, NAN, NAN});
    a->setVelocity({INFINITY, 0, 0});
    for (int i = 0; i < 3; ++i)
        for (Camera* c : cameras) {
            c->update(0.015f);
            expectFiniteFrame(*c);
        }
}

TEST_F(CameraTest, TrackingCameraWithoutTargetKeepsItsFrameAndWithOneLeadsIt) {
    TrackingCamera camera;
    camera.position = {0, 0, 0};
    camera.yaw = 1;
    camera.update(0.015f);
    EXPECT_NEAR(camera.forward.x, std::sin(1.0f), 1e-5f);
    expectFiniteFrame(camera);
    Aircraft* a = plane({0, 0, -100}, {100, 0, 0});
    camera.track(*a);
    camera.update(0.015f);
    EXPECT_NEAR(camera.forward.x, normalize(vector(5, 0, -100)).x, 1e-4f) << "0.05 s ahead";
    EXPECT_EQ(camera.position, vector(0, 0, 0));
}

TEST_F(CameraTest, TransitionBlendsHalfwayAfterHalfItsTimeAndFinishesOnTheUpdateThatReachesIt) {
    auto from = std::make_shared<Camera>();
    auto to = std::make_shared<Camera>();
    from->position = {0, 0, 0};
    to->position = {100, 0, 0};
    from->fov = 90;
    to->fov = 50;
    from->leadTime = to->leadTime = 0;
    auto blend = makeTransitionCamera(from, to, 1);
    for (int i = 0; i < 2; ++i) blend->update(0.25f);
    EXPECT_NEAR(blend->position.x, 50, 1e-4f);
    EXPECT_NEAR(blend->fov, 70, 1e-4f);
    blend->update(0.25f);
    EXPECT_FALSE(blend->finished);
    blend->update(0.25f);
    EXPECT_TRUE(blend->finished);
    EXPECT_NEAR(blend->position.x, 100, 1e-4f);

    auto instant = makeTransitionCamera(from, to, 0);
    instant->update(0);
    EXPECT_TRUE(instant->finished) << "a transition of no length ends at once";
    EXPECT_NEAR(instant->position.x, 100, 1e-4f);
    expectFiniteFrame(*instant);
}

TEST_F(CameraTest, TransitionToTheCockpitGetsAFiniteLead) {
    Aircraft* a = plane({0, 500, 0});
    auto orbit = std::make_shared<OrbitingCamera>();
    orbit->follow(*a);
    auto cockpit = std::make_shared<InternalTargetCamera>();
    cockpit->mount(*a, {0, 1, 0}, {-1, 0, 0});
    auto blend = makeTransitionCamera(orbit, cockpit, 1);
    blend->track(*a);
    blend->update(0.5f);
    EXPECT_TRUE(std::isfinite(blend->leadTime));
    expectFiniteFrame(*blend);
}

TEST_F(CameraTest, IntroPanIsImmediateForNoTimeAndLinearOtherwise) {
    IntroCamera camera;
    camera.panTo({0, 0.2f, 0}, 0);
    EXPECT_EQ(camera.lookOffset, vector(0, 0.2f, 0));
    camera.update(0.5f);
    EXPECT_EQ(camera.lookOffset, vector(0, 0.2f, 0));
    camera.panTo({0, 0, 0}, 2);
    camera.update(1);
    EXPECT_NEAR(camera.lookOffset.y, 0.1f, 1e-6f);
    camera.update(5);
    EXPECT_EQ(camera.lookOffset, vector(0, 0, 0));
}

TEST_F(CameraTest, CockpitLooksAheadFromTheEyeAndPadlocksOnlyATargetItHasSeen) {
    Aircraft* a = plane({0, 500, 0});
    InternalTargetCamera camera;
    camera.mount(*a, {-1, 1, 0}, {-1, 0, 0});
    camera.padlock = true;
    camera.update(0.015f);
    EXPECT_NEAR(camera.forward.x, -1, 1e-4f) << "no target seen yet: ahead";
    EXPECT_NEAR(camera.position.y, 501, 1e-3f);
    EXPECT_NEAR(camera.position.x, a->localToWorld({-1, 1, 0}).x, 1e-3f);

    Aircraft* above = plane({-20, 600, 0});
    camera.setTargetId(above->id);
    camera.update(0.015f);
    EXPECT_GT(camera.forward.y, 0.5f) << "a target high above is looked at";
    EXPECT_NEAR(length(camera.position + camera.forward - camera.pivot), 0, 1e-3f);

    Aircraft* below = plane({-2, 300, 0});  // straight below the pivot
    camera.setTargetId(below->id);
    camera.update(0.015f);
    EXPECT_NEAR(camera.forward.x, -1, 1e-4f) << "straight below leaves nowhere to turn: ahead";
    expectFiniteFrame(camera);

    camera.gunsight = true;
    camera.update(0.015f);
    EXPECT_EQ(camera.fov, 40);
}

TEST_F(CameraTest, ClippingPullsTheCameraOutOfAnIslandTowardTheFocus) {
    ASSERT_NE(createIsland("island", {0, 0, 0}), nullptr);  // 1600 x 20 x 1600, top at 10
    Aircraft* a = plane({0, 13, 0});
    OrbitingCamera camera;
    camera.follow(*a);
    camera.pitch = -1.2f;  // looking steeply down: the orbit would sit below the surface...
    camera.update(0.015f);
    EXPECT_GT(camera.position.y, 10.3f - 1e-3f) << "...but the line to it stays above";
    EXPECT_LT(length(camera.position - a->position()), orbitDistance(camera.scale, -5));
    EXPECT_FALSE(segmentCollides(a->position(), camera.position, a->id));
}

TEST_F(CameraTest, OnlyOtherAircraftNearTheCameraBlockIt) {
    Aircraft* followed = plane({0, 500, 0});
    Aircraft* other = plane({0, 500, 20});
    const int32_t followedId = followed->id;
    EXPECT_FALSE(segmentCollides({0, 500, 0}, {0, 500, -30}, followedId)) << "the followed one never blocks";
    EXPECT_TRUE(segmentCollides({0, 500, 0}, {0, 500, 22}, followedId));
    EXPECT_FALSE(segmentCollides({0, 500, 0}, {0, 500, 30}, followedId))
        << "through it, but ending beyond its radius";
    EXPECT_FALSE(segmentCollides({0, 500, 0}, {0, 500, 22}, other->id)) << "nor does the ignored one";
}

}  // namespace
}  // namespace zelmora
