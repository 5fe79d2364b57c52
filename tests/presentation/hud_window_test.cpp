// The head-up display drawn for real under the test display through the scene's own camera
// set-up: the clock face flat round the player's aircraft with the radar's blips on its rim, the
// sights on board where the guns and the ranging point them, the ring on the target and the
// approach gates behind an airship's trapeze, each checked against where the camera projects
// it. Two whole frames of the scene with it are kept: "hud_external.png" from above the player's
// Meteor and "hud_gunsight.png" through the gunsight view at a target ahead.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "flight/trapeze.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "framework/renderer.h"
#include "pilots/pilot_world.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/cameras.h"
#include "presentation/hud.h"
#include "presentation/scene.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace testing;

constexpr int32_t size = 400;

bool lit(Pixel p) { return p.r > 20 || p.g > 20 || p.b > 20; }
bool isRed(Pixel p) { return p.r > 200 && p.g > 70 && p.g < 140 && p.b > 70 && p.b < 140; }
bool isYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 60; }
// Black at the ring's or gate's alpha over the grey background.
bool darkened(Pixel p) { return p.r < 118 && p.g < 118 && p.b < 118; }

// The smallest pixel box round the projections of the points.
PixelBox projectedBox(const Camera& camera, const Screen& screen, const std::vector<vector>& points) {
    PixelBox box{screen.width, screen.height, -1, -1};
    for (vector p : points) {
        const vector q = projectToPixel(camera, screen, p);
        box.left = std::min(box.left, int32_t(std::floor(q.x)));
        box.right = std::max(box.right, int32_t(std::floor(q.x)));
        box.bottom = std::min(box.bottom, int32_t(std::floor(q.y)));
        box.top = std::max(box.top, int32_t(std::floor(q.y)));
    }
    return box;
}

void expectBoxNear(const PixelBox& got, const PixelBox& expected, float slack) {
    ASSERT_FALSE(got.empty());
    EXPECT_NEAR(got.left, expected.left, slack);
    EXPECT_NEAR(got.right, expected.right, slack);
    EXPECT_NEAR(got.bottom, expected.bottom, slack);
    EXPECT_NEAR(got.top, expected.top, slack);
}

// The faint additive sights over black.
bool glows(Pixel p) { return p.r > 6; }

// How far out each picture's solid marks reach from its origin, as a share of its half edge, from
// the generator's drawing: the diamond sight's pips (54 of 64 pixels up, 47 across, where the
// pips lie at 30 degrees), the cross's arms (26 of 32), the circle sight's ring (56 of 64), the
// target brackets' ticks (122 of 128).
struct Reach {
    float across, up;
};
constexpr Reach diamondReach{47.0f / 64, 54.0f / 64}, crossReach{26.0f / 32, 26.0f / 32};
constexpr Reach circleReach{56.0f / 64, 56.0f / 64};
constexpr float ringReach = 122.0f / 128;

class HudDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        screen = openTestWindow(size, size);
        installAircraftRenderer();
        {
            CaptureStdout quiet;
            scene.create(game);
        }
        own = world.fighter(1, {0, 500, 0}, {-1, 0, 0}, 0, 0);
        player.setAircraft(own);
    }

    Hud& hud() { return *scene.hud; }

    void look(vector eye, vector direction) {
        camera->position = eye;
        camera->lookAlong(direction);
        camera->update(0);
    }

    // The head-up display alone over a plain background, as the scene draws it last.
    Pixels frame(const Camera& view, bool internal, float grey = 0) {
        clearTestWindow(grey);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        const_cast<Camera&>(view).apply(sceneNear, sceneFar, screen);
        if (scene.environment) scene.environment->prepareFog(view);
        glDepthMask(GL_FALSE);
        if (own->renderer) own->renderer->cameraDistance = length(view.position - own->position());
        hud().draw(player, view, internal);
        EXPECT_EQ(takeGlError(), 0u);
        glDepthMask(GL_TRUE);
        return Pixels::readBack(screen);
    }

    // On board the player's aircraft, through the scene's own cockpit camera.
    Camera& onBoard(bool gunsightView) {
        scene.cockpitCamera->mount(*own, {0, 0, 0}, {-1, 0, 0});
        scene.cockpitCamera->gunsight = gunsightView;
        scene.cockpitCamera->update(0);
        return *scene.cockpitCamera;
    }

    // The world corners of a sight of edge `edge` reaching so far about a point of the
    // aircraft's frame, facing along its nose.
    std::vector<vector> sightCorners(vector centre, float edge, Reach reach) const {
        std::vector<vector> corners;
        for (float dy : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f})
                corners.push_back(own->localToWorld(centre + vector{0, dy * reach.up, dz * reach.across} * (edge / 2)));
        return corners;
    }

    PilotWorld world;
    Game game;
    Scene scene;
    Player player;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
    Screen screen;
    Aircraft* own = nullptr;
};

