// The scene drawing aircraft for real under the test display: the picture must put the model,
// its control surfaces and its propellers where the camera says they are.
#include "aircraft_drawing.h"
#include "flight/waypoint.h"

namespace zelmora {
namespace {

using namespace testing;
using SceneWindow = AircraftDrawing;

TEST_F(SceneWindow, AircraftIsWhereTheCameraSaysItIs) {
    struct Case {
        const char* what;
        vector eye;
        float yaw, pitch;
        vector position, nose;
    };
    const Case cases[] = {
        {"from straight above", {0, 40, 0}, 0, -pi / 2, {0, 0, 0}, {-1, 0, 0}},
        {"from above, moved and turned", {2, 45, 3}, 0, -pi / 2, {6, -2, -4}, {-0.8f, 0, -0.6f}},
        {"from the side and above", {5, 15, 40}, 0.2f, -0.4f, {0, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Aircraft& a = makeAircraft(c.position, c.nose);
        camera->position = c.eye;
        camera->yaw = c.yaw;
        camera->pitch = c.pitch;
        auto pixels = frame();
        expectBoxNear(boxOf(pixels, isRed), expectedBox(a, boxCorners()));
        a.alive = false;
        flight.world->removeDead();
    }
}

TEST_F(SceneWindow, ElevatorTurnsWithItsControl) {
    Aircraft& a = makeAircraft({0, 0, 0}, {-1, 0, 0});
    camera->position = {0, 40, 0};
    camera->pitch = -pi / 2;
    auto flat = frame();
    expectBoxNear(boxOf(flat, isGreen),
                  expectedBox(a, {{3, 0, -2}, {5, 0, -2}, {5, 0, 2}, {3, 0, 2}}));
    // Turned by 60 degrees its trailing edge rises: seen from above the aircraft's left side,
    // the plate leans up and back from the hinge (turned down, it would hang below it).
    a.aero->controls[0] = 60;
    camera->position = {4, 20, 20};
    camera->lookAlong(vector(4, 0, 0) - camera->position);
    auto turned = frame();
    expectBoxNear(boxOf(turned, isGreen),
                  expectedBox(a, {{3, 0, -2}, {4, std::sqrt(3.0f), -2}, {4, std::sqrt(3.0f), 2}, {3, 0, 2}}));
}

TEST_F(SceneWindow, PropellerShowsBladesWhenSlowAndTheDiscWhenFast) {
    Aircraft& a = makeAircraft({0, 0, 0}, {-1, 0, 0});
    camera->position = {0, 40, 0};
    camera->pitch = -pi / 2;
    a.engine->throttle = 0.1f;
    auto slow = frame();
    const auto strip = expectedBox(a, {{-4.5f, 0, -3}, {-3.5f, 0, -3}, {-3.5f, 0, 3}, {-4.5f, 0, 3}});
    expectBoxNear(boxOf(slow, isBlue), strip);
    EXPECT_TRUE(boxOf(slow, isYellow).empty());
    a.engine->throttle = 0.5f;
    auto fast = frame();
    expectBoxNear(boxOf(fast, isYellow), strip);
    EXPECT_TRUE(boxOf(fast, isBlue).empty());
    // Blades turned a quarter turn about the spin axis stand edge-on to the camera.
    a.engine->throttle = 0.1f;
    a.engine->propellors[0].angle = 90;
    auto edgeOn = frame();
    EXPECT_LT(boxOf(edgeOn, isBlue).count(), boxOf(slow, isBlue).count() / 4);
}

TEST_F(SceneWindow, HiddenAircraftAreNotDrawn) {
    // Away from the origin, where every frame's faint priming marks are drawn.
    Aircraft& a = makeAircraft({200, 0, 0}, {-1, 0, 0});
    camera->position = {200, 40, 0};
    camera->pitch = -pi / 2;
    dynamic_cast<AircraftRenderer&>(*a.renderer).hide();
    auto pixels = frame();
    EXPECT_TRUE(boxOf(pixels, isLit).empty());
}

TEST_F(SceneWindow, EachFrameStartsClearAndLeavesDepthWritesOff) {
    Aircraft& a = makeAircraft({0, 0, 0}, {-1, 0, 0});
    camera->position = {0, 40, 0};
    camera->pitch = -pi / 2;
    frame();
    a.setPosition({100, 0, 0});  // out of the picture
    auto pixels = frame();
    EXPECT_TRUE(boxOf(pixels, isRed).empty()) << "the last frame shows through";
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
}

TEST_F(SceneWindow, ForceLinesDrawOverTheModel) {
    Aircraft& a = makeAircraft({0, 0, 0}, {-1, 0, 0});
    camera->position = {0, 40, 0};
    camera->pitch = -pi / 2;
    a.engine->thrust = {-20000, 0, 0};  // 6 m of line forward from the centre of mass
    scene.showForces = true;
    auto pixels = frame();
    // The yellow thrust line runs from the centre over the nose, on top of the red box.
    vector from = projectToPixel(*camera, screen, {0, 0, 0});
    vector to = projectToPixel(*camera, screen, {-6, 0, 0});
    auto line = boxOf(pixels, isYellow);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.left, to.x, 2);
    EXPECT_NEAR((line.bottom + line.top) / 2.0, from.y, 2);
    EXPECT_NEAR(line.right, from.x, 2);
}

// Waypoint markers are drawn with the aircraft program, neither tinted nor fading whatever the
// last aircraft drawn before them was.
TEST_F(SceneWindow, WaypointsDrawWhereTheyStandInFullColour) {
    dir.write("meshes/hmas.obj", "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nvn 0 1 0\nusemtl white\no main\n" +
                                     twoSidedPlate(1, 2, 3, 4));
    dir.write("meshes/hmas.mtl", "newmtl white\nKd 1 1 1\nNs 100\n");
    Aircraft& a = makeAircraft({-10, 0, 0}, {-1, 0, 0});
    rendererOf(a).tint = {1, 0, 0};
    a.explosionTime = 0.4f;  // alpha 0.2
    Waypoint* w = nullptr;
    {
        CaptureStdout quiet;
        w = createWaypoint({8, 0, 3}, "home");
    }
    ASSERT_NE(w->renderer->mesh, nullptr);
    lookFrom({0, 40, 0.001f}, {0, 0, 0});
    auto pixels = frame();
    auto white = [](Pixel p) { return p.r > 250 && p.g > 250 && p.b > 250; };
    expectBoxNear(boxOf(pixels, white), expectedBox({{7, 0, 2}, {9, 0, 4}}));
}

// The world alone keeps what stands (a waypoint here) and leaves out what flies.
TEST_F(SceneWindow, TheWorldAloneLeavesTheAircraftOut) {
    dir.write("meshes/hmas.obj", "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nvn 0 1 0\nusemtl white\no main\n" +
                                     twoSidedPlate(1, 2, 3, 4));
    dir.write("meshes/hmas.mtl", "newmtl white\nKd 1 1 1\nNs 100\n");
    Aircraft& a = makeAircraft({-6, 0, 0}, {-1, 0, 0});
    {
        CaptureStdout quiet;
        createWaypoint({8, 0, 3}, "home");
    }
    lookFrom({0, 40, 0.001f}, {0, 0, 0});
    auto white = [](Pixel p) { return p.r > 250 && p.g > 250 && p.b > 250; };
    scene.worldOnly = true;
    auto world = frame();
    EXPECT_TRUE(boxOf(world, isRed).empty());
    expectBoxNear(boxOf(world, white), expectedBox({{7, 0, 2}, {9, 0, 4}}));
    scene.worldOnly = false;
    auto everything = frame();
    expectBoxNear(boxOf(everything, isRed), expectedBox(a, boxCorners()));
    expectBoxNear(boxOf(everything, white), expectedBox({{7, 0, 2}, {9, 0, 4}}));
}

TEST_F(SceneWindow, TintAndExplosionReachTheAircraftProgram) {
    Aircraft& a = makeAircraft({0, 0, 0}, {-1, 0, 0});
    lookFrom({0, 40, 0.001f}, {0, 0, 0});
    const Pixel centre = frame().at(160, 100);
    EXPECT_GT(centre.r, 250);
    rendererOf(a).tint = {0.5f, 1, 1};
    EXPECT_NEAR(frame().at(160, 100).r, 128, 2);
    // A quarter second into a half-second explosion the aircraft is half faded over the black
    // and its pieces have flown 5 m out along their normals: the top face is 5 m nearer.
    rendererOf(a).tint = {1, 1, 1};
    a.explosionTime = 0.25f;
    auto pixels = frame();
    EXPECT_NEAR(pixels.at(160, 100).r, 128, 2);
    auto top = expectedBox({{-3, 6, -4}, {3, 6, -4}, {3, 6, 4}, {-3, 6, 4}});
    auto faded = boxOf(pixels, [](Pixel p) { return p.r > 100 && p.g < 30; });
    EXPECT_NEAR(faded.left, top.left, 1);
    EXPECT_NEAR(faded.right, top.right, 1);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

using namespace testing;

// The game's own aircraft, mesh and "aircraft" program from the run directory, lit as the
// environment lights the scene.
class RealAircraft : public ::testing::Test {
protected:
    void SetUp() override {
        screen = openTestWindow(320, 200);
        installAircraftRenderer();
        scene.create(game);
        scene.environment.reset();  // the aircraft alone against black
        scene.camera = camera;
        const float sky[] = {0.55f, 0.65f, 0.8f, 1}, horizon[] = {0.8f, 0.75f, 0.65f, 1};
        const float below[] = {0.7f, 0.4f, 0.2f, 1}, sun[] = {0.5f, 0.6f, 0.3f, 0};
        glLightfv(GL_LIGHT0, GL_AMBIENT, sky);
        glLightfv(GL_LIGHT1, GL_AMBIENT, horizon);
        glLightfv(GL_LIGHT2, GL_AMBIENT, below);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLightfv(GL_LIGHT1, GL_POSITION, sun);
        glFogf(GL_FOG_DENSITY, 1.0f / 6000);
    }

    FlightWorld flight;
    Screen screen;
    Game game;
    Scene scene;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
};

TEST_F(RealAircraft, TheYakIsWhereTheCameraSaysItIs) {
    const AircraftResource* yak = getAircraftResource("yak");
    ASSERT_NE(yak, nullptr) << "the run directory lacks aircraft/yak.ac";
    ASSERT_NE(yak->mesh, nullptr);
    Aircraft* a = createAircraft(*yak);
    ASSERT_NE(a, nullptr);
    a->setOrientation({-0.6f, 0, -0.8f}, {0, 1, 0});
    a->setPosition({3, -2, -4});
    camera->position = {3, 20, -4.001f};
    camera->lookAlong({0, -1, 0.0001f});
    scene.update(0, nullptr);
    scene.draw(screen, nullptr);
    EXPECT_EQ(takeGlError(), 0u);
    const Pixels pixels = Pixels::readBack(screen);

    // The body ("main") as the camera projects it.
    const Mesh& mesh = *yak->mesh;
    const Mesh::Submesh& main = *mesh.part("main");
    PixelBox expected{screen.width, screen.height, -1, -1};
    for (int32_t i = main.firstTriangle * 3; i < (main.firstTriangle + main.triangleCount) * 3; ++i) {
        const vector p = projectToPixel(*camera, screen, a->localToWorld(mesh.positions[size_t(mesh.triangleIndices[size_t(i)])]));
        expected.left = std::min(expected.left, int32_t(std::floor(p.x)));
        expected.right = std::max(expected.right, int32_t(std::floor(p.x)));
        expected.bottom = std::min(expected.bottom, int32_t(std::floor(p.y)));
        expected.top = std::max(expected.top, int32_t(std::floor(p.y)));
    }
    const PixelBox drawn = boxOf(pixels, isLit);
    ASSERT_FALSE(drawn.empty()) << "the real program drew nothing";
    // All of the body shows, and the rest (control surfaces, the propeller at the nose) stays
    // close around it.
    EXPECT_LE(drawn.left, expected.left + 1);
    EXPECT_GE(drawn.right, expected.right - 1);
    EXPECT_LE(drawn.bottom, expected.bottom + 1);
    EXPECT_GE(drawn.top, expected.top - 1);
    const int32_t marginX = (expected.right - expected.left) / 5, marginY = (expected.top - expected.bottom) / 5;
    EXPECT_GE(drawn.left, expected.left - marginX);
    EXPECT_LE(drawn.right, expected.right + marginX);
    EXPECT_GE(drawn.bottom, expected.bottom - marginY);
    EXPECT_LE(drawn.top, expected.top + marginY);
    // And it is painted, not blank: most of the body's picture is covered.
    int covered = 0;
    for (int32_t y = expected.bottom; y <= expected.top; ++y)
        for (int32_t x = expected.left; x <= expected.right; ++x) covered += isLit(pixels.at(x, y));
    EXPECT_GT(covered, (expected.right - expected.left + 1) * (expected.top - expected.bottom + 1) / 5);
}

}  // namespace
}  // namespace zelmora
