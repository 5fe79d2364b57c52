#include "game/flightStates.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/gui.h"
#include "framework/input.h"
#include "framework/screenFader.h"
#include "framework/textOverlay.h"
#include "game/introAnim.h"
#include "game/menuStates.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/player.h"
#include "pilots/radio.h"
#include "pilots/targetManager.h"
#include "presentation/cameras.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "presentation/viewGlobals.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// The game on the real data with a free flight as its screen.
class FlightTest : public ::testing::Test {
public:
    void SetUp() override {
        testing::CaptureStdout quiet;
        game.init(Screen());
        resetHand();
    }
    void TearDown() override { resetHand(); }
    static void resetHand() {
        mouseDX = mouseDY = 0;
        leftButton = rightButton = false;
        wheelSteps = 0;
    }
    // The free flight with that script becomes the screen, as the free-flight menu starts it.
    FlightState& fly(const std::string& script) {
        testing::CaptureStdout quiet;
        game.clearLevel();
        game.unpause();
        game.intro.reset();
        game.state->next = std::make_unique<FlightState>(script);
        game.updateState(0);
        return dynamic_cast<FlightState&>(*game.state);
    }
    void press(int32_t key) { dispatchPress(game.keyCommands(), key); }
    void release(int32_t key) { dispatchRelease(game.keyCommands(), key); }
    void tap(int32_t key) {
        press(key);
        release(key);
    }
    // A frame as the loop runs it, with the simulated time 1/64 s unless paused.
    void frame() {
        testing::CaptureStdout quiet;
        const float dt = 1.0f / 64;
        game.updateState(dt);
        game.realTimeUpdate(dt);
        const float t = game.simulate(game.paused ? 0 : dt);
        game.updateView(t);
        game.removeDead();
    }
    // The gear just lowered on the runway cannot move again for a second.
    void waitForTheGear() {
        for (float t = 0; t <= gearLockout; t += 1.0f / 64) frame();
    }
    Aircraft* own() const { return game.player->aircraft(); }
    Scene& scene() { return *game.view->scene; }
    Aircraft* spawnOther(vector at) {
        Aircraft* other = createAircraft(*getAircraftResource("meteor"));
        other->setPosition(at);
        return other;
    }
    Zelmora game;
};

TEST_F(FlightTest, BindsTheFiveKeysThenTheTwentyNineFlightKeysInOrder) {
    fly("");
    struct Binding {
        int32_t code;
        bool hasRelease;
    };
    const Binding expected[] = {
        {96, false}, {27, false}, {19, false}, {118, false}, {102, false},            // every screen
        {306, true}, {99, false}, {103, false}, {98, true}, {13, false}, {113, false},
        {97, false}, {9, true}, {119, false}, {49, false}, {50, false}, {51, false},
        {104, false}, {32, true}, {304, false}, {308, true}, {100, false}, {111, false},
        {93, false}, {91, false}, {276, false}, {275, false}, {273, false}, {274, false},
        {112, false}, {114, false}, {282, false}, {116, false}, {105, false}};
    const KeyCommands keys = game.keyCommands();
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].code) << i;
        EXPECT_TRUE(keys[i].onPress) << i;
        EXPECT_EQ(static_cast<bool>(keys[i].onRelease), expected[i].hasRelease) << keys[i].key;
    }
}

TEST_F(FlightTest, TheScriptPutsThePlayerIntoTheMeteorOnTheRunway) {
    FlightState& flight = fly("Meteorflight");
    ASSERT_NE(own(), nullptr);
    EXPECT_EQ(own()->resource->key, "meteor");
    EXPECT_TRUE(own()->undercarriage->lowered);
    EXPECT_NEAR(own()->position().x, 650, 1);
    EXPECT_FALSE(scene().externalCamera);
    EXPECT_EQ(flight.helpPage, 0);
    EXPECT_EQ(flight.helpPrompt->text, "F1 - show controls");
    EXPECT_FALSE(flight.pauseText->visible);
    EXPECT_TRUE(flight.helpPrompt->visible);
}

