#include "flight/resources.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/mesh.h"
#include "support/testing.h"

namespace zelmora {
namespace {

AircraftResource readText(const std::string& text) {
    AircraftResource r;
    readAircraftResource(r, text);
    return r;
}

void expectVector(vector got, vector want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(AircraftResource, NameOnlyFileKeepsEveryDefault) {
    AircraftResource r = readText("name Test\n");
    EXPECT_EQ(r.name, "Test");
    EXPECT_FLOAT_EQ(r.radius, 10.0f);
    EXPECT_TRUE(r.wings.empty());
    expectVector(r.corePos, {0, 0, 0});
    EXPECT_FLOAT_EQ(r.coreSize, 1.5f);
    EXPECT_EQ(r.engineSound, "jet2");
    EXPECT_EQ(r.gunsight, "diamonds");
    EXPECT_EQ(r.trailLength, 400);
    EXPECT_FLOAT_EQ(r.trailInterval, 0.15f);
    EXPECT_FLOAT_EQ(r.trailMinSpeed, 25.0f);
    EXPECT_FLOAT_EQ(r.gunRange, 800.0f);
    EXPECT_FLOAT_EQ(r.aimFactor, 1.0f);
    EXPECT_FLOAT_EQ(r.goingDownSpeed, 50.0f);
    EXPECT_FLOAT_EQ(r.topSpeed, 100.0f);
    EXPECT_FLOAT_EQ(r.cruiseSpeed, 90.0f);
    EXPECT_FLOAT_EQ(r.extendDistance, 600.0f);
    EXPECT_FLOAT_EQ(r.maxClimbRatio, 0.15f);
    EXPECT_FLOAT_EQ(r.maxThrust, 0.0f);
    EXPECT_FALSE(r.hasPropPower);
    expectVector(r.cameraPos, {0, 2, 0});
    expectVector(r.cameraDir, {-1, 0, 0});
    EXPECT_EQ(r.cannonData.kind, "cannon");
    EXPECT_TRUE(r.cannonData.barrels.empty());
    EXPECT_EQ(r.rocketData.count, 0);
    EXPECT_EQ(r.faction, 0);
    EXPECT_EQ(r.mass.mass, 0.0);
    EXPECT_EQ(r.trailColour, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(r.problems.empty());
}

// One row per keyword: the line, and a check of what it stored.
struct KeywordCase {
    const char* line;
    std::function<void(const AircraftResource&)> check;
};

TEST(AircraftResource, EachKeywordStoresItsValues) {
    const KeywordCase cases[] = {
        {"name Spitfire Mk I   # comment",
         [](const auto& r) { EXPECT_EQ(r.name, "Spitfire Mk I   "); }},
        {"radius 7.5", [](const auto& r) { EXPECT_FLOAT_EQ(r.radius, 7.5f); }},
        {"core (1 2 3) 2",
         [](const auto& r) {
             expectVector(r.corePos, {1, 2, 3});
             EXPECT_FLOAT_EQ(r.coreSize, 2.0f);
         }},
        {"max_thrust 15000", [](const auto& r) { EXPECT_FLOAT_EQ(r.maxThrust, 15000.0f); }},
        {"max_prop_power 500000",
         [](const auto& r) {
             EXPECT_FLOAT_EQ(r.maxPropPower, 500000.0f);
             EXPECT_TRUE(r.hasPropPower);
         }},
        {"wing (1 0 2) (0 2 0) 10 0.05",
         [](const auto& r) {
             ASSERT_EQ(r.wings.size(), 1u);
             expectVector(r.wings[0].pos, {1, 0, 2});
             expectVector(r.wings[0].normal, {0, 1, 0});
             EXPECT_FLOAT_EQ(r.wings[0].area, 10.0f);
             EXPECT_FLOAT_EQ(r.wings[0].authority, 0.05f);
         }},
        {"propellor (-3 0 0) (1 0 0) 2.5 prop_slow null",
         [](const auto& r) {
             ASSERT_EQ(r.propellors.size(), 1u);
             expectVector(r.propellors[0].axis, {1, 0, 0});
             EXPECT_EQ(r.propellors[0].slowPart, "prop_slow");
             EXPECT_EQ(r.propellors[0].fastPart, "null");
         }},
        {"wheel (0 -2 1) 0.5 20 wheel_left",
         [](const auto& r) {
             ASSERT_EQ(r.wheels.size(), 1u);
             expectVector(r.wheels[0].pos, {0, -2, 1});
             EXPECT_FLOAT_EQ(r.wheels[0].radius, 0.5f);
             EXPECT_FLOAT_EQ(r.wheels[0].mass, 20.0f);
             EXPECT_EQ(r.wheels[0].part, "wheel_left");
         }},
        {"gasbag (0 5 0) 1000 12",
         [](const auto& r) {
             ASSERT_EQ(r.gasBags.size(), 1u);
             EXPECT_FLOAT_EQ(r.gasBags[0].lift, 1000.0f);
             EXPECT_FLOAT_EQ(r.gasBags[0].radius, 12.0f);
         }},
        {"trapeze (5 -20 0)",
         [](const auto& r) {
             ASSERT_EQ(r.trapezes.size(), 1u);
             expectVector(r.trapezes[0].pos, {5, -20, 0});
         }},
        {"turret gunturret (0 3 0) (0 2 0) 60",
         [](const auto& r) {
             ASSERT_EQ(r.turrets.size(), 1u);
             EXPECT_EQ(r.turrets[0].resourceName, "gunturret");
             expectVector(r.turrets[0].dir, {0, 1, 0});
             EXPECT_FLOAT_EQ(r.turrets[0].coneDegrees, 60.0f);
         }},
        {"cannon fastgun (-3 0 0) 900 2 (1 0 2) (1 0 -2)",
         [](const auto& r) {
             EXPECT_EQ(r.cannonData.kind, "fastgun");
             expectVector(r.cannonData.dir, {-1, 0, 0});
             EXPECT_FLOAT_EQ(r.cannonData.muzzleSpeed, 900.0f);
             ASSERT_EQ(r.cannonData.barrels.size(), 2u);
             expectVector(r.cannonData.barrels[1], {1, 0, -2});
         }},
        {"rocket (0 0 -4) 1 (1 -0.5 4)",
         [](const auto& r) {
             EXPECT_EQ(r.rocketData.count, 1);
             expectVector(r.rocketData.dir, {0, 0, -1});
             ASSERT_EQ(r.rocketData.positions.size(), 1u);
             expectVector(r.rocketData.positions[0], {1, -0.5f, 4});
         }},
        {"exhaust (4 0 0)",
         [](const auto& r) {
             ASSERT_EQ(r.exhausts.size(), 1u);
             expectVector(r.exhausts[0].pos, {4, 0, 0});
         }},
        {"camera (1 1 0) (-2 0 0)",
         [](const auto& r) {
             expectVector(r.cameraPos, {1, 1, 0});
             expectVector(r.cameraDir, {-1, 0, 0});
         }},
        {"moveable (0 0 1) (0 0 3) 0.5 2 aileron_l",
         [](const auto& r) {
             ASSERT_EQ(r.moveables.size(), 1u);
             expectVector(r.moveables[0].pivot, {0, 0, 1});
             expectVector(r.moveables[0].axis, {0, 0, 1});
             EXPECT_FLOAT_EQ(r.moveables[0].scale, 0.5f);
             EXPECT_EQ(r.moveables[0].control, 2);
             EXPECT_EQ(r.moveables[0].part, "aileron_l");
         }},
        {"trail_point (0 0 5) -1",
         [](const auto& r) {
             ASSERT_EQ(r.trailPoints.size(), 1u);
             EXPECT_EQ(r.trailPointWings[0], -1);
         }},
        {"trail_data 200 0.1 30 300 0 0 255",
         [](const auto& r) {
             EXPECT_EQ(r.trailLength, 200);
             EXPECT_FLOAT_EQ(r.trailInterval, 0.1f);
             EXPECT_FLOAT_EQ(r.trailMinSpeed, 30.0f);
             EXPECT_EQ(r.trailColour, (std::array<uint8_t, 4>{44, 0, 0, 255}));
         }},
        {"sound prop1", [](const auto& r) { EXPECT_EQ(r.engineSound, "prop1"); }},
        {"faction 2", [](const auto& r) { EXPECT_EQ(r.faction, 2); }},
        {"gunsight circle", [](const auto& r) { EXPECT_EQ(r.gunsight, "circle"); }},
        {"performance 700 1.5 40 120 95 500",
         [](const auto& r) {
             EXPECT_FLOAT_EQ(r.gunRange, 700.0f);
             EXPECT_FLOAT_EQ(r.aimFactor, 1.5f);
             EXPECT_FLOAT_EQ(r.goingDownSpeed, 40.0f);
             EXPECT_FLOAT_EQ(r.topSpeed, 120.0f);
             EXPECT_FLOAT_EQ(r.cruiseSpeed, 95.0f);
             EXPECT_FLOAT_EQ(r.extendDistance, 500.0f);
         }},
        {"mesh spitfire", [](const auto& r) { EXPECT_EQ(r.meshName, "spitfire"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testing::CaptureStdout out;
        AircraftResource r = readText(std::string(c.line) + "\n");
        c.check(r);
        out.take();
    }
}

// Lines the file format ignores without a word.
TEST(AircraftResource, SilentNoOpLines) {
    const char* lines[] = {" wing (0 0 0) (0 1 0) 10 0", "wing\t(0 0 0) (0 1 0) 10 0", "Wing (0 0 0) (0 1 0) 1 0",
                           "# wing (0 0 0) (0 1 0) 10 0", "", "unknown 3"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        testing::CaptureStdout out;
        AircraftResource r = readText(line);
        EXPECT_TRUE(r.wings.empty());
        EXPECT_EQ(out.take(), "");
        EXPECT_TRUE(r.problems.empty());
    }
}

TEST(AircraftResource, CarriageReturnsAreDropped) {
    AircraftResource r = readText("name A\r\nradius 4\r\n");
    EXPECT_EQ(r.name, "A");
    EXPECT_FLOAT_EQ(r.radius, 4.0f);
}

TEST(AircraftResource, SecondCannonLineReplacesTheWholeRecord) {
    AircraftResource r = readText(
        "cannon fastgun (-1 0 0) 900 2 (1 0 2) (1 0 -2)\n"
        "cannon cannon (0 0 -1) 600 1 (0 1 0)\n");
    EXPECT_EQ(r.cannonData.kind, "cannon");
    expectVector(r.cannonData.dir, {0, 0, -1});
    EXPECT_FLOAT_EQ(r.cannonData.muzzleSpeed, 600.0f);
    ASSERT_EQ(r.cannonData.barrels.size(), 1u);
    expectVector(r.cannonData.barrels[0], {0, 1, 0});
}

TEST(AircraftResource, MassBoxesAddUp) {
    AircraftResource r = readText(
        "mass (0 0 0) 1000 10 1 1\n"
        "mass (2 0 0) 1000 10 1 1\n");
    EXPECT_NEAR(r.mass.mass, 2000.0, 1e-9);
    EXPECT_NEAR(r.mass.c[0], 1.0, 1e-9);
    EXPECT_NEAR(r.mass.c[1], 0.0, 1e-9);
    EXPECT_NEAR(r.mass.c[2], 0.0, 1e-9);
    EXPECT_TRUE(r.problems.empty());
}

TEST(AircraftResource, MalformedIntOrWordTakesItsFailureValue) {
    testing::CaptureStdout out;
    AircraftResource r = readText("faction two\n");
    EXPECT_EQ(r.faction, 0);
    EXPECT_EQ(out.take(), "Parser error: Could not parse integer at start of 'two'\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "Parser error: Could not parse integer at start of 'two'");
}

// Values that would put NaN, a zero divisor or an out-of-range index into the game are
// refused or clamped, each with a printed line.
struct RefusedCase {
    const char* text;
    std::function<void(const AircraftResource&)> check;
    const char* printed;  // a part of what is printed
};

TEST(AircraftResource, UnsafeValuesAreRefusedOrClamped) {
    const RefusedCase cases[] = {
        {"core (1 1 1)\n", [](const auto& r) { EXPECT_FLOAT_EQ(r.coreSize, 1.5f); },
         "Parser error: String empty"},
        {"core (1 1 1) 0\n", [](const auto& r) { EXPECT_FLOAT_EQ(r.coreSize, 1.5f); },
         "Core refused"},
        {"mass (0 0 0) 0 1 1 1\n", [](const auto& r) { EXPECT_EQ(r.mass.mass, 0.0); },
         "Mass box refused"},
        {"mass (0 0 0) 100 1 1\n", [](const auto& r) { EXPECT_EQ(r.mass.mass, 0.0); },
         "Line refused: mass (0 0 0) 100 1 1"},
        {"mass (0 0 0) 100 1 0 1\n", [](const auto& r) { EXPECT_EQ(r.mass.mass, 0.0); },
         "Mass box refused"},
        {"wing (0 0 0) (0 1 0) 10\n", [](const auto& r) { EXPECT_TRUE(r.wings.empty()); },
         "Line refused"},
        {"wing (0 0 0) (0 0 0) 10 0\nwing (1 0 0) (0 1 0) 1 0\nwing (1 0 0) (0 1 0) 1 0\n"
         "wing (1 0 0) (0 1 0) 1 0\n",
         [](const auto& r) {
             ASSERT_EQ(r.wings.size(), 4u);
             expectVector(r.wings[0].normal, {0, 1, 0});
         },
         "Wing normal direction of zero length"},
        {"gasbag (0 0 0) 1000 0\n", [](const auto& r) { EXPECT_TRUE(r.gasBags.empty()); },
         "Gas bag refused"},
        {"turret t (0 0 0) (0 0 0) 60\n",
         [](const auto& r) {
             ASSERT_EQ(r.turrets.size(), 1u);
             expectVector(r.turrets[0].dir, {0, 1, 0});
         },
         "Turret direction of zero length"},
        {"cannon cannon (0 0 0) 900 1 (0 0 0)\n",
         [](const auto& r) { expectVector(r.cannonData.dir, {-1, 0, 0}); },
         "Cannon direction of zero length"},
        {"cannon cannon (-1 0 0) 900 -3\n",
         [](const auto& r) { EXPECT_TRUE(r.cannonData.barrels.empty()); },
         "Barrel count -3 clamped to 0"},
        {"cannon cannon (-1 0 0) 900 2000000000 (1 0 0)\n",
         [](const auto& r) { EXPECT_EQ(r.cannonData.barrels.size(), size_t(maxBarrels)); },
         "Barrel count 2000000000 clamped to 64"},
        {"rocket (-1 0 0) -1\n",
         [](const auto& r) {
             EXPECT_EQ(r.rocketData.count, 0);
             EXPECT_TRUE(r.rocketData.positions.empty());
         },
         "Rocket count -1 clamped to 0"},
        {"rocket (-1 0 0) 100000 (1 0 4)\n",
         [](const auto& r) {
             EXPECT_EQ(r.rocketData.count, maxRocketPairs);
             EXPECT_EQ(r.rocketData.positions.size(), size_t(maxRocketPairs));
         },
         "Rocket count 100000 clamped to 64"},
        {"camera (0 1 0) (0 0 0)\n", [](const auto& r) { expectVector(r.cameraDir, {-1, 0, 0}); },
         "Camera direction of zero length"},
        {"moveable (0 0 0) (0 0 1) 1 4 flap\n",
         [](const auto& r) { EXPECT_TRUE(r.moveables.empty()); }, "control 4 is not 0 to 3"},
        {"moveable (0 0 0) (0 0 1) 1 -1 flap\n",
         [](const auto& r) { EXPECT_TRUE(r.moveables.empty()); }, "control -1 is not 0 to 3"},
        {"moveable (0 0 1) (0 0 1) 1 0 flap\n",
         [](const auto& r) { EXPECT_TRUE(r.moveables.empty()); }, "two points coincide"},
        {"trail_point (0 0 5) 3\nwing (0 0 0) (0 1 0) 1 0\n",
         [](const auto& r) { EXPECT_EQ(r.trailPointWings[0], -1); },
         "Trail point wing 3 does not exist"},
        {"wing (0 0 0) (0 1 0) 1 0\nwing (0 0 0) (0 1 0) 1 0\n",
         [](const auto& r) { EXPECT_EQ(r.wings.size(), 2u); }, "Only 2 wings"},
        {"trail_data 0 0.1 30 0 0 0 0\n", [](const auto& r) { EXPECT_EQ(r.trailLength, 400); },
         "Trail data refused"},
        {"trail_data 100 0 30 0 0 0 0\n", [](const auto& r) { EXPECT_FLOAT_EQ(r.trailInterval, 0.15f); },
         "Trail data refused"},
        {"propellor (0 0 0) (0 0 0) 1 a b\n",
         [](const auto& r) {
             ASSERT_EQ(r.propellors.size(), 1u);
             expectVector(r.propellors[0].axis, {1, 0, 0});
         },
         "Propellor axis of zero length"},
        {"radius -1\n", [](const auto& r) { EXPECT_FLOAT_EQ(r.radius, 10.0f); }, "Radius refused"},
        {"wheel (0 -1 0) 0 20 w\n", [](const auto& r) { EXPECT_TRUE(r.wheels.empty()); },
         "Wheel refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::CaptureStdout out;
        AircraftResource r = readText(c.text);
        c.check(r);
        EXPECT_NE(out.take().find(c.printed), std::string::npos);
        EXPECT_FALSE(r.problems.empty());
    }
}

TEST(AircraftResource, TrailPointOnALaterWingIsKept) {
    AircraftResource r = readText(
        "trail_point (0 0 5) 0\n"
        "wing (0 0 0) (0 1 0) 1 0\nwing (0 0 0) (0 1 0) 1 0\n"
        "wing (0 0 0) (0 1 0) 1 0\nwing (0 0 0) (0 1 0) 1 0\n");
    EXPECT_EQ(r.trailPointWings[0], 0);
    EXPECT_TRUE(r.problems.empty());
}

TEST(AircraftResource, MeshLineTakesTheMeshFromTheCache) {
    testing::TempDir dir;
    dir.write("meshes/resource_test_mesh.mtl", "newmtl grey\nKd 0.5 0.5 0.5\nNs 10\n");
    dir.write("meshes/resource_test_mesh.obj",
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nusemtl grey\no main\nf 1//1 2//1 3//1\n");
    {
        testing::CaptureStdout out;
        AircraftResource r = readText("mesh resource_test_mesh\n");
        ASSERT_NE(r.mesh, nullptr);
        EXPECT_EQ(r.mesh, getMesh("resource_test_mesh"));
        EXPECT_NE(out.take().find("Mesh added to resource\r\n"), std::string::npos);
    }
    testing::CaptureStdout out;
    AircraftResource missing = readText("mesh resource_test_nothing\n");
    EXPECT_EQ(missing.mesh, nullptr);
    EXPECT_EQ(missing.meshName, "resource_test_nothing");
    EXPECT_EQ(out.take().find("Mesh added"), std::string::npos);
}

TEST(AircraftResourceCache, LoadsOnceAndRetriesAfterAFailure) {
    testing::TempDir dir;
    {
        testing::CaptureStdout out;
        EXPECT_EQ(getAircraftResource("cachetest_plane"), nullptr);
        std::string missing = out.take();
        EXPECT_NE(missing.find("Loading aircraft resource cachetest_plane ... \r\n"), std::string::npos);
        EXPECT_NE(missing.find("Error, file not found: aircraft/cachetest_plane.ac"), std::string::npos);
    }
    dir.write("aircraft/cachetest_plane.ac", "name Cached\nradius 3\n");
    AircraftResource* first = nullptr;
    {
        testing::CaptureStdout out;
        first = getAircraftResource("cachetest_plane");
        EXPECT_NE(out.take().find("Finished loading resource cachetest_plane\r\n"), std::string::npos);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key, "cachetest_plane");
    EXPECT_EQ(first->name, "Cached");

    dir.write("aircraft/cachetest_plane.ac", "name Changed\n");
    testing::CaptureStdout out;
    EXPECT_EQ(getAircraftResource("cachetest_plane"), first);
    EXPECT_EQ(first->name, "Cached");
    EXPECT_EQ(out.take(), "");
}

TEST(AircraftResourceCache, RefusesNamesThatLeaveTheFolder) {
    testing::TempDir dir;
    dir.write("secret.ac", "name Secret\n");
    testing::CaptureStdout out;
    for (const char* name : {"../secret", "a/b", "a\\b", ""}) {
        EXPECT_EQ(getAircraftResource(name), nullptr) << name;
    }
    EXPECT_NE(out.take().find("Refused aircraft resource name: ../secret"), std::string::npos);
}

// A type's mesh name is held to the same plain-name rule: "../../x" would read a mesh from
// outside the data tree.
TEST(AircraftResourceCache, RefusesMeshNamesThatLeaveTheFolder) {
    testing::TempDir dir;
    dir.write("x.obj", "o main\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nusemtl m\nf 1//1 2//1 3//1\n");
    const std::pair<const char*, const char*> cases[] = {
        {"mesh \"../x\"\n", "Refused mesh name: ../x"},
        {"mesh m/../../x\n", "Refused mesh name: m/../../x"},
    };
    int made = 0;
    for (const auto& [line, refusal] : cases) {
        const std::string key = "outside" + std::to_string(++made);
        dir.write("aircraft/" + key + ".ac", std::string("name Outside\n") + line);
        testing::CaptureStdout out;
        AircraftResource* resource = getAircraftResource(key);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->mesh, nullptr);
        const std::string said = out.take();
        EXPECT_NE(said.find(refusal), std::string::npos) << said;
        EXPECT_EQ(said.find("Mesh added"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace zelmora
