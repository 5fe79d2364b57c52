// Aircraft shadows on an island below, drawn for real under the test display.
#include <SDL/SDL.h>

#include <cmath>

#include "aircraft_drawing.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "framework/renderer.h"
#include "framework/shaders.h"
#include "framework/world_fixture.h"
#include "support/testImages.h"
#include "support/testing.h"
#include "presentation/viewGlobals.h"

namespace zelmora {
namespace {

using namespace testing;

// A white slab 60 x 2 x 60 whose top lies at y = 1, drawn from the white part of the painted
// materials.
class Shadows : public AircraftDrawing {
protected:
    void SetUp() override {
        AircraftDrawing::SetUp();
        // The disc: an opaque white square, so that the shadow shows as a uniform darkening.
        writeBmp((dir.path() / "graphics/sharp_circle.png").string(),
                 makeSurface(256, 256, ImageLayout::rgba32, [](int, int) { return Rgba{255, 255, 255, 255}; }));
        {
            CaptureStdout quiet;
            slabMesh = std::make_unique<Mesh>("painted", "usemtl white\n" + boxObj(30, 1, 30));
        }
        Entity* e = Entity::registerEntity(std::make_unique<Entity>());
        e->geom = ownedGeom(*e, Geom::box(flight.world->physics->space, 60, 2, 60), {}, {});
        e->setPosition({0, 0, 0});
        e->renderer = std::make_unique<Renderer>(*e);
        e->renderer->mesh = slabMesh.get();
        island = e;
        lookFrom({0, 25, 0.001f}, {0, 0, 0});
    }

    // The island, then the shadows as the scene draws them: depth writes off.
    Pixels drawShadowsOnIsland() {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->update(0);
        camera->apply(sceneNear, sceneFar, screen);
        glEnable(GL_DEPTH_TEST);
        useNoShader();
        island->renderer->render();
        glDepthMask(GL_FALSE);
        Entity* islands[] = {island};
        drawShadows(aircraftList(), islands);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    }

    std::unique_ptr<Mesh> slabMesh;
    Entity* island = nullptr;
};

bool shaded(Pixel p) { return p.r < 250 && p.r > 100 && p.r == p.g && p.g == p.b; }

TEST_F(Shadows, DiscLiesUnderTheAircraftAndShrinksAndFadesWithHeight) {
    // Radius 5: at a height of 10 above the surface the disc is 3.25 across at alpha 0.05.
    Aircraft& a = makeAircraft({4, 11, -3}, {-1, 0, 0});
    rendererOf(a).cameraDistance = 250;  // lifts the disc 0.5 off the surface
    auto pixels = drawShadowsOnIsland();
    auto disc = boxOf(pixels, shaded);
    expectBoxNear(disc, expectedBox({{4 - 1.625f, 1.5f, -3 - 1.625f}, {4 + 1.625f, 1.5f, -3 + 1.625f}}));
    EXPECT_NEAR(pixels.at((disc.left + disc.right) / 2, (disc.bottom + disc.top) / 2).r, 255 * 0.95, 2);
    EXPECT_EQ(pixels.at(100, 30).r, 255) << "the island away from the shadow";

    // Lower down the disc is larger and darker.
    a.setPosition({4, 6, -3});
    pixels = drawShadowsOnIsland();
    disc = boxOf(pixels, shaded);
    const float size = 1.3f * 5 * 0.75f;
    expectBoxNear(disc, expectedBox({{4 - size / 2, 1.5f, -3 - size / 2}, {4 + size / 2, 1.5f, -3 + size / 2}}));
    EXPECT_NEAR(pixels.at((disc.left + disc.right) / 2, (disc.bottom + disc.top) / 2).r, 255 * 0.925, 2);
}

TEST_F(Shadows, NoDiscFromFourRadiiUpNorForHiddenAircraft) {
    Aircraft& a = makeAircraft({0, 21, 0}, {-1, 0, 0});  // 20 above: four radii
    EXPECT_TRUE(boxOf(drawShadowsOnIsland(), shaded).empty());
    a.setPosition({0, 70, 0});  // beyond the ray's ten radii
    EXPECT_TRUE(boxOf(drawShadowsOnIsland(), shaded).empty());
    a.setPosition({0, 6, 0});
    EXPECT_FALSE(boxOf(drawShadowsOnIsland(), shaded).empty());
    rendererOf(a).hide();
    EXPECT_TRUE(boxOf(drawShadowsOnIsland(), shaded).empty());
}

// The shadows draw without culling, but every pass after them gets the culling the aircraft
// pass left on.
TEST_F(Shadows, LeaveFaceCullingAsTheyFoundIt) {
    makeAircraft({0, 6, 0}, {-1, 0, 0});
    Entity* islands[] = {island};
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "culling on" : "culling off");
        on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        drawShadows(aircraftList(), islands);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), on ? GL_TRUE : GL_FALSE);
    }
    EXPECT_FALSE(boxOf(drawShadowsOnIsland(), shaded).empty()) << "no shadow was drawn at all";
}

