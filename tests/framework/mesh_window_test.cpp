// Meshes drawn for real under the test display, seen through the camera base.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <optional>

#include "framework/camera.h"
#include "framework/mesh.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A unit square around the origin in the z = 0 plane, facing +Z: the part "front" red; the
// part "back" green, a square one unit behind and to the left; a blue face outside any part;
// and the part "floor", a white 1 by 0.5 rectangle lying flat at y = -1.
const std::string squares =
    "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
    "v -2.5 -0.5 -1\nv -1.5 -0.5 -1\nv -1.5 0.5 -1\nv -2.5 0.5 -1\n"
    "v 1 1 0\nv 1.5 1 0\nv 1.5 1.5 0\n"
    "v -0.5 -1 0.25\nv 0.5 -1 0.25\nv 0.5 -1 -0.25\nv -0.5 -1 -0.25\n"
    "vn 0 0 1\nvn 0 1 0\n"
    "usemtl blue\nf 9//1 10//1 11//1\n"
    "usemtl red\no front\nf 1//1 2//1 3//1 4//1\n"
    "usemtl green\no back\nf 5//1 6//1 7//1 8//1\n"
    "usemtl white\no floor\nf 12//2 13//2 14//2 15//2\n";
const std::vector<vector> frontCorners = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
const std::vector<vector> floorCorners = {{-0.5f, -1, 0.25f}, {0.5f, -1, 0.25f}, {0.5f, -1, -0.25f}, {-0.5f, -1, -0.25f}};
const std::string colours =
    "newmtl red\nKd 1 0 0\nNs 100\nnewmtl green\nKd 0 1 0\nNs 100\nnewmtl blue\nKd 0 0 1\nNs 100\n"
    "newmtl white\nKd 1 1 1\nNs 100\n";

