// The aircraft type the pilots' tests and benchmark fly: plain text, as an aircraft file holds it,
// so that it needs no data tree.
#pragma once

#include <string>

namespace zelmora::testing {

// A small fighter that the computer pilots can fly: the two halves of the main wing are the
// ailerons (wings 2 and 3, 3 m out, so they also damp the roll), a tail plane 5 m behind the
// centre of mass for the elevator, a fin for the rudder and the fuselage's side as a fifth wing
// without control. The wing halves are set at a sine of 0.012 and tilted up by 0.08 (dihedral,
// which keeps the spiral mode stable); at 90 m/s the body then flies a little nose up and the
// tail trims it with a slight pull, as a real aircraft's does; the pilots' aiming rolls one way
// while pulling and the other while pushing, so a type trimmed nose down would fly them wrong.
// The jet gives 8000 N: about 140 m/s at full throttle.
inline std::string fighterText(int faction) {
    return "name Fighter\n"
           "mass (0 0 0) 1000 6 1 8\n"
           "radius 5\n"
           "core (0 0 0) 1.5\n"
           "max_thrust 8000\n"
           "wing (5 0 0) (0 1 0) 2.5 0.003\n"
           "wing (5 1 0) (0 0 1) 1.2 0.003\n"
           "wing (0 0 -3) (0.012 1 0.08) 6 0.003\n"
           "wing (0 0 3) (0.012 1 -0.08) 6 0.003\n"
           "wing (0 0 0) (0 0 1) 2 0\n"
           "cannon fast_gun (-1 0 0) 900 2 (-3 0 1) (-3 0 -1)\n"
           "performance 800 1 50 150 90 600\n"
           "faction " + std::to_string(faction) + "\n";
}

// A flat diamond 6 m long, 2 m high and 8 m across, wound outward: the fighter's collision mesh
// where no other is at hand.
inline std::string fighterObj() {
    return "o main\n"
           "v -3 0 0\nv 3 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 4\nv 0 0 -4\n"
           "vn 0 1 0\n"
           "f 1//1 5//1 3//1\nf 5//1 2//1 3//1\nf 2//1 6//1 3//1\nf 6//1 1//1 3//1\n"
           "f 1//1 4//1 5//1\nf 5//1 4//1 2//1\nf 2//1 4//1 6//1\nf 6//1 4//1 1//1\n";
}

}  // namespace zelmora::testing
