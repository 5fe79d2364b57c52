// Meshes drawn for real under the test display, seen through the camera base.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

// A file of the run directory's data tree, which the fixture's own directory does not hold.
std::string readFileText(const std::filesystem::path& file) {
    bool found = false;
    std::string text = readFile(file.string(), found);
    EXPECT_TRUE(found) << file;
    return text;
}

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

TEST_F(MeshWindow, RecompilingKeepsTheBufferNames) {
    look({0, 0, 4}, {0, 0, 0});
    Mesh::Submesh& front = *mesh->part("front");
    front.draw();
    const uint32_t vertices = front.vertexBuffer, indices = front.indexBuffer;
    // A new colour compiled into the same buffers shows at the next draw.
    for (size_t i = 0; i < 6; ++i) mesh->triangleColours[size_t(front.firstTriangle) * 12 + 4 * i + 1] = 1;
    front.compile();
    EXPECT_EQ(front.vertexBuffer, vertices);
    EXPECT_EQ(front.indexBuffer, indices);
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

TEST_F(MeshWindow, ShutDownDeletesTheCachedMeshesBuffersAndEmptiesTheCache) {
    dir.write("meshes/cached_squares.obj", squares);
    dir.write("meshes/cached_squares.mtl", colours);
    std::optional<testing::CaptureStdout> quiet(std::in_place);
    Mesh* cached = getMesh("cached_squares");
    quiet.reset();
    ASSERT_NE(cached, nullptr);
    look({0, 0, 4}, {0, 0, 0});
    cached->drawPart("");
    std::vector<uint32_t> buffers;
    for (Mesh::Submesh* part : cached->partOrder) {
        buffers.push_back(part->vertexBuffer);
        buffers.push_back(part->indexBuffer);
    }
    ASSERT_EQ(buffers.size(), 6u);
    for (uint32_t buffer : buffers) EXPECT_TRUE(glIsBuffer(buffer)) << buffer;

    shutdownMeshes();
    for (uint32_t buffer : buffers) EXPECT_FALSE(glIsBuffer(buffer)) << buffer;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Emptied: the next request reads the file again.
    testing::CaptureStdout out;
    EXPECT_NE(getMesh("cached_squares"), nullptr);
    EXPECT_EQ(out.take().rfind("Loading mesh cached_squares\r\n", 0), 0u);
    shutdownMeshes();
}

// Each corner is stored once however many triangles list it; corners in one place that differ
// in colour stay apart, so that each triangle keeps its own.
TEST_F(MeshWindow, ACornerSharedByTrianglesIsStoredOnceUnlessItsColourDiffers) {
    dir.write("meshes/pair.mtl", colours);
    const std::string pair =
        "v -1 -0.5 0\nv 0 -0.5 0\nv 0 0.5 0\nv -1 0.5 0\nv 1 -0.5 0\nv 1 0.5 0\nvn 0 0 1\n"
        "o pair\nusemtl red\nf 1//1 2//1 3//1 4//1\nusemtl green\nf 2//1 5//1 6//1 3//1\n";
    testing::CaptureStdout quiet;
    Mesh two("pair", pair);
    look({0, 0, 4}, {0, 0, 0});
    mesh->part("front")->compile();
    EXPECT_EQ(mesh->part("front")->vertexCount, 4) << "a square: two triangles, four corners";
    two.drawPart("pair");
    EXPECT_EQ(two.part("pair")->vertexCount, 8) << "the shared edge's corners once in each colour";
    auto pixels = testing::Pixels::readBack(screen);
    const testing::PixelBox left = testing::boxOf(pixels, red), right = testing::boxOf(pixels, green);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_NEAR(left.right + 1, right.left, 1) << "the two squares meet at the edge";
    EXPECT_NEAR(left.count(), right.count(), left.count() / 20);
}

// A cube of six faces in six colours, seen from outside along an axis, across an edge and across
// a corner, and from inside: the faces the eye is in front of are handed to the driver, the
// others left out, and with back faces culled the picture is the one the whole cube gives. A
// mirroring matrix turns the winding over: then the faces the eye is behind are the ones kept.
TEST_F(MeshWindow, FacingDrawingHandsOnlyTheFacesTowardsTheEyeAndKeepsThePicture) {
    dir.write("meshes/cube.mtl",
              "newmtl c1\nKd 1 0 0\nnewmtl c2\nKd 0 1 0\nnewmtl c3\nKd 0 0 1\n"
              "newmtl c4\nKd 1 1 0\nnewmtl c5\nKd 0 1 1\nnewmtl c6\nKd 1 0 1\n");
    const std::string cube =
        "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "vn 0 0 1\no box\n"
        "usemtl c1\nf 5//1 6//1 7//1 8//1\nusemtl c2\nf 2//1 1//1 4//1 3//1\n"
        "usemtl c3\nf 6//1 2//1 3//1 7//1\nusemtl c4\nf 1//1 5//1 8//1 4//1\n"
        "usemtl c5\nf 8//1 7//1 3//1 4//1\nusemtl c6\nf 1//1 2//1 6//1 5//1\n";
    testing::CaptureStdout quiet;
    Mesh box("cube", cube);
    glEnable(GL_CULL_FACE);
    struct Case {
        vector eye;
        float mirror;
        int32_t handed;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 5}, 1, 2, "along an axis: one face"},
        {{4, 0, 4}, 1, 4, "across an edge: two faces"},
        {{3, 4, 5}, 1, 6, "across a corner: three faces"},
        {{0.2f, 0.1f, 0.3f}, 1, 0, "from inside: none"},
        {{3, 4, 5}, -1, 6, "mirrored, across a corner: the three far faces"},
        {{0, 0, 5}, -1, 10, "mirrored, along an axis: all but the near face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        look(c.eye, {0, 0, 0});
        glScalef(c.mirror, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(box.drawPart("box"), 12);
        const auto whole = testing::Pixels::readBack(screen);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(box.drawFacingPart("box"), c.handed);
        const auto facing = testing::Pixels::readBack(screen);
        ASSERT_EQ(whole.data.size(), facing.data.size());
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < whole.data.size(); ++i) {
            const testing::Pixel a = whole.data[i], b = facing.data[i];
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
            lit += a.r || a.g || a.b;
        }
        EXPECT_EQ(differing, 0u);
        if (c.handed > 0) {
            EXPECT_GT(lit, 1000u);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

// A whole fighter, seen from all round and close enough for its faces to be a few pixels: the
// picture with its turned-away faces left out is the picture of all of them, to the pixel, and
// well under two thirds of them are handed over.
TEST_F(MeshWindow, AFighterDrawnFacingOnlyShowsTheSamePixels) {
    dir.write("meshes/meteor.mtl", readFileText(testing::runDir() / "meshes" / "meteor.mtl"));
    testing::CaptureStdout quiet;
    Mesh fighter("meteor", readFileText(testing::runDir() / "meshes" / "meteor.obj"));
    glEnable(GL_CULL_FACE);
    const int32_t all = fighter.part("main")->triangleCount;
    ASSERT_GT(all, 1000);
    for (int k = 0; k < 12; ++k) {
        const float angle = float(k) * 0.52f, height = float(k % 5) - 2.0f;
        const vector eye{14 * std::cos(angle), 3 * height, 14 * std::sin(angle)};
        SCOPED_TRACE(k);
        look(eye, {0, 0, 0});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fighter.drawPart("main");
        const auto whole = testing::Pixels::readBack(screen);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const int32_t handed = fighter.drawFacingPart("main");
        const auto facing = testing::Pixels::readBack(screen);
        EXPECT_LT(handed, all * 2 / 3);
        EXPECT_GT(handed, all / 4);
        size_t differing = 0;
        for (size_t i = 0; i < whole.data.size(); ++i) {
            const testing::Pixel a = whole.data[i], b = facing.data[i];
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
        EXPECT_EQ(differing, 0u);
    }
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
