// Turns the window library's events and mouse state into calls on the game object.
#pragma once

#include <cstdint>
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
