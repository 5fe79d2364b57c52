#include "pilots/mouse.h"

#include <cmath>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "framework/camera.h"
#include "framework/input.h"
#include "framework/utils.h"
#include "pilots/player.h"

namespace zelmora {

namespace {

constexpr int32_t rudderLeftKey = 122;   // z
constexpr int32_t rudderRightKey = 120;  // x
constexpr float throttleStep = 0.05f;    // per wheel step
constexpr float maxDeflection = 50.0f;

float throttleAfter(float target, int32_t steps) {
    if (!std::isfinite(target)) target = 0;
    return clamp(target + throttleStep * static_cast<float>(steps), 0.0f, 1.0f);
}

}  // namespace

MouseHand currentHand() {
    return {mouseDX, mouseDY, leftButton, wheelSteps, keyHeld(rudderLeftKey), keyHeld(rudderRightKey)};
}

void flyByMouse(Aircraft& aircraft, const MouseHand& hand, float dt) {
    float e = aircraft.aero->controls[0];
    float r = aircraft.aero->controls[1];
    float a = aircraft.aero->controls[3];
    if (aircraft.engine) aircraft.engine->targetThrottle = throttleAfter(aircraft.engine->targetThrottle, hand.wheelSteps);
    const float dE = hand.dy * 0.15f * mouseSensitivity / 100.0f;
    const float dA = hand.dx * 0.3f * mouseSensitivity / 100.0f;
    if (hand.leftButton) {
        // Fine mode: half the pitch, twice the roll; a deflection beyond 20 creeps back to it.
        e -= 0.5f * dE;
        if (e < -20) e += 30 * dt;
        if (e > 20) e -= 30 * dt;
        e = clamp(e, -maxDeflection, maxDeflection);
        a = clamp(a + 2 * dA, -maxDeflection, maxDeflection);
    } else {
        // The ailerons re-centre on their own; the elevator stays where the mouse put it.
        a += dA;
        a -= clamp(a, -10, 10) * 3 * dt;
        a = clamp(a, -20, 20);
        e = clamp(e - dE, -maxDeflection, maxDeflection);
    }
    if (hand.rudderLeft) r -= 180 * dt;
    if (hand.rudderRight) r += 180 * dt;
    r = clamp(moveTowards(r, 0, 80 * dt), -maxDeflection, maxDeflection);
    aircraft.aero->setControls(e, r, -a, a);
}

void mouseFly(Player& player, float dt) {
    if (Aircraft* aircraft = player.aircraft()) flyByMouse(*aircraft, currentHand(), dt);
}

void mouseLook(Camera* camera, float) {
    if (!camera) return;
    camera->mouseControlled = rightButton;
    if (!rightButton) return;
    camera->turn(0.01f * mouseDX, 0.01f * mouseDY);
    camera->zoom(static_cast<float>(wheelSteps));
}

}  // namespace zelmora