// One row per key: what it changes on the player's aircraft or the scene. Each row starts from a
// fresh Meteor on the runway (gear down, brakes on, rockets loaded).
TEST_F(FlightTest, FlightKeysActOnTheAircraftAndTheScene) {
    struct Case {
        const char* what;
        std::function<void(FlightTest&)> keys;
        std::function<bool(FlightTest&)> after;
    };
    const Case cases[] = {
        {"Ctrl fires the gun while held", [](FlightTest& t) { t.press(SDLK_LCTRL); },
         [](FlightTest& t) { return t.own()->cannon->firing; }},
        {"Ctrl released stops it", [](FlightTest& t) { t.tap(SDLK_LCTRL); },
         [](FlightTest& t) { return !t.own()->cannon->firing; }},
        {"c fires a pair of rockets", [](FlightTest& t) { t.tap(SDLK_c); },
         [](FlightTest& t) { return t.own()->rocketRack->remaining == t.own()->rocketRack->capacity - 1; }},
        {"g raises the gear", [](FlightTest& t) { t.waitForTheGear(); t.tap(SDLK_g); },
         [](FlightTest& t) { return !t.own()->undercarriage->lowered; }},
        {"b held keeps the brakes on", [](FlightTest& t) { t.press(SDLK_b); },
         [](FlightTest& t) { return t.own()->undercarriage->wheels[0]->brakeTorque == brakeTorqueOn; }},
        {"b released lets them off", [](FlightTest& t) { t.tap(SDLK_b); },
         [](FlightTest& t) { return t.own()->undercarriage->wheels[0]->brakeTorque == brakeTorqueOff; }},
        {"Return engages the autopilot", [](FlightTest& t) { t.tap(SDLK_RETURN); },
         [](FlightTest& t) { return pilotOf(*t.own())->active && pilotOf(*t.own())->order == "autopilot"; }},
        {"Return twice gives the aircraft back", [](FlightTest& t) { t.tap(SDLK_RETURN); t.tap(SDLK_RETURN); },
         [](FlightTest& t) { return !pilotOf(*t.own())->active; }},
        {"Space held is the cockpit view", [](FlightTest& t) { t.press(SDLK_SPACE); },
         [](FlightTest& t) { return t.scene().cockpitView; }},
        {"Space released leaves it", [](FlightTest& t) { t.tap(SDLK_SPACE); },
         [](FlightTest& t) { return !t.scene().cockpitView; }},
        {"Alt held is the gunsight view", [](FlightTest& t) { t.press(SDLK_LALT); },
         [](FlightTest& t) { return t.scene().gunsightView; }},
        {"Alt released leaves it", [](FlightTest& t) { t.tap(SDLK_LALT); },
         [](FlightTest& t) { return !t.scene().gunsightView; }},
        {"Shift without a target keeps the view free", [](FlightTest& t) { t.tap(SDLK_LSHIFT); },
         [](FlightTest& t) { return !t.scene().lockTarget; }},
        {"d shows the forces", [](FlightTest& t) { t.tap(SDLK_d); },
         [](FlightTest& t) { return t.scene().showForces; }},
        {"o hides the overlays", [](FlightTest& t) { t.tap(SDLK_o); },
         [](FlightTest& t) { return !t.game.view->showOverlays; }},
        {"] jumps 500 m up with the gear raised", [](FlightTest& t) { t.waitForTheGear(); t.tap(SDLK_RIGHTBRACKET); },
         [](FlightTest& t) { return std::abs(t.own()->position().y - 502) < 3 && !t.own()->undercarriage->lowered; }},
        {"[ jumps 500 m down", [](FlightTest& t) { t.tap(SDLK_LEFTBRACKET); },
         [](FlightTest& t) { return std::abs(t.own()->position().y + 498) < 3; }},
        {"p pauses", [](FlightTest& t) { t.tap(SDLK_p); }, [](FlightTest& t) { return t.game.paused; }},
        {"r pauses too", [](FlightTest& t) { t.tap(SDLK_r); }, [](FlightTest& t) { return t.game.paused; }},
        {"p then r resumes", [](FlightTest& t) { t.tap(SDLK_p); t.tap(SDLK_r); },
         [](FlightTest& t) { return !t.game.paused; }},
        {"t strikes lightning", [](FlightTest& t) { lightningFlash = 0; t.tap(SDLK_t); },
         [](FlightTest&) { return lightningFlash == 1; }},
        {"the cursor keys need the free camera", [](FlightTest& t) { t.tap(SDLK_LEFT); t.tap(SDLK_UP); },
         [](FlightTest& t) { return std::abs(t.own()->position().x - 650) < 1; }},
        {"i needs the free camera", [](FlightTest& t) { t.tap(SDLK_i); },
         [](FlightTest& t) { return t.own()->renderer->visible; }},
        {"h without a target hooks nothing", [](FlightTest& t) { t.tap(SDLK_h); },
         [](FlightTest& t) { return pilotOf(*t.own())->hookTargetId == 0; }},
    };
    for (const Case& c : cases) {
        fly("Meteorflight");
        ASSERT_NE(own(), nullptr);
        c.keys(*this);
        EXPECT_TRUE(c.after(*this)) << c.what;
    }
}

