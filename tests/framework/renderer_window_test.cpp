// The base renderer drawing its mesh at its owner's body transform, seen through a camera.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/camera.h"
#include "framework/mesh.h"
#include "framework/renderer.h"
#include "framework/world_fixture.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A 2 by 1 red rectangle in the model's x-y plane, its lower left corner at the model origin,
// facing +Z (the model's left); a green one in part "other".
const std::string obj =
    "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
    "v 0 0 0\nv -1 0 0\nv -1 -1 0\n"
    "vn 0 0 1\n"
    "usemtl red\no main\nf 1//1 2//1 3//1 4//1\n"
    "usemtl green\no other\nf 5//1 6//1 7//1\n";
// The red face's vertices again, in world units of the model; expectedBox projects these, so they
// must change together with the obj text.
const std::vector<vector> corners = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

// The limits leave room for lighting and rounding, yet no pixel can pass as both red and green.
bool red(testing::Pixel p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool green(testing::Pixel p) { return p.g > 200 && p.r < 50 && p.b < 50; }

class RendererWindow : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        screen = testing::openTestWindow(320, 200);
        // Written before the mesh is built: the obj text only names the materials, and their
        // colours stand here.
        dir.write("meshes/plate.mtl", "newmtl red\nKd 1 0 0\nNs 100\nnewmtl green\nKd 0 1 0\nNs 100\n");
        testing::CaptureStdout quiet;
        mesh = std::make_unique<Mesh>("plate", obj);
        // With culling off, the winding of a face has no say in whether it appears.
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // glClear leaves the depth buffer alone while the depth mask is off, so the mask is set
        // before the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.position = {1, 2, 8};
        // The camera looks from (1, 2, 8) towards (0, 0, -3), off to one side, so an error along
        // any axis moves the picture. expectedBox projects through this same camera, so it has to
        // stay as applied here.
        camera.lookAlong(vector(0, 0, -3) - camera.position);
        camera.update(0);
        camera.apply(0.2f, 1000, screen);
    }

    Entity& plate(vector position, vector nose, vector centreOffset) {
        Entity* e = Entity::registerEntity(std::make_unique<Entity>());
        e->centreOffset = centreOffset;
        e->setOrientation(nose, {0, 1, 0});
        e->setPosition(position);
        e->renderer = std::make_unique<Renderer>(*e);
        // The renderer only borrows the mesh; the fixture keeps owning it.
        e->renderer->mesh = mesh.get();
        return *e;
    }

    // Works out the pixels the rectangle should cover from the entity's own localToWorld, without
    // the renderer's matrix. The box starts inside out, so the first corner sets all four sides.
    // Right and top are the last pixels covered, hence the minus 1: edges at x = 100.3 and 140.6
    // give left 100 and right 141 - 1 = 140.
    testing::PixelBox expectedBox(const Entity& e) const {
        testing::PixelBox box{screen.width, screen.height, -1, -1};
        for (vector c : corners) {
            vector p = testing::projectToPixel(camera, screen, e.localToWorld(c));
            box.left = std::min(box.left, int32_t(std::lround(p.x)));
            box.right = std::max(box.right, int32_t(std::lround(p.x)) - 1);
            box.bottom = std::min(box.bottom, int32_t(std::lround(p.y)));
            box.top = std::max(box.top, int32_t(std::lround(p.y)) - 1);
        }
        return box;
    }

    testing::TempDir dir;
    Screen screen;
    Camera camera;
    std::unique_ptr<Mesh> mesh;
};

TEST_F(RendererWindow, DrawsTheMeshAtTheOwnersPlaceAndTurn) {
    struct Case {
        const char* what;
        vector position, nose, centreOffset;
    };
    // A nose of (-1, 0, 0) is the unturned pose. The yawed one has unit length, as 0.36 + 0.64 =
    // 1, and still shows the plate's front to the camera.
    const Case cases[] = {
        {"at the origin, unturned", {0, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
        {"moved", {-2, -1, -3}, {-1, 0, 0}, {0, 0, 0}},
        {"yawed", {0, 0, -2}, {-0.6f, 0, -0.8f}, {0, 0, 0}},
        {"centre of mass off the model origin", {1, 0, -1}, {-1, 0, 0}, {0.5f, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Entity& e = plate(c.position, c.nose, c.centreOffset);
        testing::expectNear(e.position(), c.position);
        GLint depthBefore = 0, depthAfter = 0;
        // Rendering has to pop every modelview matrix it pushes; one left behind would displace
        // later drawing and in the end overflow the stack.
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        // Draws just the rectangle whose corners expectedBox knows.
        e.renderer->partName = "main";
        e.renderer->render();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        auto pixels = testing::Pixels::readBack(screen);
        auto box = testing::boxOf(pixels, red);
        auto expected = expectedBox(e);
        // Stops here if nothing red was drawn, as the sides of an empty box mean nothing.
        ASSERT_FALSE(box.empty());
        // One pixel of slack for how edges are rounded when rasterised.
        EXPECT_NEAR(box.left, expected.left, 1);
        EXPECT_NEAR(box.right, expected.right, 1);
        EXPECT_NEAR(box.bottom, expected.bottom, 1);
        EXPECT_NEAR(box.top, expected.top, 1);
        // Takes this case's plate out of the registry before the next is made; e must not be used
        // after removeDead.
        e.alive = false;
        Entity::removeDead();
    }
}

TEST_F(RendererWindow, PartNameChoosesWhatIsDrawn) {
    Entity& e = plate({0, 0, 0}, {-1, 0, 0}, {0, 0, 0});
    struct Case {
        const char* partName;
        bool red, green;
    };
    // An empty name draws every part, while a name the mesh lacks, such as "wheel", draws nothing
    // instead of falling back to the whole mesh.
    for (Case c : {Case{"", true, true}, Case{"main", true, false}, Case{"other", false, true},
                   Case{"wheel", false, false}}) {
        SCOPED_TRACE(c.partName);
        // The same entity is drawn each time, so without this clear the colours of the case before
        // would still be found.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        e.renderer->partName = c.partName;
        e.renderer->render();
        auto pixels = testing::Pixels::readBack(screen);
        EXPECT_EQ(!testing::boxOf(pixels, red).empty(), c.red);
        EXPECT_EQ(!testing::boxOf(pixels, green).empty(), c.green);
    }
}

}  // namespace
}  // namespace zelmora
