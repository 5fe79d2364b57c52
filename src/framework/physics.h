// The rigid-body world (ODE, double precision): fixed-step integration from an accumulator, the
// one collision space every entity geometry lives in, and the policy that turns touching pairs
// into bouncing contacts or hands them to the entities' own `collide`.
//
// Collision categories (bit 1 << n) that the entity kinds use:
//   1 bounding sphere of aircraft and rockets (geom2, in the space)  collides with 1, 2, 3
//   2 wheel sphere                                                     collides with 1, 2, 3
//   3 island triangle mesh                                             collides with 1, 2
//   4 exact triangle mesh of aircraft and rockets (geom, in no space)  collides with nothing
//   5 bullet box                                                       collides with 1, 3
//
// Rules for `Entity::collide` overrides (they run inside the collision pass of `step`):
//   - never free an entity there; mark it dead (`alive = false`) or queue an effect;
//   - geometries may be made or deleted, but a geometry of a space being swept only joins or
//     leaves it when the sweep ends (see `CollisionPass`);
//   - a special pair makes no contact joints unless the override makes its own: `collideGeoms`
//     for the exact test, then `PhysicsWorld::addContactJoint` for each contact (islands);
//   - a dead entity can still be reported until `Entity::removeDead` runs: check your own `alive`
//     when a second hit in the same frame must not count.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/freeBodyStep.h"
#include "framework/utils.h"

struct dxWorld;
struct dxSpace;
struct dxJoint;
struct dxJointGroup;
struct dxGeom;
struct dxBody;
struct dxTriMeshData;

namespace zelmora {

// The world's gravity, metres per second squared, pulling along -Y.
inline constexpr float gravityAcceleration = 9.81f;

class Entity;
class EntityRegistry;
class Mesh;

namespace collisionCategory {
inline constexpr int sphere = 1;
inline constexpr int wheel = 2;
inline constexpr int island = 3;
inline constexpr int exactMesh = 4;
inline constexpr int bullet = 5;
}  // namespace collisionCategory

// ODE's error and internal-error handlers print the message through `printLine` and then throw
// this, because ODE itself would call exit() or abort() once a handler returns. `step` catches it
// and goes on with the next step. Raised inside one of ODE's own destructors it still ends the
// program, as ODE would have: the geometry code here keeps those cases from arising.
class PhysicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// dInitODE2 plus this thread's collider data, and the message handlers. Safe to call again;
// `PhysicsWorld`'s constructor calls it.
void initPhysicsEngine();
// dCloseODE. Every world, geometry and triangle-mesh data must be gone by then.
void shutDownPhysicsEngine();

// One point of contact; the empty record (hit nothing) is all zeros.
struct Contact {
    vector position{0, 0, 0};
    vector normal{0, 0, 0};
    float depth = 0;
};

// Surface of a contact joint; the defaults are the ordinary entity-on-entity contact.
struct Surface {
    float mu = 200;
    float mu2 = 200;  // given to ODE, but the bounce-only mode does not use it
    float bounce = 0.05f;
    float bounceVelocity = 0.5f;  // m/s; slower impacts do not bounce
};

// A body's mass built up part by part, in the engine's own precision and layout, so that the data
// that describe one (aircraft and rocket types) need not see the engine. Empty (mass 0) at first.
struct BodyMass {
    double mass = 0;    // kg
    double c[4] = {};   // centre of mass (x, y, z; the fourth pads a row)
    double I[12] = {};  // inertia tensor about the origin, three rows of four

