// The few program-wide objects that framework code reaches without being handed them, and the
// values and texts that the pilots' code writes for the view to show: they sit here, below both,
// so that the view reads what the pilots leave and the pilots never reach up into the view.
#pragma once

#include <string>

namespace zelmora {

class Entity;
class PhysicsWorld;

struct Globals {
    // The one physics world, published by the game object at start-up and cleared by the
    // world's own shut-down. Entity constructors create their bodies in it.
    static inline PhysicsWorld* physics = nullptr;
};

// The player's g-force, written only by the player's black-out update and drawn by the view:
// black-out 0 to 0.85, red-out 0 to 1, and the narrowing of the view that follows from both.
inline float blackout = 0.0f;
inline float redout = 0.0f;
inline float tunnelVision = 0.0f;

// "1200 yards": the distance between the two positions to the nearest 100 (halves away from
// zero). The world unit is written as yards without conversion; "? yards" when either place is
// not finite.
[[nodiscard]] std::string rangeText(const Entity& from, const Entity& to);

// Where `other` is seen from `observer`, as on a clock face: "Right, 2 o'clock high",
// "6 o'clock", "left, 10 o'clock low" (lower case when not capitalised). High and low mean more
// than 22.5 degrees above or below the horizontal through the observer.
[[nodiscard]] std::string clockPositionText(const Entity& observer, const Entity& other, bool capitalised);

}  // namespace zelmora
