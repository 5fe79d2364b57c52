#include "flight/aircraft.h"

#include <ode/ode.h>

#include <algorithm>

#include "flight/aero.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "framework/console.h"
#include "framework/globals.h"
#include "framework/mesh.h"
#include "framework/physics.h"

namespace zelmora {

std::vector<Aircraft*> allAircraft;
std::vector<Aircraft*> liveAircraft;
std::vector<AircraftRecord> destroyedAircraft;
std::unordered_map<std::string, Aircraft*> aircraftByHandle;

namespace {

PilotFactory pilotFactory;
AircraftRendererFactory rendererFactory;

void eraseEvery(std::vector<Aircraft*>& list, const Aircraft* a) {
    list.erase(std::remove(list.begin(), list.end(), a), list.end());
}

// A resource the body and the exact hit tests can be built from; the reason otherwise.
std::string unusableBecause(const AircraftResource& resource) {
    if (!(resource.mass.mass > 0.0) || !dMassCheck(&resource.mass)) return "it has no valid mass";
    if (!resource.mesh) return "it has no mesh";
    if (resource.mesh->collisionRange().second <= 0) return "its mesh has no triangles";
    return {};
}

}  // namespace

void setPilotFactory(PilotFactory factory) { pilotFactory = std::move(factory); }
void setAircraftRendererFactory(AircraftRendererFactory factory) { rendererFactory = std::move(factory); }

Aircraft::Aircraft(const AircraftResource& resource) : resource(&resource) {
    kind = "aircraft";
    // The body's origin is the centre of mass; model points become body points by adding the
    // centre offset.
    dMass m = resource.mass;
    centreOffset = vector(static_cast<float>(-m.c[0]), static_cast<float>(-m.c[1]), static_cast<float>(-m.c[2]));
    dMassTranslate(&m, -m.c[0], -m.c[1], -m.c[2]);
    dBodySetMass(body, &m);
    radius = resource.radius;
    avoidable = true;
}

Aircraft::~Aircraft() = default;

void Aircraft::createGeometry() {
    // The bounding sphere in the space only chooses candidate pairs.
    geom2 = Geom::sphere(Globals::physics->space, radius);
    geom2->setBody(body);
    geom2->setOffsetPosition(centreOffset);
    geom2->addCategory(collisionCategory::sphere);
    geom2->addCollides(collisionCategory::sphere);
    geom2->addCollides(collisionCategory::wheel);
    geom2->addCollides(collisionCategory::island);
    geom2->setEntity(this);
    // The exact mesh is in no space: contacts and bullet and rocket hits test it directly.
    geom = Geom::triMesh(nullptr, resource->mesh->makeTriMeshData());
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
    // Undercarriage (flight/undercarriage.h): its wheel entities, registered and disabled:
    //     a->undercarriage = makePart<Undercarriage>(resource, *a);
    a->aero = std::make_unique<Aero>(resource, *a, *a->components);
    // Guns (flight/cannon.h), no shooter override:
    //     a->cannon = makePart<Cannon>(resource.cannonData, *a, 0);
    // Rocket rack (flight/rockets.h), which loads "rocket60lb" on first use:
    //     a->rocketRack = makePart<RocketRack>(resource.rocketData, *a);
    // Trapezes (flight/trapeze.h), in resource order:
    //     for (const TrapezeData& t : resource.trapezes)
    //         a->trapezes.push_back(makePart<Trapeze>(t.pos, *a));
    // Turrets (flight/turret.h), registered entities, in resource order:
    //     for (const TurretData& t : resource.turrets)
    //         if (Turret* turret = createTurret(t, *a)) a->turrets.push_back(turret->id);
    if (!a->aero->gasBags.empty()) a->aircraftType = "airship";
    if (pilotFactory) a->ai = pilotFactory(*a);
    allAircraft.push_back(a);
    liveAircraft.push_back(a);
    if (rendererFactory) a->renderer = rendererFactory(*a);
    if (resource.key == "meteor" || resource.key == "vampire") a->autoRepair = true;
    return a;
}

void Aircraft::update(float dt) {
    if (ai) ai->update(dt);
    // Undercarriage (flight/undercarriage.h): undercarriage->update(dt) comes here.
    engine->update(dt, core);
    aero->updateGasBags(dt);
    // Guns (flight/cannon.h): cannon->update(dt) comes here.
    checkDamage(dt);
}

void Aircraft::physicsStep(float /*step*/) {
    aero->applyForces();
    engine->applyThrust();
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

void Aircraft::setHandle(const std::string& handle) { aircraftByHandle[handle] = this; }

void Aircraft::setPosition(vector p) {
    Entity::setPosition(p);
    // Undercarriage (flight/undercarriage.h): with the gear down the wheels are moved to their
    // attachment points here, so that the suspension joints do not drag the aircraft back.
}

void Aircraft::disposeRenderer() {
    if (rendererDisposed || !renderer) return;
    rendererDisposed = true;
    renderer->dispose();
}

void Aircraft::destroy() {
    eraseEvery(allAircraft, this);
    eraseEvery(liveAircraft, this);
    // A removed aircraft must not stay reachable by its handle (kill commands remove aircraft
    // in the middle of a level).
    std::erase_if(aircraftByHandle, [this](const auto& entry) { return entry.second == this; });
    // An aircraft removed without being destroyed first (a kill command) still lets its trail
    // fade and its sounds stop.
    disposeRenderer();
    renderer.reset();
    geom2.reset();
    avoidanceGeom.reset();
    // Undercarriage (flight/undercarriage.h): undercarriage->removeWheels() comes here.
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
    allAircraft.clear();
    liveAircraft.clear();
    destroyedAircraft.clear();
    aircraftByHandle.clear();
}

std::vector<Aircraft*>& aircraftList() { return liveAircraft; }

void clearAircraftRecords() { destroyedAircraft.clear(); }

void clearAircraftHandles() { aircraftByHandle.clear(); }

void physicsStepAircraft(float step) {
    // By index: nothing in a step removes aircraft today, but the list must stay safe to walk.
    for (size_t i = 0; i < liveAircraft.size(); ++i) liveAircraft[i]->physicsStep(step);
}

}  // namespace zelmora
