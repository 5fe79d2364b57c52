// A window test bench for the world's passes: the test display, the flight world with the
// game's renderers installed, a scene made from the run directory's data and a camera of the
// test's own, and the frame as the scene starts it.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "flight/flight_world.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/environment.h"
#include "presentation/islandRenderer.h"
#include "presentation/lightning.h"
#include "presentation/scene.h"
#include "presentation/viewGlobals.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora::testing {

inline bool lit(Pixel p) { return p.r || p.g || p.b; }
inline int countOf(const Pixels& pixels, bool (*keep)(Pixel)) {
    int n = 0;
    for (const Pixel& p : pixels.data) n += keep(p);
    return n;
}

class SceneDrawing : public ::testing::Test {
protected:
    // The world first: the scene and the camera go before it.
    FlightWorld flight;
    Game game;
    Scene scene;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
    Screen screen;

    void SetUp() override {
        screen = openTestWindow(320, 200);
        installAircraftRenderer();
        installIslandRenderer();
        {
            CaptureStdout quiet;
            scene.create(game);
        }
        scene.camera = camera;
        lightningFlash = 0;
    }
    void TearDown() override { lightningFlash = 0; }

    // The camera turned at once: a pass drawn right after it, with no frame's update between,
    // looks where it is told to.
    void lookFrom(vector eye, vector target) {
        camera->position = eye;
        camera->lookAlong(target - eye);
        camera->update(0);
    }
    // Black, the camera applied and the fog prepared, at the opaque passes' own distance as the
    // scene sets it before them: what every pass of the scene starts from. (A translucent pass
    // sets its own.) Otherwise the models and the backdrop would take whatever distance the
    // last test's pass left, or the GL's first of one metre, and show as haze.
    void begin() {
        clearTestWindow(0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_TRUE);
        camera->apply(sceneNear, sceneFar, screen);
        if (scene.environment) scene.environment->prepareFog(*camera);
        setFogDistance(opaqueFogDistance);
    }
    // One whole frame of the scene, paused, read back before any swap.
    Pixels frame() {
        scene.update(0, nullptr);
        scene.draw(screen, nullptr);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    }
};

}  // namespace zelmora::testing
