#include "framework/physics.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "framework/world_fixture.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::expectNear;
using testing::ownedGeom;
using testing::WorldTest;

// An entity that records which entities its collide was called with.
struct Recorder : Entity {
    explicit Recorder(std::string k) { kind = std::move(k); }
    void collide(Entity& other) override { met.push_back(&other); }
    std::vector<Entity*> met;
};

Recorder* makeRecorder(const std::string& kind) {
    return Entity::registerEntity(std::make_unique<Recorder>(kind));
}

// A closed box of triangles, wound outward, held for as long as the geometries that use it.
struct BoxMesh {
    explicit BoxMesh(float half) {
        for (int i = 0; i < 8; ++i) {
            vertices[size_t(i)] = {(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half};
        }
    }
    dxTriMeshData* data() {
        dTriMeshDataID d = dGeomTriMeshDataCreate();
        dGeomTriMeshDataBuildSingle(d, vertices.data(), sizeof(vector), 8, indices.data(), 36, 3 * sizeof(int));
        return d;
    }
    std::array<vector, 8> vertices;
    std::array<int, 36> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
};

// ---- stepping --------------------------------------------------------------------------------

TEST_F(WorldTest, StepRunsWholeStepsAndCarriesTheRemainder) {
    struct Case {
        float dt;
        int steps;
        float simulated;
        float kept;
    };
    const Case sequence[] = {
        {0.025f, 2, 0.02f, 0.005f},
        {0.0075f, 1, 0.01f, 0.0025f},
        {0.009f, 1, 0.01f, 0.0015f},
        {0, 0, 0, 0.0015f},
    };
    for (const Case& c : sequence) {
        int calls = 0;
        const float simulated = world->step(c.dt, [&](float step) {
            ++calls;
            EXPECT_FLOAT_EQ(step, 0.01f);
        });
        EXPECT_EQ(calls, c.steps) << "dt " << c.dt;
        EXPECT_NEAR(simulated, c.simulated, 1e-6f) << "dt " << c.dt;
        EXPECT_NEAR(world->accumulator, c.kept, 1e-6f) << "dt " << c.dt;
    }
}

TEST_F(WorldTest, LessThanAStepRunsNothing) {
    int calls = 0;
    EXPECT_EQ(world->step(0.009f, [&](float) { ++calls; }), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(world->accumulator, 0.009f, 1e-7f);
}

TEST_F(WorldTest, PerStepRunsBeforeEachWorldStep) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    std::vector<float> seen;
    world->step(1.0f / 32, [&](float) { seen.push_back(e->velocity().y); });
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], -9.81f * 0.01f * float(i), 1e-5f);
}

// An entity that moves its body to the parking world and back, as a wheel does when the gear
// goes up and down.
struct Parker : Entity {
    void park() { renewBody(Globals::physics->parking); }
    void unpark() { renewBody(Globals::physics->world); }
};

// Each step moves every body in the stepped world and no parked one, however the entities came
// and went and parked their bodies since the last: gravity alone takes a step's worth off each
// one's vertical speed.
TEST_F(WorldTest, EveryBodyInTheSteppedWorldIsSteppedAsEntitiesComeGoAndPark) {
    std::vector<Parker*> parkers;
    const auto add = [&] { parkers.push_back(Entity::registerEntity(std::make_unique<Parker>())); };
    for (int i = 0; i < 4; ++i) add();
    struct Change {
        const char* what;
        std::function<void()> make;
        std::vector<bool> moved;  // for each parker in `parkers`
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}, {true, true, true, true}},
        {"the second parked", [&] { parkers[1]->park(); }, {true, false, true, true}},
        {"nothing again", [] {}, {true, false, true, true}},
        {"the first parked, the second back", [&] { parkers[0]->park(); parkers[1]->unpark(); },
         {false, true, true, true}},
        {"the third gone", [&] {
             parkers[2]->alive = false;
             Entity::removeDead();
             parkers.erase(parkers.begin() + 2);
         }, {false, true, true}},
        {"one more", add, {false, true, true, true}},
        {"the first back, one more", [&] { parkers[0]->unpark(); add(); }, {true, true, true, true, true}},
    };
    for (const Change& change : changes) {
        change.make();
        std::vector<double> before;
        for (Parker* p : parkers) before.push_back(dBodyGetLinearVel(p->body)[1]);
        world->step(0.01f, nullptr);
        ASSERT_EQ(parkers.size(), change.moved.size()) << change.what;
        for (size_t i = 0; i < parkers.size(); ++i) {
            const double fall = before[i] - dBodyGetLinearVel(parkers[i]->body)[1];
            EXPECT_NEAR(fall, change.moved[i] ? 9.81 * 0.01 : 0.0, 1e-6) << change.what << ": parker " << i;
        }
    }
}

// A body with a lopsided mass, spinning, pushed off-centre every step: what one flies through
// in `steps` steps, to the last bit, among `crowd` others like it.
struct FreeFlight {
    std::array<double, 13> state{};  // position, quaternion, velocity, angular velocity
    bool sleeperWoke = false;

