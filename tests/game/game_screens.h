// The game on the real data without a window, started on its title screen, and the helpers the
// screen tests drive it with: buttons found by their text, clicks, frames and fades.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/button.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "game/zelmora.h"
#include "support/overlays.h"
#include "support/testing.h"

namespace zelmora::testing {

// Every horizontal menu's items, in tree order.
inline std::vector<std::string> menuTexts(Overlay& overlay) {
    std::vector<std::string> texts;
    if (auto* menu = dynamic_cast<HorizontalMenu*>(&overlay))
        for (const auto& button : menu->buttons) texts.push_back(button->text);
    for (const auto& child : overlay.children) {
        std::vector<std::string> more = menuTexts(*child);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    return texts;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The game's default window, one GUI unit a pixel, though none is opened.
            Screen window;
            window.set(640, 400, 0);
            CaptureStdout quiet;
            game.init(window);
        }
        mouseX = mouseY = -1000;
        leftButton = false;
        fadeFor(0.5f);
    }
    void TearDown() override {
        mouseX = mouseY = -1000;
        leftButton = false;
        clicksEnabled = true;
    }
    // A click as the button delivers it: its action with its text.
    void click(const std::string& text) { ASSERT_TRUE(clickButton(*game.view->gui, text)) << text; }
    // A click as the player makes it: the mouse onto the button, pressed and released over it,
    // and the frames of the button's delay, through the game's real-time update.
    void clickWithMouse(const Overlay& button) {
        const float x = static_cast<float>(toPixels(button.x + button.width / 2));
        const float y = static_cast<float>(toPixels(button.y + button.height / 2));
        for (bool down : {false, true, false}) {
            mouseX = x;
            mouseY = y;
            leftButton = down;
            fadeFor(1.0f / 64);
        }
        fadeFor(0.25f);
        mouseX = mouseY = -1000;
    }
    // Real frame time through the overlays and the fader, in steps exact in binary.
    void fadeFor(float seconds) {
        CaptureStdout quiet;
        for (float t = 0; t < seconds; t += 1.0f / 64) game.realTimeUpdate(1.0f / 64);
    }
    // One state update: the switch to a successor, or the current screen's update.
    void nextFrame(float t = 1.0f / 64) {
        CaptureStdout quiet;
        game.updateState(t);
    }
    template <class T>
    T* current() const {
        return dynamic_cast<T*>(game.state.get());
    }
    Button* button(const std::string& text) { return findButton(*game.view->gui, text); }
    Zelmora game;
};

}  // namespace zelmora::testing
