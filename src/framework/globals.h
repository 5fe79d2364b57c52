// The few program-wide objects that framework code reaches without being handed them.
#pragma once

namespace zelmora {

class PhysicsWorld;

struct Globals {
    // The one physics world, published by the game object at start-up and cleared by the
    // world's own shut-down. Entity constructors create their bodies in it.
    static inline PhysicsWorld* physics = nullptr;
};

}  // namespace zelmora
