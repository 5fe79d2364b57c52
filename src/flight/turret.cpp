#include "flight/turret.h"

#include <cmath>

#include <ode/ode.h>

#include "flight/aircraft.h"
#include "flight/resources.h"
#include "framework/log.h"
#include "framework/renderer.h"

namespace zelmora {

namespace {


// Below this the barrels' direction and the mount normal no longer fix a rotation. The entity's
// own orientation keeps its old rotation below 1e-3; an aim it would refuse must not be taken
// here either, or the barrels would stay pointing elsewhere. Twice that leaves room for rounding
// in the carrier's frame change.
constexpr float minimumCrossLength = 2e-3f;

bool fixesRotation(vector forward, vector up) {
    return length(cross(normalize(up), normalize(forward))) > minimumCrossLength;
}

vector usableMountNormal(vector dir) {
    if (isFinite(dir) && length(dir) > 0) return normalize(dir);
    printLine("Turret mount direction unusable; mounted upright");
    return {0, 1, 0};
}

// Square to the mount normal, so that a new turret's orientation is defined.
vector initialAim(vector mountDir) {
    vector aim = cross(mountDir, {0.1f, 0.99f, -0.37f});
    if (length(aim) <= minimumCrossLength) aim = cross(mountDir, {1, 0, 0});
    return aim;
}

}  // namespace

void setTurretGunnerFactory(TurretGunnerFactory factory) {
    World::current().turretGunnerFactory = std::move(factory);
}

Turret::Turret(const AircraftResource& resource_, Aircraft& parent_)
    : resource(resource_), parent(parent_) {
    kind = "turret";
    dMass m;
    dMassSetSphere(&m, 1, 1);
    dBodySetMass(body, &m);
    gravityOff();
}

Turret* createTurret(const TurretData& data, Aircraft& parent) {
    const AircraftResource* resource = getAircraftResource(data.resourceName);
    if (!resource) {
        printLine("Turret skipped: resource " + data.resourceName + " not available");
        return nullptr;
    }
    auto owned = std::make_unique<Turret>(*resource, parent);
    Turret* t = owned.get();
    Entity::registerEntity(std::move(owned));
    t->faction = parent.faction;
    t->mountPos = data.pos;
    t->mountDir = usableMountNormal(data.dir);
    t->coneCos = std::cos(toRadians(data.coneDegrees));
    // Its bullets ignore the carrier; its muzzle effects appear at the turret.
    t->cannon = std::make_unique<Cannon>(resource->cannonData, *t, parent.id);
    t->aimDir = initialAim(t->mountDir);
    const TurretGunnerFactory& gunnerFactory = World::current().turretGunnerFactory;
    if (gunnerFactory) t->ai = gunnerFactory(*t);
    t->renderer = std::make_unique<Renderer>(*t);
    t->renderer->mesh = resource->mesh;
    printLine("Turret " + toString(t->id) + " created on entity " + toString(parent.id));
    return t;
}

void Turret::aimAt(vector localDir) {
    if (!isFinite(localDir) || length(localDir) <= 0) return;
    const vector d = normalize(localDir);
    if (dot(d, mountDir) > coneCos && fixesRotation(d, mountDir)) aimDir = d;
}

void Turret::followParent() {
    const vector forward = parent.localToWorldDir(aimDir);
    const vector up = parent.localToWorldDir(mountDir);
    setOrientation(forward, up);
    setPosition(parent.localToWorld(mountPos));
    setVelocity(parent.localPointVelocity(mountPos));
}

// Also on a destroyed (disabled) carrier: the carrier is still there until it is removed, and its
// removal marks this turret dead, after which it is no longer updated.
void Turret::update(float dt) {
    if (ai) ai->update(dt);
    followParent();
    cannon->update(dt);
}

}  // namespace zelmora