    // Adds a solid box of that total mass and those edge lengths centred at `offset`; mass and
    // lengths must be above 0.
    void addBox(float total, vector size, vector offset);
    // Moves the whole mass so that its centre of mass is the origin.
    void centre();
    // Positive, with an inertia tensor the engine accepts for a body.
    [[nodiscard]] bool usable() const;
};

// Gives the body that mass, which must be usable.
void setBodyMass(dxBody* body, const BodyMass& mass);

// One engine geometry with its owner and masks. Made only by the factories; deleting it
// destroys the engine geometry (deferred to the end of a running sweep of its space).
class Geom {
public:
    // Each factory makes the geometry in `space`, or in none when it is null, and runs `setup`.
    static std::unique_ptr<Geom> box(dxSpace* space, float lx, float ly, float lz);
    // A capsule along its local Z: `length` is the distance between the two cap centres.
    static std::unique_ptr<Geom> capsule(dxSpace* space, float radius, float length);
    static std::unique_ptr<Geom> sphere(dxSpace* space, float radius);
    // Takes ownership of `data` (as `Mesh::makeTriMeshData` builds it): destroyed with the
    // geometry. The vertex and index arrays it points into must outlive it. No data (a mesh
    // without triangles) gives no geometry.
    static std::unique_ptr<Geom> triMesh(dxSpace* space, dxTriMeshData* data);
    // Of the mesh's part "main" (or the whole mesh), on the data the mesh shares among all its
    // geometries (`Mesh::sharedTriMeshData`), which the mesh keeps: the mesh must outlive the
    // geometry. None when that part holds no triangle.
    static std::unique_ptr<Geom> triMesh(dxSpace* space, const Mesh& mesh);
    // In closest-hit mode: against one geometry it reports only the nearest point.
    static std::unique_ptr<Geom> ray(dxSpace* space, float length);

    // The `Geom` whose engine geometry this is (its user data), or null.
    static Geom* fromId(dxGeom* id);

    virtual ~Geom();
    Geom(const Geom&) = delete;
    Geom& operator=(const Geom&) = delete;

    // Category and collide bits 0 (collides with nothing yet); user data = this.
    virtual void setup();
    virtual void setEntity(Entity* e);
    // The owner's kind, empty without an owner.
    [[nodiscard]] virtual std::string entityKind() const;
    // The engine's class of the geometry (dSphereClass, dBoxClass...), which never changes.
    [[nodiscard]] int engineClass() const { return geomClass; }
    // Non-finite positions are refused; the geometry stays where it was.
    virtual void setPosition(vector p);
    virtual void setBody(dxBody* body);
    virtual void addCategory(int n);
    virtual void addCollides(int n);
    // Offset from the body's origin in the body frame; the geometry must be on a body.
    virtual void setOffsetPosition(vector p);
    virtual void disable();
    virtual void enable();
    // Out of its space and back, for a geometry that stays out of the simulation for a long
    // while (a raised wheel): disabled, it would meet nothing, but every sweep of the space would
    // still visit it. Leaving waits for no pass: while the space is swept the geometry stays.
    virtual void leaveSpace();
    virtual void joinSpace(dxSpace* space);
    // Spans the segment a-b with its local Z. Equal ends keep the previous rotation (a zero axis
    // has no direction); non-finite input changes nothing.
    virtual void setCapsuleBetween(vector a, vector b, float radius);
    // A ray from start towards end, as long as the segment; a zero-length segment keeps the
    // previous direction.
    virtual void setRay(vector start, vector end);

    dxGeom* id = nullptr;
    Entity* entity = nullptr;
    uint32_t categoryBits = 0;
    uint32_t collideBits = 0;

protected:
    Geom(dxGeom* id, dxSpace* space);

private:
    static std::unique_ptr<Geom> triMeshOn(dxSpace* space, dxTriMeshData* data, bool owned);
    int geomClass;
    dxTriMeshData* ownedTriMeshData = nullptr;
};

// The `Geom` of an engine geometry, for near callbacks of other sweeps.
inline Geom* geomFromId(dxGeom* id) { return Geom::fromId(id); }

// Marks a space as being swept while it lives: geometries made for that space join it, and
// deleted ones leave it and are destroyed, only when the last pass over it ends. `PhysicsWorld`
// uses it around its own sweep; any other sweep of a space holding `Geom`s should too. Such a
// space should also be made with dSpaceSetCleanup(space, 0): the `Geom`s' owners delete them,
// and a space that destroyed them itself would leave those owners a dangling geometry.
class CollisionPass {
public:
    explicit CollisionPass(dxSpace* space);
    ~CollisionPass();
    CollisionPass(const CollisionPass&) = delete;
    CollisionPass& operator=(const CollisionPass&) = delete;
    [[nodiscard]] static bool isSwept(dxSpace* space);

private:
    dxSpace* space;
};

// A pair of geometries that the broad phase of a space found with overlapping boxes, both
// belonging to entities, two different ones; the owner with the lower id comes first.
struct CandidatePair {
    dxGeom* first;
    dxGeom* second;
    int32_t firstId;
    int32_t secondId;
    uint32_t found;  // place in the engine's own order
};

// The box (min x, max x, min y, max y, min z, max z) of an enabled geometry, to the bit as the
// engine's own dGeomGetAABB has it; a sphere on a body (every aircraft's and rocket's bounding
// sphere) is worked out here, without the engine's placement of the geometry.
void broadPhaseBox(dxGeom* g, double box[6]);

// Every candidate pair of the space (and of the spaces inside it), in the order of the owners'
// ids. The engine reports pairs in an order of its own that differs from one kind of space to
// another and carries no meaning; handing them on by id keeps the simulation the same whatever
// broad phase finds them. Reuses the vector's storage.
void candidatePairs(dxSpace* space, std::vector<CandidatePair>& pairs);

class PhysicsWorld {
public:
    explicit PhysicsWorld(float stepSize);
    // Runs `shutDown` when it has not run yet.
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The game passes "explosion", "bullet", "rocket", "island"; the order decides which of two
    // special entities gets the call.
    void setSpecialKinds(std::vector<std::string> kinds);