TEST_F(FlightTest, TheFreeCameraMovesThePlaneAlongTheCamerasAxesAndHidesIt) {
    fly("Meteorflight");
    game.freeCamera = true;
    frame();
    const Camera& camera = *scene().camera;
    const vector start = own()->position();
    const vector velocity = own()->velocity();
    tap(SDLK_LEFT);
    EXPECT_LT(length(own()->position() - (start + 50 * camera.left)), 0.5f);
    tap(SDLK_RIGHT);
    tap(SDLK_UP);
    EXPECT_LT(length(own()->position() - (start + 50 * camera.forward)), 0.5f);
    tap(SDLK_DOWN);
    EXPECT_LT(length(own()->position() - start), 0.5f);
    EXPECT_LT(length(own()->velocity() - velocity), 1e-3f) << "the velocity is not changed";
    tap(SDLK_i);
    EXPECT_FALSE(own()->renderer->visible);
    tap(SDLK_i);
    EXPECT_TRUE(own()->renderer->visible);
}

TEST_F(FlightTest, WithoutAnAircraftTheKeysDoNothingAndTheTargetKeysStillRun) {
    FlightState& flight = fly("");
    ASSERT_EQ(own(), nullptr);
    Aircraft* other = spawnOther({0, 500, 0});
    for (int32_t key : {SDLK_LCTRL, SDLK_c, SDLK_g, SDLK_b, SDLK_RETURN, SDLK_h, SDLK_RIGHTBRACKET, SDLK_LEFTBRACKET,
                        SDLK_LEFT, SDLK_i, SDLK_q, SDLK_a, SDLK_TAB, SDLK_1, SDLK_2, SDLK_3, SDLK_w})
        tap(key);
    EXPECT_FALSE(flight.autopilotOn);
    EXPECT_FALSE(other->cannon->firing);
    EXPECT_NEAR(other->position().y, 500, 1e-3f);
    // Cycling needs an aircraft of the player's own; Tab picks from the view without one.
    EXPECT_EQ(game.player->targetManager->targetId(), 0);
    frame();
}

TEST_F(FlightTest, PausedOnlyTheRocketsWait) {
    fly("Meteorflight");
    waitForTheGear();
    tap(SDLK_p);
    ASSERT_TRUE(game.paused);
    tap(SDLK_c);
    EXPECT_EQ(own()->rocketRack->remaining, own()->rocketRack->capacity);
    tap(SDLK_g);
    EXPECT_FALSE(own()->undercarriage->lowered);
    tap(SDLK_RETURN);
    EXPECT_TRUE(pilotOf(*own())->active);
    tap(SDLK_RIGHTBRACKET);
    EXPECT_GT(own()->position().y, 400);
}

// The key follows the pilot, not a flag of its own: orders given elsewhere leave Return right.
TEST_F(FlightTest, ReturnReadsTheAutopilotFromThePilot) {
    FlightState& flight = fly("Meteorflight");
    tap(SDLK_RETURN);
    EXPECT_TRUE(flight.autopilotOn);
    pilotOf(*own())->deactivate();
    frame();
    EXPECT_FALSE(flight.autopilotOn);
    tap(SDLK_RETURN);
    EXPECT_TRUE(pilotOf(*own())->active);
    EXPECT_TRUE(flight.autopilotOn);
}

TEST_F(FlightTest, TargetKeysAndTheViewLock) {
    FlightState& flight = fly("Meteorflight");
    Aircraft* other = spawnOther({0, 300, 0});
    tap(SDLK_q);
    EXPECT_EQ(game.player->targetManager->targetId(), other->id);
    frame();
    EXPECT_TRUE(flight.viewFreeText->visible);
    EXPECT_NE(flight.targetPanel->text.find(other->name), std::string::npos) << flight.targetPanel->text;
    tap(SDLK_LSHIFT);
    EXPECT_TRUE(scene().lockTarget);
    frame();
    EXPECT_FALSE(flight.viewFreeText->visible);
    tap(SDLK_LSHIFT);
    EXPECT_FALSE(scene().lockTarget);
    tap(SDLK_a);
    EXPECT_EQ(game.player->targetManager->targetId(), other->id) << "only one other aircraft";
}

TEST_F(FlightTest, F1CyclesTheHelpPagesAndTheRadioMakesWayForThem) {
    FlightState& flight = fly("Meteorflight");
    tap(SDLK_o);
    struct Page {
        const char* prompt;
        bool mouse, keys;
    };
    const Page pages[] = {{"F1 - more controls", true, false},
                          {"F1 - hide controls", false, true},
                          {"F1 - show controls", false, false}};
    for (const Page& page : pages) {
        tap(SDLK_F1);
        frame();
        EXPECT_EQ(flight.helpPrompt->text, page.prompt);
        EXPECT_EQ(flight.mouseHelp->visible, page.mouse) << page.prompt;
        EXPECT_EQ(flight.keyHelp->visible, page.keys) << page.prompt;
        EXPECT_EQ(flight.radio->visible, !page.mouse && !page.keys) << page.prompt;
        EXPECT_TRUE(game.view->showOverlays) << "F1 brings hidden overlays back";
    }
    EXPECT_EQ(flight.helpPage, 0);
}

