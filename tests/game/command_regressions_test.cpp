// Command sequences that once broke the game, run as the command fuzzer runs its inputs: every
// line through the game's command table in a frame of its own, the dead removed after each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "flight/aircraft.h"
#include "flight/undercarriage.h"
#include "framework/parser.h"
#include "game_scripts.h"

namespace zelmora {
namespace {

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A main wheel carried over the world's edge alone went, but the undercarriage kept it: the
// next `position`, `ground` or `brakes_off` reached freed memory.
TEST(CommandRegressions, EverySequenceRunsFrameByFrameAndTheWorldStaysWhole) {
    auto owned = testing::headlessGame();
    Zelmora& game = *owned;
    {
        // The game opens on the title, whose fly-by has aircraft of its own.
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    const auto folder = testing::sourceDir() / "tests/game/regressions";
    int sequences = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++sequences;
        testing::CaptureStdout out;
        for (const std::string& line : splitTextLines(textOf(entry.path()))) {
            CommandArgs args;
            CommandEntry command = parseCommand(line, game.commands, args);
            game.runCommand(command.handler, args);
            game.simulate(0.02f);
            game.removeDead();
        }
        const std::string said = out.take();
        EXPECT_NE(said.find("(wheel) left the world"), std::string::npos) << said;
        ASSERT_EQ(liveAircraft().size(), 1u);
        for (const Entity* wheel : liveAircraft().front()->undercarriage->wheels)
            EXPECT_NE(Entity::registered(wheel->id), nullptr);
        EXPECT_TRUE(isFinite(liveAircraft().front()->position()));
        testing::CaptureStdout quiet;
        game.clearLevel();
    }
    EXPECT_GE(sequences, 2);
}

}  // namespace
}  // namespace zelmora
