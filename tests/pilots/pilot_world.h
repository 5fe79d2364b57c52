// A flying world for the pilots' tests: the flight tests' world with the computer pilots
// installed and the collision-avoidance space attached, so that its frame sweeps it as the
// game's does. No window.
#pragma once

#include <memory>
#include <string>

#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/rockets.h"
#include "flight/turret.h"
#include "flight/flight_world.h"
#include "framework/entity.h"
#include "pilots/ai.h"
#include "pilots/avoidanceSpace.h"
#include "pilots/lowLevelAI.h"
#include "pilots/fighter.h"

namespace zelmora::testing {


class PilotWorld : public FlightWorld {
public:
    PilotWorld() {
        installPilots();
        avoidance = &world->attach(std::make_unique<AvoidanceSpace>());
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

    AvoidanceSpace* avoidance = nullptr;  // a part of the world
};

}  // namespace zelmora::testing
