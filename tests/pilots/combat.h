// Fights between the game's own aircraft types under their computer pilots, flown headless with
// the real physics, and a tally of what happened to every aircraft: hits taken, whether it was
// shot down, and whether anything undamaged was lost to the acid or sank low enough for the
// acid to eat it.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "framework/utils.h"
#include "pilots/ai.h"
#include "pilots/pilot_world.h"

namespace zelmora::testing {

// What happened to one aircraft.
struct Fate {
    std::string type;
    int faction = 0;
    int hitsTaken = 0;
    float firstHitTaken = -1;  // s, -1 while never hit
    bool lost = false;
    bool shotDown = false;  // broke up under fire
    float lostAt = -1;      // s
    // The lowest point it reached while it had never been hit (m).
    float lowestUndamaged = 1e9f;

    [[nodiscard]] bool lostUndamaged() const { return lost && hitsTaken == 0; }
};

class Combat : public PilotWorld {
public:
    static constexpr float frameTime = 1.0f / 64;

    // One of the game's own types at p, level along dir at its cruise speed with the engine at
    // full throttle, for the faction.
    Aircraft* spawn(const std::string& key, int faction, vector p, vector dir) {
        AircraftResource* r = nullptr;
        {
            CaptureStdout quiet;
            r = getAircraftResource(key);
        }
        if (!r) return nullptr;
        Aircraft* a = createAircraft(*r);
        if (!a) return nullptr;
        a->faction = faction;
        a->setPosition(p);
        a->setOrientation(dir, {0, 1, 0});
        a->setSpeed(r->cruiseSpeed);
        a->engine->throttle = a->engine->targetThrottle = 1.0f;
        fates[a->id] = {key, faction};
        return a;
    }

    // Told to attack the given aircraft.
    static void attack(Aircraft* a, const Aircraft* target) {
        AI& ai = pilot(a);
        ai.setTarget(target->id);
        ai.attack();
    }
    // Told to attack enemy planes of its own choosing, as the console's "attack_planes" does.
    static void attackPlanes(Aircraft* a) {
        AI& ai = pilot(a);
        ai.setTarget(0);
        ai.attack();
        ai.order = "choose_enemy_plane";
    }

    // One frame as the game runs it, then the tally of its announcements.
    void fly() {
        frame(frameTime);
        time += frameTime;
        for (const Announcement& a : inbox->drain()) {
            auto found = fates.find(a.sourceId);
            if (found == fates.end()) continue;
            Fate& fate = found->second;
            if (a.message == "bullet_hit" || a.message == "rocket_hit") {
                if (fate.hitsTaken++ == 0) fate.firstHitTaken = time;
            }
            if (a.message == "destroyed") {
                fate.lost = true;
                fate.lostAt = time;
            }
        }
        for (Aircraft* a : liveAircraft()) {
            Fate& fate = fates[a->id];
            if (a->exploding) fate.shotDown = true;
            if (fate.hitsTaken == 0) fate.lowestUndamaged = std::min(fate.lowestUndamaged, a->position().y);
        }
    }
    // Flies until `seconds` have passed or `done` says so.
    template <class Done>
    void flyFor(float seconds, Done done) {
        while (time < seconds && !done()) fly();
    }

    [[nodiscard]] const Fate& fate(const Aircraft* a) const { return fates.at(a->id); }

    std::map<int, Fate> fates;
    float time = 0;
};

}  // namespace zelmora::testing
