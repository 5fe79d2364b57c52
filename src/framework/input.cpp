#include "framework/input.h"

#include <SDL/SDL.h>

namespace zelmora {

namespace {

// The callback is copied first: it may replace the very list it came from.
void runCallback(std::function<void()> callback) {
    if (callback) callback();
}

bool dispatch(const KeyCommands& commands, int32_t key,
              std::function<void()> KeyCommand::*callback) {
    bool matched = false;
    for (const KeyCommand& command : commands) {
        if (command.key != key) continue;
        matched = true;
        runCallback(command.*callback);
    }
    return matched;
}

// Shift and Backquote type "~", a character the console does not take: the press is dropped
// instead of closing the console as a plain Backquote does.
bool typesTilde(const SDL_keysym& keysym) {
    return keysym.sym == SDLK_BACKQUOTE && (keysym.unicode & 0xff) == '~';
}

void handleKeyDown(Game& game, const SDL_keysym& keysym) {
    if (game.consoleOpen) {
        if (typesTilde(keysym)) return;
        if (!dispatchConsoleKey(game, consoleKeys, keysym.sym)) typeChar(keysym.unicode);
    } else {
        dispatchPress(game.keyCommands(), keysym.sym);
    }
}

void handleKeyUp(Game& game, const SDL_keysym& keysym) {
    if (!game.consoleOpen) dispatchRelease(game.keyCommands(), keysym.sym);
}

void handleButtonDown(const SDL_MouseButtonEvent& button) {
    if (button.button == SDL_BUTTON_WHEELUP) ++wheelSteps;
    if (button.button == SDL_BUTTON_WHEELDOWN) --wheelSteps;
}

}  // namespace

bool dispatchPress(const KeyCommands& commands, int32_t key) {
    return dispatch(commands, key, &KeyCommand::onPress);
}

bool dispatchRelease(const KeyCommands& commands, int32_t key) {
    return dispatch(commands, key, &KeyCommand::onRelease);
}

bool dispatchConsoleKey(Game& game, const std::vector<ConsoleKey>& table, int32_t key) {
    bool matched = false;
    for (const ConsoleKey& entry : table) {
        if (entry.key != key) continue;
        matched = true;
        entry.onPress(game);
    }
    return matched;
}

namespace {

MouseReading readWindowMouse() {
    MouseReading reading;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    int dx = 0, dy = 0;
    const Uint8 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    reading.x = x;
    reading.y = y;
    reading.dx = dx;
    reading.dy = dy;
    reading.left = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    reading.right = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
    return reading;
}

}  // namespace

void updateMouse() {
    MouseReading reading = mouseSource ? mouseSource() : readWindowMouse();
    mouseX = static_cast<float>(reading.x);
    mouseY = static_cast<float>(reading.y);
    if (ignoreNextMotion && (reading.dx != 0 || reading.dy != 0)) {
        reading.dx = reading.dy = 0;
        ignoreNextMotion = false;
    }
    mouseDX = static_cast<float>(reading.dx);
    mouseDY = static_cast<float>(reading.dy);
    leftButton = reading.left;
    rightButton = reading.right;
    wheelSteps = 0;
}

bool keyHeld(int32_t key) {
    int count = 0;
    const Uint8* state = SDL_GetKeyState(&count);
    return state && key >= 0 && key < count && state[key] != 0;
}

void processEvents(Game& game, float t) {
    updateMouse();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN: handleKeyDown(game, event.key.keysym); break;
            case SDL_KEYUP: handleKeyUp(game, event.key.keysym); break;
            case SDL_MOUSEBUTTONDOWN: handleButtonDown(event.button); break;
            // Closing the window does not end the game, by design.
            default: break;
        }
    }
    if (!game.consoleOpen) game.handleMouse(t);
}

}  // namespace zelmora
