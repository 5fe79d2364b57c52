// The human pilot's side: the aircraft the player flies (held by id), the target selection and
// the wingman, and the g-force the view draws as red-out, black-out and tunnel vision.
#pragma once

#include <cstdint>
#include <memory>

namespace zelmora {

class Aircraft;
class FlightManager;
class TargetManager;

class Player {
public:
    Player();
    virtual ~Player();

    // Resets first: a new aircraft starts with no target and a fresh wingman inbox.
    virtual void setAircraft(Aircraft* a);
    // Once a frame after the entities, with the simulated time.
    virtual void update(float dt);
    // No aircraft, no target, a new wingman inbox, no g-force.
    virtual void reset();
    virtual void updateBlackout(float dt);
    // Hooks onto the selected target's trapeze, when it has one.
    virtual void setHookTarget();

    // The aircraft while it is still about (not destroyed, disabled or removed).
    [[nodiscard]] Aircraft* aircraft() const;

    int32_t aircraftId = 0;
    std::unique_ptr<TargetManager> targetManager;
    std::unique_ptr<FlightManager> flightManager;
    float blackout = 0;  // 0 to 0.85
    float redout = 0;    // 0 to 1
};

// The g-force levels after dt seconds at load factor g (positive pulling): red-out builds beyond
// -3 g and drains at 0.3 per second, black-out beyond 6 g and drains at 0.15 per second. A load
// that is not finite counts as 1 g, so that nothing sticks at NaN.
struct GForce {
    float blackout = 0;
    float redout = 0;
    [[nodiscard]] float tunnelVision() const;
};
[[nodiscard]] GForce gForceAfter(GForce levels, float g, float dt);

}  // namespace zelmora