    FreeFlight(int crowd, int steps) {
        PhysicsWorld w(0.01f);
        PhysicsWorld* published = Globals::physics;
        Globals::physics = &w;
        auto launch = [](float spin) {
            Entity* e = Entity::registerEntity(std::make_unique<Entity>());
            BodyMass m;
            m.addBox(1000, {8, 1, 2}, {0.5f, 0, 0});
            m.addBox(200, {1, 3, 1}, {-2, 1, 0});
            m.centre();
            setBodyMass(e->body, m);
            dBodySetAngularVel(e->body, 0.3 * spin, 1.1, -0.7 * spin);
            e->setVelocity({90, 3, -4});
            return e;
        };
        Entity* ours = launch(1);
        std::vector<Entity*> others;
        for (int i = 0; i < crowd; ++i) others.push_back(launch(static_cast<float>(i + 2)));
        Entity* sleeper = nullptr;
        if (crowd > 0) {
            sleeper = launch(0);
            sleeper->disable();
        }
        for (int i = 0; i < steps; ++i) {
            w.step(0.01f, [&](float) {
                ours->addForceAtLocalPoint({100, 9000, -300}, {3, 0.5f, 1});
                for (Entity* e : others) e->addForceAtLocalPoint({-50, 8000, 200}, {-1, 0, 2});
            });
        }
        const dReal* parts[] = {dBodyGetPosition(ours->body), dBodyGetQuaternion(ours->body),
                                dBodyGetLinearVel(ours->body), dBodyGetAngularVel(ours->body)};
        const int sizes[] = {3, 4, 3, 3};
        size_t k = 0;
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < sizes[p]; ++i) state[k++] = parts[p][i];
        sleeperWoke = sleeper && dBodyIsEnabled(sleeper->body);
        w.shutDown();
        Globals::physics = published;
    }
};

// Bodies without joints are stepped by the engine as one island; that may save its bookkeeping
// but must not change a single bit of any one flight, nor wake a disabled body.
TEST(PhysicsIslands, AFreeBodyFliesExactlyAsItWouldAlone) {
    const FreeFlight alone(0, 300);
    const FreeFlight amongOthers(12, 300);
    EXPECT_EQ(alone.state, amongOthers.state);
    EXPECT_FALSE(amongOthers.sleeperWoke);
}

// ---- dispatch --------------------------------------------------------------------------------

class DispatchTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world->setSpecialKinds({"explosion", "bullet", "rocket", "island"});
    }
};

TEST_F(DispatchTest, SpecialKindsGetTheCallInListOrder) {
    struct Case {
        std::string first;
        std::string second;
        int called;  // 0 the first, 1 the second, -1 neither
    };
    const Case cases[] = {
        {"bullet", "island", 0},   {"rocket", "island", 0},    {"island", "aircraft", 0},
        {"island", "wheel", 0},    {"bullet", "aircraft", 0},  {"explosion", "bullet", 0},
        {"bullet", "rocket", 0},   {"aircraft", "wheel", -1},  {"aircraft", "aircraft", -1},
    };
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            Recorder* a = makeRecorder(c.first);
            Recorder* b = makeRecorder(c.second);
            if (swapped) world->collide(*b, *a);
            else world->collide(*a, *b);
            const std::string what = c.first + "-" + c.second + (swapped ? " swapped" : "");
            EXPECT_EQ(a->met, c.called == 0 ? std::vector<Entity*>{b} : std::vector<Entity*>{}) << what;
            EXPECT_EQ(b->met, c.called == 1 ? std::vector<Entity*>{a} : std::vector<Entity*>{}) << what;
        }
    }
}

// A body with a sphere in the space that collides like an aircraft's bounding sphere.
Recorder* makeSphereEntity(PhysicsWorld& world, const std::string& kind, vector at, float radius) {
    using namespace collisionCategory;
    Recorder* e = makeRecorder(kind);
    e->setPosition(at);
    e->geom = ownedGeom(*e, Geom::sphere(world.space, radius), {sphere}, {sphere, wheel, island});
    return e;
}

TEST_F(DispatchTest, OrdinaryPairsGetBouncingContactsThroughTheSpace) {
    makeSphereEntity(*world, "aircraft", {0, 0, 0}, 1);
    makeSphereEntity(*world, "wheel", {1.5f, 0, 0}, 1);
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
    EXPECT_LE(world->contactJointsLastStep, 5);
}

// Whether every joint of those bodies is one of the links that join free bodies for the solver,
// and each link ends at another of them.
bool onlyLinksAmong(const std::vector<Recorder*>& entities) {
    std::set<dBodyID> bodies;
    for (const Recorder* e : entities) bodies.insert(e->body);
    for (const Recorder* e : entities) {
        for (int i = 0; i < dBodyGetNumJoints(e->body); ++i) {
            dJointID joint = dBodyGetJoint(e->body, i);
            if (dJointGetType(joint) != dJointTypeNull) return false;
            const dBodyID first = dJointGetBody(joint, 0);
            const dBodyID other = first == e->body ? dJointGetBody(joint, 1) : first;
            if (!bodies.contains(other)) return false;
        }
    }
    return true;
}

// The links that join free bodies for the solver are made once and kept from step to step while
// the same bodies are free: between steps a free body holds no joint but those links, two linked
// bodies that meet still get their contacts, and a body removed between steps leaves no link
// behind.
TEST_F(DispatchTest, FreeBodiesAreLinkedOnlyForTheSolver) {
    std::vector<Recorder*> spheres;
    for (int i = 0; i < 4; ++i) spheres.push_back(makeSphereEntity(*world, "aircraft", {100.0f * i, 0, 0}, 1));
    for (int i = 0; i < 5; ++i) world->step(0.01f, nullptr);
    EXPECT_TRUE(onlyLinksAmong(spheres));
    EXPECT_EQ(world->contactJointsLastStep, 0);
    spheres[1]->alive = false;
    Entity::removeDead();
    spheres.erase(spheres.begin() + 1);
    EXPECT_TRUE(onlyLinksAmong(spheres));
    for (Recorder* e : spheres) e->setVelocity({0, 0, 0});
    spheres[1]->setPosition(spheres[0]->position() + vector(1.5f, 0, 0));
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
    world->step(0.01f, nullptr);
    EXPECT_TRUE(onlyLinksAmong(spheres));
    // Pushed apart by their contacts; the third, far off, only falls.
    EXPECT_LT(spheres[0]->velocity().x, 0.0f);
    EXPECT_GT(spheres[1]->velocity().x, 0.0f);
    EXPECT_EQ(spheres[2]->velocity().x, 0.0f);
}

