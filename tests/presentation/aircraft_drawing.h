// A window test bench for drawing aircraft: the test display, a painted aircraft mesh, an
// "aircraft" program that shows what the renderer hands it, the flight world and a scene.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flight/aero.h"
#include "flight/engine.h"
#include "flight/flight_world.h"
#include "framework/camera.h"
#include "framework/game.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/scene.h"
#include "support/testWindow.h"

namespace zelmora::testing {

// Both windings, so that the flat parts show from either side with face culling on.
inline std::string twoSidedPlate(int a, int b, int c, int d) {
    auto corner = [](int i) { return " " + std::to_string(i) + "//1"; };
    return "f" + corner(a) + corner(b) + corner(c) + corner(d) + "\nf" + corner(d) + corner(c) + corner(b) +
           corner(a) + "\n";
}

// The test box (6 x 2 x 8, red, part "main"), a green elevator plate behind it hinged on the
// line x = 3, y = 0, and two propeller parts modelled about the origin: blue blades and a
// yellow blur disc, both flat strips in the x-z plane.
inline std::string paintedAircraftObj() {
    std::string t = "usemtl red\n" + boxObj(3, 1, 4);
    t += "v 3 0 -2\nv 5 0 -2\nv 5 0 2\nv 3 0 2\n";            // 9-12
    t += "v -0.5 0 -3\nv 0.5 0 -3\nv 0.5 0 3\nv -0.5 0 3\n";  // 13-16
    t += "usemtl green\no elevator\n" + twoSidedPlate(9, 10, 11, 12);
    t += "usemtl blue\no blades\n" + twoSidedPlate(13, 14, 15, 16);
    t += "usemtl yellow\no disc\n" + twoSidedPlate(13, 14, 15, 16);
    return t;
}
inline const char* paintedAircraftMtl =
    "newmtl red\nKd 1 0 0\nNs 100\nnewmtl green\nKd 0 1 0\nNs 100\n"
    "newmtl blue\nKd 0 0 1\nNs 100\nnewmtl yellow\nKd 1 1 0\nNs 100\nnewmtl white\nKd 1 1 1\nNs 100\n";
inline const std::string paintedAircraftParts =
    "moveable (3 0 -2) (3 0 2) 1 0 elevator\npropellor (-4 0 0) (1 0 0) 1 blades disc\n";

// What the aircraft program has to do: the vertex colour times "tint" with alpha times
// "alpha", the pieces pushed out along their normals by "explosion_distance". The pass is not
// blended (the game's program drops pixels where it fades), so this one shows the fade as
// it would look over the tests' black, and writes alpha 1.
inline const char* aircraftVertexShader =
    "#version 110\n"
    "uniform float explosion_distance;\n"
    "varying vec4 colour;\n"
    "void main() {\n"
    "    colour = gl_Color;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex + vec4(gl_Normal * explosion_distance, 0.0));\n"
    "}\n";
inline const char* aircraftFragmentShader =
    "#version 110\n"
    "uniform vec3 tint;\n"
    "uniform float alpha;\n"
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = vec4(colour.rgb * tint * colour.a * alpha, 1.0); }\n";

inline bool isRed(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
inline bool isGreen(Pixel p) { return p.g > 200 && p.r < 60 && p.b < 60; }
inline bool isBlue(Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; }
inline bool isYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 60; }
inline bool isLit(Pixel p) { return p.r || p.g || p.b; }

class AircraftDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        screen = openTestWindow(320, 200);
        dir.write("meshes/painted.mtl", paintedAircraftMtl);
        dir.write("shaders/aircraft.vert", aircraftVertexShader);
        dir.write("shaders/aircraft.frag", aircraftFragmentShader);
        // Every frame primes the driver's line drawing through the "effect" program; here it
        // leaves no mark on the black.
        dir.write("shaders/effect.vert", "#version 110\nvoid main() { gl_Position = ftransform(); }\n");
        dir.write("shaders/effect.frag", "#version 110\nvoid main() { gl_FragColor = vec4(0.0); }\n");
        {
            CaptureStdout quiet;
            mesh = std::make_unique<Mesh>("painted", paintedAircraftObj());
        }
        installAircraftRenderer();
        scene.create(game);
        // The aircraft alone against black: no sky, clouds or speckles round them.
        scene.environment.reset();
        scene.camera = camera;
    }

    Aircraft& makeAircraft(vector position, vector nose) {
        AircraftResource& r = flight.resource(testPlaneText(paintedAircraftParts));
        r.mesh = mesh.get();
        Aircraft* a = createAircraft(r);
        EXPECT_NE(a, nullptr);
        a->setOrientation(nose, {0, 1, 0});
        a->setPosition(position);
        a->engine->propellors.at(0).phase = 0;
        return *a;
    }

    static AircraftRenderer& rendererOf(Aircraft& a) { return dynamic_cast<AircraftRenderer&>(*a.renderer); }

    void lookFrom(vector eye, vector target) {
        camera->position = eye;
        camera->lookAlong(target - eye);
    }

    // Draws one frame through the scene and reads it back before any swap.
    Pixels frame() {
        scene.update(0, nullptr);
        scene.draw(screen, nullptr);
        EXPECT_EQ(takeGlError(), 0u);
        return Pixels::readBack(screen);
    }

    // The pixel rectangle the camera says these world points span (pixel centres at halves).
    PixelBox expectedBox(const std::vector<vector>& worldPoints) const {
        PixelBox box{screen.width, screen.height, -1, -1};
        for (vector w : worldPoints) {
            vector p = projectToPixel(*camera, screen, w);
            box.left = std::min(box.left, int32_t(std::lround(p.x)));
            box.right = std::max(box.right, int32_t(std::lround(p.x)) - 1);
            box.bottom = std::min(box.bottom, int32_t(std::lround(p.y)));
            box.top = std::max(box.top, int32_t(std::lround(p.y)) - 1);
        }
        return box;
    }
    PixelBox expectedBox(const Entity& e, const std::vector<vector>& modelPoints) const {
        std::vector<vector> world;
        for (vector m : modelPoints) world.push_back(e.localToWorld(m));
        return expectedBox(world);
    }

    static std::vector<vector> boxCorners() {
        std::vector<vector> corners;
        for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 3.0f : -3.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 4.0f : -4.0f});
        return corners;
    }

    static void expectBoxNear(PixelBox actual, PixelBox expected, int tolerance = 1) {
        ASSERT_FALSE(actual.empty());
        EXPECT_NEAR(actual.left, expected.left, tolerance);
        EXPECT_NEAR(actual.right, expected.right, tolerance);
        EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
        EXPECT_NEAR(actual.top, expected.top, tolerance);
    }

    TempDir dir;
    std::unique_ptr<Mesh> mesh;  // outlives the aircraft that draw it
    FlightWorld flight;
    Screen screen;
    Game game;
    Scene scene;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
};

}  // namespace zelmora::testing
