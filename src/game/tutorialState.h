// The flying lesson: a chain of seventeen steps flown in the title fly-by's lead Meteor, in the
// fly-by's own world. Each step writes a page in the box at the top of the screen, may point at
// instruments with labels and hand a control to the player, and names its successor on F2 (the
// first and the last on the end of a camera blend). Escape, or F2 on the last page, flies the
// camera back to the fly-by and the title screen follows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/utils.h"
#include "game/state.h"

namespace zelmora {

class Aircraft;
class OrbitingTargetCamera;
class TextOverlay;
class TransitionTrackingCamera;
class TutorialState;

// What a step waits for before it names its successor.
enum class LessonWait { cameraBlend, f2 };
// The camera the scene films a step with: the blend from the title's camera, the lesson's own
// orbit (or the cockpit, as the scene chooses), or the blend back to the fly-by.
enum class LessonCamera { blendIn, lesson, blendBack };

// A label next to an instrument: one line with a centred origin, or a box 150 by 200 whose text
// wraps, placed at its top-left corner.
struct LessonLabel {
    std::string text;
    float x = 0, y = 0;  // GUI units
    bool box = false;
};

// One step as data. The settings a step makes on entering stay for the rest of the lesson.
struct LessonPage {
    std::string step;  // the step's name
    std::string text;  // written on entering; empty: the box keeps what it shows
    LessonWait waitsFor = LessonWait::f2;
    LessonCamera camera = LessonCamera::lesson;
    // The scene views the aircraft through the lesson camera, overlays on, the space bar gives
    // the cockpit view.
    bool startsLessonCamera = false;
    bool showsForces = false;
    // Mouse flying starts (elevator only): the pilot stops and the plane axis is saved.
    bool takesElevator = false;
    bool freesThrottle = false;
    bool freesAilerons = false;
    // Each frame the aircraft may only pitch in the vertical plane saved with the elevator.
    bool heldInPlane = false;
    std::vector<LessonLabel> labels;
};

inline constexpr int lessonStepCount = 17;
inline constexpr int lessonSpaceKey = 32;
inline constexpr int lessonF2Key = 283;
// The aircraft's throttle while the lesson holds it, and the autopilot's.
inline constexpr float lessonThrottle = 0.75f;
inline constexpr float lessonBlendSeconds = 1.0f;

// The seventeen steps in order, labels placed for the present GUI layout.
[[nodiscard]] std::vector<LessonPage> lessonPages();

// The lesson never lets its aircraft sink into the acid clouds for long: below this height it
// comes back high above the same point, keeping its velocity.
inline constexpr float lessonRescueBelow = -900.0f;
inline constexpr float lessonRescueHeight = 2000.0f;
[[nodiscard]] bool needsRescue(vector position);
[[nodiscard]] vector rescuedPosition(vector position);

class TutorialStep {
public:
    TutorialStep() = default;
    TutorialStep(const TutorialStep&) = delete;
    TutorialStep& operator=(const TutorialStep&) = delete;
    virtual ~TutorialStep() = default;

    // Keeps the lesson, clears the successor, then enters.
    virtual void start(TutorialState& lesson);
    virtual void enter();
    virtual void update(float t);
    virtual void onF2();
    // The successor once named; the lesson polls it every frame and takes it.
    virtual std::unique_ptr<TutorialStep> nextStep();

    TutorialState* lesson = nullptr;
    std::unique_ptr<TutorialStep> next;
};

// Steps 1 to 16, each made from its page.
class PageStep : public TutorialStep {
public:
    explicit PageStep(int index);
    void enter() override;
    void update(float t) override;
    void onF2() override;

    int index;  // 0 for the first step
    LessonPage page;

private:
    void follow();
    std::vector<std::shared_ptr<TextOverlay>> labels;
};

// The last step: the camera flies back to the fly-by's leader, then the title screen follows.
class CameraTransitionBackStep : public TutorialStep {
public:
    void enter() override;
    void update(float t) override;

    std::shared_ptr<TransitionTrackingCamera> transitionCamera;
};

// The step of that index (0 to 16); the last is the way back.
[[nodiscard]] std::unique_ptr<TutorialStep> makeLessonStep(int index);

class TutorialState : public State {
public:
    void init(Zelmora& game) override;
    void handleMouse(float t) override;
    void update(float t) override;
    void onEscape() override;
    virtual void onF2();
    virtual void cockpitViewOn();
    virtual void cockpitViewOff();

    // The player's aircraft while it is about; the steps leave it alone without one.
    [[nodiscard]] Aircraft* aircraft() const;
    // The index of the current step (0 to 16).
    [[nodiscard]] int stepIndex() const;

    // Shared with the scene, which may film with them after the lesson has gone.
    std::shared_ptr<OrbitingTargetCamera> orbitCamera;
    std::shared_ptr<TransitionTrackingCamera> transitionCamera;
    std::unique_ptr<TutorialStep> step;
    // Owned by the overlay tree as well; these handles keep them for the lesson.
    std::shared_ptr<TextOverlay> textBox;
    std::shared_ptr<TextOverlay> pauseText;
    // The aircraft's side axis in world coordinates when the elevator was handed over.
    vector planeAxis{0, 0, 1};
    Colour labelColour{0, 0, 0, 1};
    bool mouseControl = false;
    bool elevatorOnly = true;
    bool throttleFree = false;
};

}  // namespace zelmora