// Linked into one chain in one step, two free bodies that meet in a later one still collide: the
// links do not count as the joint that keeps an aircraft's wheels from colliding with it.
TEST_F(DispatchTest, LinkedFreeBodiesThatMeetGetContacts) {
    Recorder* a = makeSphereEntity(*world, "aircraft", {0, 0, 0}, 1);
    Recorder* b = makeSphereEntity(*world, "aircraft", {10, 0, 0}, 1);
    world->step(0.01f, nullptr);
    ASSERT_EQ(dBodyGetNumJoints(a->body), 1);
    ASSERT_TRUE(dAreConnected(a->body, b->body));
    b->setPosition({1.5f, a->position().y, 0});
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
}

TEST_F(DispatchTest, ADroppedBallComesToRestOnTheGround) {
    using namespace collisionCategory;
    Recorder* ground = makeRecorder("ground");
    ground->geom = ownedGeom(*ground, Geom::box(world->space, 20, 2, 20), {wheel}, {sphere});
    ground->geom->setBody(nullptr);  // static: the body stays out of it
    ground->geom->setPosition({0, -1, 0});
    Recorder* ball = makeSphereEntity(*world, "aircraft", {0, 5, 0}, 1);
    for (int i = 0; i < 200; ++i) world->step(0.01f, nullptr);
    EXPECT_NEAR(ball->position().y, 1, 0.05f);
    EXPECT_LT(length(ball->velocity()), 0.1f);
    EXPECT_GT(world->contactJointsLastStep, 0);
}

TEST_F(DispatchTest, ABulletStrikingAnIslandIsHandedToTheBulletOnly) {
    using namespace collisionCategory;
    Recorder* island = makeRecorder("island");
    island->gravityOff();
    island->geom = ownedGeom(*island, Geom::box(world->space, 10, 2, 10), {collisionCategory::island}, {sphere, wheel});
    Recorder* bullet = makeRecorder("bullet");
    bullet->setPosition({0, 1, 0});
    bullet->geom = ownedGeom(*bullet, Geom::box(world->space, 3, 0.5f, 0.5f), {collisionCategory::bullet},
                             {sphere, collisionCategory::island});

    world->step(0.01f, nullptr);
    EXPECT_EQ(bullet->met, std::vector<Entity*>{island});
    EXPECT_TRUE(island->met.empty());
    EXPECT_EQ(world->contactJointsLastStep, 0);
}

TEST_F(DispatchTest, ANewGeomCollidesWithNothingUntilItsBitsAreSet) {
    Recorder* a = makeRecorder("aircraft");
    Recorder* b = makeRecorder("aircraft");
    b->setPosition({1, 0, 0});
    for (Recorder* e : {a, b}) {
        e->geom = ownedGeom(*e, Geom::sphere(world->space, 1), {}, {});
        EXPECT_EQ(e->geom->categoryBits, 0u);
        EXPECT_EQ(e->geom->collideBits, 0u);
    }
    world->step(0.01f, nullptr);
    EXPECT_EQ(world->contactJointsLastStep, 0);
    a->geom->addCategory(collisionCategory::sphere);
    b->geom->addCollides(collisionCategory::sphere);
    EXPECT_EQ(a->geom->categoryBits, 1u << 1);
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
}

// An aircraft as the game builds it: the exact mesh as its main geometry in no space, and a
// bounding sphere in the space choosing the candidate pairs.
Recorder* makeMeshAircraft(PhysicsWorld& world, BoxMesh& mesh, vector at, float sphereRadius) {
    using namespace collisionCategory;
    Recorder* e = makeRecorder("aircraft");
    e->setPosition(at);
    e->geom = ownedGeom(*e, Geom::triMesh(nullptr, mesh.data()), {exactMesh}, {});
    e->geom2 = ownedGeom(*e, Geom::sphere(world.space, sphereRadius), {sphere}, {sphere});
    return e;
}

TEST_F(DispatchTest, OverlappingSpheresMakeContactsOnlyWhereTheMeshesTouch) {
    BoxMesh mesh(1);
    Recorder* a = makeMeshAircraft(*world, mesh, {0, 0, 0}, 5);
    Recorder* b = makeMeshAircraft(*world, mesh, {6, 0, 0}, 5);
    world->step(0.01f, nullptr);
    EXPECT_EQ(world->contactJointsLastStep, 0);

    b->setPosition({1.8f, 0.3f, 0});
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
    EXPECT_TRUE(a->met.empty());
}

// Meshes placed one in the other (every spawn starts at one point) are not tested triangle by
// triangle, which for two aircraft costs tens of milliseconds a pair: one capped contact along
// the line between their centres pushes them apart, and keeps doing so while their bounding
// spheres still touch, even once the centres are no longer close.
TEST_F(DispatchTest, EntangledMeshesArePushedApartByOneContactUntilTheirSpheresPart) {
    BoxMesh mesh(2);
    Recorder* a = makeMeshAircraft(*world, mesh, {0, 0, 0}, 5);
    Recorder* b = makeMeshAircraft(*world, mesh, {0, 0, 0}, 5);
    for (Recorder* e : {a, b}) {
        e->radius = 5;
        e->gravityOff();
    }
    world->step(0.01f, nullptr);
    EXPECT_EQ(world->contactJointsLastStep, 1);
    // Equal places have no line between them: the pair still goes apart, level.
    for (int i = 0; i < 100; ++i) world->step(0.01f, nullptr);
    const vector apart = a->position() - b->position();
    EXPECT_GT(length(apart), 1.5f);
    EXPECT_NEAR(apart.y, 0, 1e-3f);
    EXPECT_EQ(world->contactJointsLastStep, 1);
    // The boxes (4 m across) still overlap at 3 m: a fresh pair there gets the exact contacts.
    Recorder* c = makeMeshAircraft(*world, mesh, {100, 0, 0}, 5);
    Recorder* d = makeMeshAircraft(*world, mesh, {103, 0.5f, 0}, 5);
    for (Recorder* e : {c, d}) {
        e->radius = 5;
        e->gravityOff();
    }
    a->setPosition({-300, 0, 0});
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 1);
}

