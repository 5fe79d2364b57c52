#include "flight/cannon.h"

#include <ode/ode.h>

#include <algorithm>
#include <memory>

#include "flight/aircraft.h"
#include "flight/effectRequests.h"
#include "flight/explosion.h"
#include "flight/resources.h"
#include "flight/world.h"
#include "framework/globals.h"
#include "framework/messenger.h"
#include "framework/physics.h"

namespace zelmora {

std::unordered_map<int32_t, Bullet*>& bullets() { return World::current().bullets; }

namespace {

bool isFastKind(const std::string& kind) { return kind.compare(0, 4, "fast") == 0; }

}  // namespace

Cannon::Cannon(const CannonData& data, Entity& owner_, int32_t shooterIdOverride)
    : owner(owner_) {
    faction = owner.faction;
    shooterId = shooterIdOverride == 0 ? owner.id : shooterIdOverride;
    barrels = data.barrels;
    hasGuns = !barrels.empty();
    kind = data.kind;
    const bool fast = isFastKind(kind);
    cycle = fast ? 3 : 1;
    // A gun without barrels never fires; it still gets a finite interval.
    interval = fast ? 0.2f / static_cast<float>(std::max<size_t>(barrels.size(), 1)) : 0.6f;
    dir = data.dir;
    muzzleSpeed = data.muzzleSpeed;
}

void Cannon::startFiring() {
    if (hasGuns) firing = true;
}

void Cannon::stopFiring() { firing = false; }

void Cannon::update(float dt) {
    if (firing) {
        if (timer <= 0 && dt > 0) {
            fire();
            timer = interval * static_cast<float>(0.95 + 0.1 * random());
        }
        timer -= dt;
        return;
    }
    // Only a trigger left long enough lets the next burst begin with a real bullet.
    if (timer <= 0) {
        timer = 0;
        shotCounter = 0;
    } else {
        timer -= dt;
    }
}

void Cannon::fire() {
    if (kind.empty() || barrels.empty()) return;
    const size_t barrel = static_cast<size_t>(barrelIndex);
    cannonFireQueue().push_back({owner.id, barrelIndex, barrels[barrel], dir});
    if (shotCounter == 0) {
        spawnBullet(barrels[static_cast<size_t>(barrelIndex)]);
        shotCounter = cycle;
    }
    shotCounter -= 1;
    barrelIndex += 1;
    if (barrelIndex >= static_cast<int32_t>(barrels.size())) barrelIndex = 0;
}

void Cannon::spawnBullet(vector barrel) {
    Bullet* b = createBullet(shooterId, bulletLength);
    if (faction == 2) b->setEnemyColours();
    // The box reaches from the muzzle to a full length ahead (forward is -X).
    const vector p = barrel + vector(-bulletLength / 2, 0, 0);
    b->setPosition(owner.localToWorld(p));
    dBodySetQuaternion(b->body, dBodyGetQuaternion(owner.body));
    b->motionChanged();
    b->setVelocity(owner.localToWorldDir(dir * muzzleSpeed) + owner.localPointVelocity(p) +
                   randomVector() * spread);
}

Bullet::Bullet(int32_t shooterId_, float length_) : shooterId(shooterId_), length(length_) {
    kind = "bullet";
    dMass m;
    dMassSetSphere(&m, 1, 0.2);
    dMassAdjust(&m, bulletMass);
    dBodySetMass(body, &m);
    // A round never turns (it takes no contacts, and starts without spin), and its inertia is a
    // sphere's: the engine's gyroscopic term, four matrix products and an inversion every step,
    // would only ever add zero.
    dBodySetGyroscopicMode(body, 0);
    geom = Geom::box(Globals::physics->space, length, 0.5f, 0.5f);
    geom->setBody(body);
    geom->setEntity(this);
    geom->addCategory(collisionCategory::bullet);
    geom->addCollides(collisionCategory::sphere);
    geom->addCollides(collisionCategory::island);
}

Bullet* createBullet(int32_t shooterId, float length) {
    auto owned = std::make_unique<Bullet>(shooterId, length);
    Bullet* b = owned.get();
    Entity::registerEntity(std::move(owned));
    bullets()[b->id] = b;
    return b;
}

void Bullet::setEnemyColours() {
    headColour = {1, 0.4f, 0, 1};
    tailColour = {1, 0.4f, 0, 1};
}

void Bullet::kill() {
    alive = false;
    if (geom) geom->disable();
}

void Bullet::update(float dt) {
    age += dt;
    if (age > bulletLifetime) kill();
}

void Bullet::collide(Entity& other) {
    if (!alive) return;
    if (other.id == shooterId || other.kind == "bullet") return;
    bool hit = false;
    const vector c = collisionPoint(*this, other, hit);
    if (!hit) return;  // it only passed through the bounding sphere
    spawnExplosion(c, false, other.velocity() * 0.75f);
    kill();
    if (other.kind == "aircraft") {
        static_cast<Aircraft&>(other).takeHit(c, bulletDamage);
        announce(other.id, "bullet_hit", 0, 0);
    }
}

void Bullet::destroy() {
    bullets().erase(id);
    Entity::destroy();
}

}  // namespace zelmora
