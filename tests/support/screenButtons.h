// Where the game's own screens put their buttons in a window of a given size, laid out by the
// same code in the test's process, without a window, and the click of a hand on the test display.
#pragma once

#include <memory>
#include <string>

namespace zelmora {
class State;
class Zelmora;
}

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

// Moves onto the place ("x y"), lets the hover register, then clicks as a hand does, holding
// the button a moment: the game reads the button once a frame. The action fires a tenth of a
// second after the release.
void clickAt(const std::string& place);

}  // namespace zelmora::testing
