/*
 * Turns keys, mouse movement and frame updates into calls on the player, the player's aircraft and
 * the scene. setup builds the overlays, binds the keys and runs the script last; update then uses
 * those overlays without null tests, so setup has to come first. Key actions are reached through
 * the table of member pointers and look the aircraft up afresh on each press. Little state is kept
 * here: the view flags live in the scene and the pause in the game, while helpPage links cycleHelp
 * to update, and `leaving` links the fade to the pause key.
 */
#include "game/flightStates.h"

#include <SDL/SDL.h>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "framework/camera.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/helpScreens.h"
#include "game/menuStates.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/flightManager.h"
#include "pilots/mouse.h"
#include "pilots/player.h"
#include "pilots/radio.h"
#include "pilots/targetManager.h"
#include "presentation/lightning.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "presentation/view.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

namespace {

constexpr Colour faintBlack{0, 0, 0, 0.4f};
constexpr Colour panelBlack{0, 0, 0, 0.9f};
constexpr Colour opaqueBlack{0, 0, 0, 1};
constexpr float leavingFadeSeconds = 0.5f;
// The raise and lower keys jump the aircraft this far, metres.
constexpr float jumpHeight = 500.0f;
// The free camera's cursor keys move the aircraft this far, metres.
constexpr float moveStep = 50.0f;
// A lightning strike on the key t lands between these distances, metres.
constexpr float strikeNear = 20000.0f;
constexpr float strikeFar = 40000.0f;

const char* const showControls = "F1 - show controls";
const char* const moreControls = "F1 - more controls";
const char* const hideControls = "F1 - hide controls";

// Text added with its bottom-left corner at (x, y).
std::shared_ptr<TextOverlay> addCornerText(Overlay& root, const char* text, float x, float y) {
    auto overlay = TextOverlay::create(text, *textFont);
    overlay->setOrigin(0, overlay->height);
    overlay->colour = faintBlack;
    root.add(overlay, x, y);
    return overlay;
}

// The box starts empty and is 200 by 123. It is created with "wrap" and then takes the caller's
// format, so the wingman panel ends up with "right". update hands both panels to their managers
// each frame.
std::shared_ptr<TextOverlay> addPanel(Overlay& root, const char* format, float x, float y) {
    auto panel = TextOverlay::createSized(200, 123, "", *smallFont, "wrap");
    panel->format = format;
    panel->colour = panelBlack;
    root.add(panel, x, y);
    return panel;
}

}  // namespace

// The table is built once, on the first call, and every later call returns the same vector. A null
// second action means that letting the key go does nothing. P and R share one handler, so either
// key both pauses and resumes.
const std::vector<FlightKey>& flightKeys() {
    using F = FlightState;
    static const std::vector<FlightKey> keys{
        {SDLK_LCTRL, &F::startCannon, &F::stopCannon},
        {SDLK_c, &F::fireRockets, nullptr},
        {SDLK_g, &F::toggleUndercarriage, nullptr},
        {SDLK_b, &F::brakesOn, &F::brakesOff},
        {SDLK_RETURN, &F::toggleAutopilot, nullptr},
        {SDLK_q, &F::nextTarget, nullptr},
        {SDLK_a, &F::previousTarget, nullptr},
        {SDLK_TAB, &F::tabPressed, &F::tabReleased},
        {SDLK_w, &F::showWingmanCommands, nullptr},
        {SDLK_1, &F::orderFormation, nullptr},
        {SDLK_2, &F::orderWait, nullptr},
        {SDLK_3, &F::orderAttackMyTarget, nullptr},
        {SDLK_h, &F::toggleHook, nullptr},
        {SDLK_SPACE, &F::cockpitViewOn, &F::cockpitViewOff},
        {SDLK_LSHIFT, &F::toggleViewLock, nullptr},
        {SDLK_LALT, &F::gunsightViewOn, &F::gunsightViewOff},
        {SDLK_d, &F::toggleForces, nullptr},
        {SDLK_o, &F::toggleOverlays, nullptr},
        {SDLK_RIGHTBRACKET, &F::raiseAircraft, nullptr},
        {SDLK_LEFTBRACKET, &F::lowerAircraft, nullptr},
        {SDLK_LEFT, &F::movePlaneLeft, nullptr},
        {SDLK_RIGHT, &F::movePlaneRight, nullptr},
        {SDLK_UP, &F::movePlaneForward, nullptr},
        {SDLK_DOWN, &F::movePlaneBack, nullptr},
        {SDLK_p, &F::onPauseKey, nullptr},
        {SDLK_r, &F::onPauseKey, nullptr},
        {SDLK_F1, &F::cycleHelp, nullptr},
        {SDLK_t, &F::triggerLightning, nullptr},
        {SDLK_i, &F::togglePlaneVisible, nullptr},
    };
    return keys;
}

