#include "framework/physics.h"

#include <ode/ode.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>

#include "framework/entity.h"
#include "framework/freeBodyStep.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/mesh.h"

namespace zelmora {

namespace {

bool engineReady = false;

std::string formatMessage(const char* what, int num, const char* msg, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, msg, ap);
    return std::string(what) + " " + toString(static_cast<int32_t>(num)) + ": " + text;
}

// ODE exits or aborts as soon as these return, so they report and then leave by exception.
void odeError(int num, const char* msg, va_list ap) {
    const std::string line = formatMessage("ODE error", num, msg, ap);
    printLine(line);
    throw PhysicsError(line);
}

void odeDebug(int num, const char* msg, va_list ap) {
    const std::string line = formatMessage("ODE internal error", num, msg, ap);
    printLine(line);
    throw PhysicsError(line);
}

void odeMessage(int num, const char* msg, va_list ap) { printLine(formatMessage("ODE message", num, msg, ap)); }

// Spaces being swept, and what waits for their sweep to end. A space may appear more than once
// (nested passes); the deferred work runs when its last entry goes.
std::vector<dSpaceID> sweptSpaces;
struct PendingDestroy {
    dGeomID geom;
    dTriMeshDataID data;  // the triangle data the geometry still points into, or null
};
std::vector<PendingDestroy> pendingDestroy;
std::vector<std::pair<dSpaceID, dGeomID>> pendingAdd;

// The `Geom`s that the space of a physics world holds, kept beside the engine's own lists as they
// join and leave it: its sweep walks these, knowing each one's class without asking the engine,
// in the order of their boxes' left edges at the last sweep, which the next one mostly finds
// again. While the engine counts another number of members (a geometry that joined through the
// engine itself), the space is swept through the engine's lists.
struct SpaceMembers {
    dSpaceID space;
    std::vector<Geom*> geoms;
};
std::vector<SpaceMembers> trackedSpaces;

std::vector<Geom*>* membersOf(dSpaceID space) {
    for (SpaceMembers& m : trackedSpaces) {
        if (m.space == space) return &m.geoms;
    }
    return nullptr;
}

void trackSpace(dSpaceID space) { trackedSpaces.push_back({space, {}}); }

void untrackSpace(dSpaceID space) {
    std::erase_if(trackedSpaces, [&](const SpaceMembers& m) { return m.space == space; });
}

void addToSpace(dSpaceID space, dGeomID g, Geom* owner) {
    dSpaceAdd(space, g);
    std::vector<Geom*>* members = membersOf(space);
    if (members && owner) members->push_back(owner);
}

void removeFromMembers(dSpaceID space, const Geom* g) {
    if (std::vector<Geom*>* members = membersOf(space)) std::erase(*members, g);
}

dGeomID makeInSpace(dSpaceID space, dGeomID g, Geom* owner) {
    if (!space) return g;
    if (CollisionPass::isSwept(space)) {
        pendingAdd.emplace_back(space, g);
    } else {
        addToSpace(space, g, owner);
    }
    return g;
}

void flushSpace(dSpaceID space) {
    std::vector<PendingDestroy> destroyNow;
    std::erase_if(pendingDestroy, [&](const PendingDestroy& p) {
        if (dGeomGetSpace(p.geom) != space) return false;
        destroyNow.push_back(p);
        return true;
    });
    for (const PendingDestroy& p : destroyNow) {
        dGeomDestroy(p.geom);
        if (p.data) dGeomTriMeshDataDestroy(p.data);
    }
    std::vector<dGeomID> addNow;
    std::erase_if(pendingAdd, [&](const std::pair<dSpaceID, dGeomID>& p) {
        if (p.first != space) return false;
        addNow.push_back(p.second);
        return true;
    });
    for (dGeomID g : addNow) addToSpace(space, g, Geom::fromId(g));
}

// A zero or non-finite axis has no direction; the caller keeps what it had.
constexpr float shortestAxis = 1e-6f;

// Two meshed entities whose centres are closer than this part of the smaller radius are
// entangled: their hulls interpenetrate deeply, which only a placement does (every spawn starts
// at one point), and the exact test of two such meshes walks every pair of overlapping
// triangles: tens of milliseconds for two aircraft, whatever the number of contacts asked for.
// They are pushed apart along the line between their centres instead, and an entangled entity
// stays so, pushed from whatever its bounding sphere touches, until nothing touches it.
constexpr float entangledFraction = 0.25f;
// The push's depth is capped, so that a pile of aircraft comes apart at a couple of metres a
// second instead of bursting.
constexpr float entangledPushDepth = 0.1f;

bool isMesh(const Entity& e) { return e.geom && dGeomGetClass(e.geom->id) == dTriMeshClass; }

// Entities at one point have no line between them: each pair gets its own horizontal way out.
vector spreadDirection(int32_t low, int32_t high) {
    const float goldenAngle = 2.39996323f;
    const float angle = goldenAngle * static_cast<float>(low + 31 * high);
    return {std::cos(angle), 0, std::sin(angle)};
}

Contact toContact(const dContactGeom& c) {
    Contact out;
    out.position = fromArray(c.pos);
    out.normal = fromArray(c.normal);
    out.depth = static_cast<float>(c.depth);
    return out;
}

void collectPair(void* data, dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2)) {
        dSpaceCollide2(o1, o2, data, &collectPair);
        return;
    }
    const Geom* g1 = Geom::fromId(o1);
    const Geom* g2 = Geom::fromId(o2);
    if (!g1 || !g2 || !g1->entity || !g2->entity || g1->entity == g2->entity) return;
    auto& pairs = *static_cast<std::vector<CandidatePair>*>(data);
    const int32_t id1 = g1->entity->id;
    const int32_t id2 = g2->entity->id;
    const uint32_t found = static_cast<uint32_t>(pairs.size());
    if (id1 <= id2) {
        pairs.push_back({o1, o2, id1, id2, found});
    } else {
        pairs.push_back({o2, o1, id2, id1, found});
    }
}

}  // namespace

