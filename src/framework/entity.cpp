#include "framework/entity.h"

#include <ode/ode.h>

#include <algorithm>
#include <cassert>

#include "framework/globals.h"

namespace zelmora {

namespace {

// That of the published physics world; none without one.
EntityRegistry* currentRegistry() { return Globals::physics ? Globals::physics->registry.get() : nullptr; }

const EntityTable noEntities;

vector toVector(const dReal* a) { return fromArray(a); }

// Below this the cross product of two unit vectors has no usable direction (about 0.06
// degrees): normalising it would give a rotation that is not orthonormal.
constexpr float degenerateCross = 1e-3f;

}  // namespace

Entity::Entity() {
    assert(Globals::physics && "the physics world must exist before any entity");
    body = dBodyCreate(Globals::physics->world);
}

Entity::~Entity() { releaseOwned(); }

void Entity::releaseOwned() {
    renderer.reset();
    geom.reset();
    geom2.reset();
    avoidanceGeom.reset();
    if (body) {
        dBodyDestroy(body);
        body = nullptr;
    }
}

void Entity::adopt(std::unique_ptr<Entity> e) {
    EntityRegistry* r = currentRegistry();
    assert(r && "the physics world must exist before any entity");
    e->id = r->nextId++;
    const int32_t id = e->id;
    r->entities.add(id, std::move(e));
}

Entity* Entity::get(int32_t id) {
    Entity* e = registered(id);
    return e && e->alive && e->active ? e : nullptr;
}

Entity* Entity::registered(int32_t id) {
    EntityRegistry* r = currentRegistry();
    if (id == 0 || !r) return nullptr;
    return r->entities.find(id);
}

void Entity::updateAll(float t) {
    // Guns and rocket racks register entities from inside update: walk the ids of the start.
    const auto& entities = entityRegistry();
    std::vector<int32_t> ids;
    ids.reserve(entities.size());
    for (const auto& entry : entities) ids.push_back(entry.first);
    for (int32_t id : ids) {
        if (Entity* e = get(id)) e->update(t);
    }
}

void Entity::killAll() {
    if (EntityRegistry* r = currentRegistry()) r->killAll();
}

void Entity::removeDead() {
    if (EntityRegistry* r = currentRegistry()) r->removeDead();
}

Entity* EntityTable::find(int32_t id) const {
    if (slots.empty() || id <= 0) return nullptr;
    for (size_t i = home(id);; i = (i + 1) & (slots.size() - 1)) {
        if (slots[i].id == id) return slots[i].entity;
        if (slots[i].id == 0) return nullptr;
    }
}

void EntityTable::add(int32_t id, std::unique_ptr<Entity> e) {
    assert(id > 0 && (entries.empty() || entries.back().first < id) && "ids only grow");
    if (2 * (entries.size() + 1) > slots.size()) rebuildIndex(std::max<size_t>(64, 4 * (entries.size() + 1)));
    index(id, e.get());
    entries.emplace_back(id, std::move(e));
}

std::unique_ptr<Entity> EntityTable::extract(int32_t id) {
    const auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                        [](const Entry& entry, int32_t key) { return entry.first < key; });
    if (found == entries.end() || found->first != id) return nullptr;
    std::unique_ptr<Entity> e = std::move(found->second);
    entries.erase(found);
    unindex(id);
    return e;
}

void EntityTable::index(int32_t id, Entity* e) {
    size_t i = home(id);
    while (slots[i].id != 0) i = (i + 1) & (slots.size() - 1);
    slots[i] = {id, e};
}

void EntityTable::unindex(int32_t id) {
    const size_t mask = slots.size() - 1;
    size_t hole = home(id);
    while (slots[hole].id != id) hole = (hole + 1) & mask;
    slots[hole] = {};
    // Linear probing: every entry of the run after the hole that could sit in it moves back,
    // so that a search never stops at the hole before reaching it.
    for (size_t i = (hole + 1) & mask; slots[i].id != 0; i = (i + 1) & mask) {
        const size_t wanted = home(slots[i].id);
        const bool between = hole <= i ? (hole < wanted && wanted <= i) : (hole < wanted || wanted <= i);
        if (between) continue;
        slots[hole] = slots[i];
        slots[i] = {};
        hole = i;
    }
}

void EntityTable::rebuildIndex(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size *= 2;
    slots.assign(size, Slot{});
    for (const Entry& entry : entries) index(entry.first, entry.second.get());
}

void EntityRegistry::killAll() {
    for (auto& entry : entities) entry.second->alive = false;
}

void EntityRegistry::removeDead() {
    if (removing) return;  // a destroy that asks again: its dead go in the next call
    removing = true;
    std::vector<int32_t> dead;
    for (const auto& entry : entities) {
        if (!entry.second->alive) dead.push_back(entry.first);
    }
    // Every collected entity is destroyed before any is freed: an aircraft's destroy still
    // reaches wheels and turrets that were collected before it.
    std::vector<std::unique_ptr<Entity>> collected;
    collected.reserve(dead.size());
    for (int32_t id : dead) {
        collected.push_back(entities.extract(id));
        Entity& e = *collected.back();
        if (e.onDestroy) {
            const std::function<void()> destroyer = e.onDestroy;
            destroyer();
        } else {
            e.destroy();
        }
    }
    collected.clear();
    removing = false;
}

const EntityTable& Entity::entityRegistry() {
    EntityRegistry* r = currentRegistry();
    return r ? r->entities : noEntities;
}

int32_t Entity::nextEntityId() {
    EntityRegistry* r = currentRegistry();
    return r ? r->nextId : 1;
}

