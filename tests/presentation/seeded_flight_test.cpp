// A seeded flight is the same flight whether or not anything is drawn: the presentation draws its
// random numbers (camera shake, particles, speckles, lightning) from a generator of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flight/aircraft.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "framework/utils.h"
#include "pilots/ai.h"
#include "pilots/pilot_world.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/scene.h"

namespace zelmora {
namespace {

struct Flown {
    std::vector<vector> positions;
    bool presentationDrew = false;
};

// Two fighters of either side, told to fight, for 15 simulated seconds. With `drawing`, every
// aircraft has its renderer and a scene runs its update each frame with a shaking camera, as
// the view's update would.
Flown seededDogfight(bool drawing) {
    seedRandom(21);
    const RandomGenerator presentationBefore = presentationRandom();
    testing::PilotWorld sky;
    testing::CaptureStdout quiet;
    Game game;
    Scene scene;
    if (drawing) {
        installAircraftRenderer();
        scene.create(game);
    }
    std::vector<Aircraft*> fighters;
    for (int i = 0; i < 4; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        Aircraft* a = sky.fighter(i % 2 + 1, {side * 400, 1000.0f + 30 * static_cast<float>(i), 40.0f * static_cast<float>(i)},
                                  {-side, 0, 0});
        AI& pilot = testing::PilotWorld::pilot(a);
        pilot.attack();
        pilot.setTarget(0);
        pilot.order = "choose_enemy_plane";
        fighters.push_back(a);
    }
    const float dt = 1.0f / 64;
    for (int frame = 0; frame < 15 * 64; ++frame) {
        const float t = sky.world->simulate(dt);
        if (drawing) {
            scene.update(t, nullptr);
            scene.camera->shakePosition(0.5f, 0.3f);
            scene.camera->shakeDirection(0.1f, 0.3f);
            scene.camera->jitterDirection(0.05f);
        }
        sky.world->removeDead();
    }
    Flown flown;
    for (int32_t id = 1; id < Entity::nextEntityId(); ++id)
        if (Entity* e = Entity::registered(id)) flown.positions.push_back(e->position());
    RandomGenerator before = presentationBefore;
    flown.presentationDrew = before.bits() != presentationRandom().bits();
    return flown;
}

TEST(SeededFlight, IsTheSameWithAndWithoutDrawing) {
    const Flown plain = seededDogfight(false);
    const Flown drawn = seededDogfight(true);
    ASSERT_TRUE(drawn.presentationDrew) << "the drawing must have drawn random numbers";
    ASSERT_FALSE(plain.positions.empty());
    EXPECT_EQ(plain.positions, drawn.positions);
}

}  // namespace
}  // namespace zelmora
