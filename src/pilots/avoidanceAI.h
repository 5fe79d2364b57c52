// The collision-avoidance reflex: exact times to collision against the neighbours that the
// avoidance space found, and a pull-up or push-down when one is due within 2 seconds.
#pragma once

#include "framework/utils.h"
#include "pilots/lowLevelAI.h"

namespace zelmora {

// Two spheres moving at constant velocity: `relativePosition` and `relativeVelocity` are a's
// minus b's, `reach` the sum of the radii. Returns 0 when they already overlap, the first time
// in (0, horizon) at which they touch, else -1 (also for no relative motion).
[[nodiscard]] float timeToCollision(vector relativePosition, vector relativeVelocity, float reach,
                                    float horizon);


class Entity;

// The first of a pilot's layers: looks 2 s ahead against this frame's neighbours and, when a
// collision is due, pulls up (the threat below the wing plane) or pushes down, harder the sooner.
class AvoidanceAI : public LowLevelAI {
public:
    explicit AvoidanceAI(AI& ai);
    void update(float dt) override;
    virtual void findThreat(float horizon);

    int threatId = 0;         // the most urgent neighbour this frame (0: none)
    float threatTime = -1.0f;  // its time to collision, s
};

// The two entities as spheres of their radius at their positions, moving at their velocities.
[[nodiscard]] float timeToCollision(const Entity& a, const Entity& b, float horizon);

// Whether the reflex pulls up away from `threat` (it lies below) or pushes down: judged across
// the mean of the two wing planes, so that two pilots dodging each other always split apart.
[[nodiscard]] bool threatBelow(const Entity& us, const Entity& threat);

// Elevator of the reflex for a collision due in `time` seconds (of a 2 s horizon).
[[nodiscard]] float avoidanceElevator(bool threatBelow, float time);

}  // namespace zelmora