TEST_F(HudDrawing, ClockFaceLiesFlatRoundTheAircraftWithTheBlipsOnItsRim) {
    Aircraft* enemy = world.fighter(2, own->position() + vector{2000, 100, 0}, {0, 0, 1});
    Aircraft* wingman = world.fighter(0, own->position() + vector{0, -50, -1000}, {0, 0, 1});
    (void)wingman;
    player.targetManager->setTarget(enemy);
    // Looking straight down from 100 above, the ring at its brightest.
    look(own->position() + vector{0, 100, 0}, {0, -1, 0.0001f});
    const Pixels pixels = frame(*camera, false);
    const float half = *clockFaceSize(own->radius, 100) / 2;
    const vector c = own->position();

    // The north triangle (1.14 out) and the three quarter bars (1.08 out) bound the picture.
    expectBoxNear(boxOf(pixels, lit),
                  projectedBox(*camera, screen,
                               {c + vector{0, 0, 1.14f * half}, c + vector{0, 0, -1.08f * half},
                                c + vector{1.08f * half, 0, 0}, c + vector{-1.08f * half, 0, 0}}),
                  2);
    // The enemy far to the east: red, pointing out past the rim there.
    expectBoxNear(boxOf(pixels, isRed),
                  projectedBox(*camera, screen,
                               {c + vector{0.98f * half, 0, -0.05f * half}, c + vector{1.07f * half, 0, 0.05f * half}}),
                  2);
    // The friend near to the south: yellow, just inside the rim.
    expectBoxNear(boxOf(pixels, isYellow),
                  projectedBox(*camera, screen,
                               {c + vector{-0.05f * half, 0, -0.9f * half}, c + vector{0.05f * half, 0, -0.81f * half}}),
                  2);
}

TEST_F(HudDrawing, ClockFaceHidesWhenTheCameraLooksLevelAndOnBoard) {
    world.fighter(2, own->position() + vector{2000, 0, 0}, {0, 0, 1});
    look(own->position() + vector{0, 10, 100}, {0, -0.1f, -1});
    EXPECT_TRUE(boxOf(frame(*camera, false), lit).empty());
    look(own->position() + vector{0, 100, 0}, {0, -1, 0.0001f});
    EXPECT_FALSE(boxOf(frame(*camera, false), lit).empty());
    // The same camera counted as on board: no ring (and no guns on a sight of the camera's own).
    EXPECT_TRUE(boxOf(frame(*camera, true), lit).empty());
}

// Wholly transparent, the face and its blips are not even sent to the renderer: from level they
// would cost every pixel they cover and show none.
TEST_F(HudDrawing, ClockFaceSeenFromLevelShadesNoPixel) {
    world.fighter(2, own->position() + vector{2000, 0, 0}, {0, 0, 1});
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto pixelsShaded = [&] {
        glBeginQuery(GL_SAMPLES_PASSED, query);
        frame(*camera, false);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint count = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        return count;
    };
    look(own->position() + vector{0, 10, 100}, {0, -0.1f, -1});
    EXPECT_EQ(pixelsShaded(), 0u);
    look(own->position() + vector{0, 100, 0}, {0, -1, 0.0001f});
    EXPECT_GT(pixelsShaded(), 1000u);
    glDeleteQueries(1, &query);
}

