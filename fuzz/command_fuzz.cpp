#include <cstdint>
#include <string>

#include "framework/parser.h"
#include "framework/utils.h"
#include "game_fuzzing.h"

// Every line of the input runs through the game's full command table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelmora::Zelmora& game = zelmora::fuzzing::fuzzedGame();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : zelmora::splitTextLines(text)) {
        zelmora::CommandArgs args;
        zelmora::CommandEntry entry = zelmora::parseCommand(line, game.commands, args);
        game.runCommand(entry.handler, args);
    }
    zelmora::fuzzing::flyAndCheck(game);
    return 0;
}
