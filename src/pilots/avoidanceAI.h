// The collision-avoidance reflex: exact times to collision against the neighbours that the
// avoidance space found, and a pull-up or push-down when one is due within 2 seconds.
#pragma once

#include "framework/utils.h"

namespace zelmora {

// Two spheres moving at constant velocity: `relativePosition` and `relativeVelocity` are a's
// minus b's, `reach` the sum of the radii. Returns 0 when they already overlap, the first time
// in (0, horizon) at which they touch, else -1 (also for no relative motion).
[[nodiscard]] float timeToCollision(vector relativePosition, vector relativeVelocity, float reach,
                                    float horizon);

}  // namespace zelmora
