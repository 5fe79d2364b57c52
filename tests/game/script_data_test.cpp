// The scripts the game runs exist, and everything they refer to is in the data tree: island
// meshes, aircraft types, nested scripts, and handles given before they are used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_scripts.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> commands(const std::string& script) {
    return testing::readWords(testing::runDir() / "scripts" / (script + ".txt"));
}

// The script and every script it runs, in the order they run.
void flatten(const std::string& script, std::vector<std::vector<std::string>>& out, int depth = 0) {
    ASSERT_LT(depth, 4) << "scripts run each other in a loop";
    ASSERT_TRUE(fs::exists(testing::runDir() / "scripts" / (script + ".txt"))) << script;
    for (const auto& c : commands(script)) {
        if (c[0] == "run") flatten(c.at(1), out, depth + 1);
        else out.push_back(c);
    }
}

TEST(ScriptData, EveryScriptReferencesOnlyWhatExists) {
    for (const char* script : testing::gameScripts) {
        SCOPED_TRACE(script);
        std::vector<std::vector<std::string>> all;
        flatten(script, all);
        std::set<std::string> handles;
        bool spawned = false;
        for (const auto& c : all) {
            if (c[0] == "island") {
                EXPECT_TRUE(fs::exists(testing::runDir() / "meshes" / (c.at(1) + ".obj"))) << c[1];
            }
            if (c[0] == "spawn" || c[0] == "acload") {
                EXPECT_TRUE(fs::exists(testing::runDir() / "aircraft" / (c.at(1) + ".ac"))) << c[1];
                spawned = true;
            }
            if (c[0] == "handle") handles.insert(c.at(1));
            if (c[0] == "make_wingman_to" || c[0] == "attack" || c[0] == "rocket_attack") {
                EXPECT_TRUE(handles.count(c.at(1))) << c[0] << " " << c[1] << " before its handle";
            }
            if (c[0] == "inhabit" || c[0] == "position" || c[0] == "ground") {
                EXPECT_TRUE(spawned) << c[0] << " with no aircraft spawned yet";
            }
        }
    }
}

TEST(ScriptData, FlightsPutThePlayerInAnAircraftAndTheFlyByDoesNot) {
    // The fly-by keeps its own cameras: `inhabit` or `view` would take them over.
    for (const char* script : testing::gameScripts) {
        std::vector<std::vector<std::string>> all;
        flatten(script, all);
        int inhabit = 0, view = 0;
        for (const auto& c : all) inhabit += c[0] == "inhabit", view += c[0] == "view";
        EXPECT_EQ(inhabit, std::string(script) == "intro" ? 0 : 1) << script;
        EXPECT_EQ(view, 0) << script;
    }
}

}  // namespace
}  // namespace zelmora