TEST_F(HudDrawing, SightsSitWhereTheGunsAndTheRangingPointThem) {
    struct Sight {
        bool atRangingPoint;
        float edge;
        Reach reach;
    };
    struct Case {
        const char* what;
        const char* gunsight;
        vector rangingShift;  // aircraft frame, from the fixed sight
        bool locked;
        std::vector<Sight> sights;
    };
    const float s = 15;  // the fixed sight's edge
    const Sight cross{false, s, crossReach}, diamond{true, 2 * s, diamondReach}, circle{false, 2 * s, circleReach};
    const Case cases[] = {
        {"diamonds, locked on the guns", "diamonds", {0, 0, 0}, true, {cross, diamond}},
        {"diamonds, not locked", "diamonds", {0, 0, -40}, false, {cross}},
        {"diamonds, ranging to the right", "diamonds", {0, 0, -40}, true, {cross, diamond}},
        {"diamonds, ranging high", "diamonds", {0, 30, 0}, true, {cross, diamond}},
        {"circle", "circle", {0, 0, -40}, true, {circle}},
        {"neither", "none", {0, 0, 0}, true, {}},
    };
    Camera& view = onBoard(true);
    AircraftResource& type = const_cast<AircraftResource&>(*own->resource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type.gunsight = c.gunsight;
        hud().update(0, &player);
        const vector aim = hud().gunsight.aimPoint;
        ASSERT_NEAR(aim.x, -300, 1e-3f);
        hud().gunsight.rangingPoint = aim + c.rangingShift;
        hud().gunsight.locked = c.locked;
        const PixelBox drawn = boxOf(frame(view, true), glows);
        if (c.sights.empty()) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        std::vector<vector> corners;
        for (const Sight& sight : c.sights)
            for (vector p : sightCorners(sight.atRangingPoint ? aim + c.rangingShift : aim, sight.edge, sight.reach))
                corners.push_back(p);
        expectBoxNear(drawn, projectedBox(view, screen, corners), 2);
    }
    type.gunsight = "diamonds";
}

TEST_F(HudDrawing, TheSightIsNotDrawnOnAnotherAircraftsView) {
    Aircraft* other = world.fighter(1, own->position() + vector{0, 0, 50}, {-1, 0, 0});
    hud().update(0, &player);
    scene.cockpitCamera->mount(*other, {0, 0, 0}, {-1, 0, 0});
    scene.cockpitCamera->update(0);
    EXPECT_TRUE(boxOf(frame(*scene.cockpitCamera, true), lit).empty());
    EXPECT_FALSE(boxOf(frame(onBoard(false), true), lit).empty());
}

TEST_F(HudDrawing, TargetRingIsCentredOnTheTargetAndKeepsItsSizeFarOff) {
    Aircraft* target = world.fighter(2, own->position() + vector{0, 0, -100}, {0, 0, 1});
    player.targetManager->setTarget(target);
    const float r = target->radius;
    struct Case {
        float radii;       // camera distance in target radii
        float sizeRadii;   // the ring's edge
    };
    for (Case c : {Case{10, 6}, Case{100, 24}}) {
        SCOPED_TRACE(c.radii);
        // From the side, level, so that the clock face stays hidden.
        look(target->position() + vector{c.radii * r, 0, 0}, {-1, 0, 0});
        const Pixels pixels = frame(*camera, false, 0.5f);
        const float half = c.sizeRadii * r / 2 * ringReach;
        const vector t = target->position();
        expectBoxNear(boxOf(pixels, darkened),
                      projectedBox(*camera, screen, {t + vector{0, -half, -half}, t + vector{0, half, half}}), 2);
    }
}

TEST_F(HudDrawing, ApproachGatesLeadAlongTheAirshipToItsTrapeze) {
    Aircraft* ship = world.fighter(0, own->position() + vector{0, 100, -600}, {-1, 0, 0}, 0, 0, "trapeze (0 -5 0)\n");
    player.targetManager->setTarget(ship);
    player.setHookTarget();
    player.targetManager->setTarget(nullptr);
    const Trapeze& trapeze = *ship->trapeze();
    // From the side, far enough to see all ten gates, level so that only the gates show.
    const vector approach = ship->position() + ship->localToWorldDir(trapeze.approachPoint);
    look(approach + vector{125, 0, 450}, {0, 0, -1});
    const Pixels pixels = frame(*camera, false, 0.5f);
    std::vector<vector> corners;
    for (float x : {-100.0f, 350.0f})
        for (float y : {-8.0f, 8.0f})
            for (float z : {-8.0f, 8.0f}) corners.push_back(approach + ship->localToWorldDir({x, y, z}));
    expectBoxNear(boxOf(pixels, darkened), projectedBox(*camera, screen, corners), 2);
    // Across the middle row: a gate's near upright every 50 along the axis, nothing between.
    const auto darkNear = [&](vector world) {
        const vector q = projectToPixel(*camera, screen, world);
        const PixelBox around{int32_t(q.x) - 1, int32_t(q.y) - 1, int32_t(q.x) + 1, int32_t(q.y) + 1};
        return !boxWithin(pixels, around, darkened).empty();
    };
    for (int gate = 0; gate < 10; ++gate) {
        SCOPED_TRACE(gate);
        const float x = -100 + 50.0f * gate;
        EXPECT_TRUE(darkNear(approach + ship->localToWorldDir({x, 0, 8})));
        if (gate < 9) {
            EXPECT_FALSE(darkNear(approach + ship->localToWorldDir({x + 25, 0, 8})));
        }
    }
}