// A crowd piled into one place: each entity takes only its first few mesh pairs of a step, so
// that the contacts (and the solver's work) grow with the crowd, not with its pairs.
TEST_F(DispatchTest, ACrowdOfMeshesTakesOnlyAFewPairsEachPerStep) {
    BoxMesh mesh(2);
    constexpr int crowd = 12;
    for (int i = 0; i < crowd; ++i) {
        Recorder* e = makeMeshAircraft(*world, mesh, {0, 0, 0}, 5);
        e->radius = 5;
        e->gravityOff();
    }
    for (int step = 0; step < 50; ++step) {
        world->step(0.01f, nullptr);
        EXPECT_GT(world->contactJointsLastStep, 0);
        EXPECT_LE(world->contactJointsLastStep, crowd * PhysicsWorld::maxMeshPairsPerStep / 2);
    }
}

TEST_F(DispatchTest, BodiesJoinedToEachOtherMakeNoContacts) {
    Recorder* aircraft = makeSphereEntity(*world, "aircraft", {0, 0, 0}, 1);
    Recorder* wheel = makeSphereEntity(*world, "wheel", {1.5f, 0, 0}, 1);
    dJointGroupID suspension = dJointGroupCreate(0);
    dJointID joint = dJointCreateHinge2(world->world, suspension);
    dJointAttach(joint, aircraft->body, wheel->body);
    world->step(0.01f, nullptr);
    EXPECT_EQ(world->contactJointsLastStep, 0);
    dJointGroupDestroy(suspension);
    world->step(0.01f, nullptr);
    EXPECT_GT(world->contactJointsLastStep, 0);
}

// Deletes geometries and makes new ones from inside the sweep, as a careless handler might.
struct Vandal : Recorder {
    Vandal() : Recorder("bullet") {}
    void collide(Entity& other) override {
        Recorder::collide(other);
        other.geom.reset();
        spare = Geom::sphere(Globals::physics->space, 1);
    }
    std::unique_ptr<Geom> spare;
};

TEST_F(DispatchTest, GeometriesChangedInsideTheSweepWaitForItsEnd) {
    Vandal* vandal = Entity::registerEntity(std::make_unique<Vandal>());
    vandal->geom = ownedGeom(*vandal, Geom::sphere(world->space, 1), {collisionCategory::bullet},
                             {collisionCategory::sphere});
    Recorder* victim = makeSphereEntity(*world, "aircraft", {1, 0, 0}, 1);

    testing::CaptureStdout out;
    world->step(0.01f, nullptr);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(vandal->met, std::vector<Entity*>{victim});
    EXPECT_EQ(victim->geom, nullptr);
    ASSERT_NE(vandal->spare, nullptr);
    EXPECT_EQ(dGeomGetSpace(vandal->spare->id), world->space);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 2);  // the vandal's own and its spare
}

// A pair whose geometry an earlier pair's handler deleted is passed over, not handed on.
TEST_F(DispatchTest, APairWhoseGeometryWentEarlierInThePassIsSkipped) {
    Vandal* vandal = Entity::registerEntity(std::make_unique<Vandal>());
    vandal->geom = ownedGeom(*vandal, Geom::sphere(world->space, 1), {collisionCategory::bullet},
                             {collisionCategory::sphere});
    Recorder* victim = makeSphereEntity(*world, "aircraft", {1.5f, 0, 0}, 1);
    Recorder* witness = makeRecorder("rocket");
    witness->setPosition({3, 0, 0});
    witness->geom = ownedGeom(*witness, Geom::sphere(world->space, 1), {collisionCategory::sphere},
                              {collisionCategory::sphere});
    world->step(0.01f, nullptr);
    EXPECT_EQ(vandal->met, std::vector<Entity*>{victim});
    EXPECT_EQ(victim->geom, nullptr);
    EXPECT_TRUE(witness->met.empty());
}

// Whatever kind of space finds them, the pairs come by the owners' ids, the lower first.
TEST_F(WorldTest, CandidatePairsComeInTheOrderOfTheOwnersIds) {
    dSpaceID hash = dHashSpaceCreate(nullptr);
    dSpaceSetCleanup(hash, 0);
    std::vector<std::unique_ptr<Geom>> inHash;
    for (int i = 0; i < 6; ++i) {
        Recorder* e = makeRecorder("aircraft");
        // Ids and positions in opposite orders, all six overlapping.
        e->setPosition({-0.3f * float(i), 0.1f * float(i % 2), 0});
        e->geom = ownedGeom(*e, Geom::sphere(world->space, 2), {1}, {1});
        inHash.push_back(ownedGeom(*e, Geom::sphere(hash, 2), {1}, {1}));
    }
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const auto& [a, ea] : Entity::entityRegistry())
        for (const auto& [b, eb] : Entity::entityRegistry())
            if (a < b) expected.push_back({a, b});
    for (dSpaceID space : {world->space, hash}) {
        std::vector<CandidatePair> pairs;
        candidatePairs(space, pairs);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const CandidatePair& p : pairs) {
            got.push_back({p.firstId, p.secondId});
            EXPECT_EQ(Geom::fromId(p.first)->entity->id, p.firstId);
            EXPECT_EQ(Geom::fromId(p.second)->entity->id, p.secondId);
        }
        EXPECT_EQ(got, expected);
    }
    inHash.clear();
    dSpaceDestroy(hash);
}

