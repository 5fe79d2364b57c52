#include "support/screenButtons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/button.h"
#include "framework/gui.h"
#include "framework/screen.h"
#include "game/zelmora.h"
#include "support/testing.h"

namespace zelmora::testing {

namespace {

Button* find(Overlay& overlay, const std::string& text) {
    if (auto* b = dynamic_cast<Button*>(&overlay); b && b->text == text) return b;
    for (const auto& child : overlay.children)
        if (Button* found = find(*child, text)) return found;
    return nullptr;
}

}  // namespace

ButtonPlaces::ButtonPlaces(int width, int height) : game(std::make_unique<Zelmora>()) {
    Screen window;
    window.set(width, height, 0);
    CaptureStdout quiet;
    game->init(window);
}

ButtonPlaces::~ButtonPlaces() = default;

std::string ButtonPlaces::centre(const std::string& text) {
    Button* button = find(*game->view->gui, text);
    if (!button) return "0 0";
    const int x = toPixels(button->x + button->width / 2);
    const int y = toPixels(button->y + button->height / 2);
    return std::to_string(x) + " " + std::to_string(y);
}

void ButtonPlaces::follow(const std::string& text) {
    CaptureStdout quiet;
    if (Button* button = find(*game->view->gui, text)) {
        ButtonAction action = button->action;
        action(button->text);
    }
    for (int i = 0; i < 64; ++i) game->realTimeUpdate(1.0f / 64);
    game->updateState(1.0f / 64);
}

void clickAt(const std::string& place) {
    ASSERT_EQ(std::system(("xdotool mousemove " + place).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(std::system("xdotool mousedown 1 sleep 0.15 mouseup 1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
}

}  // namespace zelmora::testing
