// The aircraft, airship, turret and rocket models.
#pragma once

#include <vector>

#include "geometry.h"

namespace zelmora::meshgen {

std::vector<Mesh> aircraftMeshes();

}  // namespace zelmora::meshgen
