#include "flight/island.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <ode/ode.h>

#include "flight/aircraft.h"
#include "flight/effectRequests.h"
#include "flight/undercarriage.h"
#include "flight/world.h"
#include "framework/mesh.h"
#include "framework/globals.h"
#include "framework/physics.h"

namespace zelmora {

std::unordered_map<int32_t, Island*>& islands() { return World::current().islands; }

namespace {

constexpr int maxIslandContacts = 20;
constexpr size_t maxBodyDustPuffs = 3;

constexpr Surface islandSurface{20000, 1000, 0.05f, 0.5f};

// The farthest vertex from the model origin: the console reports it as the island's radius.
float meshRadius(const Mesh& mesh) {
    float r = 0;
    for (const vector& p : mesh.positions) r = std::max(r, length(p));
    return r;
}

}  // namespace

void setIslandRendererFactory(IslandRendererFactory factory) {
    World::current().islandRendererFactory = std::move(factory);
}

float wheelDustStrength(float wheelRadius, float speed) {
    return clamp(wheelRadius * speed / 100.0f, 0.0f, 1.0f);
}

float bodyDustStrength(float speed) { return clamp(speed / 4.0f, 0.0f, 2.0f); }

Island::Island() {
    kind = "island";
    dMass m;
    dMassSetBoxTotal(&m, 1000000, 1, 1, 1);
    dBodySetMass(body, &m);
    gravityOff();
}

void Island::createGeometry(const Mesh& mesh) {
    geom = Geom::triMesh(Globals::physics->space, mesh);
    if (!geom) return;  // a mesh without triangles: drawn, but nothing touches it
    geom->setBody(body);
    geom->setEntity(this);
    geom->addCategory(collisionCategory::island);
    geom->addCollides(collisionCategory::sphere);
    geom->addCollides(collisionCategory::wheel);
}

Island* createIsland(const std::string& meshName, vector position) {
    Mesh* mesh = getMesh(meshName);
    if (!mesh) return nullptr;
    auto owned = std::make_unique<Island>();
    Island* island = owned.get();
    Entity::registerEntity(std::move(owned));
    island->createGeometry(*mesh);
    island->radius = meshRadius(*mesh);
    const IslandRendererFactory& rendererFactory = World::current().islandRendererFactory;
    if (rendererFactory) island->renderer = rendererFactory(*island, *mesh);
    islands()[island->id] = island;
    island->setPosition(position);
    return island;
}

void Island::collide(Entity& other) {
    if (!geom || !other.geom) return;
    const std::vector<Contact> contacts = collideGeoms(*geom, *other.geom, maxIslandContacts);
    // The island is never moved: the contacts hold the other body against the static world.
    for (const Contact& c : contacts)
        Globals::physics->addContactJoint(c, islandSurface, nullptr, other.body);
    if (contacts.empty()) return;
    if (other.kind == "aircraft") static_cast<Aircraft&>(other).touchingIsland = true;
    if (other.kind == "wheel") {
        const auto& wheel = static_cast<const Wheel&>(other);
        wheel.aircraft.touchingIsland = true;
        const Contact& c = contacts.front();
        const vector v = wheel.aircraftPointVelocity(c.position);
        const float speed = length(v);
        if (speed > dustMinimumSpeed)
            dustPuffQueue().push_back(
                {c.position, v, wheelDustStrength(wheel.radius, speed), c.normal, id});
        return;
    }
    const size_t puffs = std::min<size_t>(contacts.size(), maxBodyDustPuffs);
    for (size_t i = 0; i < puffs; ++i) {
        const Contact& c = contacts[i];
        const vector v = other.pointVelocity(c.position);
        const float speed = length(v);
        if (speed > dustMinimumSpeed)
            dustPuffQueue().push_back({c.position, v, bodyDustStrength(speed), c.normal, id});
    }
}

void Island::destroy() {
    islands().erase(id);
    Entity::destroy();
}

}  // namespace zelmora