void initPhysicsEngine() {
    if (engineReady) return;
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    dSetErrorHandler(&odeError);
    dSetDebugHandler(&odeDebug);
    dSetMessageHandler(&odeMessage);
    engineReady = true;
}

void shutDownPhysicsEngine() {
    if (!engineReady) return;
    dCloseODE();
    engineReady = false;
}

// ---- Geom ---------------------------------------------------------------------------------------

Geom::Geom(dxGeom* id_, dxSpace* space) : id(makeInSpace(space, id_, this)), geomClass(dGeomGetClass(id_)) {}

Geom::~Geom() {
    if (!id) return;
    std::erase_if(pendingAdd, [&](const std::pair<dSpaceID, dGeomID>& p) { return p.second == id; });
    dGeomSetData(id, nullptr);
    dSpaceID space = dGeomGetSpace(id);
    if (space) removeFromMembers(space, this);
    if (space && CollisionPass::isSwept(space)) {
        // Leaving a space while it is swept corrupts the sweep: out of the tests now, gone later.
        dGeomDisable(id);
        pendingDestroy.push_back({id, ownedTriMeshData});
        return;
    }
    dGeomDestroy(id);
    if (ownedTriMeshData) dGeomTriMeshDataDestroy(ownedTriMeshData);
}

std::unique_ptr<Geom> Geom::box(dxSpace* space, float lx, float ly, float lz) {
    std::unique_ptr<Geom> g(new Geom(dCreateBox(nullptr, lx, ly, lz), space));
    g->setup();
    return g;
}

std::unique_ptr<Geom> Geom::capsule(dxSpace* space, float radius, float length) {
    std::unique_ptr<Geom> g(new Geom(dCreateCapsule(nullptr, radius, length), space));
    g->setup();
    return g;
}

std::unique_ptr<Geom> Geom::sphere(dxSpace* space, float radius) {
    std::unique_ptr<Geom> g(new Geom(dCreateSphere(nullptr, radius), space));
    g->setup();
    return g;
}

std::unique_ptr<Geom> Geom::triMeshOn(dxSpace* space, dxTriMeshData* data, bool owned) {
    if (!data) return nullptr;
    std::unique_ptr<Geom> g(new Geom(dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr), space));
    if (owned) g->ownedTriMeshData = data;
    g->setup();
    return g;
}

std::unique_ptr<Geom> Geom::triMesh(dxSpace* space, dxTriMeshData* data) { return triMeshOn(space, data, true); }

std::unique_ptr<Geom> Geom::triMesh(dxSpace* space, const Mesh& mesh) {
    return triMeshOn(space, mesh.sharedTriMeshData(), false);
}

std::unique_ptr<Geom> Geom::ray(dxSpace* space, float length) {
    std::unique_ptr<Geom> g(new Geom(dCreateRay(nullptr, length), space));
    dGeomRaySetClosestHit(g->id, 1);
    g->setup();
    return g;
}

Geom* Geom::fromId(dxGeom* id) { return id ? static_cast<Geom*>(dGeomGetData(id)) : nullptr; }

void Geom::setup() {
    categoryBits = 0;
    collideBits = 0;
    dGeomSetCategoryBits(id, categoryBits);
    dGeomSetCollideBits(id, collideBits);
    dGeomSetData(id, this);
}

void Geom::setEntity(Entity* e) { entity = e; }

std::string Geom::entityKind() const { return entity ? entity->kind : std::string(); }

void Geom::setPosition(vector p) {
    if (!isFinite(p)) return;
    dGeomSetPosition(id, p.x, p.y, p.z);
}

void Geom::setBody(dxBody* body) { dGeomSetBody(id, body); }

void Geom::addCategory(int n) {
    categoryBits |= 1u << n;
    dGeomSetCategoryBits(id, categoryBits);
}

void Geom::addCollides(int n) {
    collideBits |= 1u << n;
    dGeomSetCollideBits(id, collideBits);
}

void Geom::setOffsetPosition(vector p) {
    assert(dGeomGetBody(id) && "an offset is relative to a body: attach the geometry first");
    if (!isFinite(p) || !dGeomGetBody(id)) return;
    dGeomSetOffsetPosition(id, p.x, p.y, p.z);
}