bool red(testing::Pixel p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool green(testing::Pixel p) { return p.g > 200 && p.r < 50 && p.b < 50; }
bool blue(testing::Pixel p) { return p.b > 200 && p.r < 50 && p.g < 50; }
bool white(testing::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

class MeshWindow : public ::testing::Test {
protected:
    void SetUp() override {
        screen = testing::openTestWindow(320, 200);
        dir.write("meshes/squares.mtl", colours);
        testing::CaptureStdout quiet;
        mesh = std::make_unique<Mesh>("squares", squares);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Points the camera from `eye` at `target` and applies it for this frame.
    void look(vector eye, vector target) {
        camera.position = eye;
        camera.lookAlong(target - eye);
        camera.update(0);
        camera.apply(0.2f, 1000, screen);
    }

    // The pixel rectangle the camera says the corners cover (pixel centres at half units).
    testing::PixelBox expectedBox(const std::vector<vector>& corners) const {
        testing::PixelBox box{screen.width, screen.height, -1, -1};
        for (vector corner : corners) {
            vector p = testing::projectToPixel(camera, screen, corner);
            box.left = std::min(box.left, int32_t(std::lround(p.x)));
            box.right = std::max(box.right, int32_t(std::lround(p.x)) - 1);
            box.bottom = std::min(box.bottom, int32_t(std::lround(p.y)));
            box.top = std::max(box.top, int32_t(std::lround(p.y)) - 1);
        }
        return box;
    }

    void expectBoxNear(testing::PixelBox actual, testing::PixelBox expected) {
        ASSERT_FALSE(actual.empty());
        EXPECT_NEAR(actual.left, expected.left, 1);
        EXPECT_NEAR(actual.right, expected.right, 1);
        EXPECT_NEAR(actual.bottom, expected.bottom, 1);
        EXPECT_NEAR(actual.top, expected.top, 1);
    }

    testing::TempDir dir;
    Screen screen;
    Camera camera;
    std::unique_ptr<Mesh> mesh;
};

TEST_F(MeshWindow, PartsDrawWhereTheCameraSaysAndCompileOnFirstDraw) {
    const std::vector<std::pair<vector, const char*>> eyes = {
        {{0, 0, 4}, "straight ahead"},
        {{1.5f, -1, 3}, "from the lower right"},
        {{0, 4, 1}, "steeply from above"},
    };
    for (const auto& [eye, what] : eyes) {
        SCOPED_TRACE(what);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        look(eye, {0, 0, 0});
        mesh->drawPart("front");
        auto pixels = testing::Pixels::readBack(screen);
        expectBoxNear(testing::boxOf(pixels, red), expectedBox(frontCorners));
    }
    EXPECT_TRUE(mesh->part("front")->compiled);
    EXPECT_FALSE(mesh->part("back")->compiled);
}

// Straight down leaves the world's up no say in the view: the camera keeps its sideways
// direction, so the flat rectangle shows centred, its long side across the picture.
TEST_F(MeshWindow, LookingStraightDownShowsTheFloorWhereTheCameraSays) {
    camera.position = {0, 2, 0};
    camera.pitch = -pi / 2;
    camera.update(0);
    camera.apply(0.2f, 1000, screen);
    mesh->drawPart("floor");
    auto pixels = testing::Pixels::readBack(screen);
    auto box = testing::boxOf(pixels, white);
    expectBoxNear(box, expectedBox(floorCorners));
    EXPECT_NEAR((box.left + box.right) / 2.0, 159.5, 1);
    EXPECT_NEAR((box.bottom + box.top) / 2.0, 99.5, 1);
    EXPECT_GT(box.right - box.left, 2 * (box.top - box.bottom) - 4);
}

TEST_F(MeshWindow, EmptyNameDrawsEveryPartButNotFacesOutsideThem) {
    look({0, 0, 4}, {0, 0, 0});
    mesh->drawPart("");
    auto pixels = testing::Pixels::readBack(screen);
    EXPECT_FALSE(testing::boxOf(pixels, red).empty());
    EXPECT_FALSE(testing::boxOf(pixels, green).empty());
    EXPECT_TRUE(testing::boxOf(pixels, blue).empty());
}

TEST_F(MeshWindow, DirectDrawingTakesTheWholeMeshAndMatchesTheList) {
    look({0, 0, 4}, {0, 0, 0});
    mesh->drawPartDirect("");
    auto direct = testing::Pixels::readBack(screen);
    EXPECT_FALSE(testing::boxOf(direct, blue).empty());
    EXPECT_FALSE(mesh->part("front")->compiled);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh->drawPartDirect("front");
    auto directFront = testing::Pixels::readBack(screen);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh->drawPart("front");
    auto listed = testing::Pixels::readBack(screen);
    EXPECT_EQ(testing::boxOf(directFront, red).count(), testing::boxOf(listed, red).count());
    EXPECT_GT(testing::boxOf(listed, red).count(), 0);
}

TEST_F(MeshWindow, UnknownPartDrawsNothing) {
    look({0, 0, 4}, {0, 0, 0});
    mesh->drawPart("nosuch");
    mesh->drawPartDirect("nosuch");
    auto pixels = testing::Pixels::readBack(screen);
    EXPECT_TRUE(testing::boxOf(pixels, [](testing::Pixel p) { return p.r || p.g || p.b; }).empty());
}

TEST_F(MeshWindow, DrawingLeavesTheClientArraysDisabledAndNoError) {
    look({0, 0, 4}, {0, 0, 0});
    mesh->drawPart("");
    mesh->drawPartDirect("");
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshWindow, RecompilingKeepsTheListName) {
    look({0, 0, 4}, {0, 0, 0});
    Mesh::Submesh& front = *mesh->part("front");
    front.draw();
    const uint32_t list = front.displayList;
    // A new colour compiled into the same list shows at the next draw.
    for (size_t i = 0; i < 6; ++i) mesh->triangleColours[size_t(front.firstTriangle) * 12 + 4 * i + 1] = 1;
    front.compile();
    EXPECT_EQ(front.displayList, list);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    front.draw();
    auto pixels = testing::Pixels::readBack(screen);
    auto yellow = [](testing::Pixel p) { return p.r > 200 && p.g > 200 && p.b < 50; };
    EXPECT_GT(testing::boxOf(pixels, yellow).count(), 0);
}

// The lists hold copies of the corners: once every part has one, the mesh gives its per-corner
// arrays back, keeps what collisions need, and draws as before; recompiling keeps the lists.
TEST_F(MeshWindow, OnceEveryPartIsListedTheCornerArraysAreGivenBack) {
    look({0, 0, 4}, {0, 0, 0});
    const std::vector<int32_t> indices = mesh->triangleIndices;
    const size_t positions = mesh->positions.size();
    mesh->drawPart("front");
    EXPECT_FALSE(mesh->drawingArraysReleased()) << "a part is still to be listed";
    EXPECT_FALSE(mesh->triangleColours.empty());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh->drawPart("");
    const auto before = testing::Pixels::readBack(screen);
    ASSERT_TRUE(mesh->drawingArraysReleased());
    EXPECT_EQ(mesh->triangleVertices.capacity() + mesh->triangleNormals.capacity() + mesh->triangleColours.capacity(), 0u);
    EXPECT_EQ(mesh->normals.capacity(), 0u);
    EXPECT_EQ(mesh->triangleIndices, indices);
    EXPECT_EQ(mesh->positions.size(), positions);
    for (Mesh::Submesh* part : mesh->partOrder) part->compile();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh->drawPart("");
    mesh->drawPartDirect("");
    const auto after = testing::Pixels::readBack(screen);
    EXPECT_EQ(testing::boxOf(after, red).count(), testing::boxOf(before, red).count());
    EXPECT_GT(testing::boxOf(after, red).count(), 0);
    EXPECT_EQ(testing::boxOf(after, green).count(), testing::boxOf(before, green).count());
    EXPECT_TRUE(testing::boxOf(after, blue).empty()) << "the faces outside every part stay undrawn";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshWindow, ShutDownDeletesTheCachedMeshesListsAndEmptiesTheCache) {
    dir.write("meshes/cached_squares.obj", squares);
    dir.write("meshes/cached_squares.mtl", colours);
    std::optional<testing::CaptureStdout> quiet(std::in_place);
    Mesh* cached = getMesh("cached_squares");
    quiet.reset();
    ASSERT_NE(cached, nullptr);
    look({0, 0, 4}, {0, 0, 0});
    cached->drawPart("");
    std::vector<uint32_t> lists;
    for (Mesh::Submesh* part : cached->partOrder) lists.push_back(part->displayList);
    ASSERT_EQ(lists.size(), 3u);
    for (uint32_t list : lists) EXPECT_TRUE(glIsList(list)) << list;

    shutdownMeshes();
    for (uint32_t list : lists) EXPECT_FALSE(glIsList(list)) << list;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Emptied: the next request reads the file again.
    testing::CaptureStdout out;
    EXPECT_NE(getMesh("cached_squares"), nullptr);
    EXPECT_EQ(out.take().rfind("Loading mesh cached_squares\r\n", 0), 0u);
    shutdownMeshes();
}

TEST_F(MeshWindow, ApplySetsPixelsPerDegreeAndLightZeroFromTheEye) {
    camera.position = {3, 4, 12};
    camera.fov = 60;
    camera.update(0);
    camera.apply(0.2f, 1000, screen);
    EXPECT_FLOAT_EQ(camera.pixelsPerDegree, 320.0f / 60.0f);
    EXPECT_EQ(camera.lightPosition[0], 3);
    EXPECT_EQ(camera.lightPosition[1], 4);
    EXPECT_EQ(camera.lightPosition[2], 12);
    EXPECT_EQ(camera.lightPosition[3], 0);
    // GL keeps light 0 in eye coordinates: the eye position's direction turned into the view.
    GLfloat eye[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, eye);
    const vector d = normalize(camera.position);
    const vector expected = normalize(vector(dot(d, -camera.left), dot(d, camera.up), -dot(d, camera.forward)));
    EXPECT_NEAR(eye[0] / length(vector(eye[0], eye[1], eye[2])), expected.x, 1e-5f);
    EXPECT_NEAR(eye[1] / length(vector(eye[0], eye[1], eye[2])), expected.y, 1e-5f);
    EXPECT_NEAR(eye[2] / length(vector(eye[0], eye[1], eye[2])), expected.z, 1e-5f);
    EXPECT_EQ(eye[3], 0);
    // A narrower view makes the same square bigger on screen, as the camera says.
    mesh->drawPart("front");
    expectBoxNear(testing::boxOf(testing::Pixels::readBack(screen), red), expectedBox(frontCorners));
}

}  // namespace
}  // namespace zelmora
