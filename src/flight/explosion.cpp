#include "flight/explosion.h"

#include <memory>

#include <ode/ode.h>

#include "flight/effectRequests.h"
#include "flight/world.h"

namespace zelmora {

std::list<Explosion*>& explosionList() { return World::current().explosionList; }

void initExplosionList() { explosionList().clear(); }

Explosion::Explosion(bool big_) : big(big_) {
    kind = "explosion";
    duration = big ? 2.5f : 1.0f;
    radius = big ? 40.0f : 4.0f;
    dMass m;
    dMassSetSphere(&m, 1, 1);
    dBodySetMass(body, &m);
    gravityOff();
}

Explosion* spawnExplosion(vector pos, bool big, vector velocity) {
    auto owned = std::make_unique<Explosion>(big);
    Explosion* e = owned.get();
    Entity::registerEntity(std::move(owned));
    e->setPosition(pos);
    e->setOrientation(randomVector(), {0, 1, 0});
    e->setVelocity(velocity);
    explosionList().push_back(e);
    explosionQueue().push_back({pos, big});
    return e;
}

void Explosion::update(float dt) {
    age += dt;
    if (age > duration) alive = false;
}

void Explosion::destroy() {
    explosionList().remove(this);
    Entity::destroy();
}

}  // namespace zelmora