void Geom::disable() { dGeomDisable(id); }

void Geom::leaveSpace() {
    std::erase_if(pendingAdd, [&](const std::pair<dSpaceID, dGeomID>& p) { return p.second == id; });
    const dSpaceID space = dGeomGetSpace(id);
    if (space && !CollisionPass::isSwept(space)) {
        dSpaceRemove(space, id);
        removeFromMembers(space, this);
    }
}

void Geom::joinSpace(dxSpace* space) {
    const bool pending = std::any_of(pendingAdd.begin(), pendingAdd.end(),
                                     [&](const std::pair<dSpaceID, dGeomID>& p) { return p.second == id; });
    if (!space || pending || dGeomGetSpace(id)) return;
    makeInSpace(space, id, this);
}

void Geom::enable() { dGeomEnable(id); }

void Geom::setCapsuleBetween(vector a, vector b, float radius) {
    if (!isFinite(a) || !isFinite(b) || !std::isfinite(radius)) return;
    const vector axis = a - b;
    const float len = length(axis);
    dGeomCapsuleSetParams(id, radius, len);
    const vector middle = (a + b) * 0.5f;
    dGeomSetPosition(id, middle.x, middle.y, middle.z);
    if (len < shortestAxis) return;
    dMatrix3 r;
    dRFromZAxis(r, axis.x, axis.y, axis.z);
    dGeomSetRotation(id, r);
}

void Geom::setRay(vector start, vector end) {
    if (!isFinite(start) || !isFinite(end)) return;
    const vector d = end - start;
    const float len = length(d);
    dGeomRaySetLength(id, len);
    if (len < shortestAxis) {
        dGeomSetPosition(id, start.x, start.y, start.z);
        return;
    }
    dGeomRaySet(id, start.x, start.y, start.z, d.x, d.y, d.z);
}

// ---- CollisionPass ----------------------------------------------------------------------------

CollisionPass::CollisionPass(dxSpace* space_) : space(space_) { sweptSpaces.push_back(space); }

CollisionPass::~CollisionPass() {
    sweptSpaces.erase(std::find(sweptSpaces.begin(), sweptSpaces.end(), space));
    if (!isSwept(space)) flushSpace(space);
}

bool CollisionPass::isSwept(dxSpace* space) {
    return std::find(sweptSpaces.begin(), sweptSpaces.end(), space) != sweptSpaces.end();
}

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(float stepSize_) : registry(std::make_unique<EntityRegistry>()), stepSize(stepSize_) {
    initPhysicsEngine();
    // The solver reorders its constraints by ODE's own random generator, which a world shares
    // with every world before it: without a fresh seed a seeded flight would depend on what had
    // flown earlier in the process.
    dRandSetSeed(0);
    world = dWorldCreate();
    dWorldSetGravity(world, 0, gravity, 0);
    parking = dWorldCreate();
    // Sweep and prune: sorting the boxes along one axis costs little more for a few hundred
    // geometries, from bullets 80 m long to islands kilometres across, than for a handful, where
    // a hash space hashes every box into every cell level above its own.
    space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XZY);
    // Geometries belong to their entities, which delete them; the space must not do it too.
    dSpaceSetCleanup(space, 0);
    trackSpace(space);
    contactGroup = dJointGroupCreate(0);
}

PhysicsWorld::~PhysicsWorld() { shutDown(); }

void PhysicsWorld::shutDown() {
    if (!world) return;
    {
        // The destroys resolve other entities through the published world: this one, meanwhile.
        PhysicsWorld* published = Globals::physics;
        Globals::physics = this;
        registry->killAll();
        registry->removeDead();
        Globals::physics = published == this ? nullptr : published;
    }
    rayGeom.reset();
    dJointGroupDestroy(contactGroup);
    for (dxJoint* link : freeBodyLinks) dJointDestroy(link);
    freeBodyLinks.clear();
    linkedBodies.clear();
    linksInUse = 0;
    untrackSpace(space);
    dSpaceDestroy(space);
    dWorldDestroy(world);
    dWorldDestroy(parking);
    parking = nullptr;
    contactGroup = nullptr;
    space = nullptr;
    world = nullptr;
}

void PhysicsWorld::setSpecialKinds(std::vector<std::string> kinds) { specialKinds = std::move(kinds); }

float PhysicsWorld::step(float dt, const std::function<void(float)>& perStep) {
    accumulator += dt;
    float simulated = 0;
    while (accumulator >= stepSize) {
        if (perStep) perStep(stepSize);
        removeRunaways();
        try {
            const int32_t idsBefore = registry->nextId;
            collideSpace();
            const bool relinked = joinFreeBodies();
            // An entity made during the collision pass has a body that `movingBodies` lacks.
            if (registry->nextId == idsBefore && allBodiesFree()) {
                // A body's mass and modes are set when it is made: the prepared bodies hold while
                // the same bodies fly free and no entity has come.
                if (relinked || freeStepIds != idsBefore) {
                    freeStepReady = freeStep.prepare(linkedBodies);
                    freeStepIds = idsBefore;
                }
            } else {
                freeStepReady = false;
                freeStepIds = 0;
            }
            if (freeStepReady) {
                freeStep.step(stepSize, gravity);
            } else {
                dWorldQuickStep(world, stepSize);
            }
        } catch (const PhysicsError&) {
            // Already reported by the handler; the game goes on with the next step.
        }
        MotionSnapshot::bodiesMoved();
        dJointGroupEmpty(contactGroup);
        accumulator -= stepSize;
        simulated += stepSize;
    }
    return simulated;
}

