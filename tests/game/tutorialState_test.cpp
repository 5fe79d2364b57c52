#include "game/tutorialState.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "framework/button.h"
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
#include "pilots/variousAI.h"
#include "presentation/cameras.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "support/overlays.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// ---- The steps as data

TEST(LessonPages, SeventeenStepsInOrderWithWhatEachWaitsFor) {
    struct Case {
        const char* step;
        LessonWait waitsFor;
        LessonCamera camera;
        bool heldInPlane;
    };
    const Case cases[lessonStepCount] = {
        {"InitialCameraTransition", LessonWait::cameraBlend, LessonCamera::blendIn, false},
        {"CameraStep1", LessonWait::f2, LessonCamera::lesson, false},
        {"CameraStep2", LessonWait::f2, LessonCamera::lesson, false},
        {"CloudStep", LessonWait::f2, LessonCamera::lesson, false},
        {"ShowForcesStep", LessonWait::f2, LessonCamera::lesson, false},
        {"SideViewStep", LessonWait::f2, LessonCamera::lesson, false},
        {"ControlElevatorStep", LessonWait::f2, LessonCamera::lesson, true},
        {"ClimbStep", LessonWait::f2, LessonCamera::lesson, true},
        {"PreciseStep", LessonWait::f2, LessonCamera::lesson, true},
        {"TrailStep", LessonWait::f2, LessonCamera::lesson, true},
        {"ThrottleStep", LessonWait::f2, LessonCamera::lesson, true},
        {"LevelStep", LessonWait::f2, LessonCamera::lesson, false},
        {"BankStep", LessonWait::f2, LessonCamera::lesson, false},
        {"RollStep", LessonWait::f2, LessonCamera::lesson, false},
        {"RudderStep", LessonWait::f2, LessonCamera::lesson, false},
        {"EndStep", LessonWait::f2, LessonCamera::lesson, false},
        {"CameraTransitionBackStep", LessonWait::cameraBlend, LessonCamera::blendBack, false},
    };
    const std::vector<LessonPage> pages = lessonPages();
    ASSERT_EQ(pages.size(), size_t(lessonStepCount));
    for (int i = 0; i < lessonStepCount; ++i) {
        EXPECT_EQ(pages[i].step, cases[i].step) << i;
        EXPECT_EQ(pages[i].waitsFor, cases[i].waitsFor) << cases[i].step;
        EXPECT_EQ(pages[i].camera, cases[i].camera) << cases[i].step;
        EXPECT_EQ(pages[i].heldInPlane, cases[i].heldInPlane) << cases[i].step;
    }
}

TEST(LessonPages, TheTextsArePagesOfTheLesson) {
    const std::vector<LessonPage> pages = lessonPages();
    // The two camera blends write nothing: the box starts empty and keeps the last page.
    EXPECT_EQ(pages.front().text, "");
    EXPECT_EQ(pages.back().text, "");
    EXPECT_EQ(pages[1].text.rfind("This is a Meteor interceptor. The autopilot is controlling it for now.", 0), 0u);
    EXPECT_NE(pages[1].text.find("[Press F2 for the next page or Escape to quit]"), std::string::npos);
    EXPECT_EQ(pages[15].text, "That's the end of the lesson. [Press F2 to return to the main menu]");
    EXPECT_NE(pages[11].text.find("200 knots or above\n(shown as '20' on the airspeed indicator)."), std::string::npos);
    EXPECT_NE(pages[3].text.find("sulphuric acid clouds"), std::string::npos);
    for (int i = 2; i <= 14; ++i) {
        const std::string& text = pages[i].text;
        ASSERT_GE(text.size(), 4u) << pages[i].step;
        EXPECT_EQ(text.substr(text.size() - 4), "[F2]") << pages[i].step;
    }
}

