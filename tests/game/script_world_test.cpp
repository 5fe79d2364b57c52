// The worlds the scripts build hold together once they run: for the first 20 s of each, under
// the game's own physics and pilots, no aircraft is lost, falls towards the cloud sea or flies
// apart, the aircraft set down on the runway stays standing there with its brakes on, and the
// last aircraft a flying script made (the player's, or the fly-by's airship) keeps flying.
#include <gtest/gtest.h>

#include <string>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "game/consoleCommands.h"
#include "game_scripts.h"

namespace zelmora {
namespace {

TEST(ScriptWorld, EveryScriptedWorldHoldsTogetherForItsFirstSeconds) {
    auto owned = testing::headlessGame();
    Zelmora& game = *owned;
    for (const char* script : testing::gameScripts) {
        SCOPED_TRACE(script);
        const bool freeFlight = std::string(script).find("flight") != std::string::npos;
        Aircraft* player = nullptr;
        vector start;
        size_t count = 0;
        {
            // Quiet only round the game's own output: the test's failures print here too.
            testing::CaptureStdout quiet;
            game.clearLevel();
            game.runScript(script);
            player = currentAircraft();
            if (player) {
                start = player->position();
                count = liveAircraft().size();
                for (float t = 0; t < 20; t += 1.0f / 50) {
                    game.simulate(1.0f / 50);
                    game.removeDead();
                }
            }
        }
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(liveAircraft().size(), count) << "an aircraft was lost";
        EXPECT_TRUE(destroyedAircraft().empty());
        for (Aircraft* a : liveAircraft()) {
            SCOPED_TRACE(a->name);
            ASSERT_TRUE(isFinite(a->position()));
            EXPECT_GT(a->position().y, -300) << "sinking towards the cloud sea";
        }
        if (freeFlight) {
            EXPECT_LT(length(player->position() - start), 1.0f) << "does not stand still on its brakes";
        } else {
            EXPECT_GT(player->forwardSpeed(), 0.5f * player->resource->cruiseSpeed) << "not flying";
        }
    }
    testing::CaptureStdout quiet;
    game.clearLevel();
}

}  // namespace
}  // namespace zelmora
