#include "presentation/scene.h"

#include <gtest/gtest.h>

#include "flight/flight_world.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/cameras.h"
#include "presentation/effects.h"

namespace zelmora {
namespace {

TEST(SceneView, GunsightBeatsCockpitBeatsOrbit) {
    EXPECT_EQ(chooseSceneView(false, false), SceneView::orbit);
    EXPECT_EQ(chooseSceneView(false, true), SceneView::cockpit);
    EXPECT_EQ(chooseSceneView(true, false), SceneView::gunsight);
    EXPECT_EQ(chooseSceneView(true, true), SceneView::gunsight);
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        installAircraftRenderer();
        scene.create(game);
    }

    testing::FlightWorld flight;
    Game game;
    Scene scene;
};

TEST_F(SceneTest, ResetMakesNewCamerasClearsFlagsAndDropsRequests) {
    scene.cockpitView = scene.gunsightView = scene.lockTarget = scene.showForces = true;
    scene.externalCamera = false;
    flameQueue().push_back({});
    explosionQueue().push_back({});
    auto oldOrbit = scene.orbitCamera;
    scene.reset();
    EXPECT_NE(scene.orbitCamera, oldOrbit);
    EXPECT_EQ(scene.camera, scene.orbitCamera);
    EXPECT_NE(scene.cockpitCamera, nullptr);
    EXPECT_FALSE(scene.cockpitView || scene.gunsightView || scene.lockTarget || scene.showForces);
    EXPECT_TRUE(scene.externalCamera);
    EXPECT_TRUE(explosionQueue().empty());
    EXPECT_EQ(scene.game, &game);
}

TEST_F(SceneTest, ExternalCameraStaysWithTheStateThatSetIt) {
    auto own = std::make_shared<Camera>();
    own->pitch = 0.5f;
    scene.camera = own;
    scene.cockpitView = true;
    scene.update(0.1f, nullptr);
    EXPECT_EQ(scene.camera, own);
    EXPECT_NEAR(own->forward.y, std::sin(0.5f), 1e-6f) << "the scene still updates it";
}

TEST_F(SceneTest, ViewedAircraftHandsTheCameraChoiceBackToTheScene) {
    Aircraft* a = flight.plane();
    ASSERT_NE(a, nullptr);
    scene.setViewedAircraft(*a);
    EXPECT_FALSE(scene.externalCamera);
    EXPECT_EQ(scene.orbitCamera->followedId, a->id);

    EXPECT_EQ(scene.cockpitCamera->followedId, a->id) << "mounted at the eye point";
    const Camera* orbit = scene.orbitCamera.get();
    const Camera* cockpit = scene.cockpitCamera.get();
    struct Case {
        bool gunsight, cockpit;
        const Camera* expected;
        float fov;
    };
    for (Case c : {Case{false, false, orbit, 90}, Case{false, true, cockpit, 70}, Case{true, false, cockpit, 40},
                   Case{true, true, cockpit, 40}}) {
        scene.gunsightView = c.gunsight;
        scene.cockpitView = c.cockpit;
        scene.update(0.1f, nullptr);
        EXPECT_EQ(scene.camera.get(), c.expected) << c.gunsight << c.cockpit;
        EXPECT_EQ(scene.camera->fov, c.fov) << c.gunsight << c.cockpit;
    }
}

TEST_F(SceneTest, OrbitCameraRestsInTheCockpitViewButKeepsUpInTheGunsightView) {
    Aircraft* a = flight.plane();
    scene.setViewedAircraft(*a);
    scene.orbitCamera->pitch = 0.3f;
    scene.cockpitView = true;
    scene.update(0.1f, nullptr);
    EXPECT_EQ(scene.orbitCamera->forward.y, 0) << "not updated while the cockpit view rests it";
    scene.gunsightView = true;
    scene.update(0.1f, nullptr);
    EXPECT_NEAR(scene.orbitCamera->forward.y, std::sin(0.3f), 1e-6f);
}

TEST_F(SceneTest, RenderersOfLiveActiveEntitiesFollowTheCamera) {
    Aircraft* flying = flight.plane();
    Aircraft* parked = flight.plane();
    Aircraft* dead = flight.plane();
    ASSERT_TRUE(flying && parked && dead);
    flying->setPosition({30, 40, 0});
    parked->disable();
    dead->alive = false;
    scene.camera = std::make_shared<Camera>();  // one that stays where it is put
    scene.update(0, nullptr);  // paused: the renderers still follow the camera
    EXPECT_FLOAT_EQ(flying->renderer->cameraDistance, 50);
    EXPECT_FLOAT_EQ(parked->renderer->cameraDistance, 100);
    EXPECT_FLOAT_EQ(dead->renderer->cameraDistance, 100);
}

TEST_F(SceneTest, AircraftGetTheirRendererOnceInstalled) {
    Aircraft* a = flight.plane();
    auto* renderer = dynamic_cast<AircraftRenderer*>(a->renderer.get());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(a->aircraftRenderer(), renderer);
    EXPECT_EQ(renderer->mesh, a->resource->mesh);
    EXPECT_EQ(renderer->cameraPosition, a->resource->cameraPos);
    EXPECT_EQ(renderer->cameraDirection, a->resource->cameraDir);
    renderer->hide();
    EXPECT_FALSE(renderer->visible);
    renderer->show();
    EXPECT_TRUE(renderer->visible);
}

TEST_F(SceneTest, DestroyingTheAircraftDisposesItsRendererOnce) {
    Aircraft* a = flight.plane();
    auto* renderer = dynamic_cast<AircraftRenderer*>(a->renderer.get());
    ASSERT_NE(renderer, nullptr);
    a->markDestroyed();
    EXPECT_TRUE(renderer->disposed);
}

}  // namespace
}  // namespace zelmora
