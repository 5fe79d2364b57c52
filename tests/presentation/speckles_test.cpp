// The speckle block: 27 copies of one cell of motes, moved in whole cells to stay round the
// camera, so that every mote keeps its place in the world.
#include "presentation/speckles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "framework/camera.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

TEST(SpeckleBlock, CentresOnTheCellOneCellAheadAndJumpsInWholeCells) {
    struct Case {
        vector position, forward, offset;
    };
    const Case cases[] = {
        // c = (0.497, 0, -1) rounds to (0, 0, -1); at 151 it rounds to (1, 0, -1).
        {{149, 0, 0}, {0, 0, -1}, {0, 0, -300}},
        {{151, 0, 0}, {0, 0, -1}, {300, 0, -300}},
        // Halves go away from zero.
        {{-150, 0, 0}, {0, 0, -1}, {-300, 0, -300}},
        {{0, 1000, 0}, {0, -1, 0}, {0, 600, 0}},  // 3.33 - 1 rounds to 2
        {{0, 0, 0}, {0.6f, 0, -0.8f}, {300, 0, -300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x);
        EXPECT_EQ(speckleBlockOffset(c.position, c.forward, 300), c.offset);
    }
}

TEST(SpeckleBlock, HoldsEveryBasePointOncePerCell) {
    Speckles s;
    ASSERT_EQ(s.basePoints.size(), 1500u);
    ASSERT_EQ(s.vertices.size(), 27u * 1500u);
    for (float f : s.basePoints) {
        EXPECT_GE(f, -150);
        EXPECT_LE(f, 150);
    }
    // Cell (i, j, k), i outermost and k innermost, is the base moved by (i, j, k) × 300.
    for (int cell = 0; cell < 27; ++cell) {
        const float i = float(cell / 9 - 1), j = float(cell / 3 % 3 - 1), k = float(cell % 3 - 1);
        for (size_t p = 0; p < 1500; p += 3) {
            const size_t v = size_t(cell) * 1500 + p;
            ASSERT_FLOAT_EQ(s.vertices[v], s.basePoints[p] + i * 300);
            ASSERT_FLOAT_EQ(s.vertices[v + 1], s.basePoints[p + 1] + j * 300);
            ASSERT_FLOAT_EQ(s.vertices[v + 2], s.basePoints[p + 2] + k * 300);
        }
    }
    EXPECT_EQ(s.buffer, 0u) << "no GL until the first draw";
}

TEST(ViewSides, KeepWhatReachesIntoTheWindowAndDropTheRest) {
    Camera camera;  // at the origin, looking along -z, 90 degrees high
    struct Case {
        const char* what;
        vector centre;
        float radius, aspect;
        bool inside;
    };
    const Case cases[] = {
        {"ahead", {0, 0, -100}, 1, 2, true},
        {"behind", {0, 0, 100}, 1, 2, false},
        {"round the camera", {0, 0, 5}, 10, 2, true},
        {"to the right, inside a window twice as wide as high", {150, 0, -100}, 1, 2, true},
        {"the same, outside a square window", {150, 0, -100}, 1, 1, false},
        {"the same, reaching into a square window", {150, 0, -100}, 40, 1, true},
        {"to the left, beyond the edge", {-250, 0, -100}, 1, 2, false},
        {"above the top edge", {0, 110, -100}, 1, 2, false},
        {"below, its rim across the bottom edge", {0, -110, -100}, 8, 2, true},
        {"a sphere nobody measured", {0, 0, 100}, nan32, 2, true},
    };
    for (const Case& c : cases) EXPECT_EQ(insideViewSides(camera, c.centre, c.radius, c.aspect), c.inside) << c.what;
}

// Whether a point shows in the window: in front of the eye and within both half-angles.
bool showsInView(const Camera& camera, vector p, float aspect) {
    const vector d = p - camera.position;
    const vector right = normalize(cross(camera.forward, camera.up)), up = cross(right, camera.forward);
    const float ahead = dot(d, camera.forward), t = std::tan(toRadians(camera.fov) / 2);
    return ahead > 0 && std::abs(dot(d, up)) < t * ahead && std::abs(dot(d, right)) < t * aspect * ahead;
}

// Anywhere within 2 km of the origin, looking anywhere but steeply up or down.
Camera randomCamera(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1, 1);
    Camera camera;
    camera.position = vector(unit(random), unit(random), unit(random)) * 2000.0f;
    camera.lookAlong(vector(unit(random), unit(random) * 0.5f, unit(random)));
    camera.update(0);
    return camera;
}

