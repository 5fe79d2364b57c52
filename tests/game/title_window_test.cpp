// The real game binary clicked through its title screens with the mouse, as a player does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/button.h"
#include "framework/gui.h"
#include "framework/screen.h"
#include "game/zelmora.h"
#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::GameProcess;

// Where the game's own title screen puts its buttons in a 640 by 400 window: laid out here by
// the same code in this process, without a window.
class ButtonPlaces {
public:
    ButtonPlaces() {
        Screen window;
        window.set(640, 400, 0);
        testing::CaptureStdout quiet;
        game.init(window);
    }
    // The centre of the current screen's button with that text, in window pixels.
    std::string centre(const std::string& text) {
        Button* button = find(*game.view->gui, text);
        if (!button) return "0 0";
        const int x = toPixels(button->x + button->width / 2);
        const int y = toPixels(button->y + button->height / 2);
        return std::to_string(x) + " " + std::to_string(y);
    }
    // The same click in this process, so that the next screen's buttons are laid out.
    void follow(const std::string& text) {
        testing::CaptureStdout quiet;
        if (Button* button = find(*game.view->gui, text)) {
            ButtonAction action = button->action;
            action(button->text);
        }
        for (int i = 0; i < 64; ++i) game.realTimeUpdate(1.0f / 64);
        game.updateState(1.0f / 64);
    }

private:
    static Button* find(Overlay& overlay, const std::string& text) {
        if (auto* b = dynamic_cast<Button*>(&overlay); b && b->text == text) return b;
        for (const auto& child : overlay.children)
            if (Button* found = find(*child, text)) return found;
        return nullptr;
    }
    Zelmora game;
};

// Moves onto the button, lets the hover register, then clicks it as a hand does, holding the
// button a moment: the game reads the button once a frame. The action fires a tenth of a second
// after the release.
void clickAt(const std::string& place) {
    ASSERT_EQ(std::system(("xdotool mousemove " + place).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(std::system("xdotool mousedown 1 sleep 0.15 mouseup 1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(TitleWindow, ClickThroughTheTitleScreensAndQuit) {
    ButtonPlaces places;
    const std::string freeFlight = places.centre("Free flight");
    const std::string credits = places.centre("Credits");
    const std::string quit = places.centre("Quit");
    places.follow("Free flight");
    const std::string meteor = places.centre("Meteor");
    places.follow("(go back)");
    places.follow("Credits");
    const std::string back = places.centre("(go back)");

    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    GameProcess game(dir);
    ASSERT_TRUE(game.waitForLog("Finished loading resource meteor")) << dir.read("stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(std::system(("import -window root -crop 640x400+0+0 +repage " + (testing::runDir() / "title_screen.png").string())
                              .c_str()),
              0);

    clickAt(freeFlight);
    clickAt(meteor);
    // The free flight runs the Meteor's script; Escape pauses it and a second Escape leaves
    // through the fade for the title screen, with a fresh fly-by.
    ASSERT_TRUE(game.waitForLog("Running script Meteorflight\r\n")) << dir.read("log.txt");
    ASSERT_TRUE(game.waitForLog("- inhabit\r\n")) << dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return count(dir.read("log.txt"), "Running script intro\r\n") == 2; }))
        << dir.read("log.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    clickAt(credits);
    clickAt(back);
    clickAt(quit);
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("log.txt");
    // The run went back to the title once from the flight, and the credits came back to the
    // same fly-by.
    EXPECT_EQ(count(dir.read("log.txt"), "Running script intro\r\n"), 2u);
    EXPECT_EQ(count(dir.read("log.txt"), "Running script Meteorflight\r\n"), 1u);
}

}  // namespace
}  // namespace zelmora
