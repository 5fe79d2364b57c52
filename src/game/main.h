// The program: start-up, the frame loop and the shut-down.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/console.h"
#include "framework/game.h"

namespace zelmora {

class Zelmora;

// Runs the whole program and returns its exit status.
int runMain();

// What runs between start-up and shut-down: the main loop until the quit flag, or a scripted
// run of frames (the frame-time benchmark).
using Play = std::function<void(Zelmora& game, const Screen& screen)>;

// Start-up (libraries, settings, window, console, the game object), then `play`, then the
// shut-down in reverse order, also when an error escapes `play`.
int runGame(const Play& play);

// A long stall (loading, a dragged window) never feeds more than this into one frame.
inline constexpr float maxFrameTime = 0.1f;

float capFrameTime(float realDt);

// The timing and hook order of one frame, apart from the drawing on top and the buffer swap.
class FrameLoop {
public:
    FrameLoop(Game& game, uint64_t firstReading) : game(game), lastReading(firstReading) {}

    // State update, events, then real-time update, simulation, view and world drawing with the
    // frame time measured at `reading` (microseconds); returns the uncapped frame time.
    float update(uint64_t reading);
    // Hands the uncapped frame time to the counter, whose value the next frame shows.
    void finish(float realDt);

    Game& game;
    FPSCounterClass counter;
    uint64_t lastReading;
    // Time actually simulated in the previous frame.
    float simulated = 0.0f;
    // Told when the end of the frame starts and stops: "finish", the renderer drawing what
    // was handed to it after the world, then "swap", the picture reaching the window. Only a
    // measuring run sets it: the game's frames leave both to the swap.
    std::function<void(const char* step, bool starting)> swapProbe;
};

// One whole frame: the loop's update, the drawing on top, the frame-time counter and the buffer
// swap; returns the uncapped frame time in seconds.
float runFrame(FrameLoop& loop, const Screen& screen);
// The same with the stop watch read as `reading` (microseconds): a run of frames of fixed length.
float runFrame(FrameLoop& loop, const Screen& screen, uint64_t reading);

// The stop watch of the frame loop, in microseconds.
uint64_t stopWatchMicroseconds();

}  // namespace zelmora
