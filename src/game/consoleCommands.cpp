#include "game/consoleCommands.h"

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "flight/waypoint.h"
#include "framework/console.h"
#include "framework/entity.h"
#include "game/zelmora.h"
#include "pilots/ai.h"

namespace zelmora {

namespace {

const std::string& argString(size_t i) { return commandArgs.strings.at(i); }
float argFloat(size_t i) { return commandArgs.floats.at(i); }
int32_t argInt(size_t i) { return commandArgs.ints.at(i); }
vector argVector(size_t i) { return commandArgs.vectors.at(i); }

// Runs `action` on the current aircraft, when there is one.
template <class Action>
std::function<void()> onCurrent(Action action) {
    return [action] {
        if (Aircraft* aircraft = currentAircraft()) action(*aircraft);
    };
}

Aircraft* aircraftWithHandle(const std::string& handle) {
    auto found = aircraftByHandle().find(handle);
    if (found == aircraftByHandle().end()) {
        printLine("No aircraft with that handle");
        return nullptr;
    }
    return found->second;
}

void runScriptCommand() {
    const std::string& name = argString(0);
    if (isPlainDataName(name)) commandGame->runScript(name);
}

void acload() {
    const std::string& name = argString(0);
    if (isPlainDataName(name)) getAircraftResource(name);
}

void spawn() {
    const std::string& name = argString(0);
    if (!isPlainDataName(name)) return;
    AircraftResource* resource = getAircraftResource(name);
    if (!resource) {
        printLine("Resource " + name + " not available");
        return;
    }
    // createAircraft says itself why a type without mass or mesh cannot be made.
    Aircraft* aircraft = createAircraft(*resource);
    if (!aircraft) return;
    aircraft->setPosition({0, 3, 0});
    setCurrentAircraft(*aircraft);
    printLine(resource->name + " spawned");
}

void island() {
    const std::string& name = argString(0);
    if (!isPlainDataName(name)) return;
    if (Island* made = createIsland(name, argVector(0)))
        printLine("Island " + name + " created; radius " + toString(made->radius));
    else
        printLine("Unable to create island " + name);
}

void waypoint() {
    const std::string& name = argString(0);
    createWaypoint(argVector(0), name);
    printLine("Waypoint " + name + " created");
}

// The orders go to the current aircraft's computer pilot (every spawned aircraft has one).
template <class Action>
std::function<void()> onPilot(Action action) {
    return onCurrent([action](Aircraft& a) {
        if (AI* ai = pilotOf(a)) action(a, *ai);
    });
}

void addWaypoint(Aircraft&, AI& ai) {
    auto found = waypoints().find(argString(0));
    if (found == waypoints().end()) {
        printLine("No such waypoint");
        return;
    }
    ai.addWaypoint(*found->second);
}

// The aircraft with the handle of the first argument, when it is another than `self`; the
// refusal is printed when it is `self`.
Aircraft* otherAircraftWithHandle(const Aircraft& self, const char* refusal) {
    Aircraft* found = aircraftWithHandle(argString(0));
    if (found != &self) return found;
    printLine(refusal);
    return nullptr;
}

void makeWingmanTo(Aircraft& a, AI& ai) {
    Aircraft* leader = otherAircraftWithHandle(a, "An aircraft cannot be its own wingman");
    if (!leader) return;
    ai.formation(leader->id, {-40, 0, -40});
    if (AI* leaderAI = pilotOf(*leader)) leaderAI->wingmanId = a.id;
}

// attack and rocket_attack: the aircraft with the handle becomes the target; an aircraft would
// only chase its own tail.
template <void (AI::*order)()>
void attackHandle(Aircraft& a, AI& ai) {
    Aircraft* target = otherAircraftWithHandle(a, "An aircraft cannot attack itself");
    if (!target) return;
    ai.setTarget(target->id);
    (ai.*order)();
}

// The undercarriage commands act on aircraft that have one; the others have nothing to move.
template <class Action>
std::function<void()> onUndercarriage(Action action) {
    return onCurrent([action](Aircraft& a) {
        if (a.undercarriage) action(*a.undercarriage);
    });
}

void direction(Aircraft& aircraft) {
    vector forward = argVector(0);
    const vector up{0, 1, 0};
    if (length(cross(forward, up)) < 1e-6f * std::max(1.0f, length(forward))) {
        printLine("A direction must be a non-zero vector that is not straight up or down");
        return;
    }
    aircraft.setOrientation(forward, up);
}

void colour() {
    const std::string& which = argString(0);
    if (which != "top" && which != "middle" && which != "bottom") printLine("Not recognized: " + which);
    // The environment takes the named colour, each integer reduced to its low byte, here and
    // then applies its colours.
}

void help() {
    printLine("Commands:");
    for (const CommandEntry& entry : commandTable()) printLine("  " + syntaxLine(entry));
}

void select() {
    Entity* entity = Entity::get(argInt(0));
    if (entity && entity->kind == "aircraft")
        setCurrentAircraft(static_cast<Aircraft&>(*entity));
    else
        printLine("Not an aircraft");
}

void freeCamera() {
    commandGame->freeCamera = true;
    printLine("Enabled; I to make plane invisible, cursor keys to move plane");
}

CommandTable buildTable() {
    auto nothing = [] {};
    return {
        {"run", "s", runScriptCommand},
        {"pause", "", [] { commandGame->pause(); }},
        {"acload", "s", acload},
        {"spawn", "s", spawn},
        {"island", "sv", island},
        {"quit", "", [] { commandGame->quit(); }},
        // The trail starting afresh at the new place comes with the trails.
        {"position", "v", onCurrent([](Aircraft& a) { a.setPosition(argVector(0)); })},
        {"direction", "v", onCurrent(direction)},
        {"ground", "v", onUndercarriage([](Undercarriage& u) {
             u.placeOnGround(argVector(0));
             u.brakesOn();
         })},
        {"lower_undercarriage", "", onUndercarriage([](Undercarriage& u) { u.lower(); })},
        {"brakes_off", "", onUndercarriage([](Undercarriage& u) { u.brakesOff(); })},
        {"deflections", "fff", onCurrent([](Aircraft& a) {
             a.aero->setControls(argFloat(0), argFloat(1), -argFloat(2), argFloat(2));
         })},
        {"faction", "i", onCurrent([](Aircraft& a) { a.faction = argInt(0); })},
        {"score", "f", onCurrent([](Aircraft& a) { a.score = argFloat(0); })},
        {"speed", "f", onCurrent([](Aircraft& a) { a.setSpeed(argFloat(0)); })},
        {"power", "f", onCurrent([](Aircraft& a) {
             a.engine->throttle = argFloat(0);
             a.engine->targetThrottle = argFloat(0);
         })},
        {"h", "", help},
        {"colour", "siii", colour},
        {"ai", "fff", onPilot([](Aircraft&, AI& ai) {
             ai.simpleAutopilot(argFloat(0), argFloat(1), argFloat(2), true);
         })},
        {"i", "i", nothing},
        // view: the scene's viewed aircraft.
        {"view", "i", nothing},
        // inhabit: the player takes the aircraft and the scene views it.
        {"inhabit", "", onCurrent([](Aircraft&) {})},
        // kill_target: the player's selected target.
        {"kill_target", "", nothing},
        // kill_player: the orbit camera and the player's aircraft.
        {"kill_player", "", nothing},
        // show_target_health: the player's selected target.
        {"show_target_health", "", nothing},
        {"select", "i", select},
        {"waypoint", "sv", waypoint},
        {"add_waypoint", "s", onPilot(addWaypoint)},
        {"handle", "s", onCurrent([](Aircraft& a) { a.setHandle(argString(0)); })},
        {"make_wingman_to", "s", onPilot(makeWingmanTo)},
        {"load_rockets", "", onCurrent([](Aircraft& a) {
             if (a.rocketRack) a.rocketRack->reload();
         })},
        {"rocket_attack", "s", onPilot(attackHandle<&AI::rocketAttack>)},
        // camera: the scene's orbit camera.
        {"camera", "vf", nothing},
        {"rename", "sss", onCurrent([](Aircraft& a) {
             a.name = argString(0) + " " + argString(1) + " " + argString(2);
         })},
        {"rename", "ss", onCurrent([](Aircraft& a) { a.name = argString(0) + " " + argString(1); })},
        {"rename", "s", onCurrent([](Aircraft& a) { a.name = argString(0); })},
        {"tint", "fff", onCurrent([](Aircraft& a) {
             if (a.renderer) a.renderer->tint = {argFloat(0), argFloat(1), argFloat(2)};
         })},
        {"mission_critical", "", onCurrent([](Aircraft& a) { a.missionCritical = true; })},
        {"autopilot", "", onPilot([](Aircraft&, AI& ai) { ai.autopilot(); })},
        {"attack", "s", onPilot(attackHandle<&AI::attack>)},
        {"attack_planes", "", onPilot([](Aircraft&, AI& ai) {
             ai.attack();
             ai.setTarget(0);
             ai.order = "choose_enemy_plane";
         })},
        // sensitivity: the player's mouse.
        {"sensitivity", "f", nothing},
        // lightning: the storm's strike interval.
        {"lightning", "f", nothing},
        {"pilot_name", "s", onCurrent([](Aircraft& a) { a.pilotName = argString(0); })},
        {"free_camera", "", freeCamera},
    };
}

}  // namespace

const CommandTable& commandTable() {
    static const CommandTable table = buildTable();
    return table;
}

void setCurrentAircraft(const Aircraft& aircraft) { currentAircraftId = aircraft.id; }

Aircraft* currentAircraft() {
    Entity* entity = Entity::get(currentAircraftId);
    auto* aircraft = entity && entity->kind == "aircraft" ? static_cast<Aircraft*>(entity) : nullptr;
    if (!aircraft) printLine("No aircraft to apply the command to");
    return aircraft;
}

bool isPlainDataName(const std::string& name) {
    if (isSafeResourceName(name)) return true;
    printLine("Refused: " + name + " is not a plain name (it names a file of the data tree)");
    return false;
}

}  // namespace zelmora
