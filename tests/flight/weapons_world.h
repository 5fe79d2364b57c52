// The flight tests' world (flight_world.h) with what weapons, wheels and islands add: empty
// effect queues and lists, rockets stepped after the aircraft, dead entities removed after each
// frame, and aircraft types, meshes and islands written as files into a fresh working directory,
// since turrets and rocket racks load their own types by name.
//
//   "testplane": the flight tests' plane with three wheels 2 below its centre, a gun and a rack
//     of two pairs of rockets;
//   "testship": the same with a gas bag, a trapeze and a turret "testturret" on its back;
//   "testtarget": a 10 m block of 5000 kg on a 9 m sphere;
//   "gearplane": two wheels at different heights and sizes, nothing else;
//   "rocket60lb": 30 kg, four fins, a motor of 3000 N.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/explosion.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight_world.h"
#include "framework/entity.h"
#include "flight/effectRequests.h"
#include "support/testing.h"

namespace zelmora::testing {

inline std::string weaponsPlaneText(const std::string& extra = "") {
    return testPlaneText(
        "mesh plane\n"
        "wheel (-2.5 -2 0) 0.5 20 nosewheel\n"
        "wheel (1 -2 2) 0.5 20 leftwheel\n"
        "wheel (1 -2 -2) 0.5 20 rightwheel\n"
        "cannon cannon (-1 0 0) 500 2 (-3.5 0 1) (-3.5 0 -1)\n"
        "rocket (-1 0 0) 2 (0 -0.6 6) (0 -0.6 5)\n" +
        extra);
}

class WeaponsWorld : public ::testing::Test {
protected:
    WeaponsWorld() {
        writeBox("plane", 3, 1, 4);
        writeBox("block", 5, 5, 5);
        writeBox("island", 800, 10, 800);
        dir.write("aircraft/testplane.ac", weaponsPlaneText());
        dir.write("aircraft/testship.ac",
                  weaponsPlaneText("name Testship\ngasbag (0 2 0) 500 3\ntrapeze (5 -20 0)\n"
                                   "turret testturret (0 1 0) (0 1 0) 60\n"));
        dir.write("aircraft/testturret.ac",
                  "name Turret\nmesh plane\ncannon fastgun (-1 0 0) 600 2 (-1 0 0.2) (-1 0 -0.2)\n");
        dir.write("aircraft/testtarget.ac",
                  "name Target\nmesh block\nmass (0 0 0) 5000 10 10 10\nradius 9\n"
                  "core (0 0 0) 1.5\nwing (0 0 0) (0 1 0) 10 0\n");
        dir.write("aircraft/gearplane.ac",
                  "name Gear\nmesh plane\nmass (0 0 0) 1000 6 2 8\nradius 5\n"
                  "wheel (0 -2 1) 0.5 20 a\nwheel (0 -1.5 -1) 0.4 20 b\n");
        dir.write("aircraft/rocket60lb.ac",
                  "name Rocket\nmass (0 0 0) 30 2 0.2 0.2\nradius 1.5\nmax_thrust 3000\n"
                  "wing (1 0 0) (0 1 0) 0.05 0.01\nwing (1 0 0) (0 0 1) 0.05 0.01\n"
                  "wing (1 0 0) (0 -1 0) 0.05 0.01\nwing (1 0 0) (0 0 -1) 0.05 0.01\n");
    }

    // meshes/<name>.obj as a box of those half extents.
    void writeBox(const std::string& name, float hx, float hy, float hz) {
        dir.write("meshes/" + name + ".obj", boxObj(hx, hy, hz));
    }

    Aircraft* spawn(const std::string& type, vector at = {0, 0, 0}) {
        AircraftResource* resource = getAircraftResource(type);
        EXPECT_NE(resource, nullptr) << type;
        Aircraft* a = resource ? createAircraft(*resource) : nullptr;
        EXPECT_NE(a, nullptr) << type;
        if (a) a->setPosition(at);
        return a;
    }

    float frame(float dt) { return flight.frame(dt); }

    void run(float seconds, float dt = 1.0f / 64) {
        for (float t = 0; t < seconds; t += dt) frame(dt);
    }

    // How many announcements of that word about that entity are waiting.
    size_t announced(const std::string& word, int32_t source) const {
        const auto& inbox = flight.inbox->inbox;
        return static_cast<size_t>(std::count_if(inbox.begin(), inbox.end(), [&](const auto& a) {
            return a.message == word && a.sourceId == source;
        }));
    }

    TempDir dir;  // first: the files are read from it
    FlightWorld flight;
};

}  // namespace zelmora::testing
