#include "flight/controls.h"

#include <cmath>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "framework/utils.h"

namespace zelmora {

void Controls::reset() { *this = Controls{}; }

void Controls::apply(Aircraft& aircraft, float dt) const {
    const Controls current = currentControls(aircraft);
    // Large deflections are approached slowly and left at a medium rate.
    float elevatorRate = 400.0f * dt;
    if (std::fabs(elevator) > 20.0f) {
        elevatorRate = 40.0f * dt;
    } else if (std::fabs(current.elevator) > 20.0f) {
        elevatorRate = 100.0f * dt;
    }
    const float e = moveTowards(current.elevator, elevator, elevatorRate);
    const float r = moveTowards(current.rudder, rudder, 200.0f * dt);
    const float a = moveTowards(current.aileron, aileron, 200.0f * dt);
    aircraft.aero->setControls(e, r, -a, a);
}

Controls currentControls(const Aircraft& aircraft) {
    const auto& c = aircraft.aero->controls;
    return {c[0], c[1], c[3]};
}

}  // namespace zelmora
