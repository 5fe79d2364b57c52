/*
 * Turns typed or scripted console commands into actions on the game. A table pairs a name and a
 * signature of argument letters with a handler, which reads its parsed arguments by type and
 * index. Many handlers are wrapped so that they act on the current aircraft, its computer pilot or
 * its undercarriage, and do nothing when that is absent. The current aircraft is kept as an id and
 * set by spawning or selecting one, so a script has to spawn an aircraft before the lines that
 * position, arm or command it.
 */
#include "game/consoleCommands.h"

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "flight/waypoint.h"
#include "framework/entity.h"
#include "framework/log.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/mouse.h"
#include "pilots/player.h"
#include "pilots/targetManager.h"
#include "presentation/cameras.h"
#include "presentation/environment.h"
#include "presentation/lightning.h"
#include "presentation/scene.h"
#include "presentation/trail.h"
#include "presentation/view.h"

namespace zelmora {

namespace {

using Context = const CommandContext&;

// The index counts within one type, not along the command line: for the signature "siii" the name
// is string 0 and the three numbers are ints 0 to 2. An index beyond what the signature supplies
// makes at() throw, so a handler and its table entry must be changed together.
const std::string& argString(Context c, size_t i) { return c.commandArgs.strings.at(i); }
float argFloat(Context c, size_t i) { return c.commandArgs.floats.at(i); }
int32_t argInt(Context c, size_t i) { return c.commandArgs.ints.at(i); }
vector argVector(Context c, size_t i) { return c.commandArgs.vectors.at(i); }

// Runs `action` on the current aircraft, when there is one.
template <class Action>
CommandHandler onCurrent(Action action) {
    // The aircraft is looked up each time the command runs, not when the table is built. With
    // none, currentAircraft has already printed the reason, so nothing is added here.
    return [action](Context c) {
        if (Aircraft* aircraft = currentAircraft()) action(*aircraft, c);
    };
}

// Prints its own line for an unknown handle, so callers need only return on null.
Aircraft* aircraftWithHandle(const std::string& handle) {
    auto found = aircraftByHandle().find(handle);
    if (found == aircraftByHandle().end()) {
        printLine("No aircraft with that handle");
        return nullptr;
    }
    return found->second;
}

void runScriptCommand(Context c) {
    const std::string& name = argString(c, 0);
    if (!isPlainDataName(name)) return;
    Zelmora& game = zelmoraOf(c);
    // A script's own `run` adds to the world that script builds; a typed one is the screen's.
    if (game.runningScript() || !game.state) game.runScript(name);
    else game.state->runTypedScript(name);
}

void acload(Context c) {
    const std::string& name = argString(c, 0);
    if (isPlainDataName(name)) getAircraftResource(name);
}

void spawn(Context c) {
    const std::string& name = argString(c, 0);
    if (!isPlainDataName(name)) return;
    AircraftResource* resource = getAircraftResource(name);
    if (!resource) {
        printLine("Resource " + name + " not available");
        return;
    }
    // createAircraft says itself why a type without mass or mesh cannot be made.
    Aircraft* aircraft = createAircraft(*resource);
    if (!aircraft) return;
    // A fixed starting place just above the origin; a script moves the aircraft afterwards with
    // "position" or "ground". Making it current is what lets those following commands reach it.
    aircraft->setPosition({0, 3, 0});
    setCurrentAircraft(*aircraft);
    printLine(resource->name + " spawned");
}

void island(Context c) {
    const std::string& name = argString(c, 0);
    if (!isPlainDataName(name)) return;
    if (Island* made = createIsland(name, argVector(c, 0)))
        printLine("Island " + name + " created; radius " + toString(made->radius));
    else
        printLine("Unable to create island " + name);
}

void waypoint(Context c) {
    const std::string& name = argString(c, 0);
    createWaypoint(argVector(c, 0), name);
    printLine("Waypoint " + name + " created");
}

// The orders go to the current aircraft's computer pilot (every spawned aircraft has one).
template <class Action>
CommandHandler onPilot(Action action) {
    // An aircraft without a pilot is passed over without a message; only a missing aircraft is
    // reported, by the lookup inside onCurrent.
    return onCurrent([action](Aircraft& a, Context c) {
        if (AI* ai = pilotOf(a)) action(a, *ai, c);
    });
}

void addWaypoint(Aircraft&, AI& ai, Context c) {
    auto found = waypoints().find(argString(c, 0));
    if (found == waypoints().end()) {
        printLine("No such waypoint");
        return;
    }
    ai.addWaypoint(*found->second);
}

// The aircraft with the handle of the first argument, when it is another than `self`; the
// refusal is printed when it is `self`.
Aircraft* otherAircraftWithHandle(const Aircraft& self, Context c, const char* refusal) {
    Aircraft* found = aircraftWithHandle(argString(c, 0));
    // An unknown handle gives null, which also differs from self and is returned here, its message
    // already printed. Callers therefore see null in both refusals and never a second message.
    if (found != &self) return found;
    printLine(refusal);
    return nullptr;
}

void makeWingmanTo(Aircraft& a, AI& ai, Context c) {
    Aircraft* leader = otherAircraftWithHandle(a, c, "An aircraft cannot be its own wingman");
    if (!leader) return;
    // The link is made from both ends by id: the follower gets the leader and its offset from it,
    // the leader gets the follower. A leader has room for one wingmanId, so a later wingman
    // replaces the id of an earlier one, whose own formation order is not touched here.
    ai.formation(leader->id, {-40, 0, -40});
    if (AI* leaderAI = pilotOf(*leader)) leaderAI->wingmanId = a.id;
}

// attack and rocket_attack: the aircraft with the handle becomes the target; an aircraft would
// only chase its own tail.
template <void (AI::*order)()>
void attackHandle(Aircraft& a, AI& ai, Context c) {
    Aircraft* target = otherAircraftWithHandle(a, c, "An aircraft cannot attack itself");
    if (!target) return;
    // The target is set first, so that it is in place when the order, chosen at compile time by
    // the template argument, begins.
    ai.setTarget(target->id);
    (ai.*order)();
}

// The undercarriage commands act on aircraft that have one; the others have nothing to move.
template <class Action>
CommandHandler onUndercarriage(Action action) {
    return onCurrent([action](Aircraft& a, Context c) {
        if (a.undercarriage) action(*a.undercarriage, c);
    });
}

void direction(Aircraft& aircraft, Context c) {
    vector forward = argVector(c, 0);
    const vector up{0, 1, 0};
    // The cross product's length is that of forward times the sine of its angle to up, so it
    // vanishes for a zero vector and for a vertical one, neither of which fixes an orientation.
    // {0, 5, 0} gives 0 and is refused; {0, 0, 1} gives 1 and passes. The limit grows with vectors
    // longer than 1, so that for them it tests the angle rather than the size.
    if (length(cross(forward, up)) < 1e-6f * std::max(1.0f, length(forward))) {
        printLine("A direction must be a non-zero vector that is not straight up or down");
        return;
    }
    aircraft.setOrientation(forward, up);
}

void colour(Context c) {
    const std::string& which = argString(c, 0);
    Environment* environment = currentEnvironment();
    const bool known = which == "top" || which == "middle" || which == "bottom";
    // Reported before the environment is looked at, so a misspelt name shows up even in a game
    // that has none.
    if (!known) printLine("Not recognized: " + which);
    if (!environment) return;
    if (known) environment->setColour(which, argInt(c, 0), argInt(c, 1), argInt(c, 2));
    environment->applyColours();
}

// The scene's cameras, when there is a view to hold them (none in a game without a window).
Scene* sceneOf(Context c) {
    Zelmora& game = zelmoraOf(c);
    return game.view ? game.view->scene.get() : nullptr;
}

void cameraCommand(Context c) {
    Scene* scene = sceneOf(c);
    if (scene && scene->orbitCamera) aimOrbitCamera(*scene->orbitCamera, argVector(c, 0), argFloat(c, 0));
}

void help(Context) {
    printLine("Commands:");
    for (const CommandEntry& entry : commandTable()) printLine("  " + syntaxLine(entry));
}

void select(Context c) {
    // The id may belong to an entity of another kind, so the kind is checked before the cast. A
    // missing id gets the same message.
    Entity* entity = Entity::get(argInt(c, 0));
    if (entity && entity->kind == "aircraft")
        setCurrentAircraft(static_cast<Aircraft&>(*entity));
    else
        printLine("Not an aircraft");
}

// Any other id changes nothing and says nothing; the current aircraft stays.
void viewAircraft(Context c) {
    Scene* scene = sceneOf(c);
    if (auto* aircraft = Entity::getAs<Aircraft>(argInt(c, 0)); aircraft && scene) scene->setViewedAircraft(*aircraft);
}

// Gone at the end of the frame, with no destruction record and no announcement.
void killTarget(Context c) {
    if (Entity* target = zelmoraOf(c).player->targetManager->target()) target->alive = false;
}

void killPlayer(Context c) {
    Zelmora& game = zelmoraOf(c);
    Player& player = *game.player;
    // The orbit camera lets go before its aircraft is marked dead, and the aircraft is fetched
    // before the player's id is cleared. Id 0 means no aircraft.
    if (Scene* scene = sceneOf(c); scene && scene->orbitCamera) scene->orbitCamera->stopFollowing();
    if (Aircraft* own = player.aircraft()) own->alive = false;
    player.aircraftId = 0;
}

void showTargetHealth(Context c) {
    const Aircraft* target = zelmoraOf(c).player->targetManager->targetAircraft();
    if (!target || !target->components) return;
    const ComponentSet& components = *target->components;
    // One line for each component, its position and then its health.
    for (size_t i = 0; i < components.size(); ++i)
        printLine(toString(components[i].pos) + " " + toString(components[i].health));
}

void freeCamera(Context c) {
    // Nothing in these commands clears the flag again.
    c.commandGame.freeCamera = true;
    printLine("Enabled; I to make plane invisible, cursor keys to move plane");
}

CommandTable buildTable() {
    // For a command that is accepted with its argument and listed by the help, but has no effect.
    auto nothing = [](Context) {};
    return {
        {"run", "s", runScriptCommand},
        {"pause", "", [](Context c) { c.commandGame.pause(); }},
        {"acload", "s", acload},
        {"spawn", "s", spawn},
        {"island", "sv", island},
        {"quit", "", [](Context c) { c.commandGame.quit(); }},
        {"position", "v", onCurrent([](Aircraft& a, Context c) {
             // The trail is restarted after the move, so that it begins at the new place instead
             // of spanning the jump.
             a.setPosition(argVector(c, 0));
             restartTrail(a);
         })},
        {"direction", "v", onCurrent(direction)},
        {"ground", "v", onUndercarriage([](Undercarriage& u, Context c) {
             // The brakes go on with the placing; "brakes_off" releases them.
             u.placeOnGround(argVector(c, 0));
             u.brakesOn();
         })},
        {"lower_undercarriage", "", onUndercarriage([](Undercarriage& u, Context) { u.lower(); })},
        {"brakes_off", "", onUndercarriage([](Undercarriage& u, Context) { u.brakesOff(); })},
        {"deflections", "fff", onCurrent([](Aircraft& a, Context c) {
             // The third number is used twice with opposite signs: 0.5 is passed on as -0.5 and
             // 0.5.
             a.aero->setControls(argFloat(c, 0), argFloat(c, 1), -argFloat(c, 2), argFloat(c, 2));
         })},
        {"faction", "i", onCurrent([](Aircraft& a, Context c) { a.faction = argInt(c, 0); })},
        {"score", "f", onCurrent([](Aircraft& a, Context c) { a.score = argFloat(c, 0); })},
        {"speed", "f", onCurrent([](Aircraft& a, Context c) { a.setSpeed(argFloat(c, 0)); })},
        {"power", "f", onCurrent([](Aircraft& a, Context c) {
             // The throttle and its target get the same number, leaving no difference between
             // them.
             a.engine->throttle = argFloat(c, 0);
             a.engine->targetThrottle = argFloat(c, 0);
         })},
        {"h", "", help},
        {"colour", "siii", colour},
        {"ai", "fff", onPilot([](Aircraft&, AI& ai, Context c) {
             ai.simpleAutopilot(argFloat(c, 0), argFloat(c, 1), argFloat(c, 2), true);
         })},
        {"i", "i", nothing},
        {"view", "i", viewAircraft},
        {"inhabit", "", onCurrent([](Aircraft& a, Context c) {
             // The player takes over the aircraft even without a view; only the camera change
             // needs a scene.
             Zelmora& game = zelmoraOf(c);
             game.player->setAircraft(&a);
             if (Scene* scene = sceneOf(c)) scene->setViewedAircraft(a);
         })},
        {"kill_target", "", killTarget},
        {"kill_player", "", killPlayer},
        {"show_target_health", "", showTargetHealth},
        {"select", "i", select},
        {"waypoint", "sv", waypoint},
        {"add_waypoint", "s", onPilot(addWaypoint)},
        {"handle", "s", onCurrent([](Aircraft& a, Context c) { a.setHandle(argString(c, 0)); })},
        {"make_wingman_to", "s", onPilot(makeWingmanTo)},
        {"load_rockets", "", onCurrent([](Aircraft& a, Context) {
             if (a.rocketRack) a.rocketRack->reload();
         })},
        {"rocket_attack", "s", onPilot(attackHandle<&AI::rocketAttack>)},
        {"camera", "vf", cameraCommand},
        {"rename", "sss", onCurrent([](Aircraft& a, Context c) {
             // The words are joined with single spaces. One entry for each word count, all named
             // "rename", takes names of one to three words.
             a.name = argString(c, 0) + " " + argString(c, 1) + " " + argString(c, 2);
         })},
        {"rename", "ss", onCurrent([](Aircraft& a, Context c) { a.name = argString(c, 0) + " " + argString(c, 1); })},
        {"rename", "s", onCurrent([](Aircraft& a, Context c) { a.name = argString(c, 0); })},
        {"tint", "fff", onCurrent([](Aircraft& a, Context c) {
             if (a.renderer) a.renderer->tint = {argFloat(c, 0), argFloat(c, 1), argFloat(c, 2)};
         })},
        {"mission_critical", "", onCurrent([](Aircraft& a, Context) { a.missionCritical = true; })},
        {"autopilot", "", onPilot([](Aircraft&, AI& ai, Context) { ai.autopilot(); })},
        {"attack", "s", onPilot(attackHandle<&AI::attack>)},
        {"attack_planes", "", onPilot([](Aircraft&, AI& ai, Context) {
             // The order name is assigned last, so it stands whatever the calls before it set.
             // Target 0 leaves the pilot without a particular aircraft to attack, unlike "attack",
             // which names one.
             ai.attack();
             ai.setTarget(0);
             ai.order = "choose_enemy_plane";
         })},
        {"sensitivity", "f", [](Context c) { mouseSensitivity = argFloat(c, 0); }},
        {"lightning", "f", [](Context c) { setStormRate(argFloat(c, 0)); }},
        {"pilot_name", "s", onCurrent([](Aircraft& a, Context c) { a.pilotName = argString(c, 0); })},
        {"free_camera", "", freeCamera},
    };
}

}  // namespace

const CommandTable& commandTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CommandTable table = buildTable();
    return table;
}

// Keeps the id and not the pointer, so that an aircraft destroyed later is simply not found rather
// than left dangling.
void setCurrentAircraft(const Aircraft& aircraft) { currentAircraftId = aircraft.id; }

Aircraft* currentAircraft() {
    Entity* entity = Entity::get(currentAircraftId);
    // Anything but an aircraft counts as none. The message is printed here, once for each command
    // that needed one.
    auto* aircraft = entity && entity->kind == "aircraft" ? static_cast<Aircraft*>(entity) : nullptr;
    if (!aircraft) printLine("No aircraft to apply the command to");
    return aircraft;
}

// For names that lead to files, as in "run", "acload", "spawn" and "island"; handles and waypoint
// names do not pass through it. It prints the refusal itself, so callers just stop.
bool isPlainDataName(const std::string& name) {
    if (isSafeResourceName(name)) return true;
    printLine("Refused: " + name + " is not a plain name (it names a file of the data tree)");
    return false;
}

}  // namespace zelmora
