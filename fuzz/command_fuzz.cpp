#include <cstdint>
#include <string>

#include "framework/parser.h"
#include "framework/utils.h"
#include "game_fuzzing.h"

// Every line of the input runs through the game's full command table in a frame of its own, as
// lines typed into the console do: what one line leaves behind (an entity that died, a part that
// went) meets the next line only after the frame has removed the dead.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelmora::Zelmora& game = zelmora::fuzzing::fuzzedGame();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : zelmora::splitTextLines(text)) {
        zelmora::fuzzing::runLine(game, line);
        zelmora::fuzzing::runFrame(game);
    }
    zelmora::fuzzing::flyAndCheck(game);
    return 0;
}