TEST(LessonPages, SettingsAndLabelsOfEachPage) {
    struct Case {
        int step;  // 1 to 17
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {7, {"Elevator setting"}},
        {8, {"Airspeed\n(10s of knots)", "Altitude \n(1000s and \n100s of meters)"}},
        {11, {"Throttle setting"}},
        {13, {"Aileron setting", "Attitude indicator"}},
        {15, {"Rudder setting"}},
    };
    const std::vector<LessonPage> pages = lessonPages();
    size_t labelled = 0;
    for (const LessonPage& page : pages) labelled += !page.labels.empty();
    EXPECT_EQ(labelled, std::size(cases));
    for (const Case& c : cases) {
        const LessonPage& page = pages[c.step - 1];
        std::vector<std::string> texts;
        for (const LessonLabel& label : page.labels) texts.push_back(label.text);
        EXPECT_EQ(texts, c.labels) << page.step;
        // The two on the climbing page are boxes beside the speed and height dials.
        for (const LessonLabel& label : page.labels) EXPECT_EQ(label.box, c.step == 8) << label.text;
    }
    const LessonPage& rudder = pages[14];
    EXPECT_FLOAT_EQ(rudder.labels[0].x, guiCentreX);
    EXPECT_FLOAT_EQ(rudder.labels[0].y, guiTop + 362);
    // Each hand-over happens once, on its own page.
    auto onlyOn = [&](bool LessonPage::*flag) {
        std::vector<int> steps;
        for (int i = 0; i < lessonStepCount; ++i)
            if (pages[i].*flag) steps.push_back(i + 1);
        return steps;
    };
    EXPECT_EQ(onlyOn(&LessonPage::startsLessonCamera), std::vector<int>{2});
    EXPECT_EQ(onlyOn(&LessonPage::showsForces), std::vector<int>{5});
    EXPECT_EQ(onlyOn(&LessonPage::takesElevator), std::vector<int>{7});
    EXPECT_EQ(onlyOn(&LessonPage::freesThrottle), std::vector<int>{11});
    EXPECT_EQ(onlyOn(&LessonPage::freesAilerons), std::vector<int>{13});
}

TEST(LessonRescue, OnlyBelowTheCloudsAndBackAboveTheSamePoint) {
    struct Case {
        float height;
        bool rescued;
    };
    const Case cases[] = {{2000, false}, {0, false},          {-899.9f, false},
                          {-900, false}, {-900.1f, true},     {-5000, true},
                          {nan32, false}};
    for (const Case& c : cases) EXPECT_EQ(needsRescue({12, c.height, -7}), c.rescued) << c.height;
    const vector back = rescuedPosition({12.5f, -950, -7.25f});
    EXPECT_EQ(back.x, 12.5f);
    EXPECT_EQ(back.y, 2000);
    EXPECT_EQ(back.z, -7.25f);
}

// ---- The lesson in the game, on the real data and without a window

class LessonTest : public ::testing::Test {
protected:
    static constexpr float dt = 1.0f / 64;

    void SetUp() override {
        testing::CaptureStdout quiet;
        game.init(Screen());
    }
    // One frame in the frame loop's order, with the time the loop would pass.
    void frame() {
        testing::CaptureStdout quiet;
        game.updateState(simulated);
        game.handleMouse(simulated);
        game.realTimeUpdate(dt);
        simulated = game.simulate(game.paused ? 0 : dt);
        game.updateView(simulated);
        game.removeDead();
    }
    void frames(float seconds) {
        for (float t = 0; t < seconds; t += dt) frame();
    }
    void clickHowToFly() { ASSERT_TRUE(testing::clickButton(*game.view->gui, "How to fly")); }
    // From the title screen of a fly-by that has reached its orbiting camera.
    void startLesson() {
        frames(3.5f);
        ASSERT_EQ(game.intro->phase, 2);
        clickHowToFly();
        // The title screen names the lesson in one frame; the next frame starts it.
        frame();
        frame();
        ASSERT_NE(tutorial(), nullptr);
    }
    // Through the first blend to the first page.
    void startLessonPages() {
        startLesson();
        frames(1.1f);
        ASSERT_EQ(tutorial()->stepIndex(), 1);
    }
    void press(int32_t key) {
        dispatchPress(game.keyCommands(), key);
        frame();
    }
    void release(int32_t key) {
        dispatchRelease(game.keyCommands(), key);
        frame();
    }
    TutorialState* tutorial() { return dynamic_cast<TutorialState*>(game.state.get()); }
    Scene& scene() { return *game.view->scene; }

    Zelmora game;
    float simulated = 0;
};

