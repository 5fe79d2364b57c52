// Once a frame every avoidable entity's path for the next 5 seconds becomes a capsule, and the
// pairs of capsules whose boxes overlap become neighbours; the pilots' reflex then times only those pairs. Each pilot keeps
// only its nearest few: when many aircraft crowd one place every pair overlaps, and lists of all
// of them would grow with the square of their number. The boxes' edges along each axis stay in
// order from frame to frame, with which pairs overlap along it: a frame moves few of them.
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
        // Where the farthest of a full list of neighbours stands, found once and kept until the
        // list changes (every pair of a crowd is offered to a full list); -1 when not known.
        int farthest = -1;
    };
    // The nearer neighbours of the owner's pilot take the other in.
    static void offer(Member& owner, const Member& other);
    // Each partner of the member in this sweep offered to it, by rising index.
    void offerPartners(size_t member);
    // Brings the overlaps along each axis up to this sweep's boxes.
    void findPairs();
    // From scratch, when the swept members differ from the last sweep's.
    void rebuildAxis(size_t axis);
    // Aircraft move little in a frame: last sweep's order of the edges is nearly right, and
    // sorting it by insertion moves only the few edges that passed one another. An upper edge
    // passing a lower one is where two boxes start or stop overlapping along the axis.
    void updateAxis(size_t axis);
    std::vector<Member> members;  // in id order
    // The members of the last sweep in order, by id, negated when not swept: the indices of
    // the edges and overlaps still mean the same members when this sweep's list is the same.
    std::vector<int32_t> sweptLast;
    std::vector<int32_t> sweptNow;
    // Every member's box, six edges a member in the order of `capsuleBox`.
    std::vector<double> boxEdges;
    // One edge of a swept box along an axis, by its place in `boxEdges` (so that an even place
    // is a lower edge). In order of value, a lower edge before an upper one of the same value:
    // boxes that touch overlap.
    struct Edge {
        double value;
        uint32_t place;
        [[nodiscard]] uint32_t member() const { return place / 6; }
        [[nodiscard]] uint32_t upper() const { return place & 1; }
        [[nodiscard]] bool before(const Edge& other) const {
            return value < other.value || (value == other.value && upper() < other.upper());
        }
    };
    std::array<std::vector<Edge>, 3> edges;
    // For each axis a row of `words` words for each member: bit j of member i's row is set
    // while their boxes overlap along that axis. Partners overlap along all three.
    std::array<std::vector<uint64_t>, 3> overlaps;
    size_t words = 0;
    std::vector<uint32_t> openBoxes;  // members whose lower edge a rebuild has passed, not the upper
};

// The box (min x, max x, min y, max y, min z, max z) of the capsule spanning a-b with that
// radius, as the engine computes it for a capsule geometry placed with `Geom::setCapsuleBetween`.
[[nodiscard]] std::array<double, 6> capsuleBox(vector a, vector b, float radius);

inline constexpr float avoidanceLookAhead = 5.0f;  // s of path swept by each capsule
inline constexpr size_t maxNeighbours = 8;          // nearest kept per pilot

}  // namespace zelmora
