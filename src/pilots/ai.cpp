#include "pilots/ai.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/undercarriage.h"
#include "flight/waypoint.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/physics.h"
#include "framework/messenger.h"
#include "pilots/avoidanceAI.h"
#include "pilots/lowLevelAI.h"
#include "pilots/target.h"
#include "pilots/turretAI.h"
#include "pilots/variousAI.h"

namespace zelmora {

AI::AI(Aircraft& aircraft_)
    : aircraft(aircraft_),
      behaviour(std::make_unique<LowLevelAI>(*this)),
      avoidance(std::make_unique<AvoidanceAI>(*this)),
      climbToSafety(std::make_unique<ClimbToSafetyAI>(*this)),
      spinRecovery(std::make_unique<SpinRecoveryAI>(*this)) {}

AI::~AI() = default;

void AI::update(float dt) {
    timeSinceHitReport += dt;
    if (!active) return;
    if (rethinkTimer < 0.0f) rethink(dt);
    rethinkTimer -= dt;
    controlsTaken = false;
    avoidance->update(dt);
    if (!controlsTaken) climbToSafety->update(dt);
    if (!controlsTaken && takeOff) takeOff->update(dt);
    if (!controlsTaken) spinRecovery->update(dt);
    if (!controlsTaken) {
        // An order given from inside the behaviour's own update would free it under itself.
        inBehaviourUpdate = true;
        behaviour->update(dt);
        inBehaviourUpdate = false;
    }
    behaviour->updateGuns(dt);
    checkGoingDown(dt);
    if (goingDown) goDown();
}

bool AI::spinning() const {
    // Most aircraft are not sinking: the other two need not be worked out for them.
    return aircraft.velocity().y < -0.5f && std::fabs(aircraft.yawRate()) > 0.5f &&
           aircraft.forwardSpeed() < aircraft.resource->goingDownSpeed;
}

void AI::checkGoingDown(float dt) {
    // An aircraft that flew into an island and came to a stop there unhurt looks like one going
    // down (slow, sliding, slewing about, tumbling off the rock), but it can still fly off
    // again; given up, nothing would fly it, and it would slide into the acid. It counts as
    // stopped by the island until it flies faster than the going-down speed again (asked only
    // of one stopped so).
    if (aircraft.touchingIsland) stoppedByIsland = true;
    if (stoppedByIsland && !(aircraft.forwardSpeed() < aircraft.resource->goingDownSpeed)) stoppedByIsland = false;
    const bool stranded = stoppedByIsland && aircraft.components->intact();
    // Come to rest on its back, though, it can neither roll nor fly off: it has crashed.
    const bool onItsBack = stoppedByIsland && aircraft.localToWorldDir({0, 1, 0}).y < 0.0f;
    takeOffOnWheels(stranded && !onItsBack, dt);
    const bool falling = spinning() && !stranded;
    fallingTime = falling || onItsBack ? fallingTime + dt : 0.0f;
    if (fallingTime <= 5.0f) return;
    if (!goingDownAnnounced) {
        announce(aircraft.id, "going_down", 0, aircraft.score);
        aircraft.score = 0.0f;
        goingDownAnnounced = true;
    }
    goingDown = true;
}

void AI::takeOffOnWheels(bool stoppedUpright, float dt) {
    // Come to rest on its belly with the gear up, a fighter is held by the rock's grip at any
    // throttle and stands there for good: it lowers its wheels to take off again, and raises
    // them once it has flown clear of the island for a while (a bounce on the take-off run
    // must not drop it onto its belly again).
    Undercarriage* gear = aircraft.undercarriage.get();
    if (!gear || gear->wheels.empty()) return;
    timeClearOfIslands = aircraft.touchingIsland ? 0.0f : timeClearOfIslands + dt;
    if (stoppedUpright && !gear->lowered && gear->timer <= 0.0f && Globals::physics) {
        // Lowered where it lies, the wheels would open inside the rock and the belly would
        // stay on it: the aircraft is stood on them over the ground below it.
        bool hit = false;
        const Contact ground = Globals::physics->rayCast(aircraft.position() + vector(0, 5, 0), {0, -1, 0},
                                                         5.0f + aircraft.radius, islands(), hit);
        if (hit) gear->placeOnGround(ground.position);
        if (gear->lowered) {
            takeOff = std::make_unique<SimpleAutopilotAI>(*this);
            takeOff->altitude = aircraft.position().y + 300.0f;  // climbs out 300 m
            takeOff->throttle = 1.0f;
            takeOff->holdAltitude = true;
        }
    }
    if (!takeOff) return;
    // 50 m up and two seconds off the rock: a bounce on the run does not count.
    const bool flying = !stoppedByIsland && timeClearOfIslands > 2.0f &&
                        aircraft.position().y > takeOff->altitude - 250.0f;
    if (flying) {
        gear->raise();
        if (!gear->lowered) takeOff.reset();
    }
}

void AI::switchToGuns() {
    setTarget(0);
    attack();
    order = "choose_enemy_plane";
}

void AI::rethink(float) {
    if (order == "rocket_attack_target") {
        // A rocket run whose target is gone would otherwise fly on with frozen controls for as
        // long as rockets remain: it re-thinks like a gun attacker.
        const bool empty = !aircraft.rocketRack || aircraft.rocketRack->remaining <= 0;
        if (empty || !Entity::get(targetId)) switchToGuns();
    }
    if (order == "attack_target" && !Entity::get(targetId)) switchToGuns();
    if (order == "attack_target") {
        Entity* target = Entity::get(targetId);
        const AI* pilot = target ? pilotOf(*target) : nullptr;
        if (pilot && pilot->goingDown) switchToGuns();
    }
    if (order == "choose_enemy_plane") chooseEnemy("plane");
    rethinkTimer = 3.0f + 0.5f * static_cast<float>(random());
}

void AI::replaceBehaviour(std::unique_ptr<LowLevelAI> next, std::string orderWord,
                          std::string status) {
    assert(!inBehaviourUpdate);
    behaviour = std::move(next);
    order = std::move(orderWord);
    statusText = std::move(status);
}

void AI::goDown() {
    // Renewed every frame once going down; a fresh do-nothing behaviour is the same as the last
    // one as long as nothing else was ordered in between.
    if (order != "go_down") {
        replaceBehaviour(std::make_unique<LowLevelAI>(*this), "go_down", "(going down)");
    }
    active = true;
}

void AI::autopilot() {
    if (aircraft.aircraftType == "airship") {
        replaceBehaviour(std::make_unique<AirshipAutopilotAI>(*this), "autopilot", "Autopilot");
    } else {
        replaceBehaviour(std::make_unique<AutopilotAI>(*this), "autopilot", "Autopilot");
    }
    active = true;
}

void AI::simpleAutopilot(float bank, float altitude, float throttle, bool holdAltitude) {
    auto next = std::make_unique<SimpleAutopilotAI>(*this);
    next->bank = bank;
    next->altitude = altitude;
    next->throttle = throttle;
    next->holdAltitude = holdAltitude;
    replaceBehaviour(std::move(next), "autopilot", "Autopilot");
    active = true;
}

void AI::formation(int leaderId, vector offset) {
    replaceBehaviour(std::make_unique<FormationAI>(*this, leaderId, offset), "formation",
                     "Keeping formation");
    active = true;
}

std::string AI::attackStatus() const {
    Entity* target = Entity::get(targetId);
    if (!target || target->kind != "aircraft") return "Attacking ???";
    return "Attacking " + static_cast<Aircraft*>(target)->name;
}

void AI::rocketAttack() {
    replaceBehaviour(std::make_unique<RocketAttackAI>(*this), "rocket_attack_target",
                     attackStatus());
    active = true;
}

void AI::attack() {
    replaceBehaviour(std::make_unique<DogFightAI>(*this), "attack_target", attackStatus());
    active = true;
}

void AI::waitFor(int leaderId) {
    replaceBehaviour(std::make_unique<KeepOnBeamAI>(*this, leaderId), "wait", "Waiting");
}

void AI::deactivate() {
    active = false;
    // Nothing runs the gun timing of an inactive pilot: a burst under way would go on until
    // somebody else happened to let go of the trigger.
    if (behaviour->firing) {
        behaviour->firing = false;
        if (behaviour->hasGuns()) aircraft.cannon->stopFiring();
    }
}

Trapeze* AI::hookedTrapeze() const {
    Entity* carrier = Entity::get(hookTargetId);
    if (!carrier || carrier->kind != "aircraft") return nullptr;
    const Aircraft& ship = static_cast<const Aircraft&>(*carrier);
    for (const auto& t : ship.trapezes) {
        if (t.get() == hookTrapeze) return hookTrapeze;
    }
    return nullptr;
}

void AI::setTarget(int entityId) { targetId = entityId; }

void AI::addWaypoint(Waypoint& waypoint) { waypointNames.push_back(waypoint.name); }

bool AI::isFriend(const Entity& other) const { return other.faction == aircraft.faction; }

bool AI::isEnemy(const Entity& other) const {
    const int a = aircraft.faction;
    const int b = other.faction;
    return (a == 1 && b == 2) || (a == 2 && b == 1);
}

namespace {
bool aircraftGoingDown(const Aircraft& a) {
    const AI* pilot = pilotOf(a);
    return pilot && pilot->goingDown;
}
}  // namespace

void AI::chooseEnemy(const std::string& kind) {
    if (!Entity::get(targetId)) targetId = 0;
    std::vector<Aircraft*> all;
    std::vector<Aircraft*> near;
    std::vector<Aircraft*> tailThreats;
    std::vector<Aircraft*> onTheUnarmed;
    const vector here = aircraft.position();
    for (Aircraft* a : liveAircraft()) {
        if (!isEnemy(*a) || a->aircraftType != kind || aircraftGoingDown(*a)) continue;
        all.push_back(a);
        const vector d = a->position() - here;
        const float distance = length(d);
        if (distance > 3000.0f) continue;
        near.push_back(a);
        const bool behindUs = aircraft.worldToLocalDir(d).x > 0.0f;
        const bool pointsOurWay = aircraft.worldToLocalDir(a->forward()).x < -0.3f;
        if (behindUs && pointsOurWay && distance < 1500.0f) tailThreats.push_back(a);
        if (attacksAnUnarmedFriend(*a)) onTheUnarmed.push_back(a);
    }
    // An escort that turns on whichever fighter sits on its own tail leaves the airliner it
    // guards to the others: in the chieftain's flight the Meteors fought the two Yaks after them
    // while the two on the airliner shot it down unopposed. Near enemies attacking a friend
    // without guns come first; one of them already our target stays so.
    if (!onTheUnarmed.empty()) {
        const bool kept = std::ranges::find(onTheUnarmed, Entity::get(targetId)) != onTheUnarmed.end();
        if (!kept) setTarget(randomPick(onTheUnarmed)->id);
        return;
    }
    const Target current = Target::onPoint(aircraft, targetId, {0, 0, 0});
    const bool currentGood = current.valid && current.ahead(-0.94f) && current.distance < 3000.0f;
    if (!tailThreats.empty()) {
        setTarget(randomPick(tailThreats)->id);
    } else if (currentGood) {
        // keep it
    } else if (!near.empty()) {
        setTarget(randomPick(near)->id);
    } else if (current.valid) {
        // keep it
    } else if (!all.empty()) {
        setTarget(randomPick(all)->id);
    }
}

bool AI::attacksAnUnarmedFriend(const Aircraft& enemy) const {
    const AI* theirs = pilotOf(enemy);
    const auto* prey = theirs && theirs->active ? Entity::getAs<Aircraft>(theirs->targetId) : nullptr;
    if (!prey || prey == &aircraft || !isFriend(*prey)) return false;
    return !(prey->cannon && prey->cannon->hasGuns);
}

Aircraft* AI::randomPick(const std::vector<Aircraft*>& list) const {
    return list[randomInt(static_cast<uint32_t>(list.size()))];
}

void installPilots() {
    setPilotFactory([](Aircraft& a) -> std::unique_ptr<Pilot> { return std::make_unique<AI>(a); });
    setTurretGunnerFactory(
        [](Turret& t) -> std::unique_ptr<TurretGunner> { return std::make_unique<TurretAI>(t); });
}

}  // namespace zelmora
