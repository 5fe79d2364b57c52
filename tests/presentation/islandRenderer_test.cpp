// The island renderer without a window: made for every island once installed, the dust colour,
// and the cheap test that keeps islands the camera cannot see from being drawn.
#include "presentation/islandRenderer.h"
#include "presentation/viewGlobals.h"

#include <gtest/gtest.h>

#include "flight/flight_world.h"
#include "flight/island.h"
#include "framework/camera.h"

namespace zelmora {
namespace {

TEST(IslandRenderer, DustIsTheLightenedSandColour) {
    const auto dust = islandDustColour();
    EXPECT_NEAR(dust[0], 0.8275f, 1e-4f);
    EXPECT_NEAR(dust[1], 0.6706f, 1e-4f);
    EXPECT_NEAR(dust[2], 0.3569f, 1e-4f);
}

TEST(IslandRenderer, EveryIslandGetsOneOnceInstalled) {
    testing::FlightWorld flight;
    installIslandRenderer();
    testing::CaptureStdout quiet;
    Island* a = createIsland("island_rock", {0, -100, 0});
    ASSERT_NE(a, nullptr) << "meshes/island_rock.obj is missing from the run directory";
    auto* renderer = dynamic_cast<IslandRenderer*>(a->renderer.get());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(&renderer->owner, a);
    EXPECT_NE(renderer->mesh, nullptr);
    EXPECT_EQ(renderer->dustColour, islandDustColour());
}

TEST(IslandRenderer, OnlyIslandsThatMayShowAreDrawn) {
    Camera camera;  // at the origin, looking along -z, 90 degrees high
    struct Case {
        const char* what;
        vector centre;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {0, 0, -1000}, 100, true},
        {"behind", {0, 0, 1000}, 100, false},
        {"behind but round the camera", {0, 0, 50}, 100, true},
        {"abeam, reaching into the corner of a wide window", {1000, 0, -400}, 100, true},
        {"abeam, well outside", {1000, 0, 100}, 100, false},
        {"far below the view's bottom edge", {0, -5000, -1000}, 100, false},
        {"large enough to reach into the view from behind", {0, 0, 1000}, 1100, true},
        {"beyond the far plane", {0, 0, -80000}, 1000, false},
        {"a radius nobody set", {0, 0, 1000}, nan32, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayBeSeen(camera, c.centre, c.radius, 70000), c.seen) << c.what;
}

}  // namespace
}  // namespace zelmora
