// A flying world for the pilots' tests: the flight tests' world with the computer pilots
// installed, the collision-avoidance sweep and the removal of dead entities in every frame, as
// the game's frame runs them. No window.
#pragma once

#include <memory>
#include <string>

#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/flight_world.h"
#include "framework/entity.h"
#include "pilots/ai.h"
#include "pilots/avoidanceSpace.h"
#include "pilots/lowLevelAI.h"

namespace zelmora::testing {

// A small fighter that the computer pilots can fly: the two halves of the main wing are the
// ailerons (wings 2 and 3, 3 m out, so they also damp the roll), a tail plane 5 m behind the
// centre of mass for the elevator, a fin for the rudder and the fuselage's side as a fifth wing
// without control. The wings' incidence (sine 0.021) carries the 1000 kg at 90 m/s:
// 1.2 x 90^2 x 12 x 4 x 0.021 = 9798 N. The jet gives 8000 N: about 140 m/s at full throttle.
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

class PilotWorld : public FlightWorld {
public:
    PilotWorld() {
        installPilots();
        avoidance = std::make_unique<AvoidanceSpace>();
    }
    ~PilotWorld() {
        avoidance.reset();
        releaseLineOfFireRay();
        setPilotFactory({});
    }

    // A plane of the faction at p flying level at `speed` along the horizontal direction dir,
    // its engine already at `throttle`.
    // `extra` resource lines override the fighter's.
    Aircraft* fighter(int faction, vector p, vector dir, float speed = 90.0f, float throttle = 0.5f,
                      const std::string& extra = "") {
        Aircraft* a = createAircraft(resource(fighterText(faction) + extra, "fighter"));
        a->setPosition(p);
        a->setOrientation(dir, {0, 1, 0});
        a->setSpeed(speed);
        a->engine->throttle = throttle;
        a->engine->targetThrottle = throttle;
        return a;
    }

    static AI& pilot(Aircraft* a) { return *pilotOf(*a); }

    // One frame as the game runs it: physics steps, entity updates, the avoidance sweep, then
    // the removal of dead entities.
    void frame(float dt) {
        FlightWorld::frame(dt);
        avoidance->collide();
        Entity::removeDead();
    }

    std::unique_ptr<AvoidanceSpace> avoidance;
};

}  // namespace zelmora::testing