void Entity::destroy() { releaseOwned(); }

void Entity::enable() {
    active = true;
    if (body) dBodyEnable(body);
    if (geom) geom->enable();
    if (geom2) geom2->enable();
}

void Entity::disable() {
    active = false;
    if (body) dBodyDisable(body);
    if (geom) geom->disable();
    if (geom2) geom2->disable();
}

void Entity::update(float) {}

void Entity::collide(Entity&) {}

vector Entity::position() const { return localToWorld({0, 0, 0}); }

void Entity::setPosition(vector p) {
    if (!isFinite(p)) return;
    const vector b = p - localToWorldDir(centreOffset);
    dBodySetPosition(body, b.x, b.y, b.z);
}

void Entity::setOrientation(vector forwardDir, vector upDir) {
    const vector f = normalize(forwardDir);
    const vector s = cross(normalize(upDir), f);
    if (!isFinite(f) || !isFinite(s) || length(s) < degenerateCross) return;
    const vector left = normalize(s);
    const vector u = normalize(cross(f, left));
    // Columns of ODE's row-major 3x4 matrix: local X = -f, local Y = u, local Z = left.
    dMatrix3 r = {-f.x, u.x, left.x, 0, -f.y, u.y, left.y, 0, -f.z, u.z, left.z, 0};
    dBodySetRotation(body, r);
}

vector Entity::forward() const { return localToWorldDir({-1, 0, 0}); }

void Entity::flattenOrientation(vector axis) {
    const vector f = forward().without(axis);
    const vector u = localToWorldDir({0, 1, 0}).without(axis);
    // Both started as unit vectors: what little is left of a nose along the axis is rounding.
    if (length(f) < degenerateCross || length(u) < degenerateCross) return;
    setOrientation(f, u);
}

void Entity::setVelocity(vector v) {
    if (!isFinite(v)) return;
    dBodySetLinearVel(body, v.x, v.y, v.z);
}

void Entity::setSpeed(float s) { setVelocity(localToWorldDir({-s, 0, 0})); }

vector Entity::velocity() const { return localPointVelocity({0, 0, 0}); }

vector Entity::angularVelocity() const { return toVector(dBodyGetAngularVel(body)); }

vector Entity::localToWorld(vector p) const {
    const vector q = p + centreOffset;
    dVector3 out;
    dBodyGetRelPointPos(body, q.x, q.y, q.z, out);
    return toVector(out);
}

vector Entity::worldToLocal(vector w) const {
    dVector3 out;
    dBodyGetPosRelPoint(body, w.x, w.y, w.z, out);
    return toVector(out) - centreOffset;
}

vector Entity::localPointVelocity(vector p) const {
    const vector q = p + centreOffset;
    dVector3 out;
    dBodyGetRelPointVel(body, q.x, q.y, q.z, out);
    return toVector(out);
}

vector Entity::pointVelocity(vector w) const {
    dVector3 out;
    dBodyGetPointVel(body, w.x, w.y, w.z, out);
    return toVector(out);
}

vector Entity::localToWorldDir(vector d) const {
    dVector3 out;
    dBodyVectorToWorld(body, d.x, d.y, d.z, out);
    return toVector(out);
}

vector Entity::worldToLocalDir(vector d) const {
    dVector3 out;
    dBodyVectorFromWorld(body, d.x, d.y, d.z, out);
    return toVector(out);
}

// The rates are the velocity of a point 10 km out along an axis, relative to the origin, seen
// in the local frame and divided by the lever: that is exactly the local angular velocity
// crossed with the lever, whatever the centre offset, so it is computed directly.
float Entity::pitchRate() const { return -worldToLocalDir(angularVelocity()).z; }

float Entity::rollRate() const { return -worldToLocalDir(angularVelocity()).x; }

float Entity::yawRate() const { return worldToLocalDir(angularVelocity()).y; }

void Entity::addForceAtLocalPoint(vector f, vector p) {
    // A force beyond the float range (an absurd wing of a hand-written type) or a NaN would make
    // the body's rotation NaN, and through its contacts every body it touches: it is dropped.
    if (!isFinite(f) || !isFinite(p)) return;
    const vector q = p + centreOffset;
    dBodyAddForceAtRelPos(body, f.x, f.y, f.z, q.x, q.y, q.z);
}

vector Entity::force() const { return toVector(dBodyGetForce(body)); }

vector Entity::acceleration() {
    if (cachedMass == 0) cachedMass = massData().mass;
    return force() / (cachedMass == 0 ? 1.0f : cachedMass);
}

float Entity::forwardSpeed() const { return dot(velocity(), forward()); }

vector Entity::horizontalForward() const {
    vector f = forward();
    f.y = 0;
    return normalize(f);
}

vector Entity::horizontalSide() const {
    vector s = localToWorldDir({0, 0, 1});
    s.y = 0;
    return normalize(s);
}

float Entity::pitchSine() const { return forward().y; }

float Entity::bankSine() const { return -localToWorldDir({0, 0, -1}).y; }

float Entity::bankAngle() const {
    const float u = localToWorldDir({0, 1, 0}).y;
    const float l = localToWorldDir({0, 0, 1}).y;
    return std::atan2(-u, -l) + pi / 2;
}

MassData Entity::massData() const {
    dMass m;
    dBodyGetMass(body, &m);
    MassData out;
    out.mass = static_cast<float>(m.mass);
    out.centre = toVector(m.c);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            out.inertia[row * 3 + column] = static_cast<float>(m.I[row * 4 + column]);
        }
    }
    return out;
}

void Entity::gravityOff() { dBodySetGravityMode(body, 0); }

}  // namespace zelmora