void PhysicsWorld::noteSteppedEntities() {
    const EntityTable& entities = registry->entities;
    if (entities.size() == steppedOfEntities && registry->nextId == steppedBeforeId &&
        bodiesRenewed == steppedRenewals) {
        return;
    }
    steppedEntities.clear();
    for (const auto& entry : entities) {
        // A parked body is never stepped: it stays where it was put.
        const Entity& e = *entry.second;
        if (e.body && !e.bodyParked()) steppedEntities.push_back(entry.second.get());
    }
    steppedOfEntities = entities.size();
    steppedBeforeId = registry->nextId;
    steppedRenewals = bodiesRenewed;
}

void PhysicsWorld::removeRunaways() {
    // The same walk notes the bodies the step moves, for `joinFreeBodies`.
    movingBodies.clear();
    noteSteppedEntities();
    for (Entity* entity : steppedEntities) {
        if (entity->alive) {
            // Not below the limit is also what a NaN or an infinity is.
            const double* p = entity->bodyFrame().position;
            const bool inside =
                std::fabs(p[0]) < worldLimit && std::fabs(p[1]) < worldLimit && std::fabs(p[2]) < worldLimit;
            if (!inside) {
                printLine("Entity " + toString(entity->id) + " (" + entity->kind + ") left the world");
                entity->alive = false;
                entity->disable();
            }
        }
        if (dBodyIsEnabled(entity->body)) movingBodies.push_back(entity->body);
    }
}

bool PhysicsWorld::joinFreeBodies() {
    // The engine steps each island (bodies linked by joints) through its job machinery, about a
    // microsecond of bookkeeping each, and an aircraft in free flight is an island of its own:
    // with dozens of them that was most of the step. Null joints constrain nothing (the solver
    // gets no rows from them and integrates each body alone, exactly as before), but they make
    // every enabled body without a joint of its own one island. Bodies with joints (wheels,
    // contacts) keep their islands; a disabled body is never linked, as the island search would
    // wake it. (An entity made during the collision pass flies alone this once.) The chain stays
    // from step to step while the same bodies are free, which they mostly are.
    if (freeBodiesUnchanged(enabledBodies)) return false;
    unlinkFreeBodies();
    enabledBodies = 0;
    dxBody* previous = nullptr;
    for (dxBody* body : movingBodies) {
        if (!dBodyIsEnabled(body)) continue;
        ++enabledBodies;
        if (dBodyGetNumJoints(body) != 0) continue;
        if (previous) {
            if (linksInUse == freeBodyLinks.size()) freeBodyLinks.push_back(dJointCreateNull(world, nullptr));
            dJointAttach(freeBodyLinks[linksInUse++], previous, body);
        }
        linkedBodies.push_back(body);
        previous = body;
    }
    return true;
}

bool PhysicsWorld::freeBodiesUnchanged(size_t& enabled) const {
    // Both lists are in id order. A chained body holds one link at either end of the chain and
    // two between; any other count means a joint of its own came or a neighbour's body went
    // (which takes the link with it).
    size_t k = 0;
    enabled = 0;
    for (dxBody* body : movingBodies) {
        if (!dBodyIsEnabled(body)) continue;
        ++enabled;
        const int joints = dBodyGetNumJoints(body);
        if (k < linkedBodies.size() && linkedBodies[k] == body) {
            const int links = (k > 0) + (k + 1 < linkedBodies.size());
            if (joints != links) return false;
            ++k;
        } else if (joints == 0) {
            return false;  // free, and not in the chain
        }
    }
    return k == linkedBodies.size();
}

bool PhysicsWorld::allBodiesFree() const {
    // The chain holds every enabled body without a joint of its own, and its links give the
    // solver no rows: when it holds every enabled body, nothing is constrained.
    return enabledBodies == linkedBodies.size();
}

void PhysicsWorld::unlinkFreeBodies() {
    freeStepReady = false;
    for (size_t i = 0; i < linksInUse; ++i) dJointAttach(freeBodyLinks[i], nullptr, nullptr);
    linksInUse = 0;
    linkedBodies.clear();
}

namespace {
// Whether a joint of the game's own (a wheel's suspension) holds the two bodies together: the
// free bodies' links and the step's contacts do not count.
bool bodiesJoined(dxBody* a, dxBody* b) {
    const int count = dBodyGetNumJoints(a);
    for (int i = 0; i < count; ++i) {
        dJointID joint = dBodyGetJoint(a, i);
        const int type = dJointGetType(joint);
        if (type == dJointTypeContact || type == dJointTypeNull) continue;
        const dBodyID first = dJointGetBody(joint, 0);
        const dBodyID second = dJointGetBody(joint, 1);
        if ((first == a && second == b) || (first == b && second == a)) return true;
    }
    return false;
}
}  // namespace