// The pairs of owners that the engine's own broad phase reports for the space, lower id first, in
// order.
std::vector<std::pair<int32_t, int32_t>> enginePairs(dSpaceID space) {
    std::vector<std::pair<int32_t, int32_t>> ids;
    dSpaceCollide(space, &ids, [](void* data, dGeomID a, dGeomID b) {
        const Geom* ga = Geom::fromId(a);
        const Geom* gb = Geom::fromId(b);
        if (!ga || !gb || !ga->entity || !gb->entity || ga->entity == gb->entity) return;
        const int32_t x = ga->entity->id, y = gb->entity->id;
        static_cast<std::vector<std::pair<int32_t, int32_t>>*>(data)->push_back({std::min(x, y), std::max(x, y)});
    });
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::pair<int32_t, int32_t>> ownersOf(const std::vector<CandidatePair>& pairs) {
    std::vector<std::pair<int32_t, int32_t>> ids;
    for (const CandidatePair& p : pairs) ids.push_back({p.firstId, p.secondId});
    return ids;
}

// The space's pairs are found by a sweep of our own: it must report exactly the pairs that the
// engine's own broad phase reports, over crowds of overlapping, touching, disabled, unbounded
// and same-body geometries with every mix of category and collide bits.
TEST_F(WorldTest, CandidatePairsAreThoseTheEnginesSpaceReports) {
    RandomGenerator dice;
    dice.seed(17);
    const auto uniform = [&](float scale) { return scale * static_cast<float>(dice.random()); };
    std::vector<Recorder*> owners;
    std::vector<std::unique_ptr<Geom>> geoms;
    for (int i = 0; i < 90; ++i) {
        Recorder* e = makeRecorder("aircraft");
        std::unique_ptr<Geom> g;
        switch (i % 4) {
            case 0: g = Geom::sphere(world->space, 0.5f + uniform(6)); break;
            case 1: g = Geom::box(world->space, 1 + uniform(8), 1 + uniform(8), 1 + uniform(8)); break;
            case 2: g = Geom::capsule(world->space, 0.5f + uniform(2), uniform(20)); break;
            default: g = Geom::box(world->space, 2, 2, 2); break;  // placed on a grid: faces touch
        }
        const std::vector<int> bits = {int(dice.randomInt(3)) + 1, int(dice.randomInt(3)) + 1};
        g = ownedGeom(*e, std::move(g), {bits[0]}, {bits[1]});
        owners.push_back(e);
        geoms.push_back(std::move(g));
    }
    // Some share a body with another entity's geometry, as an aircraft's parts do.
    for (size_t i = 10; i < 90; i += 17) geoms[i]->setBody(owners[i - 1]->body);
    // A plane's box is unbounded: it is paired with everything its bits allow.
    struct PlaneGeom : Geom {
        explicit PlaneGeom(dxSpace* space) : Geom(dCreatePlane(nullptr, 0, 1, 0, -20), space) { setup(); }
    };
    Recorder* ground = makeRecorder("island");
    auto plane = std::make_unique<PlaneGeom>(world->space);
    plane->setEntity(ground);
    plane->addCategory(1);
    plane->addCollides(2);
    size_t most = 0;
    for (int round = 0; round < 40; ++round) {
        for (size_t i = 0; i < geoms.size(); ++i) {
            Recorder* e = owners[i];
            if (i % 4 == 3) {
                e->setPosition({2.0f * float(dice.randomInt(6)), 2.0f * float(dice.randomInt(6)), 2.0f * float(dice.randomInt(6))});
            } else {
                e->setPosition(dice.randomVector() * (5.0f + uniform(20)));
            }
            if (dice.randomInt(8) == 0) geoms[i]->disable();
            else geoms[i]->enable();
        }
        std::vector<CandidatePair> pairs;
        candidatePairs(world->space, pairs);
        const auto ours = ownersOf(pairs);
        const auto theirs = enginePairs(world->space);
        // Ours come in order already.
        ASSERT_TRUE(std::is_sorted(ours.begin(), ours.end()));
        ASSERT_EQ(ours, theirs) << "round " << round;
        most = std::max(most, ours.size());
    }
    EXPECT_GT(most, 100u);
}

// The sweep keeps its own list of the space's geometries: it must still find the engine's pairs
// while they are made, destroyed, taken out and put back, between sweeps and during them.
TEST_F(WorldTest, CandidatePairsStayTheEnginesWhileGeometriesComeAndGo) {
    RandomGenerator dice;
    dice.seed(29);
    std::vector<Recorder*> owners;
    const auto place = [&](Recorder& e) { e.setPosition(dice.randomVector() * 8.0f); };
    const auto make = [&](Recorder& e) {
        e.geom = ownedGeom(e, Geom::sphere(world->space, 1 + 2 * float(dice.random())), {1}, {1});
    };
    for (int i = 0; i < 40; ++i) {
        owners.push_back(makeRecorder("aircraft"));
        make(*owners.back());
        place(*owners.back());
    }
    enum Change { destroy, remake, takeOut, putBack, move };
    size_t most = 0;
    for (int round = 0; round < 60; ++round) {
        {
            // Half the rounds change the space while it is swept.
            std::unique_ptr<CollisionPass> pass;
            if (round % 2) pass = std::make_unique<CollisionPass>(world->space);
            for (Recorder* e : owners) {
                switch (static_cast<Change>(dice.randomInt(5))) {
                    case destroy: e->geom.reset(); break;
                    case remake: make(*e); break;
                    case takeOut:
                        if (e->geom) e->geom->leaveSpace();
                        break;
                    case putBack:
                        if (e->geom) e->geom->joinSpace(world->space);
                        break;
                    case move: place(*e); break;
                }
            }
        }
        std::vector<CandidatePair> pairs;
        candidatePairs(world->space, pairs);
        ASSERT_EQ(ownersOf(pairs), enginePairs(world->space)) << "round " << round;
        most = std::max(most, pairs.size());
    }
    EXPECT_GT(most, 20u);
}

// The sweep works out the boxes of spheres on bodies itself: they must be the engine's to the
// bit, for turned bodies with offsets of every size (whose products cancel), for a sphere placed
// straight on its body, and for geometries that the engine still boxes (a box, a bodiless sphere).
TEST_F(WorldTest, BroadPhaseBoxesAreTheEnginesToTheBit) {
    RandomGenerator dice;
    dice.seed(23);
    const auto any = [&](float scale) { return testing::wildlyScaled(dice, scale); };
    Recorder* e = makeRecorder("aircraft");
    std::unique_ptr<Geom> offset = ownedGeom(*e, Geom::sphere(world->space, 7.5f), {1}, {1});
    std::unique_ptr<Geom> straight = ownedGeom(*e, Geom::sphere(world->space, 0.3f), {1}, {1});
    std::unique_ptr<Geom> box = ownedGeom(*e, Geom::box(world->space, 3, 4, 5), {1}, {1});
    std::unique_ptr<Geom> bodiless = Geom::sphere(world->space, 2);
    for (int round = 0; round < 500; ++round) {
        const vector p = any(20000), axis = any(1);
        dQuaternion q = {dice.random() - 0.5, axis.x, axis.y, axis.z};
        dNormalize4(q);
        dBodySetPosition(e->body, p.x, p.y, p.z);
        dBodySetQuaternion(e->body, q);
        offset->setOffsetPosition(any(3));
        bodiless->setPosition(any(500));
        for (const Geom* g : {offset.get(), straight.get(), box.get(), bodiless.get()}) {
            double ours[6], engine[6];
            broadPhaseBox(g->id, ours);
            dGeomGetAABB(g->id, engine);
            ASSERT_EQ(0, std::memcmp(ours, engine, sizeof ours)) << "round " << round;
        }
    }
}

TEST_F(WorldTest, AGeometryLeavesItsSpaceAndJoinsItAgainButNotDuringASweep) {
    std::unique_ptr<Geom> g = Geom::sphere(world->space, 1);
    g->leaveSpace();
    EXPECT_EQ(dGeomGetSpace(g->id), nullptr);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 0);
    g->leaveSpace();  // out already
    g->joinSpace(world->space);
    g->joinSpace(world->space);  // in already
    EXPECT_EQ(dGeomGetSpace(g->id), world->space);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 1);
    {
        CollisionPass pass(world->space);
        g->leaveSpace();
        EXPECT_EQ(dGeomGetSpace(g->id), world->space) << "a swept space keeps what it holds";
    }
    g->leaveSpace();
    {
        CollisionPass pass(world->space);
        g->joinSpace(world->space);
        g->joinSpace(world->space);
        EXPECT_EQ(dSpaceGetNumGeoms(world->space), 0) << "joins when the pass ends";
    }
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 1);
    // Made during a pass and taken out again before it ends, it never joins.
    std::unique_ptr<Geom> late;
    {
        CollisionPass pass(world->space);
        late = Geom::sphere(world->space, 1);
        late->leaveSpace();
    }
    EXPECT_EQ(dGeomGetSpace(late->id), nullptr);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 1);
}

