#include "flight/undercarriage.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <ode/ode.h>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/physics.h"
#include "framework/renderer.h"

namespace zelmora {

namespace {

bool usableWheel(const WheelData& data) {
    return std::isfinite(data.radius) && std::isfinite(data.mass) && data.radius > 0 &&
           data.mass > 0 && isFinite(data.pos);
}

void copyRotation(dBodyID to, dBodyID from) { dBodySetQuaternion(to, dBodyGetQuaternion(from)); }

}  // namespace

Wheel::Wheel(const WheelData& data, Aircraft& aircraft_)
    : pos(data.pos), mass(data.mass), aircraft(aircraft_) {
    kind = "wheel";
    radius = data.radius;
    // The wheel's local frame is the aircraft's model frame, so the aircraft's mesh part can be
    // drawn with the wheel's own transform.
    centreOffset = -pos;
    // The gear starts up.
    renewBodyIn(Globals::physics->parking);
}

void Wheel::renewBodyIn(dxWorld* world) {
    renewBody(world);
    dMass m;
    dMassSetSphere(&m, 1, radius);
    dMassAdjust(&m, mass);
    dBodySetMass(body, &m);
    dBodySetAngularDamping(body, 0.01);
}

void Wheel::park() {
    joint = nullptr;
    if (dBodyGetWorld(body) != Globals::physics->parking) renewBodyIn(Globals::physics->parking);
    // After the renewal: a fresh body is enabled, and an enabled body is one the step links to
    // the others (`PhysicsWorld::joinFreeBodies`), which must never reach into another world.
    disable();
    if (geom) geom->leaveSpace();
}

void Wheel::destroy() {
    if (undercarriage) undercarriage->dropWheel(*this);
    undercarriage = nullptr;
    joint = nullptr;  // it goes with the undercarriage's joint group
    Entity::destroy();
}

void Wheel::createGeometry() {
    geom = Geom::sphere(Globals::physics->space, radius);
    geom->setBody(body);
    geom->setEntity(this);
    geom->addCategory(collisionCategory::wheel);
    geom->addCollides(collisionCategory::sphere);
    geom->addCollides(collisionCategory::wheel);
    geom->addCollides(collisionCategory::island);
}

void Wheel::followAircraft() {
    const vector p = aircraft.localToWorld(pos);
    dBodySetPosition(body, p.x, p.y, p.z);
    copyRotation(body, aircraft.body);
    // Joined at rest to an aircraft at speed, a wheel would jolt it and brake it hard.
    const vector v = aircraft.localPointVelocity(pos);
    const vector w = aircraft.angularVelocity();
    dBodySetLinearVel(body, v.x, v.y, v.z);
    dBodySetAngularVel(body, w.x, w.y, w.z);
    motionChanged();
}

vector Wheel::aircraftPointVelocity(vector w) const { return aircraft.pointVelocity(w); }

void Wheel::attach(Aircraft& carrier, dxJointGroup* group) {
    // A body fresh from the engine in the stepped world, as the wheel's first body was: the
    // suspension and the motion below set everything else it has.
    if (dBodyGetWorld(body) != Globals::physics->world) renewBodyIn(Globals::physics->world);
    followAircraft();
    const vector p = carrier.localToWorld(pos);
    joint = dJointCreateHinge2(Globals::physics->world, group);
    dJointAttach(joint, carrier.body, body);
    dJointSetHinge2Anchor(joint, p.x, p.y, p.z);
    const vector up = carrier.localToWorldDir({0, 1, 0});
    const vector side = carrier.localToWorldDir({0, 0, 1});
    const dReal axis1[3] = {up.x, up.y, up.z};
    const dReal axis2[3] = {side.x, side.y, side.z};
    dJointSetHinge2Axes(joint, axis1, axis2);
    // The steering is locked: axis 1 only carries the suspension.
    dJointSetHinge2Param(joint, dParamLoStop, -0.02);
    dJointSetHinge2Param(joint, dParamHiStop, 0.02);
    // Within the play of the stops nothing else held the wheel: under load the main wheels
    // splayed to the stops, and the aircraft ground-looped at speed. A motor that holds the
    // steering still keeps them straight.
    dJointSetHinge2Param(joint, dParamVel, 0);
    dJointSetHinge2Param(joint, dParamFMax, 1e6);
    dJointSetHinge2Param(joint, dParamVel2, 0);
    dJointSetHinge2Param(joint, dParamSuspensionCFM, 2e-5);
    setBrake(0);
    if (geom) geom->joinSpace(Globals::physics->space);
    enable();
}

void Wheel::setBrake(float torque) {
    brakeTorque = torque;
    if (joint) dJointSetHinge2Param(joint, dParamFMax2, torque);
}

Wheel* createWheel(const WheelData& data, Aircraft& aircraft, const AircraftResource& resource) {
    if (!usableWheel(data)) {
        printLine("Wheel skipped: radius and mass must be positive numbers");
        return nullptr;
    }
    auto owned = std::make_unique<Wheel>(data, aircraft);
    Wheel* wheel = owned.get();
    Entity::registerEntity(std::move(owned));
    wheel->createGeometry();
    wheel->park();  // the gear starts up
    wheel->renderer = std::make_unique<Renderer>(*wheel);
    wheel->renderer->mesh = resource.mesh;
    wheel->renderer->partName = data.part;
    return wheel;
}

Undercarriage::Undercarriage(const AircraftResource& resource, Aircraft& aircraft_)
    : aircraft(aircraft_) {
    jointGroup = dJointGroupCreate(0);
    for (const WheelData& data : resource.wheels) {
        Wheel* wheel = createWheel(data, aircraft, resource);
        if (!wheel) continue;
        wheel->undercarriage = this;
        wheels.push_back(wheel);
        wheelIds.push_back(wheel->id);
        wheelPositions.push_back(data.pos);
    }
}

Undercarriage::~Undercarriage() {
    if (jointGroup) dJointGroupDestroy(jointGroup);
}

void Undercarriage::dropWheel(const Wheel& wheel) {
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (wheels[i] != &wheel) continue;
        wheels.erase(wheels.begin() + static_cast<std::ptrdiff_t>(i));
        wheelIds.erase(wheelIds.begin() + static_cast<std::ptrdiff_t>(i));
        wheelPositions.erase(wheelPositions.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Undercarriage::lower() {
    // A destroyed aircraft's body is frozen; wheels joined to it would wake it again.
    if (lowered || timer > 0 || !aircraft.active) return;
    for (Wheel* wheel : wheels) wheel->attach(aircraft, jointGroup);
    lowered = true;
    timer = gearLockout;
}

void Undercarriage::raise() {
    if (!lowered || timer > 0) return;
    detachWheels();
    timer = gearLockout;
}

void Undercarriage::detachWheels() {
    if (jointGroup) dJointGroupEmpty(jointGroup);
    for (Wheel* wheel : wheels) wheel->park();
    lowered = false;
}

void Undercarriage::brakesOn() {
    if (!lowered) return;
    for (Wheel* wheel : wheels) wheel->setBrake(brakeTorqueOn);
}

void Undercarriage::brakesOff() {
    if (!lowered) return;
    for (Wheel* wheel : wheels) wheel->setBrake(brakeTorqueOff);
}

void Undercarriage::update(float dt) { timer = moveTowards(timer, 0, dt); }

void Undercarriage::placeOnGround(vector ground) {
    float h = 1.0f;
    for (size_t i = 0; i < wheels.size(); ++i)
        h = std::max(h, -wheelPositions[i].y + wheels[i]->radius);
    aircraft.setPosition(ground + vector(0, h, 0));  // lowered wheels go along
    lower();
}

void Undercarriage::followAircraft() {
    if (!lowered) return;
    for (Wheel* wheel : wheels) wheel->followAircraft();
}

void Undercarriage::removeWheels() {
    for (size_t i = 0; i < wheels.size(); ++i) {
        // At a level clear a wheel may have gone before its aircraft.
        if (!Entity::registered(wheelIds[i])) continue;
        Wheel* wheel = wheels[i];
        wheel->undercarriage = nullptr;
        if (!wheel->alive) continue;
        wheel->joint = nullptr;
        wheel->disable();
        wheel->alive = false;
    }
    if (jointGroup) dJointGroupDestroy(jointGroup);
    jointGroup = nullptr;
    wheels.clear();
    wheelIds.clear();
    wheelPositions.clear();
}

}  // namespace zelmora