TEST(SpeckleBlock, DrawsEveryMoteInViewAndReachAndLeavesOutTheRest) {
    Speckles s;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    int32_t drawn = 0, all = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Camera camera = randomCamera(random);
        camera.fov = 50 + 40 * (unit(random) + 1) / 2;
        const float aspect = 1.25f + 0.35f * (unit(random) + 1);
        const vector offset = speckleBlockOffset(camera.position, camera.forward, s.cellSize);
        const std::vector<SpeckleRun> runs = s.visibleRuns(camera, offset, aspect);
        std::vector<bool> inRun(s.vertices.size() / 3, false);
        for (size_t r = 0; r < runs.size(); ++r) {
            ASSERT_GT(runs[r].count, 0);
            if (r > 0) {
                ASSERT_GT(runs[r].first, runs[r - 1].first + runs[r - 1].count) << "neighbours are joined";
            }
            for (int32_t p = runs[r].first; p < runs[r].first + runs[r].count; ++p) inRun[size_t(p)] = true;
            drawn += runs[r].count;
        }
        all += int32_t(inRun.size());
        for (size_t p = 0; p < inRun.size(); ++p) {
            const vector mote = fromArray(&s.vertices[p * 3]) + offset;
            if (showsInView(camera, mote, aspect) && length(mote - camera.position) < speckleReach) {
                ASSERT_TRUE(inRun[p]) << "trial " << trial << ", mote " << p;
            }
        }
    }
    EXPECT_LT(drawn, all * 4 / 7) << "the parts out of view or out of reach are left out";
}

// The motes handed over that cannot show (out of view or beyond reach) are fewer than those
// that do: the driver pays for each as for one on screen.
TEST(SpeckleBlock, HandsTheDriverFewMotesThatCannotShow) {
    Speckles s;
    std::mt19937 random(5);
    int64_t handed = 0, shown = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const Camera camera = randomCamera(random);
        const vector offset = speckleBlockOffset(camera.position, camera.forward, s.cellSize);
        for (const SpeckleRun& run : s.visibleRuns(camera, offset, 1.6f)) handed += run.count;
        for (size_t p = 0; p < s.vertices.size() / 3; ++p) {
            const vector mote = fromArray(&s.vertices[p * 3]) + offset;
            shown += showsInView(camera, mote, 1.6f) && length(mote - camera.position) < speckleReach;
        }
    }
    ASSERT_GT(shown, 0);
    EXPECT_LT(handed, 2 * shown) << "handed " << handed << ", of which shown " << shown;
}

// What the program leaves of a mote's alpha at a distance, with the motes' fog distance.
float shownAlpha(float alpha, float d) {
    return alpha * std::exp(-d / 450) * std::clamp((speckleReach - d) / 150, 0.0f, 1.0f);
}

TEST(SpeckleReach, EndsWhereAMoteCanNoLongerChangeAPixel) {
    const float halfLevel = 0.5f / 255;
    // The colour's alpha near the sea, at the dogfights' height, its floor high up, and white.
    for (float alpha : {0.06f, 0.027f, 0.02f, 1.0f}) {
        SCOPED_TRACE(alpha);
        const float reach = speckleShownReach(alpha, 450);
        EXPECT_LE(reach, speckleReach);
        EXPECT_LT(shownAlpha(alpha, reach), halfLevel) << "beyond, no mote changes a pixel";
        EXPECT_GE(shownAlpha(alpha, reach - 1), halfLevel) << "and no nearer: those still show";
    }
    EXPECT_LT(speckleShownReach(0.02f, 450), speckleShownReach(0.06f, 450)) << "fainter motes vanish nearer";
    EXPECT_EQ(speckleShownReach(0, 450), 0) << "invisible motes are not drawn at all";
    EXPECT_EQ(speckleShownReach(std::nanf(""), 450), speckleReach) << "an alpha that is not a number keeps them all";
}

TEST(SpeckleBlock, ANearerReachHandsFewerMotesAndStillEveryOneWithinIt) {
    Speckles s;
    std::mt19937 random(11);
    const float reach = speckleShownReach(0.02f, 450);
    int64_t near = 0, far = 0;
    for (int trial = 0; trial < 100; ++trial) {
        const Camera camera = randomCamera(random);
        const vector offset = speckleBlockOffset(camera.position, camera.forward, s.cellSize);
        std::vector<bool> handed(s.vertices.size() / 3, false);
        for (const SpeckleRun& run : s.visibleRuns(camera, offset, 1.6f, reach)) {
            near += run.count;
            for (int32_t p = run.first; p < run.first + run.count; ++p) handed[size_t(p)] = true;
        }
        for (const SpeckleRun& run : s.visibleRuns(camera, offset, 1.6f)) far += run.count;
        for (size_t p = 0; p < handed.size(); ++p) {
            const vector mote = fromArray(&s.vertices[p * 3]) + offset;
            if (showsInView(camera, mote, 1.6f) && length(mote - camera.position) < reach) {
                ASSERT_TRUE(handed[p]) << "trial " << trial << ", mote " << p;
            }
        }
    }
    EXPECT_LT(near, far * 19 / 20) << "the outer shell holds most of the block's motes";
}

TEST(SpeckleBlock, PointsGrowWithTheWindow) {
    EXPECT_FLOAT_EQ(specklePointSize(640), 9.6f);
    EXPECT_FLOAT_EQ(specklePointSize(1280), 19.2f);
}

}  // namespace
}  // namespace zelmora
