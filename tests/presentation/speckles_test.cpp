// The speckle block: 27 copies of one cell of motes, moved in whole cells to stay round the
// camera, so that every mote keeps its place in the world.
#include "presentation/speckles.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(SpeckleBlock, PointsGrowWithTheWindow) {
    EXPECT_FLOAT_EQ(specklePointSize(640), 9.6f);
    EXPECT_FLOAT_EQ(specklePointSize(1280), 19.2f);
}

}  // namespace
}  // namespace zelmora
