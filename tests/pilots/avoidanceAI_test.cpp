#include "pilots/avoidanceAI.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Whether spheres `reach` apart at the centres first touch within the horizon, by the closest
// approach over it in long double: the distance at the nearest time in [0, horizon].
bool touchWithin(vector p, vector v, float reach, float horizon) {
    const long double pv = (long double)p.x * v.x + (long double)p.y * v.y + (long double)p.z * v.z;
    const long double vv = (long double)v.x * v.x + (long double)v.y * v.y + (long double)v.z * v.z;
    long double t = vv > 0 ? -pv / vv : 0;
    t = std::clamp<long double>(t, 0, horizon);
    const long double x = p.x + v.x * t, y = p.y + v.y * t, z = p.z + v.z * t;
    return x * x + y * y + z * z <= (long double)reach * reach;
}

TEST(TimeToCollision, PairsJustBeyondWhatTheClosingCoversAreNotDueAndThoseJustWithinAre) {
    // Head-on and crossing at every angle, started where the closing over the horizon leaves
    // from 50 m short of touching to 50 m past it: the quick refusal of far pairs must never
    // refuse one that touches.
    RandomGenerator dice;
    dice.seed(11);
    int due = 0, notDue = 0;
    for (int i = 0; i < 20000; ++i) {
        const vector v = dice.randomVector() * (10.0f + 600.0f * static_cast<float>(dice.random()));
        const float horizon = i % 2 ? 2.0f : 5.0f;
        const float reach = 5.0f + 30.0f * static_cast<float>(dice.random());
        // Mostly along the closing, some way off it.
        const vector off = dice.randomVector() * (reach * 2.0f * static_cast<float>(dice.random()));
        const float gap = length(v) * horizon + reach + 100.0f * static_cast<float>(dice.random()) - 50.0f;
        const vector p = normalize(-v) * gap + off;
        const float t = timeToCollision(p, v, reach, horizon);
        if (t >= 0) {
            EXPECT_LE(t, horizon) << i;
            ++due;
        } else {
            ++notDue;
        }
        // Grazing passes are settled by rounding either way.
        const bool touches = touchWithin(p, v, reach * 1.001f, horizon * 1.001f);
        if (touches == touchWithin(p, v, reach * 0.999f, horizon * 0.999f)) {
            EXPECT_EQ(t >= 0, touches) << i << " gap " << gap;
        }
    }
    EXPECT_GT(due, 2000);
    EXPECT_GT(notDue, 2000);
}

}  // namespace
}  // namespace zelmora