// What the driver is handed for the aircraft pass: the triangles of every aircraft drawn.
class AircraftCulling : public AircraftDrawing {
protected:
    GLuint primitivesOfAircraftPass() {
        scene.update(0, nullptr);
        camera->apply(sceneNear, sceneFar, screen);
        const GLuint count = countedByDriver(GL_PRIMITIVES_GENERATED, [&] { drawAircraft(aircraftList(), *camera, screen.aspect); });
        EXPECT_EQ(takeGlError(), 0u);
        return count;
    }
};

// A drawn aircraft hands over its faces towards the camera, which depend on where it is seen
// from; what the driver is sent is what the renderer counted.
TEST_F(AircraftCulling, OnlyAircraftThatMayShowAreHandedToTheDriver) {
    lookFrom({0, 0, 0}, {0, 0, -100});
    Aircraft& a = makeAircraft({0, 0, -60}, {1, 0, 0});
    const GLuint one = primitivesOfAircraftPass();
    ASSERT_GT(one, 0u) << "ahead: drawn";
    EXPECT_EQ(one, GLuint(rendererOf(a).trianglesSent));
    a.setPosition({0, 0, 60});
    EXPECT_EQ(primitivesOfAircraftPass(), 0u) << "behind the camera";
    a.setPosition({0, 0, 5});
    const GLuint round = primitivesOfAircraftPass();
    EXPECT_GT(round, 0u) << "round the camera";
    EXPECT_EQ(round, GLuint(rendererOf(a).trianglesSent));
    // Blowing apart behind the camera, its pieces flung out far enough to reach the view; its
    // faces fly apart, so every one of them is handed over, those turned away too.
    a.setPosition({0, 0, 60});
    a.explosionDuration = 10;
    a.explosionTime = 4;
    const GLuint exploding = primitivesOfAircraftPass();
    EXPECT_GT(exploding, one);
    EXPECT_EQ(exploding, GLuint(rendererOf(a).trianglesSent));
}

TEST_F(AircraftCulling, AnAircraftAboveOrBesideAWidePictureIsNotHandedToTheDriver) {
    // The window is 16:10: the cone round its diagonal reaches far above and below the picture.
    lookFrom({0, 0, 0}, {0, 0, -100});
    const float halfHeight = camera->fov / 2, halfWidth = toDegrees(std::atan(std::tan(toRadians(halfHeight)) * screen.aspect));
    Aircraft& a = makeAircraft({0, 0, -100}, {1, 0, 0});
    const GLuint one = primitivesOfAircraftPass();
    ASSERT_GT(one, 0u);
    const float margin = toDegrees(std::asin((a.radius + length(a.centreOffset)) / 100)) + 1;
    const auto at = [&](float up, float right) {
        const float u = toRadians(up), r = toRadians(right);
        a.setPosition(vector(std::sin(r) * std::cos(u), std::sin(u), -std::cos(r) * std::cos(u)) * 100);
        return primitivesOfAircraftPass();
    };
    EXPECT_EQ(at(halfHeight + margin, 0), 0u) << "above";
    EXPECT_EQ(at(-halfHeight - margin, 0), 0u) << "below";
    EXPECT_EQ(at(0, halfWidth + margin), 0u) << "beside";
    // Its edge still in the picture: drawn, its faces towards the camera all handed over.
    EXPECT_GT(at(halfHeight + margin - 2, 0), 0u) << "just inside the top";
    EXPECT_EQ(primitivesOfAircraftPass(), GLuint(rendererOf(a).trianglesSent));
    EXPECT_GT(at(0, -halfWidth - margin + 2), 0u) << "just inside the left";
    EXPECT_EQ(primitivesOfAircraftPass(), GLuint(rendererOf(a).trianglesSent));
}

