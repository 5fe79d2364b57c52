// Where the game's own screens put their buttons in a window of a given size, laid out by the
// same code in the test's process, without a window, and the click of a hand on the test display.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "framework/gui.h"
#include "framework/screen.h"
#include "game/state.h"
#include "game/zelmora.h"
#include "support/gameProcess.h"
#include "support/overlays.h"
#include "support/testing.h"

namespace zelmora::testing {

class ButtonPlaces {
public:
    ButtonPlaces(int width = 640, int height = 400);
    ~ButtonPlaces();
    // The centre of the current screen's button with that text, in window pixels ("x y").
    std::string centre(const std::string& text);
    // The same click in this process, so that the next screen's buttons are laid out.
    void follow(const std::string& text);
    // A screen made here directly, for its buttons' places.
    void show(std::unique_ptr<State> screen);

private:
    std::unique_ptr<Zelmora> game;
};

// Waits, after something was done on the test display (a move, a press, a release of the
// mouse), until the game has taken it in: the game reads the mouse once a frame, before it
// takes the window's events, so on a screen that moves the third new picture comes from a frame
// that has read it. A still screen (a chalk board) shows only the game's answer, a button's
// colour, and then holds still: `quiet` of that ends the wait too, as it does on a screen that
// shows nothing new at all. At least `changes` new pictures are awaited, and at least `atLeast`
// passes. However slowly the frames come, the wait is for them, never for the wall clock alone.
void waitForFrames(int changes, std::chrono::milliseconds atLeast,
                   std::chrono::milliseconds quiet = std::chrono::milliseconds(2500));

// Moves onto the place ("x y") and clicks as a hand does: the button held down until the game
// has seen it pressed, let go, and then the frames of the button's delay (its action fires a
// tenth of a second of frame time after the release) and of the change of screen it asks for.
// A click lost to a slow frame would lead a play-through astray.
void clickAt(const std::string& place);

inline ButtonPlaces::ButtonPlaces(int width, int height) : game(std::make_unique<Zelmora>()) {
    Screen window;
    window.set(width, height, 0);
    CaptureStdout quiet;
    game->init(window);
}

inline ButtonPlaces::~ButtonPlaces() = default;

inline std::string ButtonPlaces::centre(const std::string& text) {
    Button* button = findButton(*game->view->gui, text);
    EXPECT_NE(button, nullptr) << text;
    if (!button) return "0 0";
    const int x = toPixels(button->x + button->width / 2);
    const int y = toPixels(button->y + button->height / 2);
    return std::to_string(x) + " " + std::to_string(y);
}

inline void ButtonPlaces::follow(const std::string& text) {
    CaptureStdout quiet;
    clickButton(*game->view->gui, text);
    // Two seconds: every fade of a screen change is over.
    for (int i = 0; i < 128; ++i) game->realTimeUpdate(1.0f / 64);
    game->updateState(1.0f / 64);
}

inline void ButtonPlaces::show(std::unique_ptr<State> screen) {
    CaptureStdout quiet;
    game->state = std::move(screen);
    game->state->init(*game);
}

inline void waitForFrames(int changes, std::chrono::milliseconds atLeast, std::chrono::milliseconds quiet) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::string last = screenDigest();
    auto stillSince = start;
    for (int seen = 0;;) {
        const auto now = clock::now();
        if (now - start >= atLeast && (seen >= changes || now - stillSince >= quiet)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string digest = screenDigest();
        if (digest != last) {
            last = std::move(digest);
            stillSince = clock::now();
            ++seen;
        }
    }
}

inline void clickAt(const std::string& place) {
    using std::chrono::milliseconds;
    ASSERT_EQ(std::system(("xdotool mousemove " + place + " mousedown 1").c_str()), 0);
    waitForFrames(3, milliseconds(300));
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    // The release read, then a tenth of a second of frame time for the action (a single frame
    // when they are slow; the floor when they are fast), and a frame for the screen it asks for.
    waitForFrames(5, milliseconds(600));
}

}  // namespace zelmora::testing
