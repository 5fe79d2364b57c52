// The aircraft types of the data tree against the meshes the generator made: every mesh part a
// type names exists, the indices the flight and drawing code use are in range, and every type
// gives the lines the game relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> lines(const fs::path& file) { return testing::readWords(file); }

std::set<std::string> meshParts(const std::string& mesh) {
    std::set<std::string> parts;
    for (const auto& w : lines(testing::runDir() / "meshes" / (mesh + ".obj"))) {
        if (w[0] == "o" && w.size() > 1) parts.insert(w[1]);
    }
    return parts;
}

std::vector<fs::path> aircraftFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(testing::runDir() / "aircraft")) {
        if (e.path().extension() == ".ac") files.push_back(e.path());
    }
    return files;
}

TEST(AircraftData, TheTypesTheGameAndTheScriptsNameExist) {
    for (const char* key : {"meteor", "vampire", "york", "sukhoi", "yak", "tupolev", "airship",
                            "turret", "airliner", "bomber", "rocket60lb"}) {
        EXPECT_TRUE(fs::exists(testing::runDir() / "aircraft" / (std::string(key) + ".ac"))) << key;
    }
}

TEST(AircraftData, EveryPartATypeNamesIsInItsMesh) {
    for (const auto& file : aircraftFiles()) {
        SCOPED_TRACE(file.filename().string());
        std::string mesh;
        std::vector<std::string> wanted = {"main"};
        for (const auto& w : lines(file)) {
            if (w[0] == "mesh") mesh = w.at(1);
            if (w[0] == "wheel" || w[0] == "moveable") wanted.push_back(w.back());
            if (w[0] == "propellor") {
                for (size_t i = w.size() - 2; i < w.size(); ++i) {
                    if (w[i] != "null") wanted.push_back(w[i]);
                }
            }
        }
        ASSERT_FALSE(mesh.empty());
        ASSERT_TRUE(fs::exists(testing::runDir() / "meshes" / (mesh + ".mtl")));
        const std::set<std::string> parts = meshParts(mesh);
        for (const auto& part : wanted) EXPECT_TRUE(parts.count(part)) << "part " << part;
        bool hasWheels = false;
        for (const auto& w : lines(file)) hasWheels |= w[0] == "wheel";
        if (hasWheels) {
            EXPECT_TRUE(parts.count("undercarriage"));
        }
    }
}

TEST(AircraftData, IndicesAndReferencesAreInRange) {
    for (const auto& file : aircraftFiles()) {
        SCOPED_TRACE(file.filename().string());
        int wings = 0;
        for (const auto& w : lines(file)) wings += w[0] == "wing";
        for (const auto& w : lines(file)) {
            if (w[0] == "moveable") {
                const int control = std::stoi(w.at(w.size() - 2));
                EXPECT_TRUE(control >= 0 && control <= 3) << "moveable control " << control;
            }
            if (w[0] == "trail_point") {
                const int wing = std::stoi(w.back());
                EXPECT_TRUE(wing >= -1 && wing < wings) << "trail point wing " << wing;
            }
            if (w[0] == "turret") {
                EXPECT_TRUE(fs::exists(testing::runDir() / "aircraft" / (w.at(1) + ".ac"))) << w[1];
            }
        }
    }
}

TEST(AircraftData, FlyingTypesGiveEverythingTheFlightAndThePilotsRead) {
    // Five wings at least, the controlled ones first: with four the second aileron would never
    // receive its control value.
    for (const auto& file : aircraftFiles()) {
        if (file.stem() == "turret") continue;
        SCOPED_TRACE(file.filename().string());
        std::map<std::string, int> count;
        for (const auto& w : lines(file)) ++count[w[0]];
        for (const char* keyword : {"name", "mesh", "mass", "radius", "core", "camera", "sound",
                                    "faction", "gunsight", "performance", "trail_data"}) {
            EXPECT_EQ(count[keyword] > 0, true) << keyword;
        }
        EXPECT_GE(count["wing"], 5);
        EXPECT_TRUE(count["max_thrust"] + count["max_prop_power"] == 1);
        EXPECT_EQ(count["propellor"] > 0, count["max_prop_power"] > 0)
            << "propellers and propeller power go together";
    }
}

}  // namespace
}  // namespace zelmora
