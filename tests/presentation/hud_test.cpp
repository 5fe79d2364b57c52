#include "presentation/hud.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "flight/cannon.h"
#include "framework/camera.h"
#include "pilots/ai.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"

namespace zelmora {
namespace {

using testing::PilotWorld;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(HudNumbers, ClockFaceGrowsWithTheCameraDistanceBetweenFourAndAHundredRadii) {
    struct Case {
        float radius, distance, size;
    };
    for (Case c : {Case{10, 35, 40}, Case{10, 10, 40}, Case{10, 1000, 10 * std::pow(100.0f, 0.8f)},
                   Case{10, 1e6f, 1000}, Case{2, 400, 2 * std::pow(200.0f, 0.8f)}}) {
        SCOPED_TRACE(::testing::Message() << c.radius << " from " << c.distance);
        const auto size = clockFaceSize(c.radius, c.distance);
        ASSERT_TRUE(size);
        EXPECT_NEAR(*size, c.size, c.size * 1e-5f);
    }
    EXPECT_NEAR(*clockFaceSize(10, 1000), 398.1f, 0.05f);
    // No size to scale: nothing rather than an infinite or NaN quad.
    for (float radius : {0.0f, -1.0f, nan}) EXPECT_FALSE(clockFaceSize(radius, 100)) << radius;
}

TEST(HudNumbers, ClockFaceShowsOnlyWhenTheCameraLooksSteeply) {
    struct Case {
        float forwardY, alpha;
    };
    for (Case c : {Case{0, 0}, Case{0.4f, 0}, Case{-0.4f, 0}, Case{0.55f, 0.15f}, Case{-0.6f, 0.2f},
                   Case{0.7f, 0.3f}, Case{1, 0.3f}, Case{-1, 0.3f}}) {
        SCOPED_TRACE(c.forwardY);
        EXPECT_NEAR(clockFaceAlpha(c.forwardY), c.alpha, 1e-6f);
    }
}

TEST(HudNumbers, TargetRingKeepsItsApparentSizeFarOffAndFadesClose) {
    struct Case {
        float radii;  // the camera's distance in target radii
        float alpha, sizeInRadii;
    };
    for (Case c : {Case{20, 0.75f, 6}, Case{5, 0.2f, 6}, Case{25, 0.75f, 6}, Case{100, 0.75f, 24},
                   Case{0, 0, 6}}) {
        SCOPED_TRACE(c.radii);
        const float radius = 3;
        const auto look = targetMarkerLook(c.radii * radius, radius);
        ASSERT_TRUE(look);
        EXPECT_NEAR(look->alpha, c.alpha, 1e-5f);
        EXPECT_NEAR(look->size, c.sizeInRadii * radius, 1e-4f);
    }
    for (float radius : {0.0f, -2.0f, nan}) EXPECT_FALSE(targetMarkerLook(100, radius)) << radius;
    EXPECT_FALSE(targetMarkerLook(nan, 3));
}

TEST(HudNumbers, TenGatesSixteenSquareFiftyApartAlongTheLongAxis) {
    const std::vector<float> v = approachGateVertices(10, 8, 8);
    ASSERT_EQ(v.size(), 10u * 8 * 3);
    std::set<float> xs;
    for (size_t gate = 0; gate < 10; ++gate) {
        SCOPED_TRACE(gate);
        const float* g = v.data() + gate * 24;
        const float x = g[0];
        xs.insert(x);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(g[i * 3], x);
            EXPECT_EQ(std::fabs(g[i * 3 + 1]), 8);
            EXPECT_EQ(std::fabs(g[i * 3 + 2]), 8);
        }
        // Four edges of one square, each from the corner the last one ended at, round to the start.
        for (int edge = 0; edge < 4; ++edge) {
            const float* to = g + (edge * 2 + 1) * 3;
            const float* next = g + ((edge * 2 + 2) % 8) * 3;
            EXPECT_EQ(to[1], next[1]);
            EXPECT_EQ(to[2], next[2]);
            const float* from = g + edge * 2 * 3;
            // Each edge runs along one axis only.
            EXPECT_NE((from[1] != to[1]), (from[2] != to[2]));
        }
    }
    EXPECT_EQ(xs, (std::set<float>{-100, -50, 0, 50, 100, 150, 200, 250, 300, 350}));
}

TEST(HudNumbers, SightsByTheTypesWord) {
    struct Case {
        const char* word;
        bool locked;
        SightChoice sights;
    };
    for (Case c : {Case{"diamonds", true, {true, true, false}}, Case{"diamonds", false, {true, false, false}},
                   Case{"circle", true, {false, false, true}}, Case{"circle", false, {false, false, true}},
                   Case{"cross", true, {}}, Case{"", true, {}}, Case{"Diamonds", true, {}}}) {
        SCOPED_TRACE(::testing::Message() << c.word << (c.locked ? " locked" : ""));
        EXPECT_EQ(sightsFor(c.word, c.locked), c.sights);
    }
}

TEST(HudNumbers, RangingDistanceIsTheTargetsWithinReach) {
    struct Case {
        std::optional<float> target;
        float range;
    };
    for (Case c : {Case{std::nullopt, 300}, Case{2500, 300}, Case{2000, 2000}, Case{1500, 1500}, Case{120, 120},
                   // A target touching the aircraft, or one whose place is broken.
                   Case{0, 1}, Case{0.25f, 1}, Case{nan, 300}}) {
        SCOPED_TRACE(c.target ? *c.target : -1);
        EXPECT_EQ(rangingDistance(c.target), c.range);
    }
}

// The test fighter's guns point along the nose (−X) at 900 m/s.
class RangingSight : public ::testing::Test {
protected:
    Aircraft* fighter(vector position = {0, 500, 0}, const std::string& extra = "") {
        return world.fighter(1, position, {-1, 0, 0}, 150, 0.5f, extra);
    }
    // Turning at `rate` radians per second about the world's vertical (the nose swings to +Z).
    static void yawAt(Aircraft& a, float rate) { dBodySetAngularVel(a.body, 0, rate, 0); }

