#include "pilots/avoidanceAI.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(TimeToCollision, Table) {
    // Two aircraft of radius 10 each; a's position and velocity minus b's.
    struct Case { const char* scene; vector dp, dv; float horizon, expected; };
    const Case cases[] = {
        {"head-on, 300 m, closing at 200", {-300, 0, 0}, {200, 0, 0}, 2, 1.4f},
        {"head-on, 500 m: beyond 2 s", {-500, 0, 0}, {200, 0, 0}, 2, -1},
        {"head-on, 500 m, 5 s horizon", {-500, 0, 0}, {200, 0, 0}, 5, 2.4f},
        {"overlapping", {5, 3, 0}, {0, 0, 0}, 2, 0},
        {"side by side, same velocity", {0, 0, 30}, {0, 0, 0}, 2, -1},
        {"paths miss by 50 m", {-300, 0, 50}, {200, 0, 0}, 2, -1},
        {"paths graze within 15 m", {-300, 0, 15}, {200, 0, 0}, 5, 1.43386f},
        {"flying apart", {300, 0, 0}, {200, 0, 0}, 5, -1},
        {"climbing into one above", {0, -100, 0}, {0, 100, 0}, 2, 0.8f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(timeToCollision(c.dp, c.dv, 20, c.horizon), c.expected, 1e-3f) << c.scene;
    }
}

TEST(TimeToCollision, LongLookAheadStaysExact) {
    // 2 km apart closing at 400 m/s: 4.95 s, where a single-precision discriminant cancels.
    EXPECT_NEAR(timeToCollision({-2000, 0, 0}, {400, 0, 0}, 20, 5), 4.95f, 1e-4f);
}

}  // namespace
}  // namespace zelmora