// Only stores the name; the script runs at the end of setup.
FlightState::FlightState(std::string scriptName) { script = std::move(scriptName); }

void FlightState::setup() {
    State::setup();
    Overlay& root = *game->view->gui;
    root.dispose();
    // The pause notice and the help prompt share one spot and are never shown together.
    pauseText = addCornerText(root, "Paused - press Esc to quit", guiFullLeft + 10, guiBottom - 10);
    pauseText->visible = false;
    helpPrompt = addCornerText(root, showControls, guiFullLeft + 10, guiBottom - 10);
    mouseHelp = createMouseHelp();
    keyHelp = createKeyHelp();
    // Both pages sit at the same place and start hidden, which matches helpPage 0; cycleHelp shows
    // at most one of them.
    for (const auto& page : {mouseHelp, keyHelp}) {
        page->visible = false;
        root.add(page, guiLeft + 25, guiTop + 10);
    }
    viewFreeText = TextOverlay::createSized(100, 100, "View free", *textFont, "wrap");
    viewFreeText->colour = {0, 0, 0, 0.75f};
    viewFreeText->visible = false;
    root.add(viewFreeText, guiFullRight - 80, guiTop + 10);
    radio = Radio::create(centreColumnWidth, 200, *smallFont);
    root.add(radio, guiFullLeft + 20, guiTop + 10);
    targetPanel = addPanel(root, "wrap", guiFullRight - leftMarginCentre - 122, guiTop + 285);
    wingmanPanel = addPanel(root, "right", leftMarginCentre, guiTop + 285);
    hideCursor();
    bindFlightKeys();
    // The flight's world exists only from here on.
    if (!script.empty()) game->runScript(script);
}

// Runs the named script at once and leaves `script` as it was.
void FlightState::runTypedScript(const std::string& name) { game->runScript(name); }

// The actions are virtual, and a call through a member pointer still dispatches virtually, so a
// derived screen that overrides an action gets its own version without changing the table.
void FlightState::bindFlightKeys() {
    for (const FlightKey& key : flightKeys()) {
        // Copied into locals so that the lambdas hold the pointers by value instead of referring
        // to the loop's table entry.
        auto press = key.onPress;
        auto release = key.onRelease;
        bindKey(key.code, [this, press] { (this->*press)(); },
                release ? std::function<void()>([this, release] { (this->*release)(); }) : nullptr);
    }
}

void FlightState::update(float) {
    // These two flags are always opposite, which keeps the notice and the prompt from overlapping
    // in their shared corner.
    pauseText->visible = game->paused;
    helpPrompt->visible = !game->paused;
    Scene& scene = *game->view->scene;
    viewFreeText->visible = !scene.lockTarget;
    // The radio text gives way to either help page and returns when helpPage is back at 0.
    radio->visible = helpPage == 0;
    Player& player = *game->player;
    player.targetManager->updateInfo(*targetPanel);
    player.flightManager->updatePanel(*wingmanPanel);
    // The panels dim with black-out and red-out.
    targetPanel->colour.a = visibility * 0.9f;
    // Full visibility of 1 gives 0.9, the alpha of panelBlack; 0.5 gives 0.45.
    wingmanPanel->colour.a = visibility * 0.9f;
    autopilotOn = autopilotEngaged();
}

void FlightState::handleMouse(float t) {
    Scene& scene = *game->view->scene;
    // The camera look comes before the pause test, so the view can still be turned while the game
    // is paused.
    mouseLook(scene.camera.get(), t);
    if (game->paused) return;
    // While the right button turns the external camera, the mouse does not fly the aircraft.
    if (!rightButton || scene.cockpitView) mouseFly(*game->player, t);
}