void PhysicsWorld::collideSpace() {
    contactJoints = 0;
    entangledNow.clear();
    meshPairsThisStep.clear();
    {
        CollisionPass pass(space);
        candidatePairs(space, pairs);
        for (const CandidatePair& pair : pairs) {
            // An earlier pair's `collide` may have deleted either geometry (its engine geometry
            // waits for the end of the pass, without its `Geom`) or handed it to another owner.
            const Geom* g1 = Geom::fromId(pair.first);
            const Geom* g2 = Geom::fromId(pair.second);
            if (!g1 || !g2 || !g1->entity || !g2->entity || g1->entity == g2->entity) continue;
            try {
                collide(*g1->entity, *g2->entity);
            } catch (const std::exception& e) {
                printLine(std::string("Collision handler failed: ") + e.what());
            }
        }
    }
    entangledEntities.swap(entangledNow);
    contactJointsLastStep = contactJoints;
}

void PhysicsWorld::collide(Entity& a, Entity& b) {
    for (const std::string& k : specialKinds) {
        if (a.kind == k) {
            a.collide(b);
            return;
        }
        if (b.kind == k) {
            b.collide(a);
            return;
        }
    }
    makeOrdinaryContacts(a, b);
}

void PhysicsWorld::makeOrdinaryContacts(Entity& a, Entity& b) {
    if (!a.geom || !b.geom) return;
    dBodyID b1 = dGeomGetBody(a.geom->id);
    dBodyID b2 = dGeomGetBody(b.geom->id);
    // An aircraft and its own wheels are held together by their suspension; contacts between
    // them would fight it.
    if (!b1 && !b2) return;  // nothing to move
    if (b1 && b2 && (b1 == b2 || bodiesJoined(b1, b2))) return;
    if (isMesh(a) && isMesh(b)) {
        // Nothing flies touching more than a few others at once: in a crowd piled into one place
        // each takes its first few pairs of the step, so that the step's work grows with the
        // entities and not with their pairs.
        int& meshPairsA = meshPairsThisStep[a.id];
        int& meshPairsB = meshPairsThisStep[b.id];
        if (meshPairsA >= maxMeshPairsPerStep || meshPairsB >= maxMeshPairsPerStep) return;
        ++meshPairsA;
        ++meshPairsB;
        if (entangled(a, b)) {
            pushApart(a, b, b1, b2);
            return;
        }
    }
    const Surface surface;
    for (const Contact& c : collideGeoms(*a.geom, *b.geom, 5)) addContactJoint(c, surface, b1, b2);
}

bool PhysicsWorld::entangled(const Entity& a, const Entity& b) {
    const bool deep = length(a.position() - b.position()) < entangledFraction * std::min(a.radius, b.radius);
    if (!deep && !entangledEntities.contains(a.id) && !entangledEntities.contains(b.id)) return false;
    entangledNow.insert(a.id);
    entangledNow.insert(b.id);
    return true;
}

void PhysicsWorld::pushApart(const Entity& a, const Entity& b, dxBody* body1, dxBody* body2) {
    const vector pa = a.position();
    const vector pb = b.position();
    const float distance = length(pa - pb);
    const float overlap = a.radius + b.radius - distance;
    if (!(overlap > 0)) return;
    Contact push;
    push.position = (pa + pb) * 0.5f;
    // The normal points from the second body towards the first, as the engine's own contacts do.
    if (distance > 1e-3f) {
        push.normal = (pa - pb) / distance;
    } else {
        const vector out = spreadDirection(std::min(a.id, b.id), std::max(a.id, b.id));
        push.normal = a.id < b.id ? out : -out;
    }
    push.depth = std::min(overlap, entangledPushDepth);
    addContactJoint(push, Surface(), body1, body2);
}

void PhysicsWorld::addContactJoint(const Contact& contact, const Surface& surface, dxBody* body1,
                                   dxBody* body2) {
    dContact c{};
    c.surface.mode = dContactBounce;
    c.surface.mu = surface.mu;
    c.surface.mu2 = surface.mu2;
    c.surface.bounce = surface.bounce;
    c.surface.bounce_vel = surface.bounceVelocity;
    c.geom.pos[0] = contact.position.x;
    c.geom.pos[1] = contact.position.y;
    c.geom.pos[2] = contact.position.z;
    c.geom.normal[0] = contact.normal.x;
    c.geom.normal[1] = contact.normal.y;
    c.geom.normal[2] = contact.normal.z;
    c.geom.depth = contact.depth;
    dJointID joint = dJointCreateContact(world, contactGroup, &c);
    dJointAttach(joint, body1, body2);
    ++contactJoints;
}

