// The three screens over the title fly-by: the title screen with the game's name, its menu and
// the title music; the aircraft choice of free flight; and the credits. Each leaves through the
// main fader, whose completion action takes the next step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/button.h"
#include "game/state.h"

namespace zelmora {


// One item of a screen's menu in order, and the screen a click on it leads to.
struct MenuItem {
    std::string text;
    std::string leadsTo;  // the class of the screen that follows; "" when none
};

// The title screen's five items, in order.
[[nodiscard]] const std::vector<MenuItem>& titleMenuItems();
// The aircraft labels of free flight, in order.
[[nodiscard]] const std::vector<std::string>& freeFlightAircraft();
// The command script a free flight in that aircraft runs: "Meteor" flies "Meteorflight".
[[nodiscard]] std::string flightScriptFor(const std::string& label);
// Four paragraphs, fourteen lines.
[[nodiscard]] const std::string& creditsText();

// What the three screens share: the fly-by kept flying, and fades that never act on a screen
// that is gone or start a second change of screen.
class MenuScreen : public State {
public:
    void update(float t) override;

protected:
    // A menu in the screen's style, filled with the items, centred and added at (x, y).
    HorizontalMenu& addMenu(Font& font, const std::vector<std::pair<std::string, ButtonAction>>& items,
                            float x, float y);
    // The successor, unless a change of screen is already under way.
    void changeTo(std::unique_ptr<State> successor);
};

class MainMenuState : public MenuScreen {
public:
    void setup() override;
    void update(float t) override;
    void onEscape() override;
    virtual void chooseHowToFly(const std::string& text);
    virtual void steadyIntro();
    virtual void chooseFreeFlight(const std::string& text);
    virtual void chooseMissions(const std::string& text);
    virtual void chooseCredits(const std::string& text);
    virtual void chooseQuit(const std::string& text);
    virtual void doQuit();

    // Owned by the overlay tree; null once the tree is emptied.
    HorizontalMenu* menu = nullptr;
    bool howToFlyChosen = false;
};

class FreeFlightMenuState : public MenuScreen {
public:
    void setup() override;
    void onEscape() override;
    virtual void chooseAircraft(const std::string& label);
    virtual void startFlight();
    virtual void goBack(const std::string& text);

    std::string chosenAircraft;
};

class CreditsState : public MenuScreen {
public:
    void setup() override;
    void onEscape() override;
    virtual void goBack(const std::string& text);
};

}  // namespace zelmora