TEST_F(FlightTest, WKeySpeaksTheWingmanCommandsWithoutTheClick) {
    fly("Meteorflight");
    squelchStarted = false;
    tap(SDLK_w);
    ASSERT_FALSE(radioMessages.empty());
    EXPECT_EQ(radioMessages.back().text, "[Wingman commands: 1. Join formation 2. Wait 3. Attack my target]");
    EXPECT_FALSE(squelchStarted);
}

TEST_F(FlightTest, EscapePausesThenLeavesThroughTheFadeForTheTitleScreen) {
    FlightState& flight = fly("Meteorflight");
    press(SDLK_ESCAPE);
    EXPECT_TRUE(game.paused);
    frame();
    EXPECT_TRUE(flight.pauseText->visible);
    EXPECT_FALSE(flight.helpPrompt->visible);
    EXPECT_EQ(flight.pauseText->text, "Paused - press Esc to quit");
    press(SDLK_ESCAPE);
    EXPECT_TRUE(game.paused) << "Escape never resumes";
    EXPECT_FLOAT_EQ(game.view->fader->duration, 0.5f);
    // Neither a third Escape nor the pause key disturbs the fade under way.
    for (int i = 0; i < 16; ++i) frame();
    press(SDLK_ESCAPE);
    tap(SDLK_p);
    EXPECT_TRUE(game.paused);
    EXPECT_LT(game.view->fader->elapsed, 0.3f) << "the fade did not start again";
    EXPECT_EQ(typeid(*game.state), typeid(FlightState));
    for (int i = 0; i < 20 && typeid(*game.state) == typeid(FlightState); ++i) frame();
    EXPECT_EQ(typeid(*game.state), typeid(MainMenuState));
    EXPECT_FALSE(game.paused);
    EXPECT_NE(game.intro, nullptr) << "the fly-by runs again";
    EXPECT_EQ(own(), nullptr);
}

TEST_F(FlightTest, AScreenReplacedDuringItsFadeNeverReturnsToTheMenu) {
    fly("Meteorflight");
    press(SDLK_ESCAPE);
    press(SDLK_ESCAPE);
    game.state->next = std::make_unique<FlightState>("");
    frame();
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(typeid(*game.state), typeid(FlightState));
}

// The right button turns the external camera instead of flying; on board the mouse flies.
TEST_F(FlightTest, TheMouseFliesUnlessTheRightButtonTurnsTheOutsideCamera) {
    struct Case {
        bool rightButton, cockpit, paused, flies;
    };
    const Case cases[] = {{false, false, false, true},
                          {true, false, false, false},
                          {true, true, false, true},
                          {false, false, true, false}};
    for (const Case& c : cases) {
        fly("Meteorflight");
        scene().cockpitView = c.cockpit;
        game.paused = c.paused;
        rightButton = c.rightButton;
        mouseDY = 40;
        const float before = own()->aero->controls[0];
        game.state->handleMouse(1.0f / 64);
        EXPECT_EQ(own()->aero->controls[0] != before, c.flies)
            << c.rightButton << c.cockpit << c.paused;
        EXPECT_EQ(scene().camera->mouseControlled, c.rightButton);
        resetHand();
    }
}

// The outside view starts behind the aircraft, and the right button turns it from there: no
// camera of the view's takes it back behind the aircraft in the next frame.
TEST_F(FlightTest, TheOutsideViewStartsBehindAndTheRightButtonTurnsIt) {
    fly("Meteorflight");
    frame();
    const Camera& camera = *scene().camera;
    ASSERT_EQ(&camera, static_cast<const Camera*>(scene().orbitCamera.get()));
    EXPECT_GT(dot(camera.forward, own()->forward()), 0.95f);
    EXPECT_GT(dot(own()->position() - camera.position, own()->forward()), 10) << "behind it";
    const float yaw = camera.yaw;
    rightButton = true;
    mouseDX = 50;
    game.state->handleMouse(1.0f / 64);
    frame();
    game.state->handleMouse(1.0f / 64);
    frame();
    EXPECT_NEAR(camera.yaw - yaw, 1.0f, 1e-4f);
}

TEST_F(FlightTest, ThePanelsDimWithTheGForce) {
    FlightState& flight = fly("Meteorflight");
    // Half black-out drains slowly: the view's visibility stays near 0.45. The view reads the
    // player's levels of the frame before, and the screen the view's.
    game.player->blackout = 0.5f;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_LT(visibility, 0.5f);
    EXPECT_NEAR(flight.targetPanel->colour.a, visibility * 0.9f, 0.01f);
    EXPECT_NEAR(flight.wingmanPanel->colour.a, visibility * 0.9f, 0.01f);
}

}  // namespace
}  // namespace zelmora
