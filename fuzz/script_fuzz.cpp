#include <cstdint>
#include <string>

#include "game_fuzzing.h"

// The input is a script, run by name like every script of the game (it may run itself).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelmora::Zelmora& game = zelmora::fuzzing::fuzzedGame();
    zelmora::fuzzing::writeFile("scripts/fuzzed.txt",
                                std::string(reinterpret_cast<const char*>(data), size));
    game.runScript("fuzzed");
    zelmora::fuzzing::flyAndCheck(game);
    return 0;
}
