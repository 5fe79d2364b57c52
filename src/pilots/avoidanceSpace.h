// Once a frame every avoidable entity's path for the next 5 seconds becomes a capsule, and the
// pairs of capsules whose boxes overlap become neighbours; the pilots' reflex then times only those pairs. Each pilot keeps
// only its nearest few: when many aircraft crowd one place every pair overlaps, and lists of all
// of them would grow with the square of their number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "flight/world.h"
#include "framework/utils.h"

namespace zelmora {

class AI;
class Entity;

// A part of the world: emptied at every level clear, swept once a frame after the entity update.
class AvoidanceSpace : public LevelPart {
public:
    // Forgets the last sweep: the next level starts without neighbours.
    virtual void reset();
    // The per-frame sweep, after every entity has updated: every avoidable entity in id order,
    // then the pairs.
    virtual void collide();
    // Places the entity's capsule for this sweep (the box around it) and clears its pilot's
    // neighbours.
    virtual void add(Entity& e);
    // The owner's pilot takes the other in among its nearest neighbours.
    virtual void addNeighbour(Entity& owner, Entity& other);
    void clearLevel() override { reset(); }
    void afterUpdate(float) override { collide(); }
    // Both ways.
    virtual void pair(Entity& a, Entity& b);

private:
    // An entity added in this sweep, with what its pairs ask of it.
    struct Member {
        int32_t id;
        const Entity* entity;
        AI* pilot;  // null for anything that is not a piloted aircraft
        vector position;
        bool swept;  // its capsule takes part
        std::array<double, 6> box;  // the capsule's: min x, max x, min y, max y, min z, max z
        // Where the farthest of a full list of neighbours stands, found once and kept until the
        // list changes (every pair of a crowd is offered to a full list); -1 when not known.
        int farthest = -1;
    };
    // The nearer neighbours of the owner's pilot take the other in.
    static void offer(Member& owner, const Member& other);
    // Each partner of the member in this sweep offered to it, by rising index; its row of
    // `partnerBits` is left clear.
    void offerPartners(size_t member);
    // Marks in `partnerBits` every pair of members whose swept boxes overlap.
    void findPairs();
    // `sweep` by rising left edges. Aircraft move little in a frame: when the same members are
    // swept as in the last sweep, last sweep's order is nearly right, and sorting it by
    // insertion moves only the few that passed one another.
    void sortSweep();
    std::vector<Member> members;  // in id order
    // The swept boxes by their left edges, each with its member's index.
    struct Swept {
        double left;
        size_t member;
    };
    std::vector<Swept> sweep;
    // The members of the last sweep in order, by id, negated when not swept: the indices of
    // `sweep` still mean the same members when this sweep's list is the same.
    std::vector<int32_t> sweptLast;
    std::vector<int32_t> sweptNow;
    // Their boxes in the same order, each with its member, side by side for the sweep's inner
    // loop: the lower Y and Z edges together and the upper ones, so that one comparison of
    // each pair tells whether two boxes miss along either axis.
    struct SweptBox {
        double left, right;
        alignas(16) double low[2];
        double high[2];
        uint32_t member;
    };
    std::vector<SweptBox> sweptBoxes;
    // The pairs as the sweep finds them (at the front: the storage only grows).
    std::vector<std::pair<uint32_t, uint32_t>> found;
    // A row of `words` words for each member, bit j of its row set when member j is its
    // partner; all clear between sweeps.
    std::vector<uint64_t> partnerBits;
    size_t words = 0;
};

// The box (min x, max x, min y, max y, min z, max z) of the capsule spanning a-b with that
// radius, as the engine computes it for a capsule geometry placed with `Geom::setCapsuleBetween`.
[[nodiscard]] std::array<double, 6> capsuleBox(vector a, vector b, float radius);

inline constexpr float avoidanceLookAhead = 5.0f;  // s of path swept by each capsule
inline constexpr size_t maxNeighbours = 8;          // nearest kept per pilot

}  // namespace zelmora
