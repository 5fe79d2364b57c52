// The hook points of airships: a reference for the player's hook-on target and the head-up
// display's approach gates. Nothing is attached physically.
#pragma once

#include "framework/utils.h"

namespace zelmora {

class Aircraft;

class Trapeze {
public:
    Trapeze(vector hookPoint, Aircraft& aircraft);

    vector hookPoint;      // in the airship's model frame
    vector approachPoint;  // 10 ahead of (forward is -X) and 10 below the hook
};

}  // namespace zelmora
