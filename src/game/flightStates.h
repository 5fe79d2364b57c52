// The screen of a flight: free flight, and through `MissionState` every mission flight. It builds
// the in-flight texts and panels, binds the flight keys, runs the flight's script, keeps the texts
// in step with the game each frame and hands the mouse to mouse flying and the camera look.
// Escape pauses first and leaves on the second press.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/state.h"

namespace zelmora {

class Aircraft;
class AI;
class Overlay;
class Radio;
class TextOverlay;

class FlightState : public State {
public:
    // The script (`State.script`) is set by whoever makes the screen, before it starts.
    FlightState() = default;
    explicit FlightState(std::string scriptName);

    void setup() override;
    void handleMouse(float t) override;
    void update(float t) override;
    void onEscape() override;
    void onPauseKey() override;
    void runTypedScript(const std::string& name) override;

    // The key actions, bound by bindFlightKeys. Each that needs the player's aircraft does
    // nothing when the player has none.
    virtual void bindFlightKeys();
    virtual void triggerLightning();
    virtual void showWingmanCommands();
    virtual void orderFormation();
    virtual void orderWait();
    virtual void orderAttackMyTarget();
    virtual void startCannon();
    virtual void stopCannon();
    virtual void fireRockets();
    virtual void toggleUndercarriage();
    virtual void brakesOn();
    virtual void brakesOff();
    virtual void toggleAutopilot();
    // F1: no page, the mouse page, the key page, and round again.
    virtual void cycleHelp();
    // At the end of the leaving fade: the title screen follows. A mission's screen goes to its
    // debriefing instead.
    virtual void returnToMenu();
    virtual void nextTarget();
    virtual void previousTarget();
    virtual void tabPressed();
    virtual void tabReleased();
    virtual void toggleHook();
    virtual void cockpitViewOn();
    virtual void cockpitViewOff();
    virtual void gunsightViewOn();
    virtual void gunsightViewOff();
    virtual void toggleViewLock();
    virtual void toggleForces();
    virtual void toggleOverlays();
    virtual void raiseAircraft();
    virtual void lowerAircraft();
    virtual void movePlaneLeft();
    virtual void movePlaneRight();
    virtual void movePlaneForward();
    virtual void movePlaneBack();
    // "left", "right", "forward" or "back" by 50 m along the scene camera's axes; only in the
    // console's free-camera mode.
    virtual void movePlane(const std::string& direction);
    virtual void togglePlaneVisible();

    // The player's aircraft while it is about; null without one.
    [[nodiscard]] Aircraft* playerAircraft() const;
    // Whether the player's aircraft's own pilot is flying it on the autopilot: read from the
    // pilot, so that a change of aircraft or of orders never leaves the key backwards.
    [[nodiscard]] bool autopilotEngaged() const;

    // The overlays are owned by the overlay tree; these handles keep them for the screen.
    std::shared_ptr<TextOverlay> pauseText;
    std::shared_ptr<TextOverlay> helpPrompt;
    std::shared_ptr<TextOverlay> targetPanel;
    std::shared_ptr<TextOverlay> wingmanPanel;
    std::shared_ptr<TextOverlay> viewFreeText;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<Overlay> mouseHelp;
    std::shared_ptr<Overlay> keyHelp;
    // 0 no help page, 1 the mouse page, 2 the key page.
    int helpPage = 0;
    // Kept in step with the pilot every frame (autopilotEngaged).
    bool autopilotOn = false;

protected:
    // The main fader goes to black over 0.5 s, then returnToMenu; a second call while it runs
    // starts nothing new.
    void leaveThroughFade();
};

// One flight key: its code (the window library's), and the actions of press and release.
struct FlightKey {
    int32_t code;
    void (FlightState::*onPress)();
    void (FlightState::*onRelease)();
};
// The flight keys in binding order, after the five keys every screen has.
[[nodiscard]] const std::vector<FlightKey>& flightKeys();

}  // namespace zelmora
