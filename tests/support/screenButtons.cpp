#include "support/screenButtons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/gui.h"
#include "framework/screen.h"
#include "game/zelmora.h"
#include "support/overlays.h"
#include "support/testing.h"

namespace zelmora::testing {

ButtonPlaces::ButtonPlaces(int width, int height) : game(std::make_unique<Zelmora>()) {
    Screen window;
    window.set(width, height, 0);
    CaptureStdout quiet;
    game->init(window);
}

ButtonPlaces::~ButtonPlaces() = default;

std::string ButtonPlaces::centre(const std::string& text) {
    Button* button = findButton(*game->view->gui, text);
    EXPECT_NE(button, nullptr) << text;
    if (!button) return "0 0";
    const int x = toPixels(button->x + button->width / 2);
    const int y = toPixels(button->y + button->height / 2);
    return std::to_string(x) + " " + std::to_string(y);
}

void ButtonPlaces::follow(const std::string& text) {
    CaptureStdout quiet;
    clickButton(*game->view->gui, text);
    // Two seconds: every fade of a screen change is over.
    for (int i = 0; i < 128; ++i) game->realTimeUpdate(1.0f / 64);
    game->updateState(1.0f / 64);
}

void ButtonPlaces::show(std::unique_ptr<State> screen) {
    CaptureStdout quiet;
    game->state = std::move(screen);
    game->state->init(*game);
}

void clickAt(const std::string& place) {
    ASSERT_EQ(std::system(("xdotool mousemove " + place).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(std::system("xdotool mousedown 1 sleep 0.15 mouseup 1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
}

}  // namespace zelmora::testing