TEST_F(WorldTest, ASweptSpaceChangesOnlyWhenItsLastPassEnds) {
    std::unique_ptr<Geom> leaving = Geom::sphere(world->space, 1);
    std::unique_ptr<Geom> joining;
    {
        CollisionPass outer(world->space);
        {
            CollisionPass inner(world->space);
            joining = Geom::sphere(world->space, 1);
            Geom::sphere(world->space, 1).reset();  // made and dropped within the pass
            leaving.reset();
        }
        EXPECT_TRUE(CollisionPass::isSwept(world->space));
        EXPECT_EQ(dSpaceGetNumGeoms(world->space), 1);
    }
    EXPECT_FALSE(CollisionPass::isSwept(world->space));
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 1);
    EXPECT_EQ(dSpaceGetGeom(world->space, 0), joining->id);
}

TEST_F(WorldTest, ShutDownRemovesEveryEntityAndUnpublishesTheWorld) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    e->geom = Geom::sphere(world->space, 1);
    world->shutDown();
    EXPECT_TRUE(Entity::entityRegistry().empty());
    EXPECT_EQ(Globals::physics, nullptr);
    EXPECT_EQ(world->world, nullptr);
    world->shutDown();  // and the destructor's call after it do nothing more
}

// ---- rays and exact tests ----------------------------------------------------------------------

Entity* makeBox(PhysicsWorld& world, vector at, vector size) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    e->setPosition(at);
    e->geom = ownedGeom(*e, Geom::box(world.space, size.x, size.y, size.z), {}, {});
    return e;
}

