// Every simulated object (aircraft, bullets, rockets, explosions, islands, turrets, wheels,
// waypoints) is an Entity: one ODE body, up to three collision geometries, one renderer, and the
// frame conversions, rates and forces the flight model, the pilots and the display use.
//
// Local axes (the model frame): forward is -X, up is +Y, +Z is the entity's left (up x forward).
// World up is +Y. The body sits at the centre of mass; `centreOffset` turns model points into
// body points (body point = model point + centreOffset).
//
// Lifetimes: the registry owns every registered entity; each physics world has its own, and the
// registry functions below work on that of `Globals::physics`. Nobody else keeps a pointer to an
// entity it does not own across frames: keep the id and resolve it with `Entity::get` each time,
// which fails once the entity is dead or disabled. Entities are freed only by `removeDead`.
//
// Making an entity (the creator's steps):
//     auto* a = Entity::registerEntity(std::make_unique<Aircraft>(resource));  // gets its id
//     a->createGeometry(); ...mass...; a->renderer = std::make_unique<Renderer>(*a);
//
// Deriving from Entity:
//   - Set `kind` (and radius, centreOffset, faction...) in the constructor; the base constructor
//     has already made the body in `Globals::physics`.
//   - `update(dt)`: once a frame while alive and active. It may register new entities (guns,
//     rocket racks); they are not updated in the same pass. Never free anything there: set
//     `alive = false` and `removeDead` does the rest after drawing.
//   - Per-physics-step work (`physicsStep(step)` of aircraft and rockets) is not a virtual of
//     Entity: the game's per-step callback calls it on its own lists, before each fixed step.
//   - `collide(other)`: called from inside the collision pass when this entity's kind is one of
//     the world's special kinds (see physics.h for what it may and may not do there).
//   - `destroy()`: release what you own, in your own order, then call `Entity::destroy()` (or
//     release body, geometries and renderer yourself). It runs once, from `removeDead`, after
//     the entity left the registry and while every other entity collected with it still exists
//     (an aircraft can still read its wheels' flags and mark its turrets dead). Never from a
//     destructor. Other entities may still be resolved with `Entity::registered(id)`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/globals.h"
#include "framework/physics.h"
#include "framework/renderer.h"
#include "framework/utils.h"

struct dxBody;
struct dxWorld;

namespace zelmora {

// The body's mass record: total mass (kg), centre of mass in the body frame and the inertia
// tensor (row-major 3x3).
struct MassData {
    float mass = 0;
    vector centre{0, 0, 0};
    float inertia[9] = {};
};

// Owned entities in id order, with an index from id to entity. Ids only grow, so a new entity
// always goes at the end and the walk visits ids in order. Pilots, guns and the collision pass
// look entities up by id thousands of times a frame: the index is an open-addressed table keyed
// by the id itself, since consecutive ids then land in consecutive slots.
class EntityTable {
public:
    using Entry = std::pair<int32_t, std::unique_ptr<Entity>>;
    using const_iterator = std::vector<Entry>::const_iterator;

    [[nodiscard]] const_iterator begin() const { return entries.begin(); }
    [[nodiscard]] const_iterator end() const { return entries.end(); }
    [[nodiscard]] size_t size() const { return entries.size(); }
    [[nodiscard]] bool empty() const { return entries.empty(); }
    // The entity with that id, or null.
    [[nodiscard]] Entity* find(int32_t id) const {
        if (slots.empty() || id <= 0) return nullptr;
        for (size_t i = home(id);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].id == id) return slots[i].entity;
            if (slots[i].id == 0) return nullptr;
        }
    }
    // `id` must be above 0 and above every id held.
    void add(int32_t id, std::unique_ptr<Entity> e);
    // Takes the entity with that id out of the table; null when there is none.
    std::unique_ptr<Entity> extract(int32_t id);

private:
    struct Slot {
        int32_t id = 0;  // 0: empty
        Entity* entity = nullptr;
    };
    [[nodiscard]] size_t home(int32_t id) const { return static_cast<size_t>(id) & (slots.size() - 1); }
    void index(int32_t id, Entity* e);
    void unindex(int32_t id);
    void rebuildIndex(size_t capacity);
    std::vector<Entry> entries;
    std::vector<Slot> slots;  // a power of two in size, at most half full
};

// The entities of one physics world by id, owned; ids count up for the world's whole life, also
// across level clears.
class EntityRegistry {
public:
    EntityRegistry() = default;
    EntityRegistry(const EntityRegistry&) = delete;
    EntityRegistry& operator=(const EntityRegistry&) = delete;

    void killAll();
    // See `Entity::removeDead`.
    void removeDead();

    EntityTable entities;
    int32_t nextId = 1;

private:
    bool removing = false;
};

