#include "framework/entity.h"

#include <ode/ode.h>

#include <algorithm>
#include <cassert>
#include <type_traits>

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

static_assert(std::is_same_v<dReal, double>, "the body frame reads the engine's arrays as doubles");

namespace {
BodyFrame frameOf(dBodyID body) {
    return {dBodyGetPosition(body), dBodyGetRotation(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body),
            dBodyGetForce(body),    dBodyGetTorque(body)};
}
}  // namespace

namespace {
// Numbers every snapshot ever opened: a kept value names the one it was computed in.
uint32_t snapshotsOpened = 0;
}  // namespace

MotionSnapshot::MotionSnapshot() : outer(open) { open = ++snapshotsOpened; }

MotionSnapshot::~MotionSnapshot() {
    open = outer;
    // The bodies that the outer one kept may have moved while this one was open (a world
    // stepped in it): the outer one goes on as a fresh one.
    bodiesMoved();
}

void MotionSnapshot::bodiesMoved() {
    if (open != 0) open = ++snapshotsOpened;
}

Entity::Entity() {
    assert(Globals::physics && "the physics world must exist before any entity");
    body = dBodyCreate(Globals::physics->world);
    frame = frameOf(body);
}

void Entity::renewBody(dxWorld* world) {
    // The free bodies' links are the only joints such a body may hold between steps.
    Globals::physics->unlinkFreeBodies();
    ++Globals::physics->bodiesRenewed;
    assert(body && dBodyGetNumJoints(body) == 0 && "only a body without joints can be renewed");
    dBodyID fresh = dBodyCreate(world);
    for (Geom* g : {geom.get(), geom2.get()}) {
        if (g && dGeomGetBody(g->id) == body) g->setBody(fresh);
    }
    dBodyDestroy(body);
    body = fresh;
    frame = frameOf(body);
    motionChanged();
    parked = world == Globals::physics->parking;
    cachedMass = 0;
}

Entity::~Entity() { releaseOwned(); }

void Entity::releaseOwned() {
    renderer.reset();
    geom.reset();
    geom2.reset();
    if (body) {
        dBodyDestroy(body);
        body = nullptr;
        frame = {};
        if (Globals::physics) ++Globals::physics->bodiesRenewed;
    }
}

void Entity::adopt(std::unique_ptr<Entity> e) {
    EntityRegistry* r = currentRegistry();
    assert(r && "the physics world must exist before any entity");
    e->id = r->nextId++;
    const int32_t id = e->id;
    r->entities.add(id, std::move(e));
}


void Entity::updateAll(float t) {
    EntityRegistry* r = currentRegistry();
    if (!r) return;
    const EntityTable& table = r->entities;
    // Guns and rocket racks register entities from inside update: those wait for the next pass.
    const int32_t firstNew = r->nextId;
    // The table in id order, from the entity after the last one updated. An update that removes
    // entities (a level cleared from a script) moves the rest: the walk then finds its place
    // again.
    int32_t last = 0;
    size_t next = 0;
    for (;;) {
        if (next > 0 && (next > table.size() || table.begin()[next - 1].first != last)) {
            next = static_cast<size_t>(std::upper_bound(table.begin(), table.end(), last,
                                                        [](int32_t id, const EntityTable::Entry& entry) {
                                                            return id < entry.first;
                                                        }) -
                                       table.begin());
        }
        if (next >= table.size() || table.begin()[next].first >= firstNew) return;
        const auto& [id, e] = table.begin()[next];
        last = id;
        ++next;
        if (e->alive && e->active) e->update(t);
    }
}

void Entity::killAll() {
    if (EntityRegistry* r = currentRegistry()) r->killAll();
}

void Entity::removeDead() {
    if (EntityRegistry* r = currentRegistry()) r->removeDead();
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

void Entity::setPosition(vector p) {
    if (!isFinite(p)) return;
    const vector b = p - localToWorldDir(centreOffset);
    dBodySetPosition(body, b.x, b.y, b.z);
    motionChanged();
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
    motionChanged();
}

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
    motionChanged();
}

void Entity::setSpeed(float s) { setVelocity(localToWorldDir({-s, 0, 0})); }

void Entity::addForceAtLocalPoint(vector f, vector p) {
    // A force beyond the float range (an absurd wing of a hand-written type) or a NaN would make
    // the body's rotation NaN, and through its contacts every body it touches: it is dropped.
    if (!isFinite(f) || !isFinite(p)) return;
    const vector q = p + centreOffset;
    dBodyAddForceAtRelPos(body, f.x, f.y, f.z, q.x, q.y, q.z);
}

vector Entity::force() const { return toVector(frame.force); }

vector Entity::acceleration() {
    if (cachedMass == 0) cachedMass = massData().mass;
    return force() / (cachedMass == 0 ? 1.0f : cachedMass);
}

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

ForceSum::ForceSum(Entity& e) : entity(e) {
    const BodyFrame& frame = e.bodyFrame();
    terms[0] = frame.force[0];
    terms[1] = frame.force[1];
    terms[2] = frame.force[2];
    terms[3] = frame.torque[0];
    terms[4] = frame.torque[1];
    terms[5] = frame.torque[2];
}

void ForceSum::add(vector f, vector p) {
    // As in `Entity::addForceAtLocalPoint`, term by term as the engine adds a force at a point.
    if (!isFinite(f)) return;
    const vector q = p + entity.centreOffset;
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
        // At the centre of mass (an engine's thrust) the lever is zero: the moment's terms would
        // be zeros, and adding them would leave the torque as it is. (A point p that gives a
        // zero lever is finite.)
        const double applied[3] = {f.x, f.y, f.z};
        for (int i = 0; i < 3; ++i) terms[i] = terms[i] + applied[i];
        return;
    }
    if (!isFinite(p)) return;
    double arm[3];
    entity.bodyFrame().rotate(q.x, q.y, q.z, arm);
    addAtLever(f, arm);
}

void ForceSum::apply() {
    // What dBodySetForce and dBodySetTorque do, into the body's own arrays that the frame reads.
    const BodyFrame& frame = entity.bodyFrame();
    double* force = const_cast<double*>(frame.force);
    double* torque = const_cast<double*>(frame.torque);
    for (int i = 0; i < 3; ++i) {
        force[i] = terms[i];
        torque[i] = terms[3 + i];
    }
}

}  // namespace zelmora
