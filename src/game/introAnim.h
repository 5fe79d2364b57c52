// The living background of the title screens: two Meteors in formation over the world of the
// script "intro", watched first by a fixed tracking camera as they pass, then, after a blend,
// by a camera orbiting the leader. On the title screen the leader answers the menu item under
// the mouse. The game object holds it; the title screen creates it, the menu screens update it,
// and starting a flight or a mission drops it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace zelmora {

class Aircraft;
class Camera;
class IntroCamera;
class SimpleAutopilotAI;
class TrackingCamera;
class TransitionTrackingCamera;
class Zelmora;

// The title menu's items in order, as the fly-by reads their hover flags.
enum class TitleItem { missions, howToFly, freeFlight, credits, quit };
inline constexpr int titleItemCount = 5;
using MenuHover = std::array<bool, titleItemCount>;

// 0 tracking camera, 1 blending, 2 the orbiting intro camera; it never goes back.
enum class IntroCameraChoice { tracking, transition, intro };

inline constexpr float trackingSeconds = 2.3f;    // of state-update time before the blend
inline constexpr float transitionSeconds = 1.0f;  // the blend itself

// The phase after an update: 0 → 1 once more than trackingSeconds have passed, 1 → 2 once the
// blend that began then has run its length.
[[nodiscard]] int nextIntroPhase(int phase, float elapsed, float blendElapsed);
// The camera the scene films the fly-by with in a phase.
[[nodiscard]] IntroCameraChoice introCameraFor(int phase);

// What the leader's autopilot is told for one update.
struct IntroSteering {
    float bank = 0;       // sine of the bank angle
    float climbRate = 0;  // m/s
};
// Level at `altitude` unless an item is hovered: back towards it at no more than 50 m/s, a bank
// to either side for "How to fly" and "Free flight", a climb or a dive for "Credits" and "Quit".
[[nodiscard]] IntroSteering introSteering(const MenuHover& hover, float altitude, float height);
// One burst per entry of the mouse into "Missions": true when this update starts one. The burst
// is armed again as soon as the item is left.
[[nodiscard]] bool startsIntroBurst(bool missionsHovered, bool& burstArmed);

class IntroAnim {
public:
    // Clears the level, runs the script "intro" and puts the pair into the air.
    explicit IntroAnim(Zelmora& game);
    IntroAnim(const IntroAnim&) = delete;
    IntroAnim& operator=(const IntroAnim&) = delete;
    virtual ~IntroAnim() = default;

    // The title screen is entered again: the pair flies on where it is.
    virtual void restart();
    // Tilts the orbiting camera's look by `height` over 0.4 s.
    virtual void panCamera(float height);
    virtual void update(float t);
    virtual void steer(float t);
    // The leader levels out at its cruising height.
    virtual void holdAltitude();
    virtual void removeWingman();

    // The live leader, or none once it is gone (a level clear, a console kill).
    [[nodiscard]] Aircraft* lead() const;
    [[nodiscard]] Aircraft* wingman() const;

    Zelmora& game;
    // Held by id: an aircraft may be freed by a level clear or the console while the fly-by
    // still exists.
    int32_t leadId = 0;
    int32_t wingmanId = 0;
    float elapsed = 0;  // s of state-update time since creation
    float cruiseAltitude = 150;
    int phase = 0;
    // Time since the blend began, s; it ends the blend.
    float blendElapsed = 0;
    bool burstArmed = true;
    // Written by the title screen every frame; cleared when it is left.
    MenuHover menuHover{};
    // Shared with the scene, which films with `filming`.
    std::shared_ptr<TrackingCamera> trackingCamera;
    std::shared_ptr<IntroCamera> introCamera;
    std::shared_ptr<TransitionTrackingCamera> transitionCamera;
    std::shared_ptr<Camera> filming;

private:
    // The leader's fixed-setting autopilot, or none when it flies another behaviour.
    [[nodiscard]] SimpleAutopilotAI* leadAutopilot() const;
    void orderCruise();
    void useCamera(IntroCameraChoice choice);
};

}  // namespace zelmora
