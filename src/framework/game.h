// The base of the one game object: the hooks the main loop calls every frame, and the pause,
// console and quit switches the framework implements itself.
#pragma once

#include <functional>
#include <vector>

#include "framework/parser.h"
#include "framework/screen.h"

namespace zelmora {

// One key binding of a screen; either callback may be empty.
struct KeyCommand {
    int32_t key = 0;
    std::function<void()> onPress;
    std::function<void()> onRelease;
};

using KeyCommands = std::vector<KeyCommand>;

// Gives memory that nothing references any more back to the system. Runs only at the points
// that ask for it (start-up, pause, unpause, level clear, mission start, shut-down), never in
// the middle of play.
void reclaimMemory();
// How often reclaimMemory has run, for the tests of those points.
int reclamationCount();

// A quit signal (SIGINT, SIGTERM) was received. Safe to call from the signal handler; the frame
// loop turns it into the quit flag, and a running script stops at its next line.
void noteQuitSignal();
[[nodiscard]] bool quitSignalled();

class Game {
public:
    virtual ~Game() = default;

    bool quitting = false;
    // While set the main loop simulates with a time step of 0.
    bool paused = false;
    // Console drawn; keys go to it.
    bool consoleOpen = false;
    bool freeCamera = false;
    bool showFrameTime = false;
    // Mean frame time in milliseconds, written each frame by the main loop.
    float frameTime = 1.0f;
    CommandTable commands;

    virtual void init(Screen screen);
    // Returns the time actually simulated.
    virtual float simulate(float dt);
    virtual void physicsStep(float step);
    virtual void updateState(float t);
    virtual void updateView(float t);
    virtual void realTimeUpdate(float dt);
    virtual void draw();
    // Frees the entities that died this frame; the main loop calls it after drawing.
    virtual void removeDead();
    virtual void handleMouse(float t);
    // A copy, fetched anew for every key event, so a handler may change the bindings.
    virtual KeyCommands keyCommands();
    // Runs one handler with this game and the arguments as its context.
    virtual void runCommand(CommandHandler handler, CommandArgs args);
    virtual void pause();
    virtual void unpause();
    virtual void togglePause();
    virtual void openConsole();
    virtual void quit();
    // The quit flag, or a quit signal that the frame loop has not seen yet: long work within a
    // frame (a script) stops at the next point where it may.
    [[nodiscard]] bool quitRequested() const;
};

}  // namespace zelmora