namespace {
dMass toEngine(const BodyMass& m) {
    dMass out;
    out.mass = static_cast<dReal>(m.mass);
    for (int i = 0; i < 4; ++i) out.c[i] = static_cast<dReal>(m.c[i]);
    for (int i = 0; i < 12; ++i) out.I[i] = static_cast<dReal>(m.I[i]);
    return out;
}

BodyMass fromEngine(const dMass& m) {
    BodyMass out;
    out.mass = m.mass;
    for (int i = 0; i < 4; ++i) out.c[i] = m.c[i];
    for (int i = 0; i < 12; ++i) out.I[i] = m.I[i];
    return out;
}
}  // namespace

void BodyMass::addBox(float total, vector size, vector offset) {
    dMass box;
    dMassSetBoxTotal(&box, total, size.x, size.y, size.z);
    dMassTranslate(&box, offset.x, offset.y, offset.z);
    dMass sum = toEngine(*this);
    dMassAdd(&sum, &box);
    *this = fromEngine(sum);
}

void BodyMass::centre() {
    dMass m = toEngine(*this);
    dMassTranslate(&m, -m.c[0], -m.c[1], -m.c[2]);
    *this = fromEngine(m);
}

bool BodyMass::usable() const {
    const dMass m = toEngine(*this);
    return m.mass > 0 && dMassCheck(&m);
}

void setBodyMass(dxBody* body, const BodyMass& mass) {
    const dMass m = toEngine(mass);
    dBodySetMass(body, &m);
}

namespace {

// ODE's one contact of a pair when asked for exactly one and not told that any will do: for a
// mesh the deepest, for a ray the nearest (with the ray's closest-hit flag).
bool bestContact(dGeomID a, dGeomID b, Contact& out) {
    dContactGeom found;
    if (dCollide(a, b, 1, &found, sizeof found) < 1) return false;
    out = toContact(found);
    return true;
}

}  // namespace

Geom* PhysicsWorld::aimRay(vector start, vector direction, float length_) {
    if (!isFinite(start) || !isFinite(direction) || !std::isfinite(length_) || !(length_ > 0) ||
        zelmora::length(direction) < shortestAxis) {
        return nullptr;
    }
    if (!rayGeom) {
        rayGeom = Geom::ray(nullptr, length_);
        // Against a triangle mesh a ray otherwise reports whichever face the mesh's tree
        // yields first, which may be the far side of an island.
        dGeomRaySetClosestHit(rayGeom->id, 1);
    }
    dGeomRaySetLength(rayGeom->id, length_);
    dGeomRaySet(rayGeom->id, start.x, start.y, start.z, direction.x, direction.y, direction.z);
    return rayGeom.get();
}

Contact PhysicsWorld::rayCast(vector start, vector direction, float length_,
                              std::span<Entity* const> entities, bool& hit) {
    hit = false;
    Contact nearest;
    Geom* ray = aimRay(start, direction, length_);
    if (!ray) return nearest;
    for (Entity* e : entities) {
        if (!e || !e->geom) continue;
        Contact c;
        if (!bestContact(ray->id, e->geom->id, c)) continue;
        if (!hit || c.depth < nearest.depth) nearest = c;
        hit = true;
    }
    return nearest;
}

namespace {

// An enabled geometry of a space being swept, with its box and, in a space whose members are
// kept, its `Geom`.
struct SweptBox {
    dGeomID geom;
    Geom* member;
    dReal box[6];
};
std::vector<SweptBox> sweptBoxes;
std::vector<SweptBox> unboundedBoxes;  // reaching infinity along X
// The members of a kept space that the sweep sorts no edge of (disabled, at no place, unbounded),
// in their order, and the members' order for the next sweep.
std::vector<Geom*> unsortedMembers;
std::vector<Geom*> nextMembers;
// The swept boxes' left edges in single precision, as the engine's sweep and prune sorts them,
// each with its box's index: small, so that the sort moves little.
struct LeftEdge {
    float left;
    uint32_t box;
};
std::vector<LeftEdge> leftEdges;

// What the engine's space asks of two geometries whose boxes overlap before it reports them: not
// on one body, and one's category among the other's collide bits.
void offerPair(std::vector<CandidatePair>& pairs, dGeomID a, dGeomID b) {
    const dBodyID body = dGeomGetBody(a);
    if (body && body == dGeomGetBody(b)) return;
    if (!(dGeomGetCategoryBits(a) & dGeomGetCollideBits(b)) && !(dGeomGetCategoryBits(b) & dGeomGetCollideBits(a))) {
        return;
    }
    collectPair(&pairs, a, b);
}

}  // namespace