TEST_F(WorldTest, RayCastDownOntoABox) {
    Entity* box = makeBox(*world, {0, 0, 0}, {10, 2, 10});
    Entity* none = Entity::registerEntity(std::make_unique<Entity>());  // no geometry: skipped
    std::vector<Entity*> targets = {none, box, nullptr};
    bool hit = false;
    Contact c = world->rayCast({1, 10, 2}, {0, -1, 0}, 20, targets, hit);
    EXPECT_TRUE(hit);
    expectNear(c.position, {1, 1, 2}, 1e-4f);
    expectNear(c.normal, {0, 1, 0}, 1e-4f);
    EXPECT_NEAR(c.depth, 9, 1e-4f);

    c = world->rayCast({30, 10, 0}, {0, -1, 0}, 20, targets, hit);
    EXPECT_FALSE(hit);
    expectNear(c.position, {0, 0, 0});
    EXPECT_EQ(c.depth, 0);

    // Too short to reach.
    world->rayCast({1, 10, 2}, {0, -1, 0}, 8, targets, hit);
    EXPECT_FALSE(hit);
}

// The quick answer for a ray passing a sphere must never differ from the engine's own test,
// also for rays that just graze the sphere, end just short of it or start inside it.
TEST_F(WorldTest, GeomsTouchAgreesWithTheExactTest) {
    RandomGenerator dice;
    dice.seed(5);
    auto sphere = Geom::sphere(nullptr, 1);
    int touching = 0, passing = 0;
    for (int round = 0; round < 4000; ++round) {
        const float radius = 0.5f + 10.0f * static_cast<float>(dice.random());
        dGeomSphereSetRadius(sphere->id, radius);
        const vector centre = dice.randomVector() * 3000.0f;
        sphere->setPosition(centre);
        const float length = 1.0f + 1500.0f * static_cast<float>(dice.random());
        const vector direction = normalize(dice.randomVector() + vector(0.01f, 0, 0));
        // A start from which the ray passes the sphere at a chosen distance from its surface,
        // often within a few millimetres of it, with the sphere before, at or beyond the end.
        const vector side = normalize(cross(direction, dice.randomVector() + vector(0, 0.01f, 0)));
        const float gap = (round % 3 == 0 ? 1e-3f : 5.0f) * (2.0f * static_cast<float>(dice.random()) - 1.0f);
        float along = (length + radius) * (2.4f * static_cast<float>(dice.random()) - 0.6f);
        float offset = radius + gap;
        if (round % 4 == 0) {
            // Straight at the centre, ending just short of the surface or just inside it.
            along = length + radius + gap;
            offset = 0;
        }
        const vector start = centre - direction * along + side * offset;
        Geom* ray = world->aimRay(start, direction, length);
        ASSERT_NE(ray, nullptr);
        const bool exact = !collideGeoms(*ray, *sphere, 1).empty();
        ASSERT_EQ(geomsTouch(*ray, *sphere), exact) << "round " << round;
        ASSERT_EQ(geomsTouch(*sphere, *ray), exact) << "round " << round;
        (exact ? touching : passing) += 1;
    }
    // Both answers were put to the test many times.
    EXPECT_GT(touching, 500);
    EXPECT_GT(passing, 500);
    // Other kinds of geometry go to the engine's test as they are.
    Entity* box = makeBox(*world, {0, 0, 0}, {10, 2, 10});
    EXPECT_TRUE(geomsTouch(*world->aimRay({1, 10, 2}, {0, -1, 0}, 20), *box->geom));
    EXPECT_FALSE(geomsTouch(*world->aimRay({1, 10, 2}, {0, -1, 0}, 8), *box->geom));
    EXPECT_FALSE(geomsTouch(*box->geom, *box->geom));
}

// Every ray test shares the world's one ray: each aim moves it, and unusable input gives none.
TEST_F(WorldTest, AimRayMovesTheOneSharedRay) {
    Entity* box = makeBox(*world, {0, 0, 0}, {10, 2, 10});
    Geom* first = world->aimRay({1, 10, 2}, {0, -2, 0}, 20);
    ASSERT_NE(first, nullptr);
    const std::vector<Contact> down = collideGeoms(*first, *box->geom, 1);
    ASSERT_EQ(down.size(), 1u);
    expectNear(down[0].position, {1, 1, 2}, 1e-4f);

    Geom* second = world->aimRay({1, 10, 2}, {0, 1, 0}, 20);  // away from the box
    EXPECT_EQ(second, first);
    EXPECT_TRUE(collideGeoms(*second, *box->geom, 1).empty());
    EXPECT_EQ(world->aimRay({1, 10, 2}, {0, -1, 0}, 8), first);  // too short to reach
    EXPECT_TRUE(collideGeoms(*first, *box->geom, 1).empty());

    struct Case {
        vector start, direction;
        float length;
    };
    const Case unusable[] = {
        {{nan32, 0, 0}, {0, -1, 0}, 20}, {{0, 0, 0}, {0, 0, 0}, 20},   {{0, 0, 0}, {0, nan32, 0}, 20},
        {{0, 0, 0}, {0, -1, 0}, 0},      {{0, 0, 0}, {0, -1, 0}, -5}, {{0, 0, 0}, {0, -1, 0}, nan32},
    };
    for (const Case& c : unusable) EXPECT_EQ(world->aimRay(c.start, c.direction, c.length), nullptr);
}

TEST_F(WorldTest, RayCastKeepsTheNearestHitInAnyOrder) {
    Entity* low = makeBox(*world, {0, -20, 0}, {10, 2, 10});
    Entity* high = makeBox(*world, {0, 0, 0}, {10, 2, 10});
    for (const std::vector<Entity*>& targets : {std::vector<Entity*>{low, high}, std::vector<Entity*>{high, low}}) {
        bool hit = false;
        Contact c = world->rayCast({0, 10, 0}, {0, -1, 0}, 100, targets, hit);
        EXPECT_TRUE(hit);
        EXPECT_NEAR(c.position.y, 1, 1e-4f);
    }
}