    // Adds dt to the accumulator and runs whole steps while it holds at least one: perStep
    // (stepSize), the collision pass, a quick-step, emptying the contacts. Returns the time
    // simulated (a whole number of steps, possibly 0); the remainder carries over.
    float step(float dt, const std::function<void(float)>& perStep);

    // The policy for one touching pair; the space's pair callback calls it.
    void collide(Entity& a, Entity& b);

    // Puts the world's one ray geometry at start, pointing along direction, length long, and
    // hands it out for the caller's tests until the next call; none for a non-finite start or
    // length, a length not above 0, or a direction without one.
    [[nodiscard]] Geom* aimRay(vector start, vector direction, float length);

    // Casts a ray against `Entity::geom` of each entity (those without one are skipped) and
    // keeps the nearest hit; `hit` tells whether there was one.
    Contact rayCast(vector start, vector direction, float length, std::span<Entity* const> entities,
                    bool& hit);
    // The same over a table from id to entity (the islands).
    template <class Map>
        requires requires(const Map& m) {
            { &*m.begin()->second } -> std::convertible_to<Entity*>;
        }
    Contact rayCast(vector start, vector direction, float length, const Map& entities, bool& hit) {
        std::vector<Entity*> list;
        list.reserve(entities.size());
        for (const auto& entry : entities) list.push_back(&*entry.second);
        return rayCast(start, direction, length, std::span<Entity* const>(list), hit);
    }

    // A contact joint in this step's group between body1 (of the first geometry of the test
    // that found the contact, or null for the static world) and body2.
    void addContactJoint(const Contact& contact, const Surface& surface, dxBody* body1, dxBody* body2);

    // Detaches the links that join the free bodies into one island between steps: for a body
    // about to be destroyed or moved to another world, which must hold no joints. The next step
    // links again.
    void unlinkFreeBodies();

    // Removes every entity (they own bodies and geometries in this world), then the ray, the
    // contacts, the space and the world; clears `Globals::physics` when it points here.
    void shutDown();

    // Counts the bodies that entities have made anew in place of their own or destroyed
    // (`Entity` tells): a body goes from the world to its parking and back that way.
    uint32_t bodiesRenewed = 0;

    // Every entity of this world: made with it, emptied by its shut-down.
    std::unique_ptr<EntityRegistry> registry;

