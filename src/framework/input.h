// Turns the window library's events and mouse state into calls on the game object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/console.h"
#include "framework/game.h"

namespace zelmora {

// Written by updateMouse once per frame.
inline float mouseX = 0.0f;
inline float mouseY = 0.0f;
inline float mouseDX = 0.0f;
inline float mouseDY = 0.0f;
inline bool leftButton = false;
inline bool rightButton = false;
// +1 per wheel step up, -1 per step down, this frame.
inline int32_t wheelSteps = 0;
// When set, the next non-zero relative motion is thrown away (the jump of a hidden cursor).
inline bool ignoreNextMotion = true;

// The mouse as one reading gives it: the pointer in window pixels, its motion since the last
// reading, and the buttons held.
struct MouseReading {
    int32_t x = 0, y = 0;
    int32_t dx = 0, dy = 0;
    bool left = false, right = false;
};
// Where updateMouse takes its reading: the window library's mouse state unless a source is put
// here. Events pushed into the window library's queue never move that state, so a test that
// flies as a player does moves its mouse through this.
inline std::function<MouseReading()> mouseSource;

// Every entry bound to the key fires, in list order; true when any matched.
bool dispatchPress(const KeyCommands& commands, int32_t key);
bool dispatchRelease(const KeyCommands& commands, int32_t key);
bool dispatchConsoleKey(Game& game, const std::vector<ConsoleKey>& table, int32_t key);

void updateMouse();
// Whether the key (the window library's key code) is down now; false for codes it does not know.
[[nodiscard]] bool keyHeld(int32_t key);
// Mouse first, then every pending event, then the screen's mouse handling unless the console
// is open.
void processEvents(Game& game, float t);

}  // namespace zelmora
