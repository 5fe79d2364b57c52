// Trails and the post-processing pass drawn alone against black under the test display.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flight/aero.h"
#include "flight/damage.h"
#include "flight/flight_world.h"
#include "flight/rockets.h"
#include "framework/camera.h"
#include "framework/renderToTexture.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/panoramicRenderer.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "support/testWindow.h"
#include "support/testing.h"
#include "world_drawing.h"

namespace zelmora {
namespace {

using namespace testing;

// The background is black, so one channel above 40 is enough to tell a drawn trail from leftover
// faint blending.
bool bright(Pixel p) { return p.r > 40 || p.g > 40 || p.b > 40; }

// The trails alone against black, as the scene draws them: depth test on, no depth writes.
void drawTrailsAlone(Camera& camera, const Screen& screen) {
    camera.update(0);
    clearTestWindow();
    // Switched off after the clear and back on at the end, because glClear respects the mask: left
    // off, the next frame could not reset its depth.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    camera.apply(sceneNear, sceneFar, screen);
    // Takes the living aircraft and rockets as arguments; detached trails are drawn as well,
    // without being passed in.
    drawTrails(aircraftList(), rocketList(), camera);
    useNoShader();
    glDepthMask(GL_TRUE);
}

TEST(TrailDrawing, SegmentsLandWhereTheCameraSeesThemAndClearOnesDoNot) {
    const Screen screen = openTestWindow(320, 200);
    FlightWorld flight;
    installAircraftRenderer();
    Aircraft* a = flight.plane("trail_point (0 0 6) 4\ntrail_point (0 0 -6) 4\n"
                               "trail_data 4 0.15 25 255 120 40 255\n");
    // The camera sits at the origin looking along -z, so z = 1000 is behind it. Moving comes
    // before init, which places the first row at the aircraft.
    a->setPosition({0, 0, 1000});  // its own tip segments far out of view
    Trail& trail = *dynamic_cast<AircraftRenderer&>(*a->renderer).trail;
    trail.init(*a);
    // One bright segment across the view 100 ahead, one clear one above it.
    auto put = [&](int32_t row, int32_t point, vector from, vector to, uint8_t alpha) {
        VertexData& n = trail.newerEnd(row, point);
        VertexData& o = trail.olderEnd(row, point);
        n = {from.x, from.y, from.z, 255, 120, 40, alpha};
        o = {to.x, to.y, to.z, 255, 120, 40, alpha};
    };
    // Row 1 is used because the head stands at row 0 after init, and the head's row follows the
    // aircraft.
    put(1, 0, {-20, 0, -100}, {20, 0, -100}, 255);
    put(1, 1, {-20, 20, -100}, {20, 20, -100}, 0);

    Camera camera;
    drawTrailsAlone(camera, screen);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels p = Pixels::readBack(screen);
    const vector mid = projectToPixel(camera, screen, {0, 0, -100});
    const Pixel centre = p.at(int(mid.x), int(mid.y));
    EXPECT_GT(centre.r, 150);
    EXPECT_GT(centre.r, centre.b) << "the trail's own orange";
    // One unit inside the end at x = -20 must be lit and two units outside it dark, which pins the
    // segment's length as well as its place.
    const vector end = projectToPixel(camera, screen, {-19, 0, -100});
    EXPECT_TRUE(bright(p.at(int(end.x), int(end.y))));
    const vector beyond = projectToPixel(camera, screen, {-22, 0, -100});
    EXPECT_FALSE(bright(p.at(int(beyond.x), int(beyond.y))));
    const vector clear = projectToPixel(camera, screen, {0, 20, -100});
    EXPECT_FALSE(bright(p.at(int(clear.x), int(clear.y)))) << "alpha 0 draws nothing";

    // The vertices stay as they were, so the same pixel going dark shows that hiding the aircraft
    // is what removes the trail.
    dynamic_cast<AircraftRenderer&>(*a->renderer).hide();
    drawTrailsAlone(camera, screen);
    EXPECT_FALSE(bright(Pixels::readBack(screen).at(int(mid.x), int(mid.y)))) << "a hidden aircraft's trail";
}

// The one draw call holds every kind of trail: a living aircraft's and one whose owner is gone,
// each segment where the camera sees it.
TEST(TrailDrawing, ADetachedTrailDrawsBesideALivingAircraftsInTheSameFrame) {
    const Screen screen = openTestWindow(320, 200);
    FlightWorld flight;
    installAircraftRenderer();
    const std::string data = "trail_point (0 0 6) 4\ntrail_data 4 0.15 25 255 120 40 255\n";
    Aircraft* living = flight.plane(data);
    Aircraft* gone = flight.plane(data);
    for (Aircraft* a : {living, gone}) {
        a->setPosition({0, 0, 1000});  // their own tip segments far out of view
        dynamic_cast<AircraftRenderer&>(*a->renderer).trail->init(*a);
    }
    auto lay = [](Trail& trail, float y) {
        trail.newerEnd(1, 0) = {-20, y, -100, 255, 120, 40, 255};
        trail.olderEnd(1, 0) = {20, y, -100, 255, 120, 40, 255};
    };
    lay(*dynamic_cast<AircraftRenderer&>(*living->renderer).trail, 10);
    // Moving the pointer out leaves the renderer without a trail while its aircraft stays in the
    // list, so drawing must cope with a null trail there.
    std::unique_ptr<Trail> detached = std::move(dynamic_cast<AircraftRenderer&>(*gone->renderer).trail);
    lay(*detached, -10);
    detachTrail(std::move(detached));
    ASSERT_EQ(detachedTrails().size(), 1u);

    Camera camera;
    drawTrailsAlone(camera, screen);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels p = Pixels::readBack(screen);
    for (float y : {10.0f, -10.0f}) {
        const vector at = projectToPixel(camera, screen, {0, y, -100});
        EXPECT_TRUE(bright(p.at(int(at.x), int(at.y)))) << "the segment at height " << y;
    }
    // The middle must stay dark: if the last end of one trail were joined to the first of the next
    // in the shared draw call, a line could cross the gap.
    const vector between = projectToPixel(camera, screen, {0, 0, -100});
    EXPECT_FALSE(bright(p.at(int(between.x), int(between.y))));
}

// Two aircraft turning for eight seconds, one smoking from a damaged core, seen from behind and
// above; kept as "trails.bmp" for a reviewer to judge the look.
TEST(TrailDrawing, TurningAircraftLeaveFadingTrailsAndASmokingOneASmokeTrail) {
    const Screen screen = openTestWindow(640, 400);
    FlightWorld flight;
    installAircraftRenderer();
    // A fixed seed makes the random strength of each segment, and so the pixel counts below,
    // repeatable.
    seedPresentationRandom(3);
    const std::string data = "trail_point (0 0 6) 4\ntrail_point (0 0 -6) 4\ntrail_point (3 0 0) -1\n"
                             "trail_data 400 0.15 25 255 255 255 128\n";
    Aircraft* healthy = flight.plane(data);
    Aircraft* smoking = flight.plane(data);
    // Below the 0.4 of core health at which smoke starts, so all three of its points trail smoke.
    smoking->core->health = 0.3f;
    for (Aircraft* a : {healthy, smoking}) a->aero->computeForces();  // no wing stalled
    const float dt = 1.0f / 64;
    // Frames 0 to 512 cover eight seconds, in which the angle grows to 0.25 x 8 = 2 radians, about
    // a third of a circle.
    for (int frame = 0; frame <= 8 * 64; ++frame) {
        const float t = frame * dt;
        const float angle = 0.25f * t;
        for (Aircraft* a : {healthy, smoking}) {
            const float r = a == healthy ? 300.0f : 240.0f;
            const vector at{r * std::sin(angle), 20 * std::sin(t), -r * std::cos(angle)};
            // The tangent of the circle in the horizontal plane; multiplied by 0.25 x r it is the
            // speed of the turn, 75 for the outer aircraft and 60 for the inner. The slow bobbing
            // in height is left out of it.
            const vector along = normalize(vector(std::cos(angle), 0, std::sin(angle)));
            a->setPosition(at);
            a->setOrientation(along, {0, 1, 0});
            a->setVelocity(along * (0.25f * r));
            // The flight world is not stepped here, so the renderer is updated directly to lay new
            // rows and fade old ones. The temporary camera lives until the call returns.
            a->renderer->update(dt, *std::make_unique<Camera>());
        }
    }
    Camera camera;
    camera.position = {60, 90, 230};
    camera.lookAlong(vector(200, 0, -60) - camera.position);
    drawTrailsAlone(camera, screen);
    const Pixels p = keepPicture(screen, "trails.bmp");
    int white = 0, smoke = 0;
    for (const Pixel& px : p.data) {
        // Blending over black scales the channels alike, so white stays grey and smoke of 80, 30,
        // 0 keeps red above twice green. No pixel can count as both.
        if (px.r > 20 && px.r == px.g && px.g == px.b) ++white;
        if (px.r > 20 && px.r > 2 * px.g && px.b < px.g) ++smoke;
    }
    EXPECT_GT(white, 200) << "vapour from the healthy wing tips";
    EXPECT_GT(smoke, 200) << "dark orange smoke from the damaged one";
}

// Two fighters turning over the cloud sea in the whole scene, the second with its core badly
// damaged: their trails curve away behind them against the sky. Kept as "world_trails.png".
class WorldTrails : public SceneDrawing {};

TEST_F(WorldTrails, TurningFightersLeaveTrailsInTheWholeScene) {
    screen = openTestWindow(800, 500);
    {
        CaptureStdout quiet;
        scene.create(game);
    }
    scene.camera = camera;
    seedPresentationRandom(5);
    const AircraftResource* type = getAircraftResource("meteor");
    ASSERT_NE(type, nullptr) << "the run directory lacks aircraft/meteor.ac";
    Aircraft* leader = createAircraft(*type);
    Aircraft* wingman = createAircraft(*type);
    wingman->core->health = 0.3f;
    const float dt = 1.0f / 60;
    const vector centre{0, 600, 0};
    // Six seconds at 0.35 radians per second make a turn of 2.1 radians. The second aircraft flies
    // 60 units further in and 0.05 radians behind, about 32 units along its own circle.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        const float angle = 0.35f * float(frame) * dt;
        for (Aircraft* a : {leader, wingman}) {
            const float r = a == leader ? 700.0f : 640.0f;
            const float lag = a == leader ? 0 : 0.05f;
            const vector along{std::cos(angle - lag), 0, std::sin(angle - lag)};
            a->setOrientation(along, {0, 1, 0});
            a->setPosition(centre + vector(r * std::sin(angle - lag), 0, -r * std::cos(angle - lag)));
            a->setVelocity(along * (0.35f * r));
            a->aero->computeForces();  // flying, though not stepped: no wing stalled
        }
        // Aimed anew each frame before the update, so the camera travels with the second aircraft
        // and ends up looking past it along the turn.
        lookFrom(wingman->position() + vector(-40, 30, 90), wingman->position() + vector(60, -10, -40));
        scene.update(dt, nullptr);
    }
    const Pixels with = frame();
    keepPicture(screen, "world_trails.png");
    // Clears just the alphas and draws again without updating the scene, so the difference between
    // the pictures is the trails. The tips are kept in an array of their own and appear in both.
    for (Aircraft* a : {leader, wingman})
        for (VertexData& v : dynamic_cast<AircraftRenderer&>(*a->renderer).trail->vertices) v.a = 0;
    const Pixels without = frame();
    int changed = 0;
    for (size_t i = 0; i < with.data.size(); ++i) {
        const Pixel a = with.data[i], b = without.data[i];
        // The comparison yields 0 or 1, so this counts pixels; a summed difference of up to 24
        // over the three channels is ignored.
        changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
    }
    EXPECT_GT(changed, 1000) << "the trails show against the sky";
}

// The scene's stand-in: the image's left half red and its right half blue, at an alpha the
// translucent passes could leave behind.
void paintHalves(const Screen& image) {
    // glClear is limited by the scissor box, so the test is off for the blue over the whole image
    // and on for the red over its left half. It is off again at the end, or later drawing would be
    // cut to that half.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 0.3f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, image.width / 2, image.height);
    glClearColor(1, 0, 0, 0.3f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

TEST(PostProcessing, TheImageFillsTheWindowWhateverDepthAndCullingTheSceneLeft) {
    const Screen window = openTestWindow(640, 400);
    CaptureStdout quiet;
    PanoramicRenderer post(window);
    ASSERT_TRUE(post.target->available);
    // Grey makes blending visible: the image's alpha of 0.3 over it would give a red of about 166
    // instead of 255 and fail the limit of 240.
    clearTestWindow(0.5f);
    // A window depth buffer that rejects everything, and culling of the grid's own winding.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Put back before rendering, because paintHalves clears depth too and should fill the image
    // with the far value.
    glClearDepth(1);
    Camera camera;
    Screen given;
    // The callback draws into the image and deliberately leaves depth test and front-face culling
    // on; the pass that follows must set its own state to reach the window.
    post.render(
        [&](const Screen& image) {
            given = image;
            paintHalves(image);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        },
        camera, 0);
    glCullFace(GL_BACK);
    useNoShader();
    EXPECT_EQ(takeGlError(), 0u);
    // The scene is drawn larger than the window, 1.25 times in each direction: 640 x 400 becomes
    // 800 x 500.
    EXPECT_EQ(given.width, 800);
    EXPECT_EQ(given.height, 500);
    const Pixels p = Pixels::readBack(window);
    struct Case {
        int x, y;
        bool red;
    };
    // Four points near the corners show that the image reaches the window's edges; 300 and 340 lie
    // either side of the middle at 320, where red must turn to blue.
    for (Case c : {Case{5, 5, true}, Case{5, 394, true}, Case{300, 200, true}, Case{340, 200, false},
                   Case{634, 5, false}, Case{634, 394, false}}) {
        const Pixel px = p.at(c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(px.r > 240, c.red) << int(px.r) << ": not the scene's picture, or blended with grey";
        EXPECT_EQ(px.b > 240, !c.red) << int(px.b);
        EXPECT_LT(px.g, 15) << "no yellow from the vertex colour";
    }
    // Undoes what the callback switched on, since GL state outlives the pass.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    post.release();
}

}  // namespace
}  // namespace zelmora