TEST_F(LessonTest, HowToFlyWaitsForTheFlyBysOrbitingCamera) {
    frames(0.5f);
    ASSERT_EQ(game.intro->phase, 0);
    const int32_t lead = game.intro->leadId;
    const int32_t wingman = game.intro->wingmanId;
    clickHowToFly();
    // The title and its menu go at once; the screen stays until the fly-by's blend has ended.
    EXPECT_TRUE(game.view->gui->children.empty());
    // Escape meanwhile starts no quit fade behind the lesson's back.
    game.state->onEscape();
    EXPECT_TRUE(clicksEnabled);
    while (game.intro->phase < 2) {
        ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
        frame();
    }
    frame();
    ASSERT_NE(tutorial(), nullptr);
    EXPECT_EQ(Entity::get(wingman), nullptr);
    EXPECT_EQ(game.player->aircraftId, lead);
    auto* autopilot = dynamic_cast<SimpleAutopilotAI*>(pilotOf(*game.player->aircraft())->behaviour.get());
    ASSERT_NE(autopilot, nullptr);
    EXPECT_TRUE(autopilot->holdAltitude);
    EXPECT_FLOAT_EQ(autopilot->throttle, lessonThrottle);
    EXPECT_FALSE(game.quitting);
}

// Step 1 ignores F2 and ends with its blend, steps 2 to 16 follow on F2 with their pages, and
// the last step's blend back ends on the title screen with the same fly-by.
TEST_F(LessonTest, PagesFollowInOrderBackToTheTitle) {
    startLesson();
    TutorialState& lesson = *tutorial();
    EXPECT_EQ(scene().camera, lesson.transitionCamera);
    EXPECT_EQ(lesson.transitionCamera->to, lesson.orbitCamera);
    EXPECT_FALSE(game.view->showOverlays);
    press(lessonF2Key);
    EXPECT_EQ(lesson.stepIndex(), 0);
    EXPECT_EQ(lesson.textBox->text, "");
    frames(0.9f);
    EXPECT_EQ(lesson.stepIndex(), 0);
    frames(0.2f);
    ASSERT_EQ(lesson.stepIndex(), 1);
    const std::vector<LessonPage> pages = lessonPages();
    for (int i = 1; i < lessonStepCount - 1; ++i) {
        EXPECT_EQ(lesson.textBox->text, pages[i].text) << pages[i].step;
        EXPECT_EQ(scene().camera, lesson.orbitCamera) << pages[i].step;
        press(lessonF2Key);
        EXPECT_EQ(lesson.stepIndex(), i + 1) << pages[i].step;
    }
    // The way back keeps the last page and films the fly-by's leader again.
    EXPECT_EQ(lesson.textBox->text, pages[15].text);
    auto& back = dynamic_cast<CameraTransitionBackStep&>(*lesson.step);
    EXPECT_EQ(scene().camera, back.transitionCamera);
    EXPECT_TRUE(scene().externalCamera);
    EXPECT_FALSE(scene().showForces);
    EXPECT_EQ(back.transitionCamera->trackedId, game.intro->leadId);
    const int32_t lead = game.intro->leadId;
    IntroAnim* intro = game.intro.get();
    frames(1.1f);
    ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
    EXPECT_EQ(game.intro.get(), intro);
    EXPECT_EQ(game.intro->leadId, lead);
    EXPECT_EQ(game.player->aircraft(), nullptr);
    EXPECT_EQ(scene().camera, game.intro->introCamera);
    EXPECT_NE(testing::findButton(*game.view->gui, "How to fly"), nullptr);
}

// What the player holds, page by page: mouse flying from step 7, the elevator alone until 13,
// the throttle from 11.
TEST_F(LessonTest, ControlsAreHandedOverPageByPage) {
    struct Case {
        int step;  // 1 to 17
        bool mouseControl, elevatorOnly, throttleFree, pilotActive;
    };
    const Case cases[] = {
        {2, false, true, false, true},  {6, false, true, false, true},  {7, true, true, false, false},
        {10, true, true, false, false}, {11, true, true, true, false},  {12, true, true, true, false},
        {13, true, false, true, false}, {16, true, false, true, false},
    };
    startLessonPages();
    TutorialState& lesson = *tutorial();
    for (const Case& c : cases) {
        while (lesson.stepIndex() < c.step - 1) press(lessonF2Key);
        SCOPED_TRACE(c.step);
        EXPECT_EQ(lesson.mouseControl, c.mouseControl);
        EXPECT_EQ(lesson.elevatorOnly, c.elevatorOnly);
        EXPECT_EQ(lesson.throttleFree, c.throttleFree);
        Aircraft& aircraft = *lesson.aircraft();
        EXPECT_EQ(pilotOf(aircraft)->active, c.pilotActive);
        // What the lesson holds it holds against anything written before the mouse frame.
        aircraft.aero->setControls(5, 7, -9, 9);
        aircraft.engine->targetThrottle = 0.2f;
        frame();
        if (c.mouseControl && c.elevatorOnly) {
            EXPECT_EQ(aircraft.aero->controls[1], 0);
            EXPECT_EQ(aircraft.aero->controls[3], 0);
        }
        if (c.mouseControl) {
            EXPECT_FLOAT_EQ(aircraft.engine->targetThrottle, c.throttleFree ? 0.2f : lessonThrottle);
        }
    }
}