// Below the painted aircraft's right side (+z, seen from above): the gear fairing (white, part
// "undercarriage") and a wheel (magenta, part "wheel", modelled in place); a rack of two rocket
// pairs beside them (orange blocks); a turret (cyan block) on top.
class AircraftParts : public AircraftDrawing {
protected:
    void SetUp() override {
        AircraftDrawing::SetUp();
        const std::string block = "v -0.3 -0.3 -0.3\nv 0.3 -0.3 -0.3\nv 0.3 -0.3 0.3\nv -0.3 -0.3 0.3\n"
                                  "v -0.3 0.3 -0.3\nv 0.3 0.3 -0.3\nv 0.3 0.3 0.3\nv -0.3 0.3 0.3\nvn 0 1 0\n";
        const std::string blockFaces = twoSidedPlate(5, 6, 7, 8) + twoSidedPlate(1, 2, 3, 4);
        // Its coarse copy is the top plate alone: the same outline from above.
        dir.write("meshes/rocketblock.obj",
                  block + "usemtl orange\no main\n" + blockFaces + "o far\n" + twoSidedPlate(5, 6, 7, 8));
        dir.write("meshes/rocketblock.mtl", "newmtl orange\nKd 1 0.5 0\nNs 100\n");
        dir.write("meshes/turretblock.obj", block + "usemtl cyan\no main\n" + blockFaces);
        dir.write("meshes/turretblock.mtl", "newmtl cyan\nKd 0 1 1\nNs 100\n");
        const std::string small = "mass (0 0 0) 20 0.6 0.6 0.6\nradius 1\ncore (0 0 0) 0.5\n";
        dir.write("aircraft/rocket60lb.ac", "name Rocket\nmesh rocketblock\n" + small);
        dir.write("aircraft/turretblock.ac", "name Turret\nmesh turretblock\n" + small);

        std::string obj = paintedAircraftObj();
        obj += "v -2.5 -1 4.5\nv -1.5 -1 4.5\nv -1.5 -1 5.5\nv -2.5 -1 5.5\n";  // 17-20
        obj += "v -2.5 -1.5 6\nv -1.5 -1.5 6\nv -1.5 -1.5 7\nv -2.5 -1.5 7\n";  // 21-24
        obj += "usemtl white\no undercarriage\n" + twoSidedPlate(17, 18, 19, 20);
        obj += "usemtl magenta\no wheel\n" + twoSidedPlate(21, 22, 23, 24);
        dir.write("meshes/painted.mtl", std::string(paintedAircraftMtl) + "newmtl magenta\nKd 1 0 1\nNs 100\n");
        {
            CaptureStdout quiet;
            mesh = std::make_unique<Mesh>("painted", obj);
            AircraftResource& r = flight.resource(testPlaneText(
                paintedAircraftParts + "wheel (-2 -1.5 6.5) 0.5 10 wheel\n"
                                       "rocket (-1 0 0) 2 (1 -1.2 5.5) (2.5 -1.2 5.5)\n"
                                       "turret turretblock (0 1.5 0) (0 1 0) 80\n"));
            r.mesh = mesh.get();
            aircraft = createAircraft(r);
            ASSERT_NE(aircraft, nullptr);
            flight.frame(0);  // the turret takes its place on the carrier
        }
        lookFrom({0, 40, 0.001f}, {0, 0, 0});
    }