// The test is on the game's pause, not on an earlier Escape: after a pause with P, a single Escape
// leaves. During the leaving fade the game is still paused, so further presses reach
// leaveThroughFade, which ignores them.
void FlightState::onEscape() {
    if (!game->paused) {
        game->pause();
        return;
    }
    leaveThroughFade();
}

void FlightState::onPauseKey() {
    // The leaving fade runs paused to its end.
    if (!leaving) game->togglePause();
}

void FlightState::leaveThroughFade() {
    if (leaving) return;
    // Set before the fade starts, so a repeated Escape cannot begin a second fade and onPauseKey
    // cannot resume the game under it.
    leaving = true;
    game->view->fader->fadeTo(opaqueBlack, leavingFadeSeconds, whileCurrent([this] { returnToMenu(); }));
}

// Only places the new screen in `next`; nothing is switched here. The fade's callback calls this
// virtually, so an override chooses a different destination.
void FlightState::returnToMenu() { next = std::make_unique<MainMenuState>(); }

// Asks the player each time instead of keeping a pointer, so callers must test the result for null
// on every use.
Aircraft* FlightState::playerAircraft() const { return game->player->aircraft(); }

// All three conditions are needed: an aircraft with a pilot, the pilot active, and the order
// "autopilot". A pilot active under any other order counts as not engaged.
bool FlightState::autopilotEngaged() const {
    const Aircraft* own = playerAircraft();
    const AI* pilot = own ? pilotOf(*own) : nullptr;
    return pilot && pilot->active && pilot->order == "autopilot";
}

// ---- Weapons, gear and pilot

void FlightState::startCannon() {
    if (Aircraft* own = playerAircraft(); own && own->cannon) own->cannon->startFiring();
}

void FlightState::stopCannon() {
    if (Aircraft* own = playerAircraft(); own && own->cannon) own->cannon->stopFiring();
}

// Unlike the cannon actions, this one is refused while paused. It also needs a rack that still has
// rockets.
void FlightState::fireRockets() {
    if (game->paused) return;
    if (Aircraft* own = playerAircraft(); own && own->rocketRack && own->rocketRack->hasRockets)
        own->rocketRack->fire();
}

void FlightState::toggleUndercarriage() {
    Aircraft* own = playerAircraft();
    if (!own || !own->undercarriage) return;
    if (own->undercarriage->lowered)
        own->undercarriage->raise();
    else
        own->undercarriage->lower();
}

void FlightState::brakesOn() {
    if (Aircraft* own = playerAircraft(); own && own->undercarriage) own->undercarriage->brakesOn();
}

void FlightState::brakesOff() {
    if (Aircraft* own = playerAircraft(); own && own->undercarriage) own->undercarriage->brakesOff();
}

// A pilot active under some other order is not engaged, so the key puts it on autopilot rather
// than deactivating it.
void FlightState::toggleAutopilot() {
    Aircraft* own = playerAircraft();
    AI* pilot = own ? pilotOf(*own) : nullptr;
    if (!pilot) return;
    if (autopilotEngaged())
        pilot->deactivate();
    else
        pilot->autopilot();
    // Read back from the pilot so that the flag is right at once, without waiting for the next
    // update.
    autopilotOn = autopilotEngaged();
}

// When hooked, the pointer and the id are cleared together so that neither still names the old
// trapeze. Otherwise the player is asked to set a hook target.
void FlightState::toggleHook() {
    Aircraft* own = playerAircraft();
    AI* pilot = own ? pilotOf(*own) : nullptr;
    if (!pilot) return;
    if (pilot->hookedTrapeze()) {
        pilot->hookTrapeze = nullptr;
        pilot->hookTargetId = 0;
    } else {
        game->player->setHookTarget();
    }
}

// ---- Targets and the wingman

void FlightState::nextTarget() { game->player->targetManager->cycle(+1); }
void FlightState::previousTarget() { game->player->targetManager->cycle(-1); }
void FlightState::tabPressed() { game->player->targetManager->tabPressed(); }
void FlightState::tabReleased() { game->player->targetManager->tabReleased(); }

// Only shows the list. The keys 1, 2 and 3 are bound on their own and give their orders whether or
// not W was pressed first.
void FlightState::showWingmanCommands() {
    radioSay("[Wingman commands: 1. Join formation 2. Wait 3. Attack my target]", false);
}

