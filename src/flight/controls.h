// The rate-limited control demand through which the computer pilots move the control
// surfaces. The player's mouse writes the control values directly instead.
#pragma once

#include "framework/utils.h"

namespace zelmora {

class Aircraft;

struct Controls {
    float elevator = 0.0f;  // negative raises the nose
    float rudder = 0.0f;
    float aileron = 0.0f;  // positive rolls right

    void limit(float maxElevator, float maxRudder, float maxAileron) {
        elevator = clamp(elevator, -maxElevator, maxElevator);
        rudder = clamp(rudder, -maxRudder, maxRudder);
        aileron = clamp(aileron, -maxAileron, maxAileron);
    }
    void reset();
    // Moves the aircraft's control values towards this demand, at most so far in dt seconds.
    void apply(Aircraft& aircraft, float dt) const;
};

// The aircraft's present control values (the aileron read from slot 3).
[[nodiscard]] Controls currentControls(const Aircraft& aircraft);

}  // namespace zelmora