    Aircraft* aircraft = nullptr;
};

bool isWhite(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool isMagenta(Pixel p) { return p.r > 200 && p.g < 60 && p.b > 200; }
bool isCyan(Pixel p) { return p.r < 60 && p.g > 200 && p.b > 200; }
bool isOrange(Pixel p) { return p.r > 200 && p.g > 100 && p.g < 160 && p.b < 60; }

TEST_F(AircraftParts, GearAndWheelsShowOnlyWhenLoweredAndTurretsAlways) {
    ASSERT_EQ(aircraft->turrets.size(), 1u);
    auto up = frame();
    EXPECT_TRUE(boxOf(up, isWhite).empty());
    EXPECT_TRUE(boxOf(up, isMagenta).empty());
    const auto turret = expectedBox(*aircraft, {{-0.3f, 1.8f, -0.3f}, {0.3f, 1.8f, 0.3f}});
    expectBoxNear(boxOf(up, isCyan), turret);

    aircraft->undercarriage->lower();
    ASSERT_TRUE(aircraft->undercarriage->lowered);
    auto down = frame();
    expectBoxNear(boxOf(down, isWhite), expectedBox(*aircraft, {{-2.5f, -1, 4.5f}, {-1.5f, -1, 5.5f}}));
    expectBoxNear(boxOf(down, isMagenta), expectedBox(*aircraft, {{-2.5f, -1.5f, 6}, {-1.5f, -1.5f, 7}}));
    expectBoxNear(boxOf(down, isCyan), turret);
}

TEST_F(AircraftParts, LoadedRocketsHangAtTheFirstLaunchPoints) {
    RocketRack& rack = *aircraft->rocketRack;
    ASSERT_NE(rack.rocketResource, nullptr);
    ASSERT_EQ(rack.launchPoints.size(), 4u);
    rack.remaining = 0;
    EXPECT_TRUE(boxOf(frame(), isOrange).empty());
    rack.remaining = 1;  // one pair: the first position and its mirror image
    expectBoxNear(boxOf(frame(), isOrange),
                  expectedBox(*aircraft, {{0.7f, -0.9f, -5.8f}, {1.3f, -0.9f, 5.8f}}));
    rack.remaining = 2;
    expectBoxNear(boxOf(frame(), isOrange),
                  expectedBox(*aircraft, {{0.7f, -0.9f, -5.8f}, {2.8f, -0.9f, 5.8f}}));
}

// What the renderer says it handed over is what the driver was handed: the model, the
// lowered gear and its wheel, the racked rockets and the turret.
TEST_F(AircraftParts, CountsTheTrianglesItHandsTheDriver) {
    const auto handed = [&] {
        scene.update(0, nullptr);
        camera->apply(sceneNear, sceneFar, screen);
        const GLuint counted = countedByDriver(GL_PRIMITIVES_GENERATED, [&] { drawAircraft(aircraftList(), *camera, screen.aspect); });
        EXPECT_EQ(takeGlError(), 0u);
        EXPECT_EQ(GLuint(rendererOf(*aircraft).trianglesSent), counted);
        return rendererOf(*aircraft).trianglesSent;
    };
    aircraft->rocketRack->remaining = 0;
    const int32_t bare = handed();
    EXPECT_GT(bare, 0);
    aircraft->rocketRack->remaining = 2;
    const int32_t racked = handed();
    EXPECT_GT(racked, bare);
    aircraft->undercarriage->lower();
    EXPECT_GT(handed(), racked);
}

// A coarse aircraft's rack holds the rockets' coarse copy (4 triangles against 8); a fine one's
// the rockets themselves, as the driver counts them.
TEST_F(AircraftParts, ACoarseAircraftsRackHoldsTheRocketsCoarseCopy) {
    AircraftRenderer& renderer = rendererOf(*aircraft);
    const auto handed = [&](bool coarse, int32_t pairs) {
        aircraft->rocketRack->remaining = pairs;
        renderer.coarse = coarse;
        camera->apply(sceneNear, sceneFar, screen);
        const GLuint counted = countedByDriver(GL_PRIMITIVES_GENERATED, [&] { renderer.render(); });
        EXPECT_EQ(GLuint(renderer.trianglesSent), counted);
        return renderer.trianglesSent;
    };
    // The painted model has no coarse copy of its own: only the rockets differ.
    EXPECT_EQ(handed(false, 2) - handed(false, 0), 4 * 8);
    EXPECT_EQ(handed(true, 2) - handed(true, 0), 4 * 4);
    EXPECT_EQ(handed(true, 1) - handed(true, 0), 2 * 4);
}

// A fine plate of 40 by 40 squares, both windings: 6,400 triangles, all in part "main".
std::string finePlateObj() {
    std::string t;
    constexpr int n = 40;
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k) t += "v " + std::to_string(-4 + 0.2 * i) + " 0 " + std::to_string(-4 + 0.2 * k) + "\n";
    t += "vn 0 1 0\nusemtl red\no main\n";
    const auto corner = [](int i, int k) { return i * (n + 1) + k + 1; };
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) t += twoSidedPlate(corner(i, k), corner(i + 1, k), corner(i + 1, k + 1), corner(i, k + 1));
    return t;
}

