// The data tree's look, drawn with the game's own loaders and the data's shaders: the sky, the
// cloud sea, an island and an aircraft at sunset. The picture is kept as an artefact
// ("look_sunset.bmp" in the run directory) for a reviewer to open; the test checks what a
// broken shader or mesh would spoil: a warm sky, an orange cloud sea below the horizon, and
// the aircraft and the island standing out from both.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/camera.h"
#include "framework/heightMap.h"
#include "framework/mesh.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "support/testWindow.h"
#include "support/testing.h"

namespace zelmora {
namespace {

void setLight(GLenum light, GLenum what, float r, float g, float b, float a) {
    const float v[4] = {r, g, b, a};
    glLightfv(light, what, v);
}

// The environment's light state with its default sunset colours, as the shaders read it.
void sunsetLights() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setLight(GL_LIGHT0, GL_AMBIENT, 200 / 255.0f, 180 / 255.0f, 130 / 255.0f, 1);
    setLight(GL_LIGHT1, GL_AMBIENT, 200 / 255.0f, 190 / 255.0f, 100 / 255.0f, 1);
    setLight(GL_LIGHT2, GL_AMBIENT, 200 / 255.0f, 80 / 255.0f, 0, 1);
    const vector sun = normalize(vector{-0.5f, 1.5f, -0.5f});
    setLight(GL_LIGHT1, GL_POSITION, sun.x, sun.y, sun.z, 0);
    glFogf(GL_FOG_DENSITY, 1 / 4000.0f);
}

Shader* program(const char* name, const Camera& camera) {
    Shader* s = getShader(name);
    s->use();
    s->setCamera(camera);
    s->setFloat("cfog_distance", 300);
    s->setFloat("cfog_factor", 0);
    s->setFloat("cfog_low_factor", 0);
    s->set3f("cfog_colour", 200 / 255.0f * 0.85f + 0.05f, 80 / 255.0f * 0.85f + 0.05f, 0.05f);
    return s;
}

bool warm(testing::Pixel p) { return p.r > p.b + 30 && p.r > 60; }
int difference(testing::Pixel a, testing::Pixel b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

Camera cameraAt(vector position, vector target, float fov) {
    Camera camera;
    camera.position = position;
    camera.forward = normalize(target - position);
    camera.left = normalize(cross({0, 1, 0}, camera.forward));
    camera.up = cross(camera.forward, camera.left);
    camera.fov = fov;
    return camera;
}

// What the scene's passes do with these programs, in their order: islands, aircraft, sky,
// clouds. Aircraft are given by mesh, position and heading (degrees about +Y from -X).
struct Scene {
    struct Placed {
        std::string mesh;
        vector position;
        float heading = 0;
        float bank = 0;
    };
    std::vector<Placed> islands, aircraft;

    void draw(Camera camera, const Screen& screen) {
        sunsetLights();
        camera.apply(0.2f, 70000, screen);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClear(GL_DEPTH_BUFFER_BIT);
        program("island", camera)->setInt("auto_texture", 1);
        getTexture("grit.png", true)->bindRepeating();
        for (const Placed& i : islands) drawMesh(i, {""});
        Shader* plane = program("aircraft", camera);
        plane->set3f("tint", 1, 1, 1);
        plane->setFloat("alpha", 1);
        plane->setFloat("explosion_distance", 0);
        for (const Placed& a : aircraft) {
            drawMesh(a, {"main", "aileron_left", "aileron_right", "rudder", "rudder_top", "rudder_bottom",
                         "elevator_left", "elevator_right"});
        }
        Shader* sky = program("sky", camera);
        sky->setFloat("gradient_above_horizon", 0.75f);
        sky->setFloat("gradient_below_horizon", -1);
        sky->setVec3("observer_position", camera.position);
        glPushMatrix();
        glTranslatef(camera.position.x, 0, camera.position.z);
        glScalef(50000, 50000, 50000);
        getMesh("sphere")->drawPart("");
        glPopMatrix();
        static HeightMap clouds("new_terrain.bmp", 150000, 150000, 2000);
        program("cloud", camera)->setFloat("sky_size", 50000);
        glColor4f(1, 1, 1, 1);
        clouds.draw();
        useNoShader();
    }

    static void drawMesh(const Placed& p, std::initializer_list<const char*> parts) {
        Mesh* mesh = getMesh(p.mesh);
        ASSERT_NE(mesh, nullptr) << p.mesh;
        glPushMatrix();
        glTranslatef(p.position.x, p.position.y, p.position.z);
        glRotatef(p.heading, 0, 1, 0);
        glRotatef(p.bank, 1, 0, 0);
        for (const char* part : parts) mesh->drawPart(part);
        glPopMatrix();
    }
};

class DataLook : public ::testing::Test {
protected:
    void SetUp() override {
        screen = testing::openTestWindow(640, 400);
        testing::clearTestWindow(0);
        seedRandom(1);
    }
    Screen screen;
    testing::CaptureStdout quiet;
    Scene scene;
};

TEST_F(DataLook, ASunsetSceneDrawsWithTheDataShaders) {
    scene.islands.push_back({"island_medium", {260, -30, -220}});
    scene.aircraft.push_back({"meteor", {0, 36, 0}, 0, -20});
    scene.draw(cameraAt({-24, 40, 16}, {0, 36, 0}, 60), screen);
    EXPECT_EQ(testing::takeGlError(), 0u);
    const testing::Pixels pixels = testing::keepPicture(screen, "look_sunset.bmp");

    const testing::Pixel skyTop = pixels.at(320, 395);
    const testing::Pixel cloudSea = pixels.at(60, 8);
    const testing::Pixel aircraft = pixels.at(320, 200);
    EXPECT_TRUE(warm(skyTop)) << int(skyTop.r) << " " << int(skyTop.g) << " " << int(skyTop.b);
    EXPECT_TRUE(warm(cloudSea)) << int(cloudSea.r) << " " << int(cloudSea.g) << " " << int(cloudSea.b);
    EXPECT_GT(skyTop.g, cloudSea.g) << "the sky is paler than the cloud sea";
    EXPECT_GT(difference(aircraft, skyTop), 40) << "the aircraft does not stand out";
}

TEST_F(DataLook, TheTitleFlyByWorldHasIslandsInView) {
    // The world the title fly-by builds from its script, seen from its tracking camera as the
    // two Meteors pass over the runway island.
    for (const auto& w : testing::readWords(testing::runDir() / "scripts" / "world.txt")) {
        if (w[0] != "island") continue;
        const vector at = {std::stof(w.at(2).substr(1)), std::stof(w.at(3)), std::stof(w.at(4))};
        scene.islands.push_back({w[1], at});
    }
    ASSERT_GE(scene.islands.size(), 5u);
    scene.aircraft.push_back({"meteor", {-60, 150, -25}, 0, 5});
    scene.aircraft.push_back({"meteor", {-40, 150, -10}, 0, 5});
    scene.aircraft.push_back({"airship", {-1800, 330, 900}, 15, 0});
    scene.draw(cameraAt({0, 145, 0}, {-60, 150, -25}, 60), screen);
    EXPECT_EQ(testing::takeGlError(), 0u);
    const testing::Pixels pixels = testing::keepPicture(screen, "look_flyby.bmp");
    // Below the horizon the lower third must show islands, not only the cloud sea: count the
    // greenish pixels of grass.
    int grass = 0;
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 640; x += 2) {
            const testing::Pixel p = pixels.at(x, y);
            grass += p.g > p.r && p.g > p.b;
        }
    }
    EXPECT_GT(grass, 500) << "no island in view";
}

}  // namespace
}  // namespace zelmora