// A body's frames and motion, read in place from the arrays the engine keeps for it (position,
// rotation as three rows of four, linear and angular velocity), which stay where they are for
// the body's life. Each conversion does the engine's own arithmetic, term by term in its order
// (dBodyGetRelPointPos and the rest), so the results are the engine's to the bit; done here it
// spares the library call that the pilots and the flight model would make thousands of times a
// frame. Empty (all null) without a body.
struct BodyFrame {
    const double* position = nullptr;
    const double* rotation = nullptr;
    const double* linear = nullptr;
    const double* angular = nullptr;
    // The force and torque accumulated for the next step.
    const double* force = nullptr;
    const double* torque = nullptr;

    // Rotation times (x, y, z): body to world.
    void rotate(double x, double y, double z, double out[3]) const {
        const double* r = rotation;
        out[0] = r[0] * x + r[1] * y + r[2] * z;
        out[1] = r[4] * x + r[5] * y + r[6] * z;
        out[2] = r[8] * x + r[9] * y + r[10] * z;
    }
    // Its transpose: world to body.
    void unrotate(double x, double y, double z, double out[3]) const {
        const double* r = rotation;
        out[0] = r[0] * x + r[4] * y + r[8] * z;
        out[1] = r[1] * x + r[5] * y + r[9] * z;
        out[2] = r[2] * x + r[6] * y + r[10] * z;
    }
    // out += a x b.
    static void addCross(const double a[3], const double b[3], double out[3]) {
        const double c0 = a[1] * b[2] - a[2] * b[1];
        const double c1 = a[2] * b[0] - a[0] * b[2];
        const double c2 = a[0] * b[1] - a[1] * b[0];
        out[0] = out[0] + c0;
        out[1] = out[1] + c1;
        out[2] = out[2] + c2;
    }
    static vector toVector(const double a[3]) {
        return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
    }
    // A body-frame point in the world.
    [[nodiscard]] vector pointToWorld(vector q) const {
        double p[3];
        rotate(q.x, q.y, q.z, p);
        const double out[3] = {p[0] + position[0], p[1] + position[1], p[2] + position[2]};
        return toVector(out);
    }
    // A world point in the body frame.
    [[nodiscard]] vector pointToBody(vector w) const {
        double out[3];
        unrotate(w.x - position[0], w.y - position[1], w.z - position[2], out);
        return toVector(out);
    }
    [[nodiscard]] vector directionToWorld(vector d) const {
        double out[3];
        rotate(d.x, d.y, d.z, out);
        return toVector(out);
    }
    [[nodiscard]] vector directionToBody(vector d) const {
        double out[3];
        unrotate(d.x, d.y, d.z, out);
        return toVector(out);
    }
    // The world velocity of a body-frame point.
    [[nodiscard]] vector bodyPointVelocity(vector q) const {
        double arm[3];
        rotate(q.x, q.y, q.z, arm);
        return leverVelocity(arm);
    }
    // The world velocity of the body's point at that lever (a body-frame point rotated into
    // the world, not yet moved to the body's position), for a caller that needs the lever
    // again for a force there.
    [[nodiscard]] vector leverVelocity(const double arm[3]) const {
        double out[3] = {linear[0], linear[1], linear[2]};
        addCross(angular, arm, out);
        return toVector(out);
    }
    // The world velocity of the body's point at a world place.
    [[nodiscard]] vector worldPointVelocity(vector w) const {
        const double arm[3] = {w.x - position[0], w.y - position[1], w.z - position[2]};
        double out[3] = {linear[0], linear[1], linear[2]};
        addCross(angular, arm, out);
        return toVector(out);
    }
    [[nodiscard]] vector angularVelocity() const { return toVector(angular); }
};

// While one lives, no body moves but through the entities' own setters (or after a call to
// `Entity::motionChanged`): the entity updates and the sweeps after them, between two physics
// steps. Every pilot asks where the others are and how they move, many times a frame each; in a
// snapshot each entity computes its position and velocity once, and hands out the same numbers
// after that. Outside one, they are computed at every call.
class MotionSnapshot {
public:
    MotionSnapshot();
    ~MotionSnapshot();
    MotionSnapshot(const MotionSnapshot&) = delete;
    MotionSnapshot& operator=(const MotionSnapshot&) = delete;
    // The open snapshot's number, 0 when none is open.
    static inline uint32_t open = 0;
    // The physics step moved the bodies (a world stepped while a snapshot is open): what the
    // open one kept is forgotten.
    static void bodiesMoved();

private:
    uint32_t outer;
};