// Seven such plates stacked under the camera, which the driver keeps until it finishes.
class AircraftBacklog : public AircraftDrawing {
protected:
    void SetUp() override {
        AircraftDrawing::SetUp();
        {
            CaptureStdout quiet;
            mesh = std::make_unique<Mesh>("painted", finePlateObj());
        }
        for (int i = 0; i < 7; ++i) makeAircraft({0, 0.5f * float(i), 0}, {-1, 0, 0});
        lookFrom({0, 10, 0.001f}, {0, 0, 0});
    }

    // The heap the driver holds, once the aircraft pass is over, for what it was handed and
    // has not finished; and the picture.
    double heldAfterPass(DrawingBacklog* backlog, Pixels& picture) {
        scene.update(0, nullptr);
        camera->apply(sceneNear, sceneFar, screen);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double before = double(heapInUseBytes());
        drawAircraft(aircraftList(), *camera, screen.aspect, backlog);
        const double held = (double(heapInUseBytes()) - before) / (1024.0 * 1024.0);
        EXPECT_EQ(takeGlError(), 0u);
        picture = Pixels::readBack(screen);
        return held;
    }
};

TEST_F(AircraftBacklog, FinishingOnTheWayHoldsLessAndDrawsTheSamePicture) {
    Pixels whole, batched;
    // The first pass also makes what stays: the plate's buffers, the driver's programs.
    heldAfterPass(nullptr, whole);
    const double unbounded = heldAfterPass(nullptr, whole);
    ASSERT_GT(unbounded, 3.0) << "the driver held little even unfinished: this case shows nothing";
    // Of each plate's 6,400 triangles the 3,200 facing up are handed over, against 6,400:
    // finished after the second, fourth and sixth aircraft.
    DrawingBacklog backlog(6400);
    const double bounded = heldAfterPass(&backlog, batched);
    EXPECT_EQ(backlog.finishes(), 3);
    EXPECT_EQ(rendererOf(*aircraftList().front()).trianglesSent, 3200);
    EXPECT_LT(bounded, unbounded / 3) << "unbounded " << unbounded << " MiB";
    ASSERT_EQ(batched.data.size(), whole.data.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < whole.data.size(); ++i) {
        const Pixel a = whole.data[i], b = batched.data[i];
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
        lit += isRed(a);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, whole.data.size() / 10) << "the plates hardly show";
}

}  // namespace
}  // namespace zelmora