// Whole frames of the scene with the real Meteor and its data, kept for a reviewer.
class HudInTheScene : public HudDrawing {
protected:
    void SetUp() override {
        HudDrawing::SetUp();
        screen = openTestWindow(640, 400);
        const AircraftResource* meteor = getAircraftResource("meteor");
        ASSERT_NE(meteor, nullptr);
        own->alive = false;
        world.frame(0);
        own = createAircraft(*meteor);
        ASSERT_NE(own, nullptr);
        own->faction = 1;
        own->setPosition({0, 600, 0});
        own->setOrientation({-1, 0, -0.3f}, {0, 1, 0});
        player.setAircraft(own);
        enemy = createAircraft(*meteor);
        enemy->faction = 2;
        enemy->setPosition(own->localToWorld({-260, 12, -25}));
        enemy->setOrientation({-1, 0.05f, -0.5f}, {0, 1, 0.2f});
        for (vector at : {vector{-40, 580, 700}, vector{1800, 650, -2500}}) {
            Aircraft* other = createAircraft(*meteor);
            other->faction = at.x < 0 ? 1 : 2;
            other->setPosition(at);
            other->setOrientation({-1, 0, 0}, {0, 1, 0});
        }
        player.targetManager->setTarget(enemy);
    }
    Pixels sceneFrame(const std::string& file) {
        scene.update(0, &player);
        scene.draw(screen, &player);
        EXPECT_EQ(takeGlError(), 0u);
        return keepPicture(screen, file);
    }
    Aircraft* enemy = nullptr;
};

TEST_F(HudInTheScene, FromAboveTheClockFaceAndTheTargetRing) {
    scene.externalCamera = true;
    camera->fov = 60;
    look(own->localToWorld({40, 60, 0}), normalize(own->position() - own->localToWorld({40, 60, 0})));
    scene.camera = camera;
    const Pixels pixels = sceneFrame("hud_external.png");
    // The enemy, outlined as the target, far enough out on the rim and red.
    EXPECT_FALSE(boxOf(pixels, isRed).empty());
}

TEST_F(HudInTheScene, ThroughTheGunsightAtATargetAhead) {
    scene.setViewedAircraft(*own);
    scene.gunsightView = true;
    const Pixels with = sceneFrame("hud_gunsight.png");
    scene.showHud = false;
    const Pixels without = sceneFrame("hud_gunsight_bare.png");
    std::remove((runDir() / "hud_gunsight_bare.png").c_str());
    // The sight brightens the picture round the guns' line, nowhere else but at the target ring,
    // which darkens it.
    const vector aim = projectToPixel(*scene.camera, screen, own->localToWorld(hud().gunsight.aimPoint));
    PixelBox brighter{screen.width, screen.height, -1, -1};
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) {
            const Pixel a = with.at(x, y), b = without.at(x, y);
            if (a.r + a.g + a.b > b.r + b.g + b.b + 20) {
                brighter.left = std::min(brighter.left, x);
                brighter.right = std::max(brighter.right, x);
                brighter.bottom = std::min(brighter.bottom, y);
                brighter.top = std::max(brighter.top, y);
            }
        }
    ASSERT_FALSE(brighter.empty());
    EXPECT_NEAR((brighter.left + brighter.right) / 2.0f, aim.x, 2);
    EXPECT_NEAR((brighter.bottom + brighter.top) / 2.0f, aim.y, 2);
    EXPECT_LT(brighter.right - brighter.left, 80);
}

}  // namespace
}  // namespace zelmora