namespace {

// `broadPhaseBox` for a geometry whose class is known.
[[gnu::always_inline]] inline void boxOfClass(dGeomID g, int geomClass, double box[6]) {
    // A sphere on a body: its centre is the body's rotation times the offset plus the body's
    // position, summed as the engine sums them (the offset's rotation plays no part); the box
    // reaches the radius beyond it. The engine would first work out the whole placement of the
    // geometry, the offset's rotation times the body's included.
    const dBodyID body = geomClass == dSphereClass ? dGeomGetBody(g) : nullptr;
    if (!body) {
        dGeomGetAABB(g, box);
        return;
    }
    const dReal* r = dBodyGetRotation(body);
    const dReal* p = dBodyGetPosition(body);
    const dReal* offset = dGeomGetOffsetPosition(g);
    const dReal radius = dGeomSphereGetRadius(g);
    const dReal o[3] = {offset[0], offset[1], offset[2]};
    const dReal centre[3] = {(r[0] * o[0] + r[1] * o[1] + r[2] * o[2]) + p[0],
                             (r[4] * o[0] + r[5] * o[1] + r[6] * o[2]) + p[1],
                             (r[8] * o[0] + r[9] * o[1] + r[10] * o[2]) + p[2]};
    for (int i = 0; i < 3; ++i) {
        box[2 * i] = centre[i] - radius;
        box[2 * i + 1] = centre[i] + radius;
    }
}

}  // namespace

void broadPhaseBox(dxGeom* g, double box[6]) { boxOfClass(g, dGeomGetClass(g), box); }

namespace {

// Notes an enabled geometry for the sweep, which does it for every one every step (inlined there,
// with the box); false when it gets no edge to sort.
[[gnu::always_inline]] inline bool noteBox(dGeomID g, Geom* member, int geomClass) {
    SweptBox s;
    s.geom = g;
    s.member = member;
    boxOfClass(g, geomClass, s.box);
    const float left = static_cast<float>(s.box[0]);
    if (s.box[1] == dInfinity) {
        unboundedBoxes.push_back(s);
    } else if (!std::isnan(left)) {
        leftEdges.push_back({left, static_cast<uint32_t>(sweptBoxes.size())});
        sweptBoxes.push_back(s);
        return true;
    }
    return false;
}

// The edges by their left ends. Those of a kept space come nearly in order, as the last sweep
// left them, and an insertion sort passes over them about once; the ends' order among equal
// edges plays no part in the pairs found.
void sortEdges(bool nearlySorted) {
    const auto before = [](const LeftEdge& a, const LeftEdge& b) { return a.left < b.left; };
    if (!nearlySorted) {
        std::sort(leftEdges.begin(), leftEdges.end(), before);
        return;
    }
    for (size_t i = 1; i < leftEdges.size(); ++i) {
        const LeftEdge edge = leftEdges[i];
        size_t j = i;
        for (; j > 0 && before(edge, leftEdges[j - 1]); --j) leftEdges[j] = leftEdges[j - 1];
        leftEdges[j] = edge;
    }
}

// The pairs that the engine's sweep and prune reports for the space, found the same way but
// without its fixed costs per call (a radix sort of four passes over 256 buckets, and the moving
// of every geometry between its lists), which were most of its time for a few dozen moving
// geometries: sorted by their left edges rounded to single precision, a later box is paired while
// that edge is not beyond the earlier one's right edge, if the boxes overlap (touching counts)
// along the other two axes; a box unbounded along X is paired with every other. A box at no
// place (NaN) meets nothing. False, having done nothing, when the space holds another space.
bool sweepSpace(dSpaceID space, std::vector<CandidatePair>& pairs) {
    sweptBoxes.clear();
    unboundedBoxes.clear();
    leftEdges.clear();
    unsortedMembers.clear();
    const int count = dSpaceGetNumGeoms(space);
    std::vector<Geom*>* members = membersOf(space);
    if (members && members->size() != static_cast<size_t>(count)) members = nullptr;
    if (members) {
        // A kept space holds no other space: spaces are not `Geom`s.
        for (Geom* g : *members) {
            if (!dGeomIsEnabled(g->id) || !noteBox(g->id, g, g->engineClass())) unsortedMembers.push_back(g);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const dGeomID g = dSpaceGetGeom(space, i);
            if (dGeomIsSpace(g)) return false;
            if (dGeomIsEnabled(g)) noteBox(g, nullptr, dGeomGetClass(g));
        }
    }
    sortEdges(members != nullptr);
    for (size_t k = 0; k < leftEdges.size(); ++k) {
        const SweptBox& first = sweptBoxes[leftEdges[k].box];
        const dReal* a = first.box;
        for (size_t l = k + 1; l < leftEdges.size() && leftEdges[l].left <= a[1]; ++l) {
            const SweptBox& second = sweptBoxes[leftEdges[l].box];
            const dReal* b = second.box;
            if (a[3] >= b[2] && b[3] >= a[2] && a[5] >= b[4] && b[5] >= a[4]) offerPair(pairs, first.geom, second.geom);
        }
    }
    for (size_t k = 0; k < unboundedBoxes.size(); ++k) {
        for (size_t l = k + 1; l < unboundedBoxes.size(); ++l) offerPair(pairs, unboundedBoxes[k].geom, unboundedBoxes[l].geom);
        for (const SweptBox& other : sweptBoxes) offerPair(pairs, unboundedBoxes[k].geom, other.geom);
    }
    if (members) {
        nextMembers.clear();
        for (const LeftEdge& edge : leftEdges) nextMembers.push_back(sweptBoxes[edge.box].member);
        nextMembers.insert(nextMembers.end(), unsortedMembers.begin(), unsortedMembers.end());
        members->swap(nextMembers);
    }
    return true;
}

}  // namespace

