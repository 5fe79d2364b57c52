// Once a frame every avoidable entity's path for the next 5 seconds becomes a capsule in a hash
// space of its own (never the physics world's, so the capsules make no contacts); the pairs the
// broad phase reports become neighbours, and the pilots' reflex then times only those pairs.
// Each pilot keeps only its nearest few: when many aircraft crowd one place every pair is
// reported, and lists of all of them would grow with the square of their number.
#pragma once

#include <cstddef>

#include "flight/world.h"

struct dxSpace;

namespace zelmora {

class Entity;

// A part of the world: emptied at every level clear, swept once a frame after the entity update.
class AvoidanceSpace : public LevelPart {
public:
    AvoidanceSpace();
    // Must run before the physics engine closes (the world that owns the space goes before it).
    ~AvoidanceSpace() override;
    AvoidanceSpace(const AvoidanceSpace&) = delete;
    AvoidanceSpace& operator=(const AvoidanceSpace&) = delete;

    // A fresh, empty space: the next level starts without capsules.
    virtual void reset();
    // The per-frame sweep, after every entity has updated.
    virtual void collide();
    virtual void add(Entity& e);
    virtual void addNeighbour(Entity& owner, Entity& other);
    void clearLevel() override { reset(); }
    void afterUpdate(float) override { collide(); }
    virtual void pair(Entity& a, Entity& b);

    dxSpace* space = nullptr;

private:
    void makeSpace();
};

inline constexpr float avoidanceLookAhead = 5.0f;  // s of path swept by each capsule
inline constexpr size_t maxNeighbours = 8;          // nearest kept per pilot

}  // namespace zelmora
