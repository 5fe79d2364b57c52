#include "pilots/variousAI.h"

#include <algorithm>
#include <cmath>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/damage.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "pilots/ai.h"
#include "pilots/target.h"

namespace zelmora {

namespace {
// Within this cosine of the course (60 degrees) the autopilots steer in proportion to the
// error; farther off they turn as hard as they may.
constexpr float onCourse = 0.5f;
// The plane's autopilot: the bank's sine per unit of course error and its limit, the
// steepest descent it asks for (m/s), the elevator's limit, and the climb gain that grows by
// this much a metre of height error between its limits.
constexpr float courseBankGain = 1.5f;
constexpr float autopilotBankLimit = 0.7f;
constexpr float steepestDescent = 100.0f;
constexpr float autopilotPitchLimit = 40.0f;
constexpr float climbGainPerMetre = 0.01f;
constexpr float lowestClimbGain = 0.75f;
constexpr float highestClimbGain = 3.0f;
// The airship's autopilot: rudder per unit of course error, yaw damping once this near the
// course, the climb rate asked for a metre of height error and its limit, the elevator's
// gain, and full throttle while it rises slower than a fifth of the climb rate asked for.
constexpr float courseRudderGain = 100.0f;
constexpr float steadyOnCourse = 0.9f;
constexpr float yawDamping = 15.0f;
constexpr float airshipClimbPerMetre = 0.1f;
constexpr float airshipClimbLimit = 20.0f;
constexpr float airshipPitchGain = 2.5f;
constexpr float airshipRiseShare = 5.0f;
// The fixed settings' climb rate limit (m/s) while holding a height.
constexpr float holdHeightClimbLimit = 50.0f;
}  // namespace

float autopilotBank(float f, float s) {
    float b = 0.0f;
    if (f > onCourse) {
        b = courseBankGain * s;
    } else {
        b = s > 0.0f ? 1.0f : -1.0f;
    }
    return clamp(b, -autopilotBankLimit, autopilotBankLimit);
}

float autopilotClimbRate(float heightError, float maxClimbRatio, float forwardSpeed) {
    return clamp(heightError, -steepestDescent, maxClimbRatio * forwardSpeed);
}

float autopilotGain(float heightError) {
    return clamp(climbGainPerMetre * heightError, lowestClimbGain, highestClimbGain);
}

// ---- Plane and airship autopilots -------------------------------------------------------------

AutopilotAI::AutopilotAI(AI& ai) : LowLevelAI(ai) {
    altitude = aircraft.position().y;
    speed = length(aircraft.velocity());
    heading = aircraft.horizontalForward();
    if (length(heading) == 0.0f) {
        // Engaged pointing straight up or down: the nose has no course, so hold the way the
        // aircraft is moving over the ground, or else any fixed one.
        vector v = aircraft.velocity();
        v.y = 0.0f;
        heading = length(v) > 0.0f ? normalize(v) : vector(-1, 0, 0);
    }
    // The course's left, square to it. The wings' own horizontal side is that only in level
    // flight: taken in a climbing turn it would lean off the course and the bank law would
    // settle on a heading twenty degrees away, and taken in a knife edge it would be zero.
    side = cross(vector(0, 1, 0), heading);
}

void AutopilotAI::update(float dt) {
    controls.reset();
    const vector forward = aircraft.horizontalForward();
    bankTo(autopilotBank(dot(heading, forward), dot(side, forward)));
    const float error = altitude - aircraft.position().y;
    pitchForClimbRate(
        autopilotClimbRate(error, aircraft.resource->maxClimbRatio, aircraft.forwardSpeed()),
        autopilotPitchLimit, autopilotGain(error));
    throttleForSpeed(speed);
    controls.limit(fullDeflection, fullDeflection, fullDeflection);
    applyControls(dt);
}

void AirshipAutopilotAI::update(float dt) {
    AutopilotAI::update(dt);
    controls.reset();
    const vector forward = aircraft.horizontalForward();
    const float f = dot(heading, forward);
    const float s = dot(side, forward);
    float rudder = 0.0f;
    if (f > onCourse) {
        rudder = courseRudderGain * s;
    } else {
        rudder = s > 0.0f ? courseRudderGain : -courseRudderGain;
    }
    if (f > steadyOnCourse) rudder += yawDamping * aircraft.yawRate();
    controls.rudder = clamp(rudder, -fullDeflection, fullDeflection);
    const float climbRate =
        clamp(airshipClimbPerMetre * (altitude - aircraft.position().y), -airshipClimbLimit, airshipClimbLimit);
    pitchForClimbRate(climbRate, fullDeflection, airshipPitchGain);
    if (airshipRiseShare * aircraft.velocity().y < climbRate) {
        throttle = 1.0f;
    } else {
        throttleForSpeed(speed);
    }
    controls.limit(fullDeflection, fullDeflection, fullDeflection);
    applyControls(dt);
}

// ---- Fixed settings ---------------------------------------------------------------------------

void SimpleAutopilotAI::update(float dt) {
    controls.reset();
    bankTo(bank);
    if (holdAltitude) {
        climbRate = clamp(altitude - aircraft.position().y, -holdHeightClimbLimit, holdHeightClimbLimit);
    }
    pitchForClimbRate(climbRate, speedPitchLimit, speedPitchGain);
    controls.limit(fullDeflection, fullDeflection, fullDeflection);
    applyControls(dt);
}

// ---- Spin recovery ----------------------------------------------------------------------------

void SpinRecoveryAI::update(float dt) {
    // Left to the going-down rule alone, a spinning aircraft was given up after five seconds
    // whether hit or not, its controls frozen where the spin had left them, and it spun on
    // for a minute and a half into the acid unhurt; the fighting laws, pulling and rolling
    // after their target, hold it in the spin. A damaged one is still left to go down.
    // Most aircraft are not spinning: whether one is intact is asked only of those that are.
    if (aircraft.touchingIsland || !ai.spinning() || !aircraft.components->intact()) return;
    controls.reset();
    controls.elevator = fullDeflection;
    controls.rudder = std::copysign(fullDeflection, aircraft.yawRate());
    throttle = 1.0f;
    applyControls(dt);
}

// ---- Climb to safety --------------------------------------------------------------------------

void ClimbToSafetyAI::update(float dt) {
    const float height = aircraft.position().y;
    // Swinging the elevator from a push to a full pull takes about two seconds, and a fast dive
    // taken over at -800 m falls further in that time, and in its pull-out, than there is above
    // the acid: one that will pass -800 m within `lookAhead` is taken over while it still has
    // the height, and kept until it no longer would.
    const float reach = height + std::min(0.0f, aircraft.velocity().y) * lookAhead;
    if (height < -800.0f || reach < -800.0f) engaged = true;
    if (!engaged) return;
    if (height > -500.0f && reach >= -800.0f) engaged = false;  // this frame is still flown
    controls.reset();
    // Circling up round the target cannot pull out of a steep dive (the bank it asks for is
    // out of reach beyond 45 degrees of pitch, and below cruise speed the speed hold asks for
    // a descent), and the acid starts eating the core 700 m below the take-over: roll the lift
    // upright and pull for a climb. A pull swings the nose towards the lift, so it is held back
    // only while the lift points further down than the nose (inverted in a shallow dive); in a
    // steep dive pulling through is quicker than rolling round first.
    rollUpright();
    if (aircraft.localToWorldDir({0, 1, 0}).y >= aircraft.forward().y) {
        pitchForClimbRate(recoveryClimbRatio * aircraft.forwardSpeed(), fullDeflection,
                          speedPitchGain);
    }
    throttle = 1.0f;
    applyControls(dt);
}

void ClimbToSafetyAI::rollUpright() {
    if (aircraft.localToWorldDir({0, 1, 0}).y >= 0.0f) {
        bankTo(0.0f);
    } else {
        // Inverted: a full roll the shorter way round, through the nearer knife edge.
        controls.aileron = aircraft.bankSine() > 0.0f ? -fullDeflection : fullDeflection;
    }
}

// ---- Formation --------------------------------------------------------------------------------

FormationAI::FormationAI(AI& ai, int leaderId_, vector offset_)
    : LowLevelAI(ai), offset(offset_), leaderId(leaderId_) {}

void FormationAI::keepDistance(const Target& t) {
    // Hang 50 m further back while the leader turns hard.
    const float extra = std::fabs(t.target->bankSine()) > 0.4f ? 50.0f : 0.0f;
    throttleToKeep(t, 1000.0f + extra);
}

void FormationAI::update(float dt) {
    const Target t = Target::formationPoint(aircraft, leaderId, {-1000, 0, 0}, offset);
    if (!t.valid) return;
    ai.statusText = t.range < 500.0f ? "Keeping formation" : "Joining formation";
    controls.reset();
    if (!canReach(t)) {
        climbTowards(t, -1.0f);
    } else if (t.ahead(-0.94f) && t.range < 500.0f && snapShot(*t.target)) {
        matchRoll(t);
        keepDistance(t);
    } else if (t.ahead(-0.94f)) {
        aimGunsAndRoll(t);
        keepDistance(t);
    } else {
        steer(t);
        throttle = 1.0f;
    }
    finishControls();
    applyControls(dt);
}

// ---- Attacks ----------------------------------------------------------------------------------

void DogFightAI::update(float dt) {
    if (!aircraft.cannon) return;
    Target t =
        Target::intercept(aircraft, *aircraft.cannon, ai.targetId, aircraft.resource->aimFactor);
    if (!t.valid) return;
    watchTurn(*t.target, dt);
    if (worthCuttingOff(t)) {
        t = Target::cutOff(aircraft, ai.targetId, targetHoldsATurn() ? heldTurnCutOffSteps : 2);
    }
    controls.reset();
    // Extending while the target is within 1.5 times the extend distance and turning back
    // beyond it flip-flops at that range against a slower enemy that follows: the faster
    // aircraft never turns round to fight, while the other keeps it in its sights. Once an
    // extension has run out, the turn back is flown until the target is within 60 degrees of
    // the nose.
    const bool offTheNose = !t.ahead(-0.5f);
    if (!offTheNose) turningBack = false;
    // Both an extension and a drag are for the faster one only.
    const bool fasterOffTheNose = offTheNose && t.weAreFaster();
    const bool extend =
        fasterOffTheNose && !turningBack && t.distance < 1.5f * aircraft.resource->extendDistance;
    if (extending && !extend && offTheNose) turningBack = true;
    extending = false;
    throttle = 1.0f;
    const bool drag = fasterOffTheNose && dragsForAFriend(t);
    if (drag) turningBack = false;  // a drag is no extension: no turn back is owed after it
    if (!canReach(t)) {
        climbTowards(t, -1.0f);
    } else if (drag) {
        bankTo(0.0f);
        holdSpeedByPitch(aircraft.resource->topSpeed);
    } else if (t.ahead(-0.94f)) {
        aimGunsAndRoll(t);
        fireIfAimed(t);
        closeTo(t);
    } else if (extend) {
        climbTowards(t, aircraft.resource->topSpeed);
        extending = true;
    } else {
        steer(t);
    }
    finishControls();
    applyControls(dt);
}

bool DogFightAI::dragsForAFriend(const Target& t) const {
    // Two jets after one Yak: the one it sits behind, turning back after it, pulled into the
    // turn the Yak had the better of, and the friend chasing that turn seldom got the Yak into
    // its sights; in the chieftain's flight one Yak so shot down both Meteors. Flown straight on
    // at full speed, the chased one draws the Yak straight after it, onto the friend's guns.
    // Only once the friend is near and pointing at it: alone, or with the friend far off, the
    // chased one fights as before.
    if (!isAircraft(*t.target) || t.distance <= 0.0f) return false;
    const auto& them = static_cast<const Aircraft&>(*t.target);
    const AI* theirs = pilotOf(them);
    if (!theirs || theirs->targetId != aircraft.id) return false;
    if (t.distance > 1.5f * aircraft.resource->extendDistance) return false;
    const vector towardsUs = (aircraft.position() - them.position()) / t.distance;
    if (dot(them.forward(), towardsUs) < dragTailCosine) return false;
    for (Aircraft* a : liveAircraft()) {
        if (a == &aircraft || !ai.isFriend(*a)) continue;
        const AI* friendPilot = pilotOf(*a);
        if (!friendPilot || friendPilot->targetId != them.id) continue;
        const vector towardsThem = them.position() - a->position();
        const float range = length(towardsThem);
        if (range > 0.0f && range < dragFriendRange && dot(a->forward(), towardsThem / range) > dragFriendCosine) {
            return true;
        }
    }
    return false;
}

bool DogFightAI::worthCuttingOff(const Target& t) const {
    // Chased at the guns' lead, a faster target that runs is never caught: on a steady turn the
    // attacker follows it round at the distance it started from for minutes on end, beyond
    // its guns' reach. Beyond that reach, while the target runs from us and holds its turn,
    // the pursuit aims where the target will be by the time we could be there, and so cuts
    // inside the turn; one coming our way is met by the guns' lead, and one turning hard
    // would be somewhere else by then.
    if (!isAircraft(*t.target)) return false;
    const auto& them = static_cast<const Aircraft&>(*t.target);
    if (them.resource->topSpeed <= aircraft.resource->topSpeed) return false;
    if (t.distance <= aircraft.resource->gunRange) return false;
    if (dot(them.velocity(), t.relative) < 0.0f) return false;
    const float time = cutOffTime(t.range, length(aircraft.velocity()));
    return length(them.angularVelocity()) * time < steadyTurn;
}

void DogFightAI::watchTurn(const Entity& target, float dt) {
    // Cut off two steps ahead, a slower fighter behind a faster one on a steady turn closes at
    // a few metres a second from a kilometre out and turns onto it where its guns barely
    // reach, 700 to 800 m: a couple of hits a pass, a pass a minute. Three steps ahead it
    // cuts deeper inside, and comes out 500 to 700 m behind. Against a target that changes
    // its turn, as one that fights does, the third step foresees a path it never flies; one
    // that flies straight on has no turn to cut inside.
    const vector turn = target.angularVelocity();
    if (target.id != turnOf || length(turn - heldTurn) > turnTolerance) {
        turnOf = target.id;
        heldTurn = turn;
        turnHeldFor = 0.0f;
    } else {
        turnHeldFor += dt;
    }
}

void DogFightAI::closeTo(const Target& t) {
    // At full throttle an attacker settles a kilometre behind a target of its own type and
    // closes at a metre a second, beyond its guns' reach; one that overtakes fast flies through
    // its firing place and past the target. Behind a plane the throttle keeps it at
    // `firingDistance`, with the overboost to close in.
    const auto* plane = isAircraft(*t.target) ? static_cast<const Aircraft*>(t.target) : nullptr;
    if (plane && plane->aircraftType == "plane") throttleToKeep(t, firingDistance);
}

void RocketAttackAI::update(float dt) {
    // A fixed point 100 m ahead of the target's nose and 50 m above it is right for one speed at
    // one range only: every rocket of a run at a drifting hulk passed over its nose. The run
    // leads the target by its motion over the rockets' flight and allows for their fall.
    if (!aircraft.rocketRack) return;
    const Target t = Target::rocketIntercept(aircraft, *aircraft.rocketRack, ai.targetId);
    if (!t.valid) return;
    controls.reset();
    if (!canReach(t)) {
        climbTowards(t, -1.0f);
    } else if (t.ahead(-0.94f)) {
        aimGuns(t);
        matchRoll(t);
        fireRocketsIfAimed(t);
    } else if (!t.ahead(-0.2f) && t.distance < aircraft.resource->extendDistance + 700.0f) {
        climbTowards(t, -1.0f);
    } else {
        steer(t);
    }
    finishControls();
    throttle = 1.0f;
    applyControls(dt);
}

KeepOnBeamAI::KeepOnBeamAI(AI& ai, int leaderId_) : LowLevelAI(ai), leaderId(leaderId_) {}

void KeepOnBeamAI::update(float dt) {
    const Target t = Target::onPoint(aircraft, leaderId, {0, 0, 0});
    if (!t.valid) return;
    controls.reset();
    climbTowards(t, -1.0f);
    finishControls();
    throttle = 1.0f;
    applyControls(dt);
}

}  // namespace zelmora