TEST_F(WorldTest, RayCastOntoATriangleMeshFromATable) {
    BoxMesh mesh(1);
    Entity* island = Entity::registerEntity(std::make_unique<Entity>());
    island->setPosition({0, -5, 0});
    island->geom = ownedGeom(*island, Geom::triMesh(world->space, mesh.data()), {collisionCategory::island}, {});
    Entity* other = makeBox(*world, {40, 0, 0}, {2, 2, 2});
    const std::map<int32_t, Entity*> table = {{island->id, island}, {other->id, other}};
    // The ray passes through the mesh's top and bottom: from either side the face it reaches
    // first counts, whichever the mesh's tree yields first.
    struct Case {
        float startY, directionY, hitY, depth;
    };
    for (const Case& k : {Case{0, -1, -4, 4}, Case{-20, 1, -6, 14}}) {
        bool hit = false;
        Contact c = world->rayCast({0.2f, k.startY, 0.3f}, {0, k.directionY, 0}, 50, table, hit);
        EXPECT_TRUE(hit) << "from " << k.startY;
        expectNear(c.position, {0.2f, k.hitY, 0.3f}, 1e-4f);
        EXPECT_NEAR(c.depth, k.depth, 1e-4f) << "from " << k.startY;
    }
}

TEST_F(WorldTest, CollisionPointOfMainGeometries) {
    Entity* a = makeBox(*world, {0, 0, 0}, {2, 2, 2});
    Entity* far = makeBox(*world, {5, 0, 0}, {2, 2, 2});
    Entity* near = makeBox(*world, {1.5f, 0, 0}, {2, 2, 2});
    Entity* bare = Entity::registerEntity(std::make_unique<Entity>());
    bool hit = true;
    EXPECT_EQ(collisionPoint(*a, *far, hit), vector(0, 0, 0));
    EXPECT_FALSE(hit);
    hit = true;
    EXPECT_EQ(collisionPoint(*a, *bare, hit), vector(0, 0, 0));
    EXPECT_FALSE(hit);
    const vector p = collisionPoint(*a, *near, hit);
    EXPECT_TRUE(hit);
    EXPECT_GT(p.x, 0.4f);
    EXPECT_LT(p.x, 1.1f);
}

// ---- geometry shaping --------------------------------------------------------------------------

std::array<double, 12> rotationOf(const Geom& g) { return testing::rotationCopy(dGeomGetRotation(g.id)); }

TEST_F(WorldTest, SetCapsuleBetweenSpansTheSegment) {
    std::unique_ptr<Geom> g = Geom::capsule(nullptr, 1, 1);
    g->setCapsuleBetween({0, 0, 0}, {6, 8, 0}, 0.5f);
    dReal radius = 0, len = 0;
    dGeomCapsuleGetParams(g->id, &radius, &len);
    EXPECT_NEAR(radius, 0.5, 1e-6);
    EXPECT_NEAR(len, 10, 1e-5);
    expectNear(fromArray(dGeomGetPosition(g->id)), {3, 4, 0});
    const dReal* r = dGeomGetRotation(g->id);
    // Local Z, the capsule's axis, lies along a - b.
    expectNear(vector(float(r[2]), float(r[6]), float(r[10])), {-0.6f, -0.8f, 0}, 1e-5f);

    const auto turned = rotationOf(*g);
    g->setCapsuleBetween({2, 2, 2}, {2, 2, 2}, 0.5f);  // a still entity: no axis
    EXPECT_EQ(rotationOf(*g), turned);
    expectNear(fromArray(dGeomGetPosition(g->id)), {2, 2, 2});
    g->setCapsuleBetween({nan32, 0, 0}, {1, 1, 1}, 0.5f);
    expectNear(fromArray(dGeomGetPosition(g->id)), {2, 2, 2});
}

TEST_F(WorldTest, SetRayAndNonFinitePositions) {
    std::unique_ptr<Geom> g = Geom::ray(nullptr, 1);
    g->setRay({1, 2, 3}, {1, 2, 7});
    EXPECT_NEAR(dGeomRayGetLength(g->id), 4, 1e-6);
    dVector3 start, dir;
    dGeomRayGet(g->id, start, dir);
    expectNear(fromArray(start), {1, 2, 3});
    expectNear(fromArray(dir), {0, 0, 1});
    g->setRay({5, 5, 5}, {5, 5, 5});
    dGeomRayGet(g->id, start, dir);
    expectNear(fromArray(dir), {0, 0, 1});

    std::unique_ptr<Geom> s = Geom::sphere(world->space, 1);
    s->setPosition({1, 2, 3});
    s->setPosition({nan32, 0, 0});
    expectNear(fromArray(dGeomGetPosition(s->id)), {1, 2, 3});
}

TEST_F(WorldTest, GeomKnowsItsOwner) {
    Entity* e = Entity::registerEntity(std::make_unique<Entity>());
    e->kind = "island";
    std::unique_ptr<Geom> g = Geom::sphere(world->space, 1);
    EXPECT_EQ(g->entityKind(), "");
    g->setEntity(e);
    EXPECT_EQ(g->entityKind(), "island");
    EXPECT_EQ(Geom::fromId(g->id), g.get());
}

// ---- engine errors ---------------------------------------------------------------------------

TEST_F(WorldTest, EngineErrorsAreReportedInsteadOfAborting) {
    std::unique_ptr<Geom> sphere = Geom::sphere(nullptr, 1);
    testing::CaptureStdout out;
    EXPECT_THROW(dGeomBoxSetLengths(sphere->id, 1, 1, 1), PhysicsError);
    const std::string text = out.take();
    EXPECT_EQ(text.rfind("ODE internal error ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zelmora
