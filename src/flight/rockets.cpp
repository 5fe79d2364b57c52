#include "flight/rockets.h"

#include <algorithm>
#include <cmath>

#include <ode/ode.h>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/effectRequests.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/resources.h"
#include "flight/world.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/physics.h"

namespace zelmora {

std::list<Rocket*>& rocketList() { return World::current().rocketList; }

void initRocketList() { rocketList().clear(); }

void physicsStepRockets(float step) {
    // A rocket that explodes stays in the list until it is removed after drawing; a copy keeps
    // the walk safe whatever a step does to the list.
    const std::list<Rocket*>& list = rocketList();
    for (Rocket* r : std::vector<Rocket*>(list.begin(), list.end())) r->physicsStep(step);
}

namespace {

constexpr int32_t finsWithWander = 4;

// ODE would stop on a body given anything else.
bool hasUsableMass(const AircraftResource& resource) {
    return resource.mass.usable();
}

}  // namespace

void setRocketRendererFactory(RocketRendererFactory factory) {
    World::current().rocketRendererFactory = std::move(factory);
}

RocketRack::RocketRack(const RocketRackData& data, Aircraft& owner_) : owner(owner_) {
    // A count beyond the positions actually given, or below zero, must not index past them.
    capacity = std::clamp<int32_t>(data.count, 0, static_cast<int32_t>(data.positions.size()));
    hasRockets = capacity > 0;
    for (int32_t k = 0; k < capacity; ++k) {
        const vector p = data.positions[static_cast<size_t>(k)];
        launchPoints.push_back(p);
        launchPoints.push_back({p.x, p.y, -p.z});
    }
    dir = data.dir;
    rocketResource = getAircraftResource("rocket60lb");
}

void RocketRack::reload() { remaining = capacity; }

void RocketRack::fire() {
    // A destroyed aircraft's wreck fires nothing, whoever still presses the button.
    if (!owner.active) return;
    if (remaining <= 0) {
        reload();
        return;
    }
    remaining -= 1;
    const auto k = static_cast<size_t>(remaining);
    launch(launchPoints[2 * k], dir);
    launch(launchPoints[2 * k + 1], dir);
}

void RocketRack::launch(vector localPos, vector localDir) {
    if (!rocketResource) return;  // its file is missing: reported when the rack was made
    Rocket* r = createRocket(*rocketResource);
    if (!r) return;
    r->shooterId = owner.id;
    r->burnTime = static_cast<float>(4 + 0.4 * random());
    const vector d = owner.localToWorldDir(localDir) + randomVector() * 0.03f;
    vector up = owner.localToWorldDir({0, 1, 0});
    // Launched along the owner's up axis the roll is undefined: the owner's tail side is up then.
    if (length(cross(up, normalize(d))) < 1e-3f) up = owner.localToWorldDir({1, 0, 0});
    // Fixed fin deflections make every rocket wander a little.
    const size_t fins = std::min<size_t>(finsWithWander, r->aero->wings.size());
    for (size_t i = 0; i < fins; ++i)
        r->aero->setWingControl(i, static_cast<float>((random() - 0.5) * 10));
    r->setOrientation(d, up);
    r->setPosition(owner.localToWorld(localPos));
    r->setVelocity(owner.localPointVelocity(localPos) + d * rocketLaunchSpeed);
    r->engine->throttle = 1;
    r->engine->targetThrottle = 1;
    rocketExhaustQueue().push_back({owner.id, localPos});
}

Rocket::Rocket(const AircraftResource& resource_) : resource(resource_) {
    kind = "rocket";
    setMassAtCentre(*this, resource);
    radius = resource.radius;
}

Rocket::~Rocket() = default;

Rocket* createRocket(const AircraftResource& resource) {
    if (!hasUsableMass(resource)) {
        printLine("Rocket not launched: resource " + resource.key + " has no mass");
        return nullptr;
    }
    auto owned = std::make_unique<Rocket>(resource);
    Rocket* r = owned.get();
    Entity::registerEntity(std::move(owned));
    r->createGeometry();
    r->components = std::make_unique<ComponentSet>();
    r->engine = std::make_unique<Engine>(resource, *r);
    r->aero = std::make_unique<Aero>(resource, *r, *r->components);
    const RocketRendererFactory& rendererFactory = World::current().rocketRendererFactory;
    if (rendererFactory) r->renderer = rendererFactory(*r);
    rocketList().push_back(r);
    return r;
}

void Rocket::createGeometry() {
    geom2 = makeBoundingSphere(*this);
    // The exact hit test uses a thin box reaching 6 m forward from the centre of mass rather than
    // the mesh: cheaper, and a rocket needs no finer shape.
    geom = Geom::box(nullptr, 6, 0.3f, 0.3f);
    geom->setBody(body);
    geom->setOffsetPosition({-3, 0, 0});
    geom->setEntity(this);
    geom->addCategory(collisionCategory::exactMesh);
}

void Rocket::physicsStep(float) {
    if (!alive) return;
    ForceSum sum(*this);
    aero->addForces(sum);
    engine->addThrust(sum);
    sum.apply();
}

void Rocket::update(float dt) {
    engine->update(dt, nullptr);
    age += dt;
    if (age > burnTime) explode(nullptr);
}

void Rocket::collide(Entity& other) {
    if (!alive) return;
    bool hit = false;
    const vector c = collisionPoint(*this, other, hit);
    if (other.kind == "rocket" || other.id == shooterId || !hit) return;
    if (other.kind == "aircraft") {
        auto& target = static_cast<Aircraft&>(other);
        for (int32_t i = 0; i < rocketHitParts; ++i) target.takeHit(c, rocketHitDamage);
        announce(other.id, "rocket_hit", 0, 0);
    }
    explode(&other);
}

void Rocket::explode(Entity* other) {
    if (!alive) return;
    const vector v = other ? other->velocity() * 0.75f : vector(0, 0, 0);
    spawnExplosion(position(), true, v);
    alive = false;
    if (geom) geom->disable();
    if (geom2) geom2->disable();
}

void Rocket::destroy() {
    rocketList().remove(this);
    Entity::destroy();
    aero.reset();
    engine.reset();
    components.reset();
}

}  // namespace zelmora
