// The aircraft types of the data tree, read by the game's own loader: every file reads without
// a complaint, its mesh loads, every mesh part it names exists, and the flying types give
// everything the flight model, the renderer and the pilots read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight/resources.h"
#include "framework/mesh.h"
#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

struct Loaded {
    std::string key;
    AircraftResource resource;
};

std::vector<Loaded>& allTypes() {
    static std::vector<Loaded> all = [] {
        std::vector<Loaded> read;
        for (const auto& e : fs::directory_iterator(testing::runDir() / "aircraft")) {
            if (e.path().extension() != ".ac") continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            read.push_back({e.path().stem().string(), {}});
            testing::CaptureStdout quiet;
            readAircraftResource(read.back().resource, text.str());
        }
        return read;
    }();
    return all;
}

TEST(AircraftData, TheTypesTheGameAndTheScriptsNameExist) {
    for (const char* key : {"meteor", "vampire", "york", "sukhoi", "yak", "tupolev", "airship",
                            "turret", "airliner", "bomber", "rocket60lb"}) {
        EXPECT_TRUE(fs::exists(testing::runDir() / "aircraft" / (std::string(key) + ".ac"))) << key;
    }
}

TEST(AircraftData, EveryTypeReadsWithoutAComplaintAndFindsItsMesh) {
    ASSERT_GE(allTypes().size(), 11u);
    for (const auto& [key, r] : allTypes()) {
        SCOPED_TRACE(key);
        for (const auto& problem : r.problems) ADD_FAILURE() << problem;
        EXPECT_FALSE(r.name.empty());
        ASSERT_NE(r.mesh, nullptr) << "mesh " << r.meshName;
        EXPECT_GT(r.mass.mass, 0.0);
        for (const auto& t : r.turrets) {
            EXPECT_TRUE(fs::exists(testing::runDir() / "aircraft" / (t.resourceName + ".ac")));
        }
    }
}

TEST(AircraftData, EveryPartATypeNamesIsInItsMesh) {
    for (const auto& [key, r] : allTypes()) {
        SCOPED_TRACE(key);
        ASSERT_NE(r.mesh, nullptr);
        std::vector<std::string> wanted = {"main"};
        if (!r.wheels.empty()) wanted.push_back("undercarriage");
        for (const auto& w : r.wheels) wanted.push_back(w.part);
        for (const auto& m : r.moveables) wanted.push_back(m.part);
        for (const auto& p : r.propellors) {
            for (const auto& part : {p.slowPart, p.fastPart}) {
                if (part != "null") wanted.push_back(part);
            }
        }
        for (const auto& part : wanted) EXPECT_NE(r.mesh->part(part), nullptr) << "part " << part;
    }
}

TEST(AircraftData, FlyingTypesGiveEverythingTheFlightAndThePilotsRead) {
    for (const auto& [key, r] : allTypes()) {
        if (key == "turret") continue;
        SCOPED_TRACE(key);
        // Five wings at least, the controlled ones first: with four, the second aileron would
        // never receive its control value.
        EXPECT_GE(r.wings.size(), 5u);
        EXPECT_NE(r.maxThrust > 0, r.hasPropPower) << "one engine law";
        EXPECT_EQ(!r.propellors.empty(), r.hasPropPower) << "propellers go with propeller power";
        EXPECT_GT(r.trailColour[3], 0) << "a trail that never fades";
        for (size_t i = 0; i < r.trailPointWings.size(); ++i) {
            EXPECT_LT(r.trailPointWings[i], static_cast<int32_t>(r.wings.size()));
        }
        for (const auto& m : r.moveables) {
            EXPECT_TRUE(m.control >= 0 && m.control < controlCount) << m.part;
        }
        EXPECT_GT(r.topSpeed, r.cruiseSpeed);
        EXPECT_GT(r.cruiseSpeed, r.goingDownSpeed);
        EXPECT_GT(r.radius, 0.0f);
    }
}

// The distance from a point to a triangle (Ericson, Real-Time Collision Detection, 5.1.5).
float distanceToTriangle(vector p, vector a, vector b, vector c) {
    const vector ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return length(p - a);
    const vector bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return length(p - b);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return length(p - (a + ab * (d1 / (d1 - d3))));
    const vector cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return length(p - c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return length(p - (a + ac * (d2 / (d2 - d6))));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    }
    const float denom = 1 / (va + vb + vc);
    return length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

TEST(AircraftData, WheelsStayClearOfTheCollisionMesh) {
    // A wheel sphere touching its own aircraft's collision mesh makes contacts between two
    // bodies the suspension already joins, and they fight it.
    for (const auto& [key, r] : allTypes()) {
        if (r.wheels.empty() || !r.mesh) continue;
        SCOPED_TRACE(key);
        const auto [first, count] = r.mesh->collisionRange();
        for (const auto& w : r.wheels) {
            float nearest = 1e9f;
            for (int32_t t = first; t < first + count; ++t) {
                const float* v = &r.mesh->triangleVertices[static_cast<size_t>(t) * 9];
                nearest = std::min(nearest, distanceToTriangle(w.pos, {v[0], v[1], v[2]}, {v[3], v[4], v[5]},
                                                               {v[6], v[7], v[8]}));
            }
            EXPECT_GT(nearest, w.radius) << "wheel " << w.part;
        }
    }
}

}  // namespace
}  // namespace zelmora
