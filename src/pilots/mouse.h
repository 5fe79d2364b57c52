// Mouse flying: the mouse writes the player's aircraft's control surfaces directly, the wheel
// sets the throttle and the keys z and x the rudder; with the right button held the mouse turns
// and zooms the camera instead.
#pragma once

#include <cstdint>

namespace zelmora {

class Aircraft;
class Camera;
class Player;

// Percent; 100 at start, set by the console's "sensitivity".
inline float mouseSensitivity = 100.0f;

// One frame of the player's hand on the mouse and the rudder keys.
struct MouseHand {
    float dx = 0, dy = 0;    // relative motion this frame
    bool leftButton = false;  // fine mode
    int32_t wheelSteps = 0;   // +1 per step up
    bool rudderLeft = false;  // z held
    bool rudderRight = false; // x held
};

// The hand as the input module read it this frame.
[[nodiscard]] MouseHand currentHand();

// Writes the aircraft's elevator, rudder and ailerons and its engine's target throttle. The
// values take effect at once, without the computer pilots' rate limits. A throttle that is not
// finite (a pilot's solution at rest) starts again from 0, so the wheel can always recover it.
void flyByMouse(Aircraft& aircraft, const MouseHand& hand, float dt);
// The same with this frame's hand, when the player has an aircraft.
void mouseFly(Player& player, float dt);
// While the right button is held the camera follows the mouse and the wheel zooms it.
void mouseLook(Camera* camera, float dt);

}  // namespace zelmora
