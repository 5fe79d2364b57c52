// The aircraft types' numbers are those of real machines of their kind: masses, wing loadings,
// thrust or power for the weight, an airship's gas carrying nearly all of it; and every part of
// a type lies inside its collision sphere, since the exact mesh is only tested where that sphere
// touches something (a wing tip outside it would let bullets and islands pass through).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flight/resources.h"
#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/utils.h"
#include "support/testing.h"

namespace zelmora {
namespace {

struct Kind {
    const char* key;
    float minMass, maxMass;        // kg
    float minLoading, maxLoading;  // kg per m² of horizontal lifting surface
};

// Jets' static thrust for their weight and propeller types' power per kilogram are checked by
// engine law below; the loadings of a 1950s fighter, transport or bomber lie between these.
const Kind kinds[] = {
    {"meteor", 4000, 9000, 120, 350},     {"vampire", 3000, 7000, 120, 350},
    {"sukhoi", 3000, 9000, 120, 350},     {"yak", 2000, 4500, 120, 300},
    {"york", 20000, 40000, 150, 400},     {"tupolev", 30000, 65000, 150, 400},
    {"airliner", 10000, 35000, 150, 400}, {"bomber", 12000, 30000, 150, 400},
    {"airship", 20000, 200000, 0, 1e9f},  {"rocket60lb", 15, 60, 0, 1e9f},
    {"turret", 50, 1000, 0, 1e9f},
};

AircraftResource& load(const std::string& key) {
    static std::vector<std::unique_ptr<AircraftResource>> loaded;
    for (auto& r : loaded) {
        if (r->key == key) return *r;
    }
    loaded.push_back(std::make_unique<AircraftResource>());
    AircraftResource& r = *loaded.back();
    r.key = key;
    bool found = false;
    const std::string text = readFile((testing::runDir() / "aircraft" / (key + ".ac")).string(), found);
    EXPECT_TRUE(found) << key;
    testing::CaptureStdout quiet;
    readAircraftResource(r, text);
    return r;
}

// Lifting surface: the flat wings, less the tailplane (the first wing, the elevator's).
float liftingArea(const AircraftResource& r) {
    float area = 0;
    for (size_t i = 1; i < r.wings.size(); ++i) {
        const vector n = normalize(r.wings[i].normal);
        if (std::fabs(n.y) > 0.9f) area += r.wings[i].area;
    }
    return area;
}

TEST(AircraftPhysicsData, MassesLoadingsAndEnginesAreThoseOfRealMachines) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.key);
        const AircraftResource& r = load(k.key);
        const auto mass = static_cast<float>(r.mass.mass);
        EXPECT_GE(mass, k.minMass);
        EXPECT_LE(mass, k.maxMass);
        const std::string key = k.key;
        if (key == "airship" || key == "rocket60lb" || key == "turret") continue;
        const float loading = mass / liftingArea(r);
        EXPECT_GE(loading, k.minLoading);
        EXPECT_LE(loading, k.maxLoading);
        // Drag is reckoned on ρ v², twice the textbook pressure, so the engines give up to
        // about twice what the real ones did; beyond that a type climbs like a rocket.
        if (r.hasPropPower) {
            const float perKilogram = r.maxPropPower / mass;
            EXPECT_GE(perKilogram, 100.0f) << "W/kg";
            EXPECT_LE(perKilogram, 1200.0f) << "W/kg";
        } else {
            const float thrustToWeight = r.maxThrust / (mass * 9.81f);
            EXPECT_GE(thrustToWeight, 0.3f);
            EXPECT_LE(thrustToWeight, 1.2f);
        }
    }
}

TEST(AircraftPhysicsData, AnAirshipsGasCarriesNearlyAllOfItsWeight) {
    const AircraftResource& r = load("airship");
    float lift = 0;
    for (const GasBagData& bag : r.gasBags) lift += bag.lift;
    const auto mass = static_cast<float>(r.mass.mass);
    // Its wings make up the rest in flight; with dead engines it must still sink.
    EXPECT_GT(lift, 0.9f * mass);
    EXPECT_LT(lift, mass);
    EXPECT_FALSE(r.trapezes.empty()) << "Boadicea launches the training Vampire";
}

TEST(AircraftPhysicsData, EveryPartLiesInsideTheCollisionSphere) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.key);
        const AircraftResource& r = load(k.key);
        ASSERT_NE(r.mesh, nullptr);
        float farthest = 0;
        for (size_t i = 0; i + 2 < r.mesh->triangleVertices.size(); i += 3) {
            const float* v = &r.mesh->triangleVertices[i];
            farthest = std::max(farthest, length(vector(v[0], v[1], v[2])));
        }
        EXPECT_LE(farthest, r.radius) << "the mesh reaches out of the sphere";
        EXPECT_GT(farthest, 0.6f * r.radius) << "a sphere far larger than the aircraft";
        std::vector<vector> points = {r.corePos, r.cameraPos};
        for (const auto& w : r.wheels) points.push_back(w.pos);
        for (const auto& b : r.cannonData.barrels) points.push_back(b);
        for (const auto& p : r.rocketData.positions) points.push_back(p);
        for (const auto& t : r.turrets) points.push_back(t.pos);
        for (const auto& t : r.trapezes) points.push_back(t.pos);
        for (const auto& e : r.exhausts) points.push_back(e.pos);
        for (const auto& p : r.propellors) points.push_back(p.pos);
        for (const auto& w : r.wings) points.push_back(w.pos);
        for (const vector& p : points) EXPECT_LE(length(p), r.radius) << toString(p);
        EXPECT_LE(length(r.corePos) + r.coreSize, r.radius) << "core";
    }
}

}  // namespace
}  // namespace zelmora
