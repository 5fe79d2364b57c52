/*
 * Checks the arithmetic and life cycle of trails without drawing them. A trail is a ring of rows,
 * each holding a newer and an older end for each trail point; addSegment moves the head on and
 * writes a row, fade lowers the alphas, and a separate tip leads from the head to the aircraft.
 * The first two tests call the pure helpers with plain numbers; the rest take a Trail from an
 * aircraft's or rocket's renderer and step it by hand. When the owner goes, its trail passes to a
 * shared list of detached trails, which updateTrails ages until each trail's lifetime is over.
 */
#include "presentation/trail.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/aero.h"
#include "flight/damage.h"
#include "flight/flight_world.h"
#include "flight/rockets.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/rocketRenderer.h"

namespace zelmora {
namespace {

// A wing-tip point on the main wing (4) and an engine point on no wing.
const std::string trailLines =
    "trail_point (0 0 6) 4\n"
    "trail_point (2 0 0) -1\n";

TEST(TrailNumbers, OnlySegmentsWithAnEndThatShowAreDrawn) {
    // The x is just a tag to recognise each end by afterwards; the alpha decides whether its
    // segment is kept.
    auto end = [](float x, uint8_t a) {
        VertexData v;
        v.x = x;
        v.a = a;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<VertexData> segments;
        std::vector<float> kept;  // the x of each end kept, in order
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"clear at both ends", {end(1, 0), end(2, 0)}, {}},
        {"newer end showing", {end(1, 40), end(2, 0)}, {1, 2}},
        {"older end showing", {end(1, 0), end(2, 1)}, {1, 2}},
        {"the clear between two that show",
         {end(1, 9), end(2, 9), end(3, 0), end(4, 0), end(5, 255), end(6, 0)},
         {1, 2, 5, 6}},
        {"an odd end left over", {end(1, 9), end(2, 9), end(3, 9)}, {1, 2}},
    };
    // One vector serves all the cases, so whatever an earlier case left behind must be gone too;
    // the end tagged 99 makes even the first, empty case prove it.
    std::vector<VertexData> shown{end(99, 255)};  // emptied first
    for (const Case& c : cases) {
        collectShownSegments(c.segments, shown);
        std::vector<float> kept;
        for (const VertexData& v : shown) kept.push_back(v.x);
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

// Supplies a flight world, a plane flying fast enough to leave wing trails, and access to its
// trail.
class TrailTest : public ::testing::Test {
protected:
    // Comes before any plane is made, because trailOf expects each aircraft to carry an
    // AircraftRenderer.
    void SetUp() override { installAircraftRenderer(); }

    // The data line is appended to the two points of trailLines, so passing "" keeps both points
    // but leaves the trail's pace and colour to the resource's defaults.
    Aircraft* plane(const std::string& data = "trail_data 400 0.15 25 255 255 255 128\n") {
        Aircraft* a = flight.plane(trailLines + data);
        a->setVelocity({-37.5f, 0, 0});  // 1.5 x the minimum speed
        a->aero->computeForces();  // flying, not yet stepped: no wing stalled
        return a;
    }
    // Usable while the renderer still owns its trail: after dispose the pointer is null, and the
    // trail has to be reached through detachedTrails.
    static Trail& trailOf(Aircraft& a) { return *dynamic_cast<AircraftRenderer&>(*a.renderer).trail; }

    testing::FlightWorld flight;
};

TEST(TrailNumbers, SegmentColourFollowsWingSpeedAndSmoke) {
    const TrailColour white{255, 255, 255, 128};
    struct Case {
        const char* what;
        bool smoke, onWing;
        int32_t a, r;
        float chance, speedFactor;
        TrailColour expected;
    };
    const Case cases[] = {
        {"healthy wing at 1.5 x minimum: a halved, truncated", false, true, 201, 19, 1.05f, 0.5f,
         {255, 255, 255, 128 * 100 / 255}},
        {"healthy wing at twice the minimum", false, true, 254, 19, 1.05f, 1, {255, 255, 255, 128 * 254 / 255}},
        {"at the minimum speed a wing trail is clear", false, true, 254, 0, 1.05f, 0, {255, 255, 255, 0}},
        {"stalled wing, r 1 survives", false, true, 200, 1, 0.05f, 1, {255, 255, 255, 128 * 200 / 255}},
        {"stalled wing, r 2 is dropped", false, true, 200, 2, 0.05f, 1, {255, 255, 255, 0}},
        {"wing at half health, r 11 survives", false, true, 200, 11, 0.55f, 1, {255, 255, 255, 128 * 200 / 255}},
        {"wing at half health, r 12 is dropped", false, true, 200, 12, 0.55f, 1, {255, 255, 255, 0}},
        {"an engine point draws nothing unless smoking", false, false, 200, 0, 0, 1, {255, 255, 255, 0}},
        {"a smoking engine point", true, false, 200, 0, 0, 1, {80, 30, 0, 128 * 200 / 255}},
        {"a smoking wing point", true, true, 200, 0, 1.05f, 1, {80, 30, 0, 128 * 200 / 255}},
        {"a colour of alpha 0 stays clear", false, true, 254, 0, 1.05f, 1, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        // The colour is picked by the wording of the label, so rewording the "alpha 0" case would
        // silently test it with white at 128.
        const TrailColour own = std::string(c.what).find("alpha 0") != std::string::npos
                                    ? TrailColour{255, 255, 255, 0}
                                    : white;
        EXPECT_EQ(segmentColour(own, c.smoke, c.onWing, c.a, c.r, c.chance, c.speedFactor), c.expected) << c.what;
    }
}

TEST_F(TrailTest, RingSizesAndPaceComeFromTheResource) {
    struct Case {
        const char* data;
        int32_t length;
        float lifetime, fadeStep;
    };
    // Lifetime is rows x seconds per row, 400 x 0.15 = 60; the fade step is that time shared among
    // the levels of alpha, 60 / 128 = 0.46875 s. Alpha 0 divides by zero, and the infinite step
    // means no fading.
    const Case cases[] = {
        {"trail_data 400 0.15 25 255 255 255 128\n", 400, 60, 0.46875f},
        {"trail_data 300 0.2 100 255 255 255 35\n", 300, 60, 60.0f / 35},
        {"", 400, 60, INFINITY},  // the resource's default colour has alpha 0
    };
    for (const Case& c : cases) {
        Trail& t = trailOf(*plane(c.data));
        EXPECT_EQ(t.length, c.length) << c.data;
        EXPECT_EQ(t.pointCount, 2);
        // Two points with two ends each in every row; the tip needs the same four ends once.
        EXPECT_EQ(t.vertices.size(), size_t(2 * 2 * c.length));
        EXPECT_EQ(t.tip.size(), 4u);
        EXPECT_NEAR(t.lifetime, c.lifetime, 1e-3f) << c.data;
        EXPECT_FLOAT_EQ(t.fadeStep, c.fadeStep) << c.data;
    }
}

// Both ends coincide and are clear, so the first real row has a place to start from and nothing
// shows before it.
TEST_F(TrailTest, InitPutsTheFirstRowAtThePointsClear) {
    Aircraft* a = plane();
    a->setPosition({100, 50, 0});
    Trail& t = trailOf(*a);
    t.init(*a);
    EXPECT_EQ(t.head, 0);
    const vector wingTip = a->localToWorld({0, 0, 6});
    for (const VertexData* v : {&t.newerEnd(0, 0), &t.olderEnd(0, 0)}) {
        EXPECT_NEAR(v->x, wingTip.x, 1e-4f);
        EXPECT_NEAR(v->z, wingTip.z, 1e-4f);
        EXPECT_EQ(v->a, 0);
    }
}

TEST_F(TrailTest, EachRowJoinsThePreviousOneAndTheHeadWrapsRound) {
    // Three rows are the shortest way to see the wrap: four additions put the head at 1, 2, 0 and
    // 1.
    Aircraft* a = plane("trail_data 3 0.15 25 255 255 255 128\n");
    Trail& t = trailOf(*a);
    seedPresentationRandom(7);
    for (int row = 1; row <= 4; ++row) {
        // Copied before addSegment moves the head, since the new row's older end has to match it
        // exactly or the trail would show gaps.
        const VertexData previous = t.newerEnd(t.head, 0);
        a->setPosition(a->position() + vector(-10, 0, 0));
        t.addSegment(*a, a->aero.get(), a->core);
        EXPECT_EQ(t.head, row % 3);
        const VertexData& older = t.olderEnd(t.head, 0);
        EXPECT_EQ(older.x, previous.x) << "row " << row;
        const VertexData& newer = t.newerEnd(t.head, 0);
        EXPECT_NEAR(newer.x, t.worldPoint(*a, {0, 0, 6}, 1).x, 1e-4f);
        // A healthy wing at 1.5 x the minimum speed always leaves a segment, at half its draw.
        EXPECT_GE(newer.a, 128 * 42 / 255);
        // At 1.5 x the minimum speed the draw is halved to between 42 and 127, which a colour of
        // alpha 128 turns into 21 to 63.
        EXPECT_LE(newer.a, 128 * 127 / 255);
        EXPECT_EQ(t.tip[0].a, newer.a) << "the tip starts in the new colour";
        EXPECT_EQ(t.newerEnd(t.head, 1).a, 0) << "the engine does not smoke";
    }
}

TEST_F(TrailTest, SmokeStartsBelowFourTenthsOfCoreHealth) {
    // The two values straddle the limit: exactly 0.4 does not smoke yet, so the comparison has to
    // stay strict.
    for (float health : {0.39f, 0.4f}) {
        Aircraft* a = plane();
        a->core->health = health;
        Trail& t = trailOf(*a);
        t.addSegment(*a, a->aero.get(), a->core);
        const VertexData& engine = t.newerEnd(t.head, 1);
        const VertexData& wing = t.newerEnd(t.head, 0);
        if (health < 0.4f) {
            EXPECT_EQ(engine.r, 80);
            EXPECT_EQ(engine.g, 30);
            EXPECT_GT(engine.a, 0);
            EXPECT_EQ(wing.r, 80) << "wing points smoke too";
        } else {
            EXPECT_EQ(engine.a, 0);
            EXPECT_EQ(wing.r, 255);
        }
    }
}

TEST_F(TrailTest, RocketsWithoutCoreNeverSmoke) {
    Aircraft* a = plane();
    a->core->health = 0;
    Trail& t = trailOf(*a);
    // Smoke is judged by the core handed in, not by the aircraft's own: this one has health 0, yet
    // null means no smoke.
    t.addSegment(*a, a->aero.get(), nullptr);
    EXPECT_EQ(t.newerEnd(t.head, 1).a, 0);
}

// Alpha drops one level per fade step, and a step counts once its time is exceeded. The 127th drop
// falls on frame 31 + 126 x 30 = 3811 and the 128th on 3841, one frame after the full 60 s. Both
// 1/64 and 0.46875 are exact in binary, so no rounding shifts these counts.
TEST_F(TrailTest, ASegmentBornAtTheColoursAlphaIsClearOneLifetimeLater) {
    Aircraft* a = plane();
    Trail& t = trailOf(*a);
    t.newerEnd(0, 0).a = 128;
    // 1/64 s frames: the step of 0.46875 s is 30 frames, crossed on the 31st, then every 30th.
    for (int frame = 0; frame < 3840; ++frame) t.fade(1.0f / 64);
    EXPECT_EQ(t.newerEnd(0, 0).a, 1);
    t.fade(1.0f / 64);
    EXPECT_EQ(t.newerEnd(0, 0).a, 0);
    // A hundred seconds is worth 213 steps at once, far more than the alpha has left; an unsigned
    // byte would wrap to a bright value.
    t.fade(100);
    EXPECT_EQ(t.newerEnd(0, 0).a, 0) << "alpha never wraps below 0";
}

// The alpha is written by hand to have something to lose; with an infinite fade step no sum of
// frame times reaches the next drop.
TEST_F(TrailTest, AColourOfAlphaZeroNeverFades) {
    Aircraft* a = plane("");
    Trail& t = trailOf(*a);
    t.newerEnd(0, 0).a = 128;
    for (int frame = 0; frame < 1000; ++frame) t.fade(1);
    EXPECT_EQ(t.newerEnd(0, 0).a, 128);
}

TEST_F(TrailTest, APausedFrameAddsNoRowAndFadesNothingButTheHeadFollows) {
    Aircraft* a = plane();
    Trail& t = trailOf(*a);
    t.newerEnd(0, 0).a = 50;
    a->setPosition({0, 0, -40});
    // A frame time of 0 still moves the newest end and the tip to the aircraft, so the trail stays
    // attached to one that was moved while paused.
    for (int frame = 0; frame < 100; ++frame) t.update(*a, a->aero.get(), a->core, 0);
    EXPECT_EQ(t.head, 0);
    EXPECT_EQ(t.newerEnd(0, 0).a, 50);
    EXPECT_NEAR(t.newerEnd(0, 0).z, t.worldPoint(*a, {0, 0, 6}, 1).z, 1e-4f);
    EXPECT_NEAR(t.tip[1].z, t.worldPoint(*a, {0, 0, 6}, 0.85f).z, 1e-4f);
}

TEST_F(TrailTest, ATrailOfNoRowsOrNoPointsIsHarmless) {
    AircraftResource& r = flight.resource(testing::testPlaneText(trailLines));
    // Set on the resource before createAircraft, because the trail takes its size when it is made.
    // With no rows the two points are given up as well, leaving the arrays empty.
    r.trailLength = 0;
    Aircraft* a = createAircraft(r);
    Trail& t = trailOf(*a);
    EXPECT_EQ(t.pointCount, 0);
    EXPECT_TRUE(t.vertices.empty());
    for (int frame = 0; frame < 10; ++frame) t.update(*a, a->aero.get(), a->core, 0.2f);
    t.init(*a);
    Trail& none = trailOf(*flight.plane());
    none.update(*a, a->aero.get(), a->core, 0.2f);
    EXPECT_TRUE(none.vertices.empty());
}

TEST_F(TrailTest, ADestroyedAircraftsTrailFadesOnForOneLifetimeThenGoes) {
    Aircraft* a = plane();
    auto& renderer = dynamic_cast<AircraftRenderer&>(*a->renderer);
    renderer.dispose();
    EXPECT_EQ(renderer.trail, nullptr);
    ASSERT_EQ(detachedTrails().size(), 1u);
    renderer.dispose();
    detachTrail(nullptr);
    EXPECT_EQ(detachedTrails().size(), 1u) << "detaching twice is harmless";
    Trail& t = *detachedTrails().front();
    const int32_t head = t.head;
    // 59 s stays just inside the 60 s lifetime and two more seconds pass it. The reference t dies
    // with the trail in the second loop and must not be used after it.
    for (int frame = 0; frame < 59 * 64; ++frame) updateTrails(1.0f / 64);
    EXPECT_EQ(detachedTrails().size(), 1u);
    EXPECT_EQ(t.head, head) << "no new rows";
    for (int frame = 0; frame < 2 * 64; ++frame) updateTrails(1.0f / 64);
    EXPECT_TRUE(detachedTrails().empty());
}

TEST_F(TrailTest, ClearingTheLevelFreesEveryDetachedTrail) {
    for (int i = 0; i < 3; ++i) dynamic_cast<AircraftRenderer&>(*plane()->renderer).dispose();
    EXPECT_EQ(detachedTrails().size(), 3u);
    clearTrails();
    EXPECT_TRUE(detachedTrails().empty());
    for (int i = 0; i < 2; ++i) dynamic_cast<AircraftRenderer&>(*plane()->renderer).dispose();
    // Clearing the world must empty the list too, or trails of the old level would go on into the
    // next.
    flight.world->clear();
    EXPECT_TRUE(detachedTrails().empty());
}

TEST_F(TrailTest, RestartingPutsTheTrailAtTheAircraftsNewPlace) {
    Aircraft* a = plane();
    Trail& t = trailOf(*a);
    for (int frame = 0; frame < 20; ++frame) t.update(*a, a->aero.get(), a->core, 0.1f);
    a->setPosition({5000, 0, 0});
    // Besides moving the first row, this has to clear the whole ring: rows left visible would keep
    // hanging at the old place.
    restartTrail(*a);
    EXPECT_EQ(t.head, 0);
    EXPECT_NEAR(t.newerEnd(0, 0).x, 5000, 1e-2f);
    for (const VertexData& v : t.vertices) EXPECT_EQ(v.a, 0);
}

TEST_F(TrailTest, ARocketsTrailStartsAtItsPointsAndFadesOnAfterIt) {
    // Has to precede createRocket, which gives the rocket the renderer that owns its trail.
    installRocketRenderer();
    AircraftResource& type = flight.resource(testing::testPlaneText(trailLines + "trail_data 40 0.1 5 255 255 255 128\n"),
                                             "testrocket");
    Rocket* rocket = createRocket(type);
    ASSERT_NE(rocket, nullptr);
    rocket->setVelocity({-200, 0, 0});
    auto* owner = dynamic_cast<TrailOwner*>(rocket->renderer.get());
    ASSERT_TRUE(owner && owner->trail);
    EXPECT_EQ(owner->trail->lag, 0);
    EXPECT_EQ(owner->trail->worldPoint(*rocket, {0, 0, 6}, 1).x, rocket->localToWorld({0, 0, 6}).x)
        << "no lag behind a rocket";
    rocket->alive = false;
    // Removing the rocket hands its trail to the detached list; rocket and owner are not touched
    // from here on.
    flight.world->removeDead();
    ASSERT_EQ(detachedTrails().size(), 1u);
    EXPECT_EQ(detachedTrails().front()->lifetime, 40 * 0.1f);
}

}  // namespace
}  // namespace zelmora
