// GUI space, mouse and click switch put back to a known state for every overlay test, and the
// mouse driven as the input module would leave it after a frame's events.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/font.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "support/testing.h"

namespace zelmora::testing {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWindow(640, 400);
        mouseX = mouseY = -1000;
        leftButton = false;
        clicksEnabled = true;
    }
    void TearDown() override {
        shutdownFonts();
        setWindow(640, 400);
        clicksEnabled = true;
        leftButton = false;
    }

    static void setWindow(int32_t width, int32_t height, float aspect = 0.0f) {
        Screen window;
        window.set(width, height, aspect);
        initGui(window);
    }
    // The mouse at a window pixel (y down), with the left button as given.
    static void mouseAt(float x, float y, bool left = false) {
        mouseX = x;
        mouseY = y;
        leftButton = left;
    }
    // The game's own menu font, at a size in whole pixels.
    static Font& menuFont(int pixels = 20) {
        return *getFontAtPath((runDir() / "fonts/PetitaMedium.ttf").string(), 32, 128, pixels);
    }
};

}  // namespace zelmora::testing
