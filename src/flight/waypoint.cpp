#include "flight/waypoint.h"

#include <memory>

#include <ode/ode.h>

#include "flight/world.h"
#include "framework/mesh.h"
#include "framework/renderer.h"

namespace zelmora {

std::unordered_map<std::string, Waypoint*>& waypoints() { return World::current().waypoints; }

Waypoint::Waypoint() {
    kind = "waypoint";
    radius = 500;
    dMass m;
    dMassSetSphere(&m, 1, 1);
    dBodySetMass(body, &m);
    gravityOff();
}

Waypoint* createWaypoint(vector position, const std::string& name) {
    auto owned = std::make_unique<Waypoint>();
    Waypoint* w = owned.get();
    Entity::registerEntity(std::move(owned));
    w->setPosition(position);
    w->name = name;
    waypoints()[name] = w;
    // Without the model the waypoint is simply not drawn.
    w->renderer = std::make_unique<Renderer>(*w);
    w->renderer->mesh = getMesh("hmas");
    return w;
}

void Waypoint::destroy() {
    // An earlier waypoint of the same name must not take the later one's entry with it.
    auto it = waypoints().find(name);
    if (it != waypoints().end() && it->second == this) waypoints().erase(it);
    Entity::destroy();
}

}  // namespace zelmora