    dxWorld* world = nullptr;
    // A world that is never stepped, for the bodies of entities that are out of the simulation
    // for a long while (the wheels of a raised undercarriage): a disabled body still costs every
    // step of `world` its share of the engine's walks over all bodies.
    dxWorld* parking = nullptr;
    dxSpace* space = nullptr;
    dxJointGroup* contactGroup = nullptr;
    std::vector<std::string> specialKinds;
    float accumulator = 0;
    float stepSize;
    float gravity = -gravityAcceleration;
    // Every ray test of the game shares it (`aimRay`).
    std::unique_ptr<Geom> rayGeom;
    // Contact joints made by the last collision pass (ordinary and those of `collide` overrides).
    int contactJointsLastStep = 0;
    // Pairs of exact meshes (aircraft on aircraft) that one entity takes part in per step.
    static constexpr int maxMeshPairsPerStep = 4;

private:
    void collideSpace();
    // Links every enabled body without a joint into one chain (see physics.cpp), unless the
    // chain of the last step still holds exactly those bodies; true when it made the chain anew.
    bool joinFreeBodies();
    // Counts the enabled bodies in `enabled` while it walks; on false the count stops short.
    [[nodiscard]] bool freeBodiesUnchanged(size_t& enabled) const;
    // Whether every enabled body is in the chain: then, when `FreeBodyStep` can step them all,
    // the step is that, the engine's arithmetic without its machinery.
    [[nodiscard]] bool allBodiesFree() const;
    // Enabled bodies of `movingBodies`, as `joinFreeBodies` found them: nothing wakes or stops
    // a body between it and `allBodiesFree`, so one walk counts for both.
    size_t enabledBodies = 0;
    FreeBodyStep freeStep;
    bool freeStepReady = false;  // `freeStep` holds the chain's bodies, prepared
    int32_t freeStepIds = 0;     // the registry's next id when they were prepared
    // The links, kept attached from step to step while the same bodies are free; the first
    // `linksInUse` are attached, along `linkedBodies` (in id order).
    std::vector<dxJoint*> freeBodyLinks;
    std::vector<dxBody*> linkedBodies;
    size_t linksInUse = 0;
    // Every enabled body at the start of the step's collision pass, in id order.
    std::vector<dxBody*> movingBodies;
    // The entities whose bodies the world steps (not parked), in id order, as the registry held
    // them when `removeRunaways` last walked it: most steps no entity comes or goes and no body is
    // made anew, and the walk over every entity, most with no body or a parked one, is not needed.
    std::vector<Entity*> steppedEntities;
    size_t steppedOfEntities = 0;  // the registry's size, its next id and `bodiesRenewed` then
    int32_t steppedBeforeId = 0;
    uint32_t steppedRenewals = 0;
    // Walks the registry for `steppedEntities` when it may have changed.
    void noteSteppedEntities();
    // Takes out of the world every entity whose body the solver has flung beyond
    // `worldLimit` or to a non-finite place (it would break the collision space's grid).
    void removeRunaways();
    // Metres from the origin; the game's world is a few tens of kilometres across.
    static constexpr double worldLimit = 1.0e7;
    void makeOrdinaryContacts(Entity& a, Entity& b);
    // Whether two entities with exact meshes are entangled (see physics.cpp); notes both for the
    // next step.
    bool entangled(const Entity& a, const Entity& b);
    void pushApart(const Entity& a, const Entity& b, dxBody* body1, dxBody* body2);
    int contactJoints = 0;
    // Entity ids found entangled with another in the last collision pass, and in this one. They
    // stay entangled while they are pushed apart from anything.
    std::unordered_set<int32_t> entangledEntities;
    std::unordered_set<int32_t> entangledNow;
    // Pairs of exact meshes each entity has taken part in during this collision pass.
    std::unordered_map<int32_t, int> meshPairsThisStep;
    // The candidate pairs of this collision pass; kept for its storage.
    std::vector<CandidatePair> pairs;
};

// Exact test of two geometries for at most maxContacts contacts (dCollide), in the order ODE
// gives them; no contacts for two geometries on the same body.
std::vector<Contact> collideGeoms(const Geom& a, const Geom& b, int maxContacts);

// Whether the two geometries touch at all: `collideGeoms(a, b, 1)` is not empty. A ray against
// a sphere it plainly passes by is answered without the engine's exact test.
[[nodiscard]] bool geomsTouch(const Geom& a, const Geom& b);

// Tests `Entity::geom` of a against that of b for one contact: its position with `hit` set, or
// (0, 0, 0) with `hit` cleared (also when either has no geometry).
vector collisionPoint(const Entity& a, const Entity& b, bool& hit);

}  // namespace zelmora
