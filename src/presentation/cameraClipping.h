// Keeps an orbiting camera out of islands and other aircraft: the line from the orbit's focus to
// the camera, thickened to a capsule, is shortened until nothing blocks it.
#pragma once

#include <cstdint>

#include "framework/utils.h"

namespace zelmora {

class OrbitingCamera;

// Pulls the camera toward its focus by factors of 0.9, at most 100 times, until the capsule
// from the focus is free.
void clipCamera(OrbitingCamera& camera);
// Whether a capsule of radius 0.3 from `from` to `to` touches an island or an aircraft other
// than `ignoreId` whose position lies within its radius of `to`.
[[nodiscard]] bool segmentCollides(vector from, vector to, int32_t ignoreId);

}  // namespace zelmora
