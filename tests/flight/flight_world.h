// A small flying world for the flight tests: the game's world with its step, and aircraft types
// written as resource text with a box for their mesh. No window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "flight/world.h"
#include "framework/entity.h"
#include "framework/mesh.h"
#include "framework/messenger.h"
#include "framework/physics.h"
#include "framework/utils.h"
#include "support/testing.h"

namespace zelmora::testing {

// A closed box from (-x, -y, -z) to (x, y, z), wound outward, as Wavefront text.
inline std::string boxObj(float x, float y, float z) {
    std::string t = "o main\n";
    for (int i = 0; i < 8; ++i) {
        t += "v " + std::to_string(i & 1 ? x : -x) + " " + std::to_string(i & 2 ? y : -y) + " " +
             std::to_string(i & 4 ? z : -z) + "\n";
    }
    t += "vn 0 1 0\n";
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto& f : faces) {
        t += "f " + std::to_string(f[0]) + "//1 " + std::to_string(f[1]) + "//1 " + std::to_string(f[2]) +
             "//1 " + std::to_string(f[3]) + "//1\n";
    }
    return t;
}

// The mesh every test aircraft flies with: a 6 x 2 x 8 m box (made once, kept for the run, as
// the game's mesh cache keeps its meshes).
inline Mesh* testAircraftMesh() {
    static Mesh* mesh = new Mesh("test_aircraft_box", boxObj(3.0f, 1.0f, 4.0f));
    return mesh;
}

// A plane whose every force acts on a line through its centre of mass, so that it holds its
// attitude: five wings (elevator, rudder, the right then the left aileron, then the main plane
// carrying it), a jet engine. The main wing is set at an incidence whose sine is 0.021 / sqrt(1 + 0.021^2): at the
// cruise speed of 90 m/s its lift, 1.2 x 90^2 x 12 x 4 x 0.020995 = 9795 N, carries the
// 1000 kg (9810 N) to within 0.2 %.
inline constexpr float testPlaneMass = 1000.0f;  // kg
inline std::string testPlaneText(const std::string& extra = "") {
    return "name Testplane\n"
           "mass (0 0 0) 1000 6 2 8\n"
           "radius 5\n"
           "core (0 0 0) 1.5\n"
           "max_thrust 20000\n"
           "wing (4 0 0) (0 1 0) 2 0.01\n"
           "wing (4 0 0) (0 0 1) 1 0.01\n"
           "wing (0 0 -3) (0 1 0) 1 0.01\n"
           "wing (0 0 3) (0 1 0) 1 0.01\n"
           "wing (0 0 0) (0.021 1 0) 12 0\n" +
           extra;
}

class FlightWorld {
public:
    FlightWorld() {
        seedRandom(12345);
        testAircraftMesh();  // made before any test captures what is printed
        world = std::make_unique<World>(0.01f);
        resetMessengers();
        inbox = newMessenger();
    }
    ~FlightWorld() {
        world.reset();
        resetMessengers();
    }

    // A resource read from text under a key, with the test box as its mesh.
    AircraftResource& resource(const std::string& text, const std::string& key = "testplane") {
        auto r = std::make_unique<AircraftResource>();
        r->key = key;
        readAircraftResource(*r, text);
        r->mesh = testAircraftMesh();
        resources.push_back(std::move(r));
        return *resources.back();
    }

    Aircraft* plane(const std::string& extra = "", const std::string& key = "testplane") {
        return createAircraft(resource(testPlaneText(extra), key));
    }

    // One frame as the game runs it: the world's simulation (physics steps, entity updates and
    // the frame hooks, all with the time simulated), then the removal of the dead, which the
    // game does after drawing. Returns the time simulated.
    float frame(float dt) {
        const float simulated = world->simulate(dt);
        world->removeDead();
        return simulated;
    }

    std::vector<std::string> words() {
        std::vector<std::string> out;
        for (const Announcement& a : inbox->drain()) out.push_back(a.message);
        return out;
    }

    std::unique_ptr<World> world;
    std::shared_ptr<Messenger> inbox;
    std::vector<std::unique_ptr<AircraftResource>> resources;
};

}  // namespace zelmora::testing