void candidatePairs(dxSpace* space, std::vector<CandidatePair>& pairs) {
    pairs.clear();
    if (!sweepSpace(space, pairs)) dSpaceCollide(space, &pairs, &collectPair);
    std::sort(pairs.begin(), pairs.end(), [](const CandidatePair& a, const CandidatePair& b) {
        if (a.firstId != b.firstId) return a.firstId < b.firstId;
        if (a.secondId != b.secondId) return a.secondId < b.secondId;
        return a.found < b.found;
    });
}

std::vector<Contact> collideGeoms(const Geom& a, const Geom& b, int maxContacts) {
    std::vector<Contact> out;
    if (maxContacts < 1 || a.id == b.id) return out;
    std::vector<dContactGeom> found(static_cast<size_t>(maxContacts));
    // Any maxContacts of the contacts will do, so ODE may stop looking once it has them: for
    // two overlapping aircraft meshes that saves about a third of a costly test.
    const int flags = static_cast<int>(static_cast<unsigned>(maxContacts) | CONTACTS_UNIMPORTANT);
    const int n = dCollide(a.id, b.id, flags, found.data(), sizeof(dContactGeom));
    for (int i = 0; i < n; ++i) out.push_back(toContact(found[static_cast<size_t>(i)]));
    return out;
}

namespace {

// True only when the ray cannot reach the sphere: the line passes farther from its centre than
// its radius, or the sphere lies wholly beyond the ray's end. The margins, far above the
// rounding of either computation, leave every close call to the engine.
bool rayPassesSphere(dGeomID ray, dGeomID sphere) {
    dVector3 start, direction;
    dGeomRayGet(ray, start, direction);
    const dReal length = dGeomRayGetLength(ray);
    const dReal radius = dGeomSphereGetRadius(sphere);
    const dReal* centre = dGeomGetPosition(sphere);
    const dReal q[3] = {centre[0] - start[0], centre[1] - start[1], centre[2] - start[2]};
    const dReal distance2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const dReal margin = 1e-3 * radius + 1e-6 * std::sqrt(distance2) + 1e-3;
    const dReal far = length + radius + margin;
    if (distance2 > far * far) return true;
    const dReal along = q[0] * direction[0] + q[1] * direction[1] + q[2] * direction[2];
    const dReal near = radius + margin;
    return distance2 - along * along > near * near;
}

// Whether a point lies within the entity's radius of its model origin: on its mesh, if
// anywhere. An entity without a radius holds every point.
bool onEntity(const Entity& e, vector p) {
    // A centimetre for the rounding of points on the mesh's outermost vertices.
    constexpr float tolerance = 0.01f;
    return !(length(p - e.localToWorld({0, 0, 0})) > e.radius + tolerance);
}

// The deepest of up to a handful of contacts of the geometry with the entity's own that lies
// on the entity; false when none does.
bool deepestOnEntity(dGeomID a, const Entity& e, Contact& out) {
    constexpr int most = 16;
    dContactGeom found[most];
    const int n = dCollide(a, e.geom->id, most, found, sizeof found[0]);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const Contact c = toContact(found[i]);
        if (!onEntity(e, c.position) || (any && !(c.depth > out.depth))) continue;
        out = c;
        any = true;
    }
    return any;
}

}  // namespace

bool geomsTouch(const Geom& a, const Geom& b) {
    if (a.id == b.id) return false;
    const int classA = dGeomGetClass(a.id);
    const int classB = dGeomGetClass(b.id);
    if (classA == dRayClass && classB == dSphereClass && rayPassesSphere(a.id, b.id)) return false;
    if (classB == dRayClass && classA == dSphereClass && rayPassesSphere(b.id, a.id)) return false;
    dContactGeom found;
    const int flags = static_cast<int>(1u | CONTACTS_UNIMPORTANT);
    return dCollide(a.id, b.id, flags, &found, sizeof found) > 0;
}

vector collisionPoint(const Entity& a, const Entity& b, bool& hit) {
    hit = false;
    if (!a.geom || !b.geom || a.geom->id == b.geom->id) return {0, 0, 0};
    // The point decides which component takes a round's hit, so any contact will not do: told
    // that any will, ODE stops at the first triangle it meets, for a round from astern a
    // grazing touch on the tail cone however far the round went in. Its one best contact is
    // the deepest.
    Contact contact;
    if (!bestContact(a.geom->id, b.geom->id, contact)) return {0, 0, 0};
    // Against a mesh, ODE's box test now and then reports a point on the line of one of the
    // box's long edges, metres off the mesh and even beyond the box's ends (a round meeting a
    // Sukhoi's wing struck 16 m behind its tail). Every point of the mesh lies within the
    // entity's radius, so such a point gives way to the deepest of the contacts that lie there.
    if (!onEntity(b, contact.position) && !deepestOnEntity(a.geom->id, b, contact)) return {0, 0, 0};
    hit = true;
    return contact.position;
}

}  // namespace zelmora
