// The world's meshes: floating islands, the sky sphere, muzzle flame, exhaust glow and the
// waypoint marker.
#pragma once

#include <vector>

#include "geometry.h"

namespace zelmora::meshgen {

std::vector<Mesh> islandMeshes();
std::vector<Mesh> effectMeshes();
Mesh skySphere();

}  // namespace zelmora::meshgen