// From the elevator page to the throttle page the aircraft can only pitch: a roll given to it is
// taken out in the next frame, and the nose stays in the plane it flew in.
TEST_F(LessonTest, HeldInItsPlaneOnlyFromElevatorToThrottle) {
    startLessonPages();
    TutorialState& lesson = *tutorial();
    auto rollAndSideNose = [&] {
        Aircraft& aircraft = *lesson.aircraft();
        const vector side = aircraft.localToWorldDir({0, 0, 1});
        aircraft.setOrientation(aircraft.forward() + side * 0.3f, aircraft.localToWorldDir({0, 1, 0}) + side * 0.3f);
        game.updateState(dt);
        return std::abs(dot(aircraft.forward(), lesson.planeAxis));
    };
    while (lesson.stepIndex() < 6) press(lessonF2Key);
    for (int step = 7; step <= 12; ++step) {
        const float across = rollAndSideNose();
        if (step <= 11) {
            EXPECT_LT(across, 1e-3f) << step;
        } else {
            EXPECT_GT(across, 0.1f) << step;
        }
        press(lessonF2Key);
    }
}

TEST_F(LessonTest, TheCockpitViewComesWithTheFirstCameraPage) {
    startLesson();
    press(lessonSpaceKey);
    EXPECT_FALSE(scene().cockpitView);
    frames(1.1f);
    ASSERT_EQ(tutorial()->stepIndex(), 1);
    // The scene views the player's aircraft through the lesson's own camera.
    EXPECT_EQ(scene().orbitCamera, tutorial()->orbitCamera);
    EXPECT_FALSE(scene().externalCamera);
    EXPECT_TRUE(game.view->showOverlays);
    EXPECT_FLOAT_EQ(tutorial()->orbitCamera->distance, -4);
    EXPECT_FLOAT_EQ(tutorial()->orbitCamera->leadTime, 0.02f);
    press(lessonSpaceKey);
    EXPECT_TRUE(scene().cockpitView);
    EXPECT_EQ(scene().camera, scene().cockpitCamera);
    release(lessonSpaceKey);
    EXPECT_FALSE(scene().cockpitView);
    EXPECT_EQ(scene().camera, tutorial()->orbitCamera);
    // Leaving with the space bar held leaves no cockpit view behind.
    press(lessonSpaceKey);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(scene().cockpitView);
}

// Each blend ends where the next camera takes over, the first page's and the title's: the
// picture never jumps. The aircraft flies about 3 m a frame; the orbits are 24 m and more round.
TEST_F(LessonTest, TheCameraNeverJumpsAtAHandOver) {
    startLesson();
    vector last = scene().camera->position;
    auto largestStepUntil = [&](auto done) {
        float largest = 0;
        for (int after = 0; after < 8; after += done()) {
            frame();
            largest = std::max(largest, length(scene().camera->position - last));
            last = scene().camera->position;
        }
        return largest;
    };
    EXPECT_LT(largestStepUntil([&] { return tutorial()->stepIndex() > 0; }), 8);
    dispatchPress(game.keyCommands(), SDLK_ESCAPE);
    EXPECT_LT(largestStepUntil([&] { return !tutorial(); }), 8);
}

