#include "flight/aircraft.h"

#include <ode/ode.h>

#include <algorithm>

#include "flight/aero.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "flight/trapeze.h"
#include "flight/turret.h"
#include "flight/undercarriage.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/physics.h"

namespace zelmora {

std::vector<Aircraft*>& allAircraft() { return World::current().allAircraft; }
std::vector<Aircraft*>& liveAircraft() { return World::current().liveAircraft; }
std::vector<AircraftRecord>& destroyedAircraft() { return World::current().destroyedAircraft; }
std::unordered_map<std::string, Aircraft*>& aircraftByHandle() { return World::current().aircraftByHandle; }

namespace {

void eraseEvery(std::vector<Aircraft*>& list, const Aircraft* a) {
    list.erase(std::remove(list.begin(), list.end(), a), list.end());
}

// A resource the body and the exact hit tests can be built from; the reason otherwise.
std::string unusableBecause(const AircraftResource& resource) {
    if (!resource.mass.usable()) return "it has no valid mass";
    if (!resource.mesh) return "it has no mesh";
    if (resource.mesh->collisionRange().second <= 0) return "its mesh has no triangles";
    return {};
}

}  // namespace

void setPilotFactory(PilotFactory factory) { World::current().pilotFactory = std::move(factory); }
void setAircraftRendererFactory(AircraftRendererFactory factory) {
    World::current().aircraftRendererFactory = std::move(factory);
}

void setMassAtCentre(Entity& e, const AircraftResource& resource) {
    // Model points become body points by adding the centre offset.
    BodyMass m = resource.mass;
    e.centreOffset = vector(static_cast<float>(-m.c[0]), static_cast<float>(-m.c[1]), static_cast<float>(-m.c[2]));
    m.centre();
    setBodyMass(e.body, m);
}

std::unique_ptr<Geom> makeBoundingSphere(Entity& e) {
    auto g = Geom::sphere(Globals::physics->space, e.radius);
    g->setBody(e.body);
    g->setOffsetPosition(e.centreOffset);
    g->addCategory(collisionCategory::sphere);
    g->addCollides(collisionCategory::sphere);
    g->addCollides(collisionCategory::wheel);
    g->addCollides(collisionCategory::island);
    g->setEntity(&e);
    return g;
}

Aircraft::Aircraft(const AircraftResource& resource) : resource(&resource) {
    kind = "aircraft";
    setMassAtCentre(*this, resource);
    // Wing forces are computed from the state at the start of each 0.01 s step, so a type whose
    // wings are far too strong for its inertia would spin faster every step until the numbers
    // overflow. No aircraft turns faster than this; capping it keeps such a type finite.
    dBodySetMaxAngularSpeed(body, maxAngularSpeed);
    radius = resource.radius;
    avoidable = true;
}

Aircraft::~Aircraft() = default;

void Aircraft::createGeometry() {
    geom2 = makeBoundingSphere(*this);
    // The exact mesh is in no space: contacts and bullet and rocket hits test it directly.
    geom = Geom::triMesh(nullptr, *resource->mesh);
    geom->setBody(body);
    geom->setOffsetPosition(centreOffset);
    geom->addCategory(collisionCategory::exactMesh);
    geom->setEntity(this);
}

Aircraft* createAircraft(const AircraftResource& resource) {
    if (std::string why = unusableBecause(resource); !why.empty()) {
        printLine("Cannot create aircraft " + resource.key + ": " + why);
        return nullptr;
    }
    Aircraft* a = Entity::registerEntity(std::make_unique<Aircraft>(resource));
    a->createGeometry();
    a->faction = resource.faction;
    a->name = resource.name + " [" + toString(a->id) + "]";
    a->components = std::make_unique<ComponentSet>();
    a->core = &a->components->add(resource.corePos, 2.0f * resource.coreSize * resource.coreSize,
                                  resource.coreSize);
    a->engine = std::make_unique<Engine>(resource, *a);
    a->undercarriage = std::make_unique<Undercarriage>(resource, *a);
    a->aero = std::make_unique<Aero>(resource, *a, *a->components);
    a->cannon = std::make_unique<Cannon>(resource.cannonData, *a, 0);
    a->rocketRack = std::make_unique<RocketRack>(resource.rocketData, *a);
    for (const TrapezeData& t : resource.trapezes) a->trapezes.push_back(std::make_unique<Trapeze>(t.pos, *a));
    for (const TurretData& t : resource.turrets)
        if (Turret* turret = createTurret(t, *a)) a->turrets.push_back(turret->id);
    if (!a->aero->gasBags.empty()) a->aircraftType = "airship";
    World& world = World::current();
    if (world.pilotFactory) a->ai = world.pilotFactory(*a);
    world.allAircraft.push_back(a);
    world.liveAircraft.push_back(a);
    if (world.aircraftRendererFactory) a->renderer = world.aircraftRendererFactory(*a);
    if (resource.key == "meteor" || resource.key == "vampire") a->autoRepair = true;
    return a;
}

void Aircraft::update(float dt) {
    if (ai) ai->update(dt);
    undercarriage->update(dt);
    engine->update(dt, core);
    aero->updateGasBags(dt);
    cannon->update(dt);
    checkDamage(dt);
    touchingIsland = false;
}

void Aircraft::physicsStep(float /*step*/) {
    // The same safety net for speed: a type whose wings are absurdly large for its mass would
    // otherwise gain speed by leaps from step to step.
    if (const vector v = velocity(); length(v) > maxSpeed) setVelocity(normalize(v) * maxSpeed);
    // Wings, gas bags and thrust reach the body as one sum, added in that order.
    ForceSum sum(*this);
    aero->addForces(sum);
    engine->addThrust(sum);
    sum.apply();
    computeLoadFactor();
}

void Aircraft::computeLoadFactor() {
    // Gravity and contacts are not in the accumulated force, so this is the acceleration from
    // wings, gas bags and thrust: level flight, where lift carries the weight, reads 1.
    const vector a = acceleration();
    const vector up = localToWorldDir({0.0f, 1.0f, 0.0f});
    gLoad = -dot(a, up) / Globals::physics->gravity;
}

void Aircraft::collide(Entity& /*other*/) {}

AircraftRendererHooks* Aircraft::aircraftRenderer() const {
    return dynamic_cast<AircraftRendererHooks*>(renderer.get());
}

Trapeze* Aircraft::trapeze() const { return trapezes.empty() ? nullptr : trapezes.front().get(); }

void Aircraft::setHandle(const std::string& handle) { aircraftByHandle()[handle] = this; }

void Aircraft::setPosition(vector p) {
    Entity::setPosition(p);
    // With the gear down the wheels go along, so that the suspension joints do not drag the
    // aircraft back.
    if (undercarriage) undercarriage->followAircraft();
}

void Aircraft::setOrientation(vector forward, vector up) {
    Entity::setOrientation(forward, up);
    if (undercarriage) undercarriage->followAircraft();
}

void Aircraft::disposeRenderer() {
    if (rendererDisposed || !renderer) return;
    rendererDisposed = true;
    renderer->dispose();
}

void Aircraft::destroy() {
    eraseEvery(allAircraft(), this);
    eraseEvery(liveAircraft(), this);
    // A removed aircraft must not stay reachable by its handle (kill commands remove aircraft
    // in the middle of a level).
    std::erase_if(aircraftByHandle(), [this](const auto& entry) { return entry.second == this; });
    // An aircraft removed without being destroyed first (a kill command) still lets its trail
    // fade and its sounds stop.
    disposeRenderer();
    renderer.reset();
    geom2.reset();
    undercarriage->removeWheels();
    trapezes.clear();
    // During a level clear a turret may already be unregistered.
    for (int32_t turretId : turrets) {
        if (Entity* turret = Entity::registered(turretId)) turret->alive = false;
    }
    geom.reset();
    Entity::destroy();
    // Parts and components go with the object itself: wings and gas bags point into the
    // components, and nothing runs on a removed aircraft in between.
    printLine("Removed aircraft " + name);
}

void initAircraftLists() {
    allAircraft().clear();
    liveAircraft().clear();
    destroyedAircraft().clear();
    aircraftByHandle().clear();
}

std::vector<Aircraft*>& aircraftList() { return liveAircraft(); }

void clearAircraftRecords() { destroyedAircraft().clear(); }

void clearAircraftHandles() { aircraftByHandle().clear(); }

void physicsStepAircraft(float step) {
    // By index: nothing in a step removes aircraft today, but the list must stay safe to walk.
    std::vector<Aircraft*>& live = liveAircraft();
    for (size_t i = 0; i < live.size(); ++i) live[i]->physicsStep(step);
}

}  // namespace zelmora
