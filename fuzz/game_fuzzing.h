// The game object the command and script fuzz targets drive: made once, without a window, and
// cleared after every input so that memory stays flat over millions of runs.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

#include "flight/aircraft.h"
#include "framework/parser.h"
#include "framework/utils.h"
#include "fuzzing.h"
#include "game/zelmora.h"

namespace zelmora::fuzzing {

inline Zelmora& fuzzedGame() {
    static Zelmora* game = [] {
        enterScratchDirectoryWithData();
        seedRandom(1);
        auto* g = new Zelmora();
        g->init(Screen());
        return g;
    }();
    return *game;
}

// One line as the console runs it.
inline void runLine(Zelmora& game, const std::string& line) {
    CommandArgs args;
    CommandEntry entry = parseCommand(line, game.commands, args);
    game.runCommand(entry.handler, args);
}

// One frame as the game runs it, the drawing left out: the simulation, then the removal of the
// dead.
inline void runFrame(Zelmora& game) {
    game.simulate(0.02f);
    game.removeDead();
}

// A short flight after the commands: whatever they did, nothing in the world may turn NaN.
inline void flyAndCheck(Zelmora& game) {
    game.paused = false;
    for (int frame = 0; frame < 5; ++frame) runFrame(game);
    for (Aircraft* aircraft : liveAircraft())
        if (!isFinite(aircraft->position()) || !isFinite(aircraft->velocity())) std::abort();
    game.clearLevel();
    game.quitting = false;
}

}  // namespace zelmora::fuzzing
