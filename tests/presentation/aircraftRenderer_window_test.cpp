// Aircraft shadows on an island below, drawn for real under the test display.
#include <SDL/SDL.h>

#include "aircraft_drawing.h"
#include "framework/renderer.h"
#include "framework/shaders.h"
#include "framework/world_fixture.h"
#include "support/testImages.h"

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
        e->geom = ownedGeom(*e, Geom::box(flight.world->space, 60, 2, 60), {}, {});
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

}  // namespace
}  // namespace zelmora