TEST_F(LessonTest, F2WhilePausedTurnsOnePageAndResumes) {
    startLessonPages();
    TutorialState& lesson = *tutorial();
    game.togglePause();
    frame();
    EXPECT_TRUE(lesson.pauseText->visible);
    EXPECT_EQ(lesson.pauseText->text, "Paused - press Esc to quit");
    press(lessonF2Key);
    EXPECT_EQ(lesson.stepIndex(), 2);
    EXPECT_FALSE(game.paused);
    frame();
    EXPECT_FALSE(lesson.pauseText->visible);
}

// Escape from any page, the way back included, returns to the title once a 1 s blend has run
// from the camera in use; a second Escape during the way back starts it again.
TEST_F(LessonTest, EscapeFromAnyPageFliesBackToTheTitle) {
    for (int step : {1, 2, 9, 16, 17}) {
        SCOPED_TRACE(step);
        if (!tutorial()) startLessonPages();
        TutorialState& lesson = *tutorial();
        while (lesson.stepIndex() < step - 1) press(lessonF2Key);
        game.togglePause();
        press(SDLK_ESCAPE);
        EXPECT_FALSE(game.paused);
        auto* back = dynamic_cast<CameraTransitionBackStep*>(lesson.step.get());
        ASSERT_NE(back, nullptr);
        frames(0.5f);
        // Again, halfway back: the new blend starts from the old one, which it keeps alive.
        std::weak_ptr<Camera> halfway = back->transitionCamera;
        press(SDLK_ESCAPE);
        back = dynamic_cast<CameraTransitionBackStep*>(lesson.step.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->transitionCamera->from, halfway.lock());
        frames(0.9f);
        EXPECT_EQ(tutorial(), &lesson);
        EXPECT_FALSE(halfway.expired());
        frames(0.2f);
        ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
        // Once the title films with the fly-by's own camera, nothing holds the lesson's blends.
        EXPECT_TRUE(halfway.expired());
        clickHowToFly();
        frame();
        frame();
    }
}

TEST_F(LessonTest, TheAircraftIsRescuedFromTheCloudsWithItsVelocity) {
    startLessonPages();
    Aircraft& aircraft = *tutorial()->aircraft();
    aircraft.setPosition({40, -901, -60});
    aircraft.setVelocity({-150, -30, 10});
    const vector velocity = aircraft.velocity();
    game.updateState(0);
    EXPECT_EQ(aircraft.position().x, 40);
    EXPECT_EQ(aircraft.position().y, 2000);
    EXPECT_EQ(aircraft.position().z, -60);
    EXPECT_FLOAT_EQ(aircraft.velocity().x, velocity.x);
    EXPECT_FLOAT_EQ(aircraft.velocity().y, velocity.y);
    // The trail starts again up there instead of drawing a streak up from the clouds.
    auto* owner = dynamic_cast<TrailOwner*>(aircraft.renderer.get());
    ASSERT_TRUE(owner && owner->trail);
    const Trail& trail = *owner->trail;
    ASSERT_GT(trail.pointCount, 0);
    for (const VertexData& end : trail.vertices) {
        if (end.a == 0 && end.x == 0 && end.y == 0 && end.z == 0) continue;
        EXPECT_NEAR(end.y, 2000, 20);
    }
    EXPECT_EQ(trail.head, 0);
}

// Without its aircraft (gone before the lesson or during it) the lesson still pages to its end.
TEST_F(LessonTest, WithoutAnAircraftTheLessonStillPagesToTheEnd) {
    for (bool goneBefore : {true, false}) {
        SCOPED_TRACE(goneBefore);
        frames(3.5f);
        if (goneBefore) game.intro->lead()->alive = false;
        clickHowToFly();
        frames(1.2f);
        ASSERT_NE(tutorial(), nullptr);
        if (!goneBefore) {
            ASSERT_NE(tutorial()->aircraft(), nullptr);
            tutorial()->aircraft()->alive = false;
        }
        for (int i = 0; i < lessonStepCount; ++i) press(lessonF2Key);
        frame();
        EXPECT_EQ(tutorial()->aircraft(), nullptr);
        EXPECT_EQ(tutorial()->stepIndex(), lessonStepCount - 1);
        frames(1.1f);
        ASSERT_NE(dynamic_cast<MainMenuState*>(game.state.get()), nullptr);
        // The next round flies a fresh fly-by.
        testing::CaptureStdout quiet;
        game.intro.reset();
        game.state = std::make_unique<MainMenuState>();
        game.state->init(game);
    }
}

}  // namespace
}  // namespace zelmora