class Entity {
public:
    // Creates the body in the world of `Globals::physics`, which must exist.
    Entity();
    // Frees what `destroy` has not (an entity that never got registered); never virtual work.
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // ---- registry ----------------------------------------------------------------------------
    // Gives e the next id and hands it to the registry, which owns it from now on.
    template <class T>
    static T* registerEntity(std::unique_ptr<T> e) {
        T* raw = e.get();
        adopt(std::unique_ptr<Entity>(std::move(e)));
        return raw;
    }
    // The registered entity with that id when it is alive and active; none for 0, unknown ids,
    // dead or disabled entities. The pilots look entities up by id thousands of times a frame.
    [[nodiscard]] static Entity* get(int32_t id) {
        Entity* e = registered(id);
        return e && e->alive && e->active ? e : nullptr;
    }
    template <class T>
    [[nodiscard]] static T* getAs(int32_t id) {
        return dynamic_cast<T*>(get(id));
    }
    // The entity with that id while it is still registered, whatever its flags.
    [[nodiscard]] static Entity* registered(int32_t id) {
        if (id == 0 || !Globals::physics || !Globals::physics->registry) return nullptr;
        return Globals::physics->registry->entities.find(id);
    }
    // `update` on every entity alive and active at the start of the pass; entities registered
    // during it wait for the next pass.
    static void updateAll(float t);
    static void killAll();
    // Unregisters and destroys every dead entity, then frees them all. An entity marked dead by
    // a destroy and not collected in this call goes in the next.
    static void removeDead();
    [[nodiscard]] static const EntityTable& entityRegistry();
    [[nodiscard]] static int32_t nextEntityId();

    // ---- virtual operations ------------------------------------------------------------------
    // Releases renderer, geom, geom2, then the body.
    virtual void destroy();
    virtual void enable();
    virtual void disable();
    virtual void update(float dt);
    // Called by the collision dispatch when this entity's kind is special; nothing here.
    virtual void collide(Entity& other);

    // ---- placement -----------------------------------------------------------------------------
    [[nodiscard]] vector position() const {
        if (!keptInSnapshot(motion.position)) motion.position.value = localToWorld({0, 0, 0});
        return motion.position.value;
    }
    // Puts the local origin at p; non-finite p is refused.
    virtual void setPosition(vector p);
    // Nose along forward, up as near to up as it can be. A zero forward, or one parallel to up,
    // keeps the current rotation.
    virtual void setOrientation(vector forward, vector up);
    [[nodiscard]] vector forward() const { return localToWorldDir({-1, 0, 0}); }
    // Removes the nose's and the up direction's components along the (unit) axis, so that the
    // entity can turn only about it. A nose along the axis keeps the current rotation.
    void flattenOrientation(vector axis);

    // ---- motion ----------------------------------------------------------------------------------
    void setVelocity(vector v);
    // s metres per second along the nose.
    void setSpeed(float s);
    // World velocity of the local origin.
    [[nodiscard]] vector velocity() const {
        if (!keptInSnapshot(motion.velocity)) motion.velocity.value = localPointVelocity({0, 0, 0});
        return motion.velocity.value;
    }
    // To be called after setting the body's place, rotation or motion through the engine
    // directly (the setters here call it): drops what a snapshot kept of them.
    void motionChanged() { motion = {}; }
    // World frame, radians per second.
    [[nodiscard]] vector angularVelocity() const { return frame.angularVelocity(); }

    // ---- frames (p is a model-frame point, w a world point) ------------------------------------
    [[nodiscard]] vector localToWorld(vector p) const { return frame.pointToWorld(p + centreOffset); }
    [[nodiscard]] vector worldToLocal(vector w) const { return frame.pointToBody(w) - centreOffset; }
    [[nodiscard]] vector localPointVelocity(vector p) const { return frame.bodyPointVelocity(p + centreOffset); }
    [[nodiscard]] vector pointVelocity(vector w) const { return frame.worldPointVelocity(w); }
    [[nodiscard]] vector localToWorldDir(vector d) const { return frame.directionToWorld(d); }
    [[nodiscard]] vector worldToLocalDir(vector d) const { return frame.directionToBody(d); }

    // ---- rates, radians per second ----------------------------------------------------------------
    // The velocity of a point 10 km out along an axis, relative to the origin, seen in the local
    // frame and divided by the lever, is exactly the local angular velocity crossed with the
    // lever, whatever the centre offset: so the rates read the angular velocity directly.
    // Positive when the nose rises.
    [[nodiscard]] float pitchRate() const { return -worldToLocalDir(angularVelocity()).z; }
    // Positive when rolling right (the left side rises).
    [[nodiscard]] float rollRate() const { return -worldToLocalDir(angularVelocity()).x; }
    // Positive when the nose swings to the left.
    [[nodiscard]] float yawRate() const { return worldToLocalDir(angularVelocity()).y; }

