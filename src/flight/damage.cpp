#include "flight/damage.h"

#include <algorithm>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/explosion.h"
#include "flight/resources.h"
#include "flight/undercarriage.h"
#include "framework/messenger.h"

namespace zelmora {

namespace {

// A point component (a wing) at or below this health takes no further hits until repaired.
constexpr float hitFloorHealth = 0.2f;
// Hits above this damage are rockets', which leave a smoking hole in a gas bag.
constexpr float rocketHitDamage = 10.0f;
// Aircraft smaller than this radius (m) break up when their core dies; larger ones sink.
constexpr float breakUpRadius = 15.0f;
// The share of the breaking aircraft's velocity that its explosion carries on.
constexpr float breakUpVelocityShare = 0.5f;
// The acid cloud: below this height (m) the core loses health in proportion to the depth,
// one unit of damage a second for every this many metres.
constexpr float acidTop = -1500.0f;
constexpr float acidDepthPerDamage = 25.0f;
// Health regained a second by every component while the auto repair runs.
constexpr float repairRate = 0.02f;
// A dead core this deep in the acid ends the aircraft; deeper still, the acid ends any.
constexpr float deadCoreHealth = 0.001f;
constexpr float deadCoreDepth = 500.0f;
constexpr float crushDepth = 2000.0f;

// Health never leaves [0, 1]; a result that is not a number counts as destroyed.
float lowered(float health, float loss) {
    const float h = health - loss;
    return h > 0.0f ? h : 0.0f;
}

}  // namespace

void Component::damage(float amount) {
    const float r = static_cast<float>(random());
    health = lowered(health, r * amount / strength);
}

Component& ComponentSet::add(vector pos, float strength, float radius) {
    components.push_back(std::make_unique<Component>(pos, strength, radius));
    return *components.back();
}

void ComponentSet::hit(vector localPos, float amount) {
    hitNearest(localPos, amount);
    hitInRadius(localPos, amount);
}

Component* ComponentSet::nearestPointComponent(vector localPos) const {
    Component* nearest = nullptr;
    // Farther than any component of an aircraft lies from a hit on it.
    float best = 10000000.0f;
    for (const auto& c : components) {
        if (!c->isPoint()) continue;
        const float d = length(c->pos - localPos);
        // Strictly nearer: on equal distances the earlier component keeps the hit.
        if (d < best) {
            best = d;
            nearest = c.get();
        }
    }
    return nearest;
}

void ComponentSet::hitNearest(vector localPos, float amount) {
    if (Component* c = nearestPointComponent(localPos); c && c->health > hitFloorHealth) c->damage(amount);
}

void ComponentSet::hitInRadius(vector localPos, float amount) {
    for (const auto& c : components) {
        if (length(c->pos - localPos) < c->radius) c->damage(amount);
    }
}

bool ComponentSet::intact() const {
    return std::all_of(components.begin(), components.end(),
                       [](const auto& c) { return c->health >= 1.0f; });
}

void ComponentSet::repairAll(float amount) {
    for (const auto& c : components) c->health = std::min(c->health + amount, 1.0f);
}

// ---- the aircraft's own damage operations ----------------------------------------------------

void Aircraft::takeHit(vector worldPos, float damage) {
    announce(id, "damaged", 0, 0.0f);
    const vector local = worldToLocal(worldPos);
    components->hit(local, damage);
    // A rocket hit on an airship leaves a smoking hole; a bullet hit does not.
    if (damage > rocketHitDamage && !aero->gasBags.empty()) {
        if (AircraftRendererHooks* r = aircraftRenderer()) r->addDamageEmitter(local);
    }
    // Small aircraft break up when a hit kills the core; larger ones sink until the depth rule
    // destroys them.
    if (core->health <= 0.0f && radius < breakUpRadius && !exploding) {
        spawnExplosion(position(), true, velocity() * breakUpVelocityShare)->aircraftDestroyed = true;
        exploding = true;
    }
}

void Aircraft::checkDamage(float dt) {
    if (!alive) return;
    const float depth = acidTop - position().y;
    if (depth > 0.0f) core->damage(dt * depth / acidDepthPerDamage);
    if (autoRepair && !(ai && ai->announcedGoingDown())) components->repairAll(repairRate * dt);
    if (core->health <= deadCoreHealth && depth > deadCoreDepth) {
        markDestroyed();
    } else if (depth > crushDepth) {
        markDestroyed();
    } else if (exploding) {
        explosionTime += dt;
        if (explosionTime >= explosionDuration) markDestroyed();
    }
}

void Aircraft::markDestroyed() {
    if (!active) return;
    destroyedAircraft().push_back({resource->name, faction});
    announce(id, "destroyed", 0, score);
    if (missionCritical) announce(id, "mission_critical_destroyed", 0, 0.0f);
    disposeRenderer();
    std::erase(liveAircraft(), this);
    // The turrets are left alone: they go on aiming and firing from the wreck until it is
    // removed, whose destroy marks them dead.
    // The wheels are detached and disabled, or their jointed bodies would wake the wreck's
    // body again.
    undercarriage->detachWheels();
    disable();
}

}  // namespace zelmora
