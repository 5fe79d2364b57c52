// Every script the game runs goes through the game's own command table without a single
// complaint: no unknown command, no argument the parser refuses, no missing type, mesh or
// handle, no command without an aircraft to act on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game_scripts.h"

namespace zelmora {
namespace {

// The lines a command prints when something in a script is wrong.
const char* const complaints[] = {"not understood", "Possible syntax", "not available",
                                  "Unable to create", "No aircraft", "No such waypoint",
                                  "Not recognized", "Not an aircraft", "Parser error", "Error",
                                  "WARNING", "could not"};

TEST(ScriptRun, EveryGameScriptRunsClean) {
    auto owned = testing::headlessGame();
    Zelmora& game = *owned;
    for (const char* script : testing::gameScripts) {
        SCOPED_TRACE(script);
        testing::CaptureStdout out;
        game.clearLevel();
        game.runScript(script);
        std::istringstream log(out.take());
        int echoed = 0;
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("- ", 0) == 0) {
                ++echoed;  // the script's own lines, echoed as they run
                continue;
            }
            for (const char* word : complaints) {
                EXPECT_EQ(line.find(word), std::string::npos) << line;
            }
        }
        EXPECT_GT(echoed, 3) << "the script did not run";
    }
    testing::CaptureStdout quiet;
    game.clearLevel();
}

}  // namespace
}  // namespace zelmora