    // ---- forces --------------------------------------------------------------------------------------
    // A world-frame force at a model-frame point, this step; non-finite input is not applied.
    void addForceAtLocalPoint(vector force, vector p);
    [[nodiscard]] vector force() const;
    // force / mass; the mass is read once (a mass of 0 counts as 1).
    [[nodiscard]] vector acceleration();

    // ---- attitude ----------------------------------------------------------------------------------
    // dot(velocity, forward): airspeed along the nose.
    [[nodiscard]] float forwardSpeed() const { return dot(velocity(), forward()); }
    [[nodiscard]] vector horizontalForward() const;
    [[nodiscard]] vector horizontalSide() const;
    // Sine of the nose's angle above the horizon.
    [[nodiscard]] float pitchSine() const { return forward().y; }
    // Positive when banked to the right (right side down).
    [[nodiscard]] float bankSine() const;
    // 0 level, +pi/2 on the left side, -pi/2 on the right side, pi inverted.
    [[nodiscard]] float bankAngle() const;
    [[nodiscard]] MassData massData() const;
    void gravityOff();
    [[nodiscard]] const BodyFrame& bodyFrame() const { return frame; }
    // Whether the body waits in the physics world's parking world, where nothing moves it.
    [[nodiscard]] bool bodyParked() const { return parked; }

    // ---- fields, in the order the game names them ------------------------------------------------
    dxBody* body = nullptr;
    std::unique_ptr<Geom> geom;           // main geometry
    std::unique_ptr<Geom> geom2;          // bounding sphere of aircraft and rockets
    std::unique_ptr<Renderer> renderer;
    vector centreOffset{0, 0, 0};
    float radius = nan32;  // metres; each subclass sets it
    float cachedMass = 0;  // 0: not read yet
    bool avoidable = false;
    std::string kind;
    int32_t id = 0;  // 0: not registered
    bool alive = true;
    bool active = true;
    int32_t faction = 0;
    // What `removeDead` runs; empty runs the virtual `destroy`.
    std::function<void()> onDestroy;
    float score = 0;
    bool missionCritical = false;

protected:
    // Puts a fresh body made in `world` (the physics world's own or its parking world) in place
    // of the current one, which must have no joints: the geometries on the old body ride the new
    // one, and the old one is destroyed. The new body has the engine's defaults; the caller gives
    // it its mass and motion.
    void renewBody(dxWorld* world);

private:
    // The body's arrays, for the conversions above.
    BodyFrame frame;
    // A value computed in the snapshot that `taken` names (0: none).
    struct KeptValue {
        vector value;
        uint32_t taken = 0;
    };
    // Position and velocity.
    struct KeptMotion {
        KeptValue position;
        KeptValue velocity;
    };
    mutable KeptMotion motion;
    // Whether the value was computed in the open snapshot; if not, the caller computes it now,
    // and it is kept for the rest of the snapshot (outside one, never).
    static bool keptInSnapshot(KeptValue& kept) {
        if (MotionSnapshot::open != 0 && kept.taken == MotionSnapshot::open) return true;
        kept.taken = MotionSnapshot::open;
        return false;
    }
    bool parked = false;
    static void adopt(std::unique_ptr<Entity> e);
    // What the base destroy releases, shared with the destructor.
    void releaseOwned();
};

// Forces added to an entity one after another exactly as as many `addForceAtLocalPoint` calls
// would add them (each non-finite one dropped), summed here from the body's accumulators and
// handed back to it once: the wings and gas bags of every aircraft, every step.
class ForceSum {
public:
    explicit ForceSum(Entity& e);
    void add(vector f, vector p);
    // The same for a finite model point p whose lever `BodyFrame::rotate` already gave for
    // p + centreOffset.
    void addAtLever(vector f, const double arm[3]) {
        if (!isFinite(f)) return;
        const double applied[3] = {f.x, f.y, f.z};
        for (int i = 0; i < 3; ++i) terms[i] = terms[i] + applied[i];
        BodyFrame::addCross(arm, applied, terms + 3);
    }
    // The same for a force already in double precision with its moment about the centre of
    // mass (lever cross force, its terms as `BodyFrame::addCross` computes them); both finite.
    void addWithMoment(const double f[3], const double moment[3]) {
        for (int i = 0; i < 3; ++i) terms[i] = terms[i] + f[i];
        for (int i = 0; i < 3; ++i) terms[3 + i] = terms[3 + i] + moment[i];
    }
    // The six sums side by side, force x, y, z then torque x, y, z: for a caller that adds
    // many forces at once, each sum in the same order as the calls above.
    [[nodiscard]] double* sums() { return terms; }
    // The sums become the body's accumulated force and torque.
    void apply();

private:
    Entity& entity;
    double terms[6];  // force, then torque
};

}  // namespace zelmora
