// Once a frame every avoidable entity's path for the next 5 seconds becomes a capsule in a
// collision space of its own (never the physics world's, so the capsules make no contacts); the
// pairs the broad phase reports become neighbours, and the pilots' reflex then times only those
// pairs.
// Each pilot keeps only its nearest few: when many aircraft crowd one place every pair is
// reported, and lists of all of them would grow with the square of their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flight/world.h"
#include "framework/physics.h"
#include "framework/utils.h"

struct dxSpace;

namespace zelmora {

class AI;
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
    // An entity added in this sweep, with what its pairs ask of it.
    struct Member {
        int32_t id;
        const Entity* entity;
        AI* pilot;  // null for anything that is not a piloted aircraft
        vector position;
    };
    void makeSpace();
    // The nearer neighbours of the owner's pilot take the other in.
    static void offer(const Member& owner, const Member& other);
    std::vector<Member> members;  // in id order
    std::vector<CandidatePair> pairs;
};

inline constexpr float avoidanceLookAhead = 5.0f;  // s of path swept by each capsule
inline constexpr size_t maxNeighbours = 8;          // nearest kept per pilot

}  // namespace zelmora