    PilotWorld world;
    Gunsight sight;
};

TEST_F(RangingSight, StraightFlightShowsNoLeadAndLocks) {
    Aircraft* a = fighter();
    sight.advance(1.0f / 64, *a, *a->cannon, 300);
    EXPECT_NEAR(sight.aimPoint.x, -300, 1e-3f);
    EXPECT_NEAR(length(sight.rangingPoint - sight.aimPoint), 0, 1e-3f);
    EXPECT_TRUE(sight.locked);
}

TEST_F(RangingSight, TurningDrawsTheSightBackAgainstTheTurn) {
    Aircraft* a = fighter();
    yawAt(*a, 0.2f);
    const float dt = 1.0f / 64;
    sight.advance(dt, *a, *a->cannon, 300);
    // The point 300 out moves sideways at 0.2 × 300 = 60 m/s, smoothed in at 3 per second; the
    // bullets take 1/3 s to get there.
    const float drift = 60 * 3 * dt, expected = drift * (300.0f / 900);
    EXPECT_NEAR(sight.leadVelocity.z, drift, 1e-3f);
    EXPECT_NEAR(sight.rangingPoint.z, -expected, 1e-3f);
    EXPECT_NEAR(sight.rangingPoint.x, -300, 1e-3f);
    EXPECT_NEAR(sight.rangingPoint.y, 0, 1e-3f);

    // Held long enough the drift is all there: 60 m/s for 1/3 s, 20 units off the guns.
    for (int i = 0; i < 64 * 5; ++i) sight.advance(dt, *a, *a->cannon, 300);
    EXPECT_NEAR(sight.rangingPoint.z, -20, 0.01f);
    EXPECT_TRUE(sight.locked);

    // Ranged at 1500 the bullets take five times as long to a point five times as far off:
    // 100 units at the sight distance, beyond the lock.
    for (int i = 0; i < 64 * 5; ++i) sight.advance(dt, *a, *a->cannon, 1500);
    EXPECT_NEAR(sight.rangingPoint.z, -100, 0.1f);
    EXPECT_FALSE(sight.locked);
}

TEST_F(RangingSight, WhilePausedTheSmoothedDriftStays) {
    Aircraft* a = fighter();
    yawAt(*a, 0.2f);
    for (int i = 0; i < 10; ++i) sight.advance(1.0f / 64, *a, *a->cannon, 300);
    const vector before = sight.leadVelocity;
    yawAt(*a, -0.5f);
    sight.advance(0, *a, *a->cannon, 300);
    EXPECT_EQ(sight.leadVelocity, before);
}

TEST_F(RangingSight, WithoutBarrelsNothingChanges) {
    Aircraft* a = world.plane();
    ASSERT_FALSE(a->cannon->hasGuns);
    sight.leadVelocity = {1, 2, 3};
    sight.locked = true;
    sight.advance(1.0f / 64, *a, *a->cannon, 300);
    EXPECT_EQ(sight.leadVelocity, vector(1, 2, 3));
    EXPECT_EQ(sight.aimPoint, vector(0, 0, 0));
    EXPECT_TRUE(sight.locked);
}

TEST_F(RangingSight, BulletsWithoutSpeedKeepTheFixedSightAndNoLead) {
    Aircraft* a = fighter();
    yawAt(*a, 0.2f);
    a->cannon->muzzleSpeed = 0;
    sight.advance(1.0f / 64, *a, *a->cannon, 300);
    EXPECT_EQ(sight.rangingPoint, sight.aimPoint);
    EXPECT_FALSE(sight.locked);
    EXPECT_TRUE(isFinite(sight.leadVelocity));
}

class HudWithPlayer : public RangingSight {
protected:
    void SetUp() override {
        own = fighter();
        player.setAircraft(own);
        yawAt(*own, 0.2f);
    }
    Aircraft* own = nullptr;
    Player player;
    Hud hud;
};

TEST_F(HudWithPlayer, RangesAtTheSelectedTargetWithinReach) {
    struct Case {
        float targetDistance;
        float range;
    };
    for (Case c : {Case{2500, 300}, Case{1500, 1500}, Case{600, 600}}) {
        SCOPED_TRACE(c.targetDistance);
        Aircraft* target = fighter(own->position() + vector{-c.targetDistance, 0, 0});
        player.targetManager->setTarget(target);
        hud.gunsight = {};
        hud.update(1.0f / 64, &player);
        // The lead of one step: the drift at the ranging distance over the bullets' flight to it,
        // brought back to the sight distance.
        const float drift = 0.2f * c.range * 3 / 64;
        EXPECT_NEAR(hud.gunsight.rangingPoint.z, -drift * c.range / 900 * 300 / c.range, 1e-3f);
        target->alive = false;
        world.frame(0);
    }
}

TEST_F(HudWithPlayer, ATargetOnTopOfTheAircraftGivesNoNaN) {
    Aircraft* target = fighter(own->position());
    player.targetManager->setTarget(target);
    hud.update(1.0f / 64, &player);
    EXPECT_TRUE(isFinite(hud.gunsight.rangingPoint));
    EXPECT_TRUE(isFinite(hud.gunsight.leadVelocity));
}

TEST_F(HudWithPlayer, WithoutAPlayerAircraftTheSightStays) {
    hud.update(1.0f / 64, &player);
    const Gunsight before = hud.gunsight;
    player.setAircraft(nullptr);
    hud.update(1.0f / 64, &player);
    hud.update(1.0f / 64, nullptr);
    EXPECT_EQ(hud.gunsight.rangingPoint, before.rangingPoint);
    EXPECT_EQ(hud.gunsight.leadVelocity, before.leadVelocity);
}

// Which parts the head-up display draws, recorded instead of drawn.
class RecordingHud : public Hud {
public:
    void drawClockFace(const Aircraft&, const Player&, const Camera&) override { parts.push_back("clock"); }
    void drawGates(int32_t id, const Trapeze&, const Camera&) override { parts.push_back("gates " + std::to_string(id)); }
    void drawTargetMarker(const Entity& target, const Camera&) override {
        parts.push_back("target " + std::to_string(target.id));
    }
    void drawGunsight(const Aircraft& a) override { parts.push_back("sight " + std::to_string(a.id)); }
    std::vector<std::string> parts;
};

TEST_F(HudWithPlayer, DrawsTheClockOutsideTheSightOnBoardAndOnlyOnTheOwnAircraft) {
    Aircraft* other = fighter({0, 500, 300});
    const std::string ownSight = "sight " + std::to_string(own->id);
    struct Case {
        const char* what;
        bool internal;
        int32_t followed;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"outside", false, own->id, {"clock"}},
        {"on board", true, own->id, {ownSight}},
        {"on board another aircraft", true, other->id, {}},
        {"on board nothing", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHud recording;
        Camera camera;
        camera.followedId = c.followed;
        recording.draw(player, camera, c.internal);
        EXPECT_EQ(recording.parts, c.parts);
    }
}

TEST_F(HudWithPlayer, DrawsTheRingOnTheTargetAndTheGatesToTheHookedTrapeze) {
    Aircraft* ship = fighter({0, 500, 300}, "trapeze (0 -5 0)\n");
    ASSERT_TRUE(ship->trapeze());
    player.targetManager->setTarget(ship);
    player.setHookTarget();
    RecordingHud recording;
    Camera camera;
    recording.draw(player, camera, false);
    EXPECT_EQ(recording.parts, (std::vector<std::string>{"clock", "gates " + std::to_string(ship->id),
                                                         "target " + std::to_string(ship->id)}));
    // Gone: neither its gates nor its ring.
    ship->alive = false;
    world.frame(0);
    recording.parts.clear();
    recording.draw(player, camera, false);
    EXPECT_EQ(recording.parts, std::vector<std::string>{"clock"});
}

}  // namespace
}  // namespace zelmora