void FlightState::orderFormation() { game->player->flightManager->orderFormation(); }
void FlightState::orderWait() { game->player->flightManager->orderWait(); }
void FlightState::orderAttackMyTarget() { game->player->flightManager->orderAttackMyTarget(); }

// ---- Views and displays

void FlightState::cockpitViewOn() { game->view->scene->cockpitView = true; }
void FlightState::cockpitViewOff() { game->view->scene->cockpitView = false; }
void FlightState::gunsightViewOn() { game->view->scene->gunsightView = true; }
void FlightState::gunsightViewOff() { game->view->scene->gunsightView = false; }

// An unlocked view locks only if there is a target; with none it stays unlocked. A locked view
// always unlocks, target or not.
void FlightState::toggleViewLock() {
    Scene& scene = *game->view->scene;
    // The lock needs something to look at.
    scene.lockTarget = !scene.lockTarget && game->player->targetManager->hasTarget;
}

void FlightState::toggleForces() {
    Scene& scene = *game->view->scene;
    scene.showForces = !scene.showForces;
}

void FlightState::toggleOverlays() { game->view->showOverlays = !game->view->showOverlays; }

void FlightState::cycleHelp() {
    mouseHelp->visible = false;
    keyHelp->visible = false;
    // Overlays hidden with o come back with the help.
    game->view->showOverlays = true;
    // The remainder wraps the page round: 0 to 1, 1 to 2, and (2 + 1) % 3 back to 0. Both pages
    // were hidden above, so only the new page has to be shown, and the prompt names what the next
    // F1 will do.
    helpPage = (helpPage + 1) % 3;
    if (helpPage == 0) helpPrompt->setText(showControls);
    if (helpPage == 1) {
        mouseHelp->visible = true;
        helpPrompt->setText(moreControls);
    }
    if (helpPage == 2) {
        keyHelp->visible = true;
        helpPrompt->setText(hideControls);
    }
}

void FlightState::triggerLightning() {
    // Without a scene camera there is no strike to place, but the flash below is still set.
    if (const Camera* camera = game->view->scene->camera.get()) strikeLightning(*camera, strikeNear, strikeFar);
    lightningFlash = 1;
}

// ---- Moving the aircraft by hand

namespace {

// The aircraft put at a new place; its trail starts afresh there, so no segment spans the jump.
void jump(Aircraft& aircraft, vector to) {
    aircraft.setPosition(to);
    restartTrail(aircraft);
}

// The gear goes up first: an aircraft put in the air or into the sea has no use for it.
void jumpUp(Aircraft* aircraft, float height) {
    if (!aircraft) return;
    if (aircraft->undercarriage) aircraft->undercarriage->raise();
    jump(*aircraft, aircraft->position() + vector{0, height, 0});
}

}  // namespace

void FlightState::raiseAircraft() { jumpUp(playerAircraft(), jumpHeight); }
void FlightState::lowerAircraft() { jumpUp(playerAircraft(), -jumpHeight); }

void FlightState::movePlaneLeft() { movePlane("left"); }
void FlightState::movePlaneRight() { movePlane("right"); }
void FlightState::movePlaneForward() { movePlane("forward"); }
void FlightState::movePlaneBack() { movePlane("back"); }

// Forward and back follow the camera's own axis, tilt included, so a camera looking downwards also
// changes the aircraft's height. With forward at (0, 0, 1), one press adds 50 to z.
void FlightState::movePlane(const std::string& direction) {
    Aircraft* own = playerAircraft();
    const Camera* camera = game->view->scene->camera.get();
    if (!game->freeCamera || !own || !camera) return;
    vector to = own->position();
    if (direction == "left") to = to + moveStep * camera->left;
    // Right is the left axis subtracted, so only the left one is needed.
    if (direction == "right") to = to - moveStep * camera->left;
    if (direction == "forward") to = to + moveStep * camera->forward;
    if (direction == "back") to = to - moveStep * camera->forward;
    jump(*own, to);
}

// Works only in free-camera mode, like movePlane, and flips just the renderer's flag; the aircraft
// itself is left alone.
void FlightState::togglePlaneVisible() {
    Aircraft* own = playerAircraft();
    if (!game->freeCamera || !own || !own->renderer) return;
    own->renderer->visible = !own->renderer->visible;
}

}  // namespace zelmora
