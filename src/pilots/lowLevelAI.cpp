#include "pilots/lowLevelAI.h"

#include <cmath>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/controls.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/physics.h"
#include "framework/utils.h"
#include "pilots/ai.h"

namespace zelmora {

namespace {
// Below walking pace the speed ratios of the throttle laws lose their meaning (a parked
// aircraft would divide by zero and hand the engine a NaN that it keeps forever).
constexpr float slowestSpeed = 1.0f;

// True only when a ray from `start` along the unit `direction`, `length` long, cannot reach the
// sphere of that radius about `centre`: the sphere lies wholly beyond the ray's end, or the
// line passes it by. The centre comes from the entity's own reckoning, which may differ from
// the sphere's by rounding; the margins are far above it, and leave every close call to the
// engine's exact test.
bool rayPlainlyMisses(vector start, const double direction[3], float length, vector centre, float radius) {
    const double q[3] = {double(centre.x) - start.x, double(centre.y) - start.y, double(centre.z) - start.z};
    const double distance2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const double margin = 0.5 + 0.01 * radius + 1e-4 * std::sqrt(distance2);
    const double far = double(length) + radius + margin;
    if (distance2 > far * far) return true;
    const double along = q[0] * direction[0] + q[1] * direction[1] + q[2] * direction[2];
    const double near = radius + margin;
    return distance2 - along * along > near * near;
}

float awayFromZero(float speed) {
    if (std::fabs(speed) >= slowestSpeed) return speed;
    return speed < 0.0f ? -slowestSpeed : slowestSpeed;
}

// ---- the control laws' gains ---------------------------------------------------------------
// Aileron for each unit of error in the bank's sine.
constexpr float bankGain = 100.0f;
// Climb rate (m/s) asked for each m/s of speed above the wanted one.
constexpr float climbPerExcessSpeed = 2.0f;
// The estimate of the throttle that holds the speed trails the engine's throttle by about
// this many frames.
constexpr float throttleEstimateFrames = 120.0f;
// The speed error (m/s) and, keeping station, the distance error (m) worth the whole throttle.
constexpr float speedErrorPerThrottle = 15.0f;
constexpr float distanceErrorPerThrottle = 60.0f;
// The lowest throttle that holds a speed, and the overboost allowed to keep station.
constexpr float lowestSpeedThrottle = 0.2f;
constexpr float stationThrottleLimit = 1.2f;
// Circling: the bank's sine with no target, and how much a target ahead takes off it.
constexpr float circlingBankSine = 0.7f;
constexpr float circlingTurnGain = 1.4f;

// Steering towards a point: beyond this sideways share of the direction the aircraft rolls
// hard towards it, with this gain; nearer the nose a finer, limited gain, roll damping and
// a pull on the elevator; a point behind gets a steady pull.
constexpr float steerSideways = 0.2f;
constexpr float steerRollGain = 50.0f;
constexpr float steerFineRollGain = 20.0f;
constexpr float steerFineRollLimit = 10.0f;
constexpr float rollDamping = 10.0f;
constexpr float steerPitchGain = 1500.0f;
// A target behind gets a steady pull. At -45 the game's fighters pull 10 to 20 g round after
// it and spend less of a fight with the enemy in their sights: over 36 battles of eight against
// eight, 19 saw half of one side shot down in five minutes; at -30 (where a hard roll no longer
// eases it) 35 did, with 194 shot down against 138.
constexpr float turnAroundElevator = -30.0f;

// Aiming the guns: damping only once the target is this near the gun line sideways and
// vertically; the elevator's gain; the aileron's while pulling and while pushing; the rudder
// only for types that aim well, with its gain and limit.
constexpr float aimedSideways = 0.03f;
constexpr float aimedVertically = 0.05f;
constexpr float aimRollDamping = 40.0f;
constexpr float aimPitchDamping = 40.0f;
constexpr float aimPitchGain = 2000.0f;
constexpr float aimRollGainPulling = 1000.0f;
constexpr float aimRollGainPushing = 700.0f;
constexpr float rudderAimFactor = 0.5f;
constexpr float aimRudderGain = 300.0f;
constexpr float aimRudderLimit = 20.0f;

// Matching the target's roll within this range, with this gain; a target upside down is
// followed over with the aileron held past full.
constexpr float matchRollRange = 2000.0f;
constexpr float matchRollGain = 50.0f;
constexpr float rollOverDeflection = 20000.0f;
constexpr float levelWingsGain = 40.0f;

// A hard pull is eased while rolling hard: beyond these deflections the elevator moves
// towards neutral by a third of the roll beyond its limit; near the stall by a tenth.
constexpr float hardPull = 30.0f;
constexpr float hardRoll = 10.0f;
constexpr float pullEasePerRoll = 3.0f;
constexpr float nearStallElevator = 0.9f;
// The elevator moves slowly towards a demand beyond this either way (see `Controls::apply`): a
// full push demanded against a hard pull takes some two seconds to arrive, and the nose swings
// on past the aim meanwhile. A demand against the elevator's present side is held to it until
// the elevator has crossed neutral, which then takes a third of a second.
constexpr float reversingElevator = 20.0f;
}  // namespace

float bankAileron(float bank, float bankSine) {
    return clamp(bankGain * (bank - bankSine), -fullDeflection, fullDeflection);
}

float climbRateElevator(float climbRate, float verticalVelocity, float limit, float gain) {
    return clamp(-gain * (climbRate - verticalVelocity), -limit, limit);
}

float climbRateForSpeed(float speed, float forwardSpeed) {
    return -climbPerExcessSpeed * (speed - forwardSpeed);
}

float nextThrottleEstimate(float estimate, float actualThrottle) {
    return (throttleEstimateFrames * estimate + actualThrottle) / (throttleEstimateFrames + 1.0f);
}

float speedThrottle(float speed, float airspeed, float estimate) {
    const float v = awayFromZero(airspeed);
    return clamp((speed - v) / speedErrorPerThrottle + estimate * sqr(speed / v), lowestSpeedThrottle, 1.0f);
}

float keepDistanceThrottle(float targetForwardSpeed, float ourForwardSpeed, float distance,
                           float wanted, float estimate) {
    const float r = targetForwardSpeed / awayFromZero(ourForwardSpeed);
    return clamp((targetForwardSpeed - ourForwardSpeed) / speedErrorPerThrottle +
                     (distance - wanted) / distanceErrorPerThrottle + estimate * sqr(r),
                 0.0f, stationThrottleLimit);
}

float circlingBank(bool haveTarget, float f, float s) {
    float sign = 1.0f;
    float magnitude = circlingBankSine;
    if (haveTarget) {
        if (s > 0.0f) sign = -1.0f;
        if (f >= 0.0f) magnitude = circlingBankSine - circlingTurnGain * f;
    }
    return sign * magnitude;
}

bool reachable(float height, float range, bool ahead, float maxClimbRatio, float forwardSpeed) {
    if (height < 0.0f) return true;
    if (ahead && range < 1000.0f) return true;
    if (height / range < maxClimbRatio) return true;
    return height * gravityAcceleration < 0.5f * sqr(forwardSpeed);
}

bool BurstTiming::stepBursts(float dt) {
    const bool trigger = firing;
    if (firing) {
        burstTimer -= dt;
        if (burstTimer < 0.0f) {
            pauseTimer = 0.3f + 0.1f * static_cast<float>(random());
            firing = false;
        }
    } else {
        pauseTimer -= dt;
        if (pauseTimer < 0.0f) {
            burstTimer = 0.3f + 0.3f * static_cast<float>(random());
            if (wantFire && aimHeldTime > 0.2f) firing = true;
        }
    }
    aimHeldTime = wantFire ? aimHeldTime + dt : 0.0f;
    wantFire = false;
    return trigger;
}

// ---- LowLevelAI ------------------------------------------------------------------------------

namespace {
bool usableDirection(vector d) { return isFinite(d) && length(d) > 1e-6f; }
}  // namespace

LowLevelAI::LowLevelAI(AI& ai_) : ai(ai_), aircraft(ai_.aircraft) { controls.reset(); }

void LowLevelAI::update(float) {}

void LowLevelAI::applyControls(float dt) {
    controls.apply(aircraft, dt);
    // A non-finite demand would freeze the engine's throttle for good (it moves towards its
    // target, and towards NaN it never moves); keep the last good target instead.
    if (std::isfinite(throttle)) aircraft.engine->targetThrottle = throttle;
    ai.controlsTaken = true;
}

void LowLevelAI::updateGuns(float dt) {
    rocketClock += dt;
    if (!hasGuns()) return;
    if (stepBursts(dt)) {
        aircraft.cannon->startFiring();
    } else {
        aircraft.cannon->stopFiring();
    }
}

bool LowLevelAI::hasGuns() const { return aircraft.cannon && aircraft.cannon->hasGuns; }

void LowLevelAI::bankTo(float bank) { controls.aileron = bankAileron(bank, aircraft.bankSine()); }

void LowLevelAI::pitchForClimbRate(float climbRate, float limit, float gain) {
    controls.elevator = climbRateElevator(climbRate, aircraft.velocity().y, limit, gain);
}

void LowLevelAI::holdSpeedByPitch(float speed) {
    pitchForClimbRate(climbRateForSpeed(speed, aircraft.forwardSpeed()), speedPitchLimit, speedPitchGain);
}

void LowLevelAI::steer(const Target& t) {
    const vector d = t.localDir;
    if (t.below(0.0f)) {
        controls.aileron += t.leftOf(0.0f) ? -fullDeflection : fullDeflection;
        return;
    }
    if (std::fabs(d.z) > steerSideways) {
        // Rolling alone only turns the lift towards the target: without a pull the nose never
        // follows, and a pilot that keeps landing in this case dives away with the elevator at 0.
        controls.aileron -= steerRollGain * d.z;
        pullTowards(t);
        return;
    }
    controls.aileron -= clamp(steerFineRollGain * d.z, -steerFineRollLimit, steerFineRollLimit);
    controls.aileron -= rollDamping * aircraft.rollRate();
    pullTowards(t);
}

void LowLevelAI::pullTowards(const Target& t) {
    if (t.ahead(0.0f)) {
        controls.elevator -= steerPitchGain * t.localDir.y;
    } else {
        controls.elevator = turnAroundElevator;
    }
}

void LowLevelAI::aimGuns(const Target& t) {
    const vector d = t.localDir;
    if (std::fabs(d.z) < aimedSideways) controls.aileron -= aimRollDamping * aircraft.rollRate();
    if (std::fabs(d.y) < aimedVertically) controls.elevator += aimPitchDamping * aircraft.pitchRate();
    controls.elevator -= aimPitchGain * d.y;
    // Which way a roll swings the nose depends on whether the wings lift towards the aircraft's
    // top or its belly. The elevator's sign tells that only for a type trimmed exactly at zero;
    // the load factor tells it for any trim.
    if (aircraft.gLoad > 0.0f) {
        controls.aileron -= aimRollGainPulling * d.z;
    } else {
        controls.aileron += aimRollGainPushing * d.z;
    }
    if (aircraft.resource->aimFactor > rudderAimFactor) {
        controls.rudder = clamp(-aimRudderGain * d.z, -aimRudderLimit, aimRudderLimit);
    }
}

void LowLevelAI::finishControls() {
    controls.limit(fullDeflection, fullDeflection, fullDeflection);
    if (controls.elevator * currentControls(aircraft).elevator < 0.0f) {
        controls.elevator = clamp(controls.elevator, -reversingElevator, reversingElevator);
    }
    const float roll = std::fabs(controls.aileron);
    if (std::fabs(controls.elevator) > hardPull && roll > hardRoll) {
        controls.elevator = moveTowards(controls.elevator, 0.0f, (roll - hardRoll) / pullEasePerRoll);
    }
    if (nearStall()) controls.elevator *= nearStallElevator;
}

bool LowLevelAI::nearStall() const {
    // The stall is read off the aileron wings (2 and 3); a type with fewer wings has none to read.
    const Aero& aero = *aircraft.aero;
    if (aero.wings.size() < 4) return false;
    return aero.aileronAngleOfAttack() > aero.stallAngle;
}

bool LowLevelAI::canReach(const Target& t) const {
    // Nothing below is out of reach: our speed is asked only about a target above.
    if (t.relative.y < 0.0f) return true;
    return reachable(t.relative.y, t.range, t.ahead(-0.94f), aircraft.resource->maxClimbRatio,
                     aircraft.forwardSpeed());
}

void LowLevelAI::matchRoll(const Target& t) {
    if (t.targetUp.y > 0.0f) {
        controls.aileron += -matchRollGain * t.targetUp.z;
    } else {
        controls.aileron += t.targetUp.z < 0.0f ? rollOverDeflection : -rollOverDeflection;
    }
}

void LowLevelAI::levelWings() { controls.aileron -= levelWingsGain * aircraft.bankSine(); }

void LowLevelAI::aimGunsAndRoll(const Target& t) {
    aimGuns(t);
    if (t.range < matchRollRange) {
        matchRoll(t);
    } else {
        levelWings();
    }
}

void LowLevelAI::throttleForSpeed(float speed) {
    throttleEstimate = nextThrottleEstimate(throttleEstimate, aircraft.engine->throttle);
    throttle = speedThrottle(speed, length(aircraft.velocity()), throttleEstimate);
}

void LowLevelAI::throttleToKeep(const Target& t, float distance) {
    throttleEstimate = nextThrottleEstimate(throttleEstimate, aircraft.engine->throttle);
    throttle = keepDistanceThrottle(t.target->forwardSpeed(), aircraft.forwardSpeed(), t.distance,
                                    distance, throttleEstimate);
}

void LowLevelAI::climbTowards(const Target& t, float speed) {
    float f = 0.0f;
    float s = 0.0f;
    if (t.valid) {
        f = dot(t.worldDir, aircraft.horizontalForward());
        s = dot(t.worldDir, aircraft.horizontalSide());
    }
    bankTo(circlingBank(t.valid, f, s));
    if (speed == -1.0f) speed = aircraft.resource->cruiseSpeed;
    holdSpeedByPitch(speed);
}

void LowLevelAI::fireIfAimed(const Target& t) {
    if (hasGuns() && t.ahead(-0.999f) && t.distance < aircraft.resource->gunRange &&
        lineOfFireClear(1000.0f)) {
        wantFire = true;
    }
}

bool LowLevelAI::snapShot(Entity& reference) {
    if (!aircraft.cannon) return false;
    const vector heading = reference.forward();
    const vector here = aircraft.position();
    int chosen = 0;
    for (Aircraft* a : liveAircraft()) {
        if (!ai.isEnemy(*a) || a->aircraftType != "plane") continue;
        const vector d = a->position() - here;
        const float distance = length(d);
        if (distance < 100.0f || distance > 600.0f) continue;
        if (dot(heading, d / distance) >= 0.97f) chosen = a->id;
    }
    const Target t =
        Target::intercept(aircraft, *aircraft.cannon, chosen, aircraft.resource->aimFactor);
    if (!t.valid) return false;
    aimGuns(t);
    fireIfAimed(t);
    return true;
}

void LowLevelAI::fireRocketsIfAimed(const Target& t) {
    if (!aircraft.rocketRack) return;
    RocketRack& rack = *aircraft.rocketRack;
    if (rack.remaining <= 0 || rocketClock < 0.5f) return;
    if (t.ahead(-0.995f) && t.distance > 300.0f && t.distance < 1000.0f &&
        lineOfFireClear(1000.0f, rack.dir)) {
        rack.fire();
        rocketClock = 0.0f;
    }
}

bool LowLevelAI::lineOfFireClear(float length) const {
    return lineOfFireClear(length, aircraft.cannon ? aircraft.cannon->dir : vector(0, 0, 0));
}

bool LowLevelAI::lineOfFireClear(float length, vector localDirection) const {
    // An aircraft without a gun line (a rocket carrier without a `cannon` line) checks along its
    // nose: ODE cannot aim a ray along a zero direction.
    const vector local = usableDirection(localDirection) ? localDirection : vector(-1, 0, 0);
    const vector start = aircraft.position();
    const vector direction = aircraft.localToWorldDir(local);
    if (!isFinite(start) || !usableDirection(direction) || !(length > 0.0f)) return false;
    if (!Globals::physics) return false;
    Geom* ray = Globals::physics->aimRay(start, direction, length);
    if (!ray) return false;
    const double norm = std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                                  double(direction.z) * direction.z);
    const double unit[3] = {direction.x / norm, direction.y / norm, direction.z / norm};
    for (Aircraft* a : allAircraft()) {
        // A destroyed friend is disabled where it died; its frozen sphere is no obstacle.
        if (a == &aircraft || !a->active || !a->alive || !a->geom2 || !ai.isFriend(*a)) continue;
        // Most friends are nowhere near the line: spared the engine's test.
        if (rayPlainlyMisses(start, unit, length, a->position(), a->radius)) continue;
        if (geomsTouch(*ray, *a->geom2)) return false;
    }
    return true;
}

}  // namespace zelmora
