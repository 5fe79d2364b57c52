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
