#include "pilots/lowLevelAI.h"

#include <cmath>

#include <ode/ode.h>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/controls.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/physics.h"
#include "framework/utils.h"
#include "pilots/ai.h"

namespace zelmora {

namespace {
// Below walking pace the speed ratios of the throttle laws lose their meaning (a parked
// aircraft would divide by zero and hand the engine a NaN that it keeps forever).
constexpr float slowestSpeed = 1.0f;

float awayFromZero(float speed) {
    if (std::fabs(speed) >= slowestSpeed) return speed;
    return speed < 0.0f ? -slowestSpeed : slowestSpeed;
}
}  // namespace

float bankAileron(float bank, float bankSine) { return clamp(100.0f * (bank - bankSine), -50, 50); }

float climbRateElevator(float climbRate, float verticalVelocity, float limit, float gain) {
    return clamp(-gain * (climbRate - verticalVelocity), -limit, limit);
}

float climbRateForSpeed(float speed, float forwardSpeed) { return -2.0f * (speed - forwardSpeed); }

float nextThrottleEstimate(float estimate, float actualThrottle) {
    return (120.0f * estimate + actualThrottle) / 121.0f;
}

float speedThrottle(float speed, float airspeed, float estimate) {
    const float v = awayFromZero(airspeed);
    return clamp((speed - v) / 15.0f + estimate * sqr(speed / v), 0.2f, 1.0f);
}

float keepDistanceThrottle(float targetForwardSpeed, float ourForwardSpeed, float distance,
                           float wanted, float estimate) {
    const float r = targetForwardSpeed / awayFromZero(ourForwardSpeed);
    return clamp((targetForwardSpeed - ourForwardSpeed) / 15.0f + (distance - wanted) / 60.0f +
                     estimate * sqr(r),
                 0.0f, 1.2f);
}

float circlingBank(bool haveTarget, float f, float s) {
    float sign = 1.0f;
    float magnitude = 0.7f;
    if (haveTarget) {
        if (s > 0.0f) sign = -1.0f;
        if (f >= 0.0f) magnitude = 0.7f - 1.4f * f;
    }
    return sign * magnitude;
}

bool reachable(float height, float range, bool ahead, float maxClimbRatio, float forwardSpeed) {
    if (height < 0.0f) return true;
    if (ahead && range < 1000.0f) return true;
    if (height / range < maxClimbRatio) return true;
    return height * 9.81f < 0.5f * sqr(forwardSpeed);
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
Geom* lineOfFireRay = nullptr;

Geom& rayOfLength(float length) {
    if (!lineOfFireRay) lineOfFireRay = Geom::ray(nullptr, length).release();
    return *lineOfFireRay;
}

bool usableDirection(vector d) { return isFinite(d) && length(d) > 1e-6f; }
}  // namespace

void releaseLineOfFireRay() {
    delete lineOfFireRay;
    lineOfFireRay = nullptr;
}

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
    pitchForClimbRate(climbRateForSpeed(speed, aircraft.forwardSpeed()), 30.0f, 0.75f);
}

void LowLevelAI::steer(const Target& t) {
    const vector d = t.localDir;
    if (t.below(0.0f)) {
        controls.aileron += t.leftOf(0.0f) ? -50.0f : 50.0f;
        return;
    }
    if (std::fabs(d.z) > 0.2f) {
        controls.aileron -= 50.0f * d.z;
        return;
    }
    controls.aileron -= clamp(20.0f * d.z, -10.0f, 10.0f);
    controls.aileron -= 10.0f * aircraft.rollRate();
    if (t.ahead(0.0f)) {
        controls.elevator -= 1500.0f * d.y;
    } else {
        controls.elevator = -45.0f;
    }
}

void LowLevelAI::aimGuns(const Target& t) {
    const vector d = t.localDir;
    if (std::fabs(d.z) < 0.03f) controls.aileron -= 40.0f * aircraft.rollRate();
    if (std::fabs(d.y) < 0.05f) controls.elevator += 40.0f * aircraft.pitchRate();
    controls.elevator -= 2000.0f * d.y;
    if (currentControls(aircraft).elevator < 0.0f) {
        controls.aileron -= 1000.0f * d.z;
    } else {
        controls.aileron += 700.0f * d.z;
    }
    if (aircraft.resource->aimFactor > 0.5f) controls.rudder = clamp(-300.0f * d.z, -20.0f, 20.0f);
}

void LowLevelAI::finishControls() {
    controls.limit(50.0f, 50.0f, 50.0f);
    const float roll = std::fabs(controls.aileron);
    if (std::fabs(controls.elevator) > 30.0f && roll > 10.0f) {
        controls.elevator = moveTowards(controls.elevator, 0.0f, (roll - 10.0f) / 3.0f);
    }
    if (nearStall()) controls.elevator *= 0.9f;
}

bool LowLevelAI::nearStall() const {
    // The stall is read off the aileron wings (2 and 3); a type with fewer wings has none to read.
    const Aero& aero = *aircraft.aero;
    if (aero.wings.size() < 4) return false;
    return aero.aileronAngleOfAttack() > aero.stallAngle;
}

bool LowLevelAI::canReach(const Target& t) const {
    return reachable(t.relative.y, t.range, t.ahead(-0.94f), aircraft.resource->maxClimbRatio,
                     aircraft.forwardSpeed());
}

void LowLevelAI::matchRoll(const Target& t) {
    if (t.targetUp.y > 0.0f) {
        controls.aileron += -50.0f * t.targetUp.z;
    } else {
        controls.aileron += t.targetUp.z < 0.0f ? 20000.0f : -20000.0f;
    }
}

void LowLevelAI::levelWings() { controls.aileron -= 40.0f * aircraft.bankSine(); }

void LowLevelAI::aimGunsAndRoll(const Target& t) {
    aimGuns(t);
    if (t.range < 2000.0f) {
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
    Geom& ray = rayOfLength(length);
    ray.setRay(start, start + direction * length);
    for (Aircraft* a : allAircraft()) {
        // A destroyed friend is disabled where it died; its frozen sphere is no obstacle.
        if (a == &aircraft || !a->active || !a->alive || !a->geom2 || !ai.isFriend(*a)) continue;
        dContactGeom contact;
        if (dCollide(ray.id, a->geom2->id, 1, &contact, sizeof contact) > 0) return false;
    }
    return true;
}

}  // namespace zelmora
