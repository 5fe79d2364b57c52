#include "framework/entity.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "framework/world_fixture.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using testing::expectNear;
using testing::WorldTest;

template <class T = Entity>
T* makeEntity() {
    return Entity::registerEntity(std::make_unique<T>());
}

std::array<double, 12> rotationOf(const Entity& e) { return testing::rotationCopy(dBodyGetRotation(e.body)); }

// ---- ids and lookup -------------------------------------------------------------------------

TEST_F(WorldTest, IdsStartAtOneInAFreshRun) {
    if (Entity::nextEntityId() != 1) GTEST_SKIP() << "another test registered entities first";
    EXPECT_EQ(makeEntity()->id, 1);
    EXPECT_EQ(makeEntity()->id, 2);
}

TEST_F(WorldTest, IdsAreNeverReusedAfterALevelClear) {
    const int32_t first = Entity::nextEntityId();
    Entity* a = makeEntity();
    Entity* b = makeEntity();
    EXPECT_EQ(a->id, first);
    EXPECT_EQ(b->id, first + 1);
    Entity::killAll();
    Entity::removeDead();
    EXPECT_TRUE(Entity::entityRegistry().empty());
    EXPECT_EQ(makeEntity()->id, first + 2);
}

// Entities coming and going as in a battle: a few that live long (the aircraft) among many
// that come and go (bullets), so that ids far apart share the index's slots and removals leave
// holes inside runs of them. Every id is found exactly while it is held, and the walk stays in
// id order.
TEST_F(WorldTest, TheTableFindsEveryHeldIdAndNoOther) {
    EntityTable table;
    std::map<int32_t, Entity*> held;
    RandomGenerator dice;
    dice.seed(7);
    constexpr int32_t longLived = 20;
    constexpr size_t crowd = 120;  // near half the index of 256 slots
    int32_t next = 1;
    for (int round = 0; round < 6000; ++round) {
        if (held.size() < crowd && (next <= longLived || dice.bits() % 3 != 0)) {
            auto e = std::make_unique<Entity>();
            held[next] = e.get();
            table.add(next, std::move(e));
            next += next <= longLived ? 1 : 1 + static_cast<int32_t>(dice.bits() % 3);
        } else {
            auto it = held.upper_bound(longLived);
            std::advance(it, static_cast<long>(dice.bits() % (held.size() - longLived)));
            const int32_t id = it->first;
            const std::unique_ptr<Entity> out = table.extract(id);
            ASSERT_EQ(out.get(), it->second) << id;
            held.erase(it);
            ASSERT_EQ(table.extract(id), nullptr);
        }
        if (round % 97 == 0 || round > 5990) {
            for (int32_t id = 0; id <= next; ++id) {
                const auto it = held.find(id);
                ASSERT_EQ(table.find(id), it == held.end() ? nullptr : it->second) << id << " in round " << round;
            }
            ASSERT_EQ(table.size(), held.size());
            auto it = held.begin();
            for (const auto& [id, e] : table) {
                ASSERT_EQ(id, it->first);
                ASSERT_EQ(e.get(), (it++)->second);
            }
        }
    }
}

TEST_F(WorldTest, GetFindsOnlyAliveAndActiveEntities) {
    Entity* plain = makeEntity();
    Entity* dead = makeEntity();
    Entity* disabled = makeEntity();
    dead->alive = false;
    disabled->disable();

    struct Case {
        int32_t id;
        Entity* got;
        Entity* stillRegistered;
    };
    const Case cases[] = {
        {0, nullptr, nullptr},
        {Entity::nextEntityId() + 5, nullptr, nullptr},
        {plain->id, plain, plain},
        {dead->id, nullptr, dead},
        {disabled->id, nullptr, disabled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entity::get(c.id), c.got) << "id " << c.id;
        EXPECT_EQ(Entity::registered(c.id), c.stillRegistered) << "id " << c.id;
    }
    EXPECT_FALSE(dBodyIsEnabled(disabled->body));
    disabled->enable();
    EXPECT_EQ(Entity::get(disabled->id), disabled);
    EXPECT_TRUE(dBodyIsEnabled(disabled->body));

    // A dead entity stays registered (and drawable) until the end-of-frame removal.
    const int32_t deadId = dead->id;
    Entity::removeDead();
    EXPECT_EQ(Entity::registered(deadId), nullptr);
    EXPECT_EQ(Entity::get(plain->id), plain);
}

TEST_F(WorldTest, DisableSwitchesTheGeometriesOffAndEnableBack) {
    Entity* e = makeEntity();
    e->geom = Geom::sphere(world->space, 1);
    e->geom2 = Geom::sphere(world->space, 2);
    e->disable();
    EXPECT_FALSE(dGeomIsEnabled(e->geom->id));
    EXPECT_FALSE(dGeomIsEnabled(e->geom2->id));
    e->enable();
    EXPECT_TRUE(dGeomIsEnabled(e->geom->id));
    EXPECT_TRUE(dGeomIsEnabled(e->geom2->id));
}

// ---- removal --------------------------------------------------------------------------------

// Which objects have been freed, so that a destroy can prove it touches only live ones even
// without the sanitizer.
std::set<const void*> freed;
std::vector<std::string> destroyLog;

struct Part : Entity {
    explicit Part(std::string k) { kind = std::move(k); }
    ~Part() override { freed.insert(this); }
    void destroy() override {
        destroyLog.push_back(kind);
        Entity::destroy();
    }
};

// An aircraft whose destroy, like the real one, reads its wheels' flags and kills its turrets.
struct FakeAircraft : Part {
    FakeAircraft() : Part("aircraft") {}
    void destroy() override {
        for (Part* w : wheels) {
            touchedFreed = touchedFreed || freed.count(w);
            wheelsStillAlive += w->alive ? 1 : 0;
        }
        for (Part* t : turrets) {
            touchedFreed = touchedFreed || freed.count(t);
            t->alive = false;
        }
        Part::destroy();
    }
    std::vector<Part*> wheels;
    std::vector<Part*> turrets;
    static inline bool touchedFreed = false;
    static inline int wheelsStillAlive = 0;
};

TEST_F(WorldTest, RemoveDeadDestroysEveryCollectedEntityBeforeFreeingAny) {
    // Every registration order of an aircraft, two wheels and a turret.
    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        freed.clear();
        destroyLog.clear();
        FakeAircraft::touchedFreed = false;
        auto aircraft = std::make_unique<FakeAircraft>();
        std::array<std::unique_ptr<Part>, 3> parts = {std::make_unique<Part>("wheel"),
                                                      std::make_unique<Part>("wheel"),
                                                      std::make_unique<Part>("turret")};
        aircraft->wheels = {parts[0].get(), parts[1].get()};
        aircraft->turrets = {parts[2].get()};
        for (int which : order) {
            if (which == 0) Entity::registerEntity(std::move(aircraft));
            else Entity::registerEntity(std::move(parts[size_t(which - 1)]));
        }
        Entity::killAll();
        Entity::removeDead();
        EXPECT_FALSE(FakeAircraft::touchedFreed);
        EXPECT_EQ(destroyLog.size(), 4u);
        EXPECT_EQ(freed.size(), 4u);
        EXPECT_TRUE(Entity::entityRegistry().empty());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(WorldTest, AnEntityKilledByADestroyGoesInTheNextRemoval) {
    destroyLog.clear();
    auto aircraft = std::make_unique<FakeAircraft>();
    auto turret = std::make_unique<Part>("turret");
    aircraft->turrets = {turret.get()};
    // The turret comes after the aircraft, so it is not collected in the same call.
    FakeAircraft* a = Entity::registerEntity(std::move(aircraft));
    Part* t = Entity::registerEntity(std::move(turret));
    const int32_t turretId = t->id;
    a->alive = false;
    Entity::removeDead();
    EXPECT_EQ(destroyLog, std::vector<std::string>{"aircraft"});
    ASSERT_EQ(Entity::registered(turretId), t);
    EXPECT_FALSE(t->alive);
    Entity::removeDead();
    EXPECT_EQ(destroyLog, (std::vector<std::string>{"aircraft", "turret"}));
    EXPECT_EQ(Entity::registered(turretId), nullptr);
}

TEST_F(WorldTest, RemoveDeadRunsOnDestroyWhenSet) {
    Entity* e = makeEntity();
    int calls = 0;
    e->onDestroy = [e, &calls] {
        ++calls;
        e->Entity::destroy();
    };
    e->alive = false;
    Entity::removeDead();
    EXPECT_EQ(calls, 1);
}

TEST_F(WorldTest, BaseDestroyReleasesRendererGeometriesAndBody) {
    Entity* e = makeEntity();
    e->geom = Geom::box(world->space, 1, 1, 1);
    e->geom2 = Geom::sphere(world->space, 1);
    e->renderer = std::make_unique<Renderer>(*e);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 2);
    e->destroy();
    EXPECT_EQ(e->geom, nullptr);
    EXPECT_EQ(e->geom2, nullptr);
    EXPECT_EQ(e->renderer, nullptr);
    EXPECT_EQ(e->body, nullptr);
    EXPECT_EQ(dSpaceGetNumGeoms(world->space), 0);
}

// ---- the update pass ------------------------------------------------------------------------

int bulletUpdates = 0;

struct FakeBullet : Entity {
    void update(float) override { ++bulletUpdates; }
};

// Fires a bullet from inside its update, as guns do.
struct FakeGun : Entity {
    void update(float) override {
        ++updates;
        Entity::registerEntity(std::make_unique<FakeBullet>());
    }
    int updates = 0;
};

TEST_F(WorldTest, EntitiesAddedDuringUpdateAllWaitForTheNextPass) {
    bulletUpdates = 0;
    std::vector<FakeGun*> guns;
    for (int i = 0; i < 50; ++i) guns.push_back(Entity::registerEntity(std::make_unique<FakeGun>()));
    guns[3]->alive = false;
    guns[4]->disable();

    Entity::updateAll(0.01f);
    EXPECT_EQ(bulletUpdates, 0);
    EXPECT_EQ(Entity::entityRegistry().size(), 50u + 48u);
    EXPECT_EQ(guns[0]->updates, 1);
    EXPECT_EQ(guns[3]->updates, 0);
    EXPECT_EQ(guns[4]->updates, 0);

    Entity::updateAll(0.01f);
    EXPECT_EQ(bulletUpdates, 48);
    EXPECT_EQ(guns[49]->updates, 2);
}

std::vector<int32_t> updateLog;

struct LoggedEntity : Entity {
    void update(float) override { updateLog.push_back(id); }
};

// Removes others in the middle of the pass, as a script that clears the level from inside an
// entity's update would.
struct Remover : Entity {
    void update(float) override {
        updateLog.push_back(id);
        for (int32_t victim : victims) Entity::registered(victim)->alive = false;
        Entity::removeDead();
    }
    std::vector<int32_t> victims;
};

TEST_F(WorldTest, AnUpdateThatRemovesEntitiesLeavesTheRestOfThePassWhole) {
    updateLog.clear();
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(makeEntity<LoggedEntity>()->id);
    Remover* remover = makeEntity<Remover>();
    for (int i = 0; i < 10; ++i) ids.push_back(makeEntity<LoggedEntity>()->id);
    // Two already updated, the very next one, two further on and the last.
    remover->victims = {ids[2], ids[7], ids[10], ids[13], ids[14], ids[19]};
    Entity::updateAll(0.01f);
    std::vector<int32_t> want(ids.begin(), ids.begin() + 10);
    want.push_back(remover->id);
    for (size_t k : {11, 12, 15, 16, 17, 18}) want.push_back(ids[k]);
    EXPECT_EQ(updateLog, want);
}

// ---- frames, rates and attitude ----------------------------------------------------------------

TEST_F(WorldTest, CentreOffsetSeparatesModelOriginFromBody) {
    Entity* e = makeEntity();
    e->centreOffset = {0, 0.5f, 0};
    e->setPosition({10, 0, 0});
    expectNear(fromArray(dBodyGetPosition(e->body)), {10, -0.5f, 0});
    expectNear(e->position(), {10, 0, 0});

    // Turned a quarter to the left, the offset turns with the body.
    e->setOrientation({0, 0, 1}, {1, 1, 0});
    e->setPosition({10, 0, 0});
    expectNear(e->position(), {10, 0, 0});
    const vector p{1, 2, 3};
    expectNear(e->worldToLocal(e->localToWorld(p)), p);
    expectNear(e->localToWorld({0, 0, 0}) - e->localToWorld({0, 1, 0}), -e->localToWorldDir({0, 1, 0}));
}

TEST_F(WorldTest, SetOrientationBuildsTheLocalAxes) {
    Entity* e = makeEntity();
    e->setOrientation({0, 0, -1}, {0, 1, 0});
    expectNear(e->forward(), {0, 0, -1});
    expectNear(e->localToWorldDir({0, 0, 1}), {-1, 0, 0});
    expectNear(e->horizontalSide(), {-1, 0, 0});
    EXPECT_NEAR(e->bankAngle(), 0, 1e-6f);

    // An up that is not perpendicular is made so; a climbing nose gives its pitch sine.
    e->setOrientation({1, 1, 0}, {0, 1, 0});
    EXPECT_NEAR(e->pitchSine(), std::sqrt(0.5f), 1e-6f);
    expectNear(e->horizontalForward(), {1, 0, 0});
    EXPECT_NEAR(dot(e->localToWorldDir({0, 1, 0}), normalize({1, 1, 0})), 0, 1e-6f);
}

TEST_F(WorldTest, DegenerateOrientationKeepsTheLastGoodRotation) {
    Entity* e = makeEntity();
    e->setOrientation({1, 0, -1}, {0, 1, 0});
    const auto good = rotationOf(*e);
    const std::pair<vector, vector> cases[] = {
        {{0, 0, 0}, {0, 1, 0}},          // no forward
        {{0, 3, 0}, {0, 1, 0}},          // forward along up
        {{0, -1, 0}, {0, 2, 0}},         // forward against up
        {{1, 0, 0}, {0, 0, 0}},          // no up
        {{nan32, 0, 0}, {0, 1, 0}},      // not a number
        {{0, 1, 1e-5f}, {0, 1, 0}},      // as good as along up
    };
    for (const auto& [f, u] : cases) {
        e->setOrientation(f, u);
        EXPECT_EQ(rotationOf(*e), good) << toString(f) << " " << toString(u);
    }
    // A nose along the flattening axis has nothing left to keep.
    e->flattenOrientation(normalize({1, 0, -1}));
    EXPECT_EQ(rotationOf(*e), good);
}

TEST_F(WorldTest, FlattenOrientationTurnsOnlyAboutTheAxis) {
    Entity* e = makeEntity();
    e->setOrientation({-1, 0.3f, 0.4f}, {0.2f, 1, 0});
    const vector axis{0, 0, 1};
    e->flattenOrientation(axis);
    EXPECT_NEAR(dot(e->forward(), axis), 0, 1e-6f);
    EXPECT_NEAR(dot(e->localToWorldDir({0, 1, 0}), axis), 0, 1e-6f);
    expectNear(e->localToWorldDir({0, 0, 1}), axis);
}

TEST_F(WorldTest, BankAngleAndSine) {
    Entity* e = makeEntity();
    struct Case {
        vector up;
        float bank;
        float sine;
    };
    // Flying along -Z; the nose's left is -X.
    const float third = pi / 3;
    const Case cases[] = {
        {{0, 1, 0}, 0, 0},
        {{-1, 0, 0}, pi / 2, -1},                                  // left side down
        {{0, -1, 0}, pi, 0},                                       // inverted
        {{std::sin(third), std::cos(third), 0}, -third, std::sin(third)},  // right side down
    };
    for (const Case& c : cases) {
        e->setOrientation({0, 0, -1}, c.up);
        EXPECT_NEAR(e->bankAngle(), c.bank, 1e-5f) << toString(c.up);
        EXPECT_NEAR(e->bankSine(), c.sine, 1e-5f) << toString(c.up);
    }
}

TEST_F(WorldTest, RatesFollowTheLocalAxesWithACentreOffset) {
    Entity* e = makeEntity();
    e->centreOffset = {0.3f, -0.5f, 0.2f};
    e->setOrientation({1, 0.2f, -1}, {0, 1, 0.3f});
    e->setVelocity({20, -3, 40});
    const vector omegaLocal{0.3f, -0.2f, 0.5f};
    const vector omega = e->localToWorldDir(omegaLocal);
    dBodySetAngularVel(e->body, omega.x, omega.y, omega.z);

    EXPECT_NEAR(e->pitchRate(), -omegaLocal.z, 1e-5f);
    EXPECT_NEAR(e->rollRate(), -omegaLocal.x, 1e-5f);
    EXPECT_NEAR(e->yawRate(), omegaLocal.y, 1e-5f);

    // The definition: a point 10 km out, relative to the entity's own velocity.
    const float lever = 10000;
    const auto relative = [&](vector p) { return e->worldToLocalDir(e->localPointVelocity(p) - e->velocity()) / lever; };
    EXPECT_NEAR(e->pitchRate(), relative({-lever, 0, 0}).y, 1e-3f);
    EXPECT_NEAR(e->rollRate(), relative({0, 0, lever}).y, 1e-3f);
    EXPECT_NEAR(e->yawRate(), relative({-lever, 0, 0}).z, 1e-3f);

    // The velocity is the model origin's, which the offset moves off the body centre.
    expectNear(e->velocity(), e->pointVelocity(e->position()), 1e-4f);
    EXPECT_NEAR(e->forwardSpeed(), dot(e->velocity(), e->forward()), 1e-4f);
}

// ---- motion snapshots ------------------------------------------------------------------------

// Position and velocity as computed from the body, with no snapshot open.
struct Motion {
    vector position;
    vector velocity;
};
Motion motionOutsideSnapshots(const Entity& e) {
    const uint32_t open = MotionSnapshot::open;
    MotionSnapshot::open = 0;
    const Motion m{e.position(), e.velocity()};
    MotionSnapshot::open = open;
    return m;
}

void expectSameMotion(const Entity& e, const char* after) {
    const Motion want = motionOutsideSnapshots(e);
    EXPECT_EQ(e.position(), want.position) << "position after " << after;
    EXPECT_EQ(e.velocity(), want.velocity) << "velocity after " << after;
}

// Every way the entities move a body by hand shows at once inside a snapshot, for an entity
// whose position and velocity were already read in it (with a centre offset and a spin, so
// that both depend on the rotation).
TEST_F(WorldTest, ASnapshotShowsEveryMoveMadeInIt) {
    const std::pair<const char*, std::function<void(Entity&)>> moves[] = {
        {"setPosition", [](Entity& e) { e.setPosition({40, 50, 60}); }},
        {"setOrientation", [](Entity& e) { e.setOrientation({0, 0, 1}, {1, 1, 0}); }},
        {"flattenOrientation", [](Entity& e) { e.flattenOrientation({0, 1, 0}); }},
        {"setVelocity", [](Entity& e) { e.setVelocity({-7, 8, 9}); }},
        {"setSpeed", [](Entity& e) { e.setSpeed(120); }},
        {"a direct turn and motionChanged",
         [](Entity& e) {
             dBodySetAngularVel(e.body, 0.5, -1, 2);
             e.motionChanged();
         }},
    };
    for (const auto& [name, move] : moves) {
        Entity* e = makeEntity();
        e->centreOffset = {0.3f, -0.5f, 0.2f};
        e->setPosition({1, 2, 3});
        e->setOrientation({1, 0.2f, 0}, {0, 1, 0.3f});
        e->setVelocity({10, 0, -5});
        dBodySetAngularVel(e->body, 0.2, 0.1, -0.4);
        MotionSnapshot snapshot;
        const Motion before{e->position(), e->velocity()};
        move(*e);
        const Motion moved = motionOutsideSnapshots(*e);
        EXPECT_TRUE(moved.position != before.position || moved.velocity != before.velocity) << name;
        expectSameMotion(*e, name);
    }
}

// A step of the physics between snapshots, inside one, or inside an inner one, shows in the
// next reading.
TEST_F(WorldTest, EveryStepShowsInTheNextReading) {
    Entity* e = makeEntity();
    e->centreOffset = {0.3f, -0.5f, 0.2f};
    e->setVelocity({10, 0, -5});
    dBodySetAngularVel(e->body, 0.2, 0.1, -0.4);
    {
        MotionSnapshot first;
        (void)e->position();
        (void)e->velocity();
    }
    world->step(0.01f, nullptr);
    {
        MotionSnapshot outer;
        expectSameMotion(*e, "a step between snapshots");
        world->step(0.01f, nullptr);
        expectSameMotion(*e, "a step inside the snapshot");
        {
            MotionSnapshot inner;
            expectSameMotion(*e, "a step before the snapshot");
            world->step(0.01f, nullptr);
            expectSameMotion(*e, "a step inside an inner snapshot");
        }
        expectSameMotion(*e, "an inner snapshot that stepped");
    }
    EXPECT_EQ(MotionSnapshot::open, 0u);
}

TEST_F(WorldTest, SetSpeedIsAlongTheNose) {
    Entity* e = makeEntity();
    e->setOrientation({0, 0, 1}, {0, 1, 0});
    e->setSpeed(50);
    expectNear(e->velocity(), {0, 0, 50}, 1e-4f);
    EXPECT_NEAR(e->forwardSpeed(), 50, 1e-4f);
}

TEST_F(WorldTest, AccelerationReadsTheMassOnce) {
    Entity* e = makeEntity();
    dMass m;
    dMassSetSphereTotal(&m, 2, 1);
    dBodySetMass(e->body, &m);
    e->centreOffset = {1, 0, 0};
    e->addForceAtLocalPoint({4, 0, 0}, {-1, 0, 0});  // at the body centre: no torque
    expectNear(e->force(), {4, 0, 0});
    expectNear(e->acceleration(), {2, 0, 0});
    EXPECT_FLOAT_EQ(e->cachedMass, 2);
    expectNear(fromArray(dBodyGetTorque(e->body)), {0, 0, 0});

    dMassSetSphereTotal(&m, 4, 1);
    dBodySetMass(e->body, &m);
    expectNear(e->acceleration(), {2, 0, 0});
    EXPECT_FLOAT_EQ(e->massData().mass, 4);
}

TEST_F(WorldTest, AForceThatIsNotFiniteIsDroppedAndHarmsNoNeighbour) {
    world->setSpecialKinds({"explosion", "bullet", "rocket", "island"});
    dMass m;
    dMassSetSphereTotal(&m, 10, 1);
    std::array<Entity*, 2> pair{};
    for (size_t i = 0; i < pair.size(); ++i) {
        Entity* e = makeEntity();
        e->geom2 = testing::ownedGeom(*e, Geom::sphere(world->space, 1), {1}, {1, 2, 3});
        e->geom = testing::ownedGeom(*e, Geom::sphere(nullptr, 1), {4}, {});
        dBodySetMass(e->body, &m);
        e->setPosition({static_cast<float>(i), 0, 0});  // touching: contacts every step
        pair[i] = e;
    }
    Entity& a = *pair[0];
    a.addForceAtLocalPoint({3, 0, 0}, {0, 0, 0});
    a.addForceAtLocalPoint({nan32, 0, 0}, {0, 0, 0});
    a.addForceAtLocalPoint({1, 0, 0}, {0, nan32, 0});
    expectNear(a.force(), {3, 0, 0});
    testing::CaptureStdout out;
    for (int i = 0; i < 8; ++i) {
        world->step(1.0f / 64, [&](float) { a.addForceAtLocalPoint({nan32, 0, 0}, {0, 0, 0}); });
    }
    const std::string printed = out.take();
    EXPECT_EQ(printed, "");
    for (Entity* e : pair) {
        EXPECT_TRUE(isFinite(e->position())) << toString(e->position());
        EXPECT_TRUE(e->alive);
    }
}

// The conversions read the body's arrays in place and do the engine's arithmetic themselves:
// over bodies in every kind of state they must give the engine's own answers to the bit (a
// different order of the terms would round differently and change every seeded flight).
TEST_F(WorldTest, ConversionsAndForceSumsAreTheEnginesToTheBit) {
    RandomGenerator dice;
    dice.seed(11);
    // Components of wildly different sizes: a rounding of the engine's doubles in another order
    // shows even in the float results.
    const auto any = [&](float scale) { return testing::wildlyScaled(dice, scale); };
    const auto doubles = [](const dReal* a) { return std::array<dReal, 3>{a[0], a[1], a[2]}; };
    const auto bits = [](vector v) {
        std::array<uint32_t, 3> out{};
        std::memcpy(out.data(), &v, sizeof out);
        return out;
    };
    const auto engine = [](void (*f)(dBodyID, dReal, dReal, dReal, dVector3), dBodyID b, vector v) {
        dVector3 out;
        f(b, v.x, v.y, v.z, out);
        return fromArray(out);
    };
    Entity* e = makeEntity();
    Entity* twin = makeEntity();
    for (int round = 0; round < 500; ++round) {
        const vector p = any(5000), v = any(300), w = any(20), axis = any(1);
        e->centreOffset = twin->centreOffset = any(3);
        dQuaternion q = {dice.random() - 0.5, axis.x, axis.y, axis.z};
        dNormalize4(q);
        for (Entity* body : {e, twin}) {
            dBodySetPosition(body->body, p.x, p.y, p.z);
            dBodySetQuaternion(body->body, q);
            dBodySetLinearVel(body->body, v.x, v.y, v.z);
            dBodySetAngularVel(body->body, w.x, w.y, w.z);
            dBodySetForce(body->body, 0, 0, 0);
            dBodySetTorque(body->body, 0, 0, 0);
        }
        // The products themselves, in the engine's doubles.
        const BodyFrame& frame = e->bodyFrame();
        const vector a = any(100), b = any(100);
        const dReal in[4] = {a.x, a.y, a.z, 0}, other[3] = {b.x, b.y, b.z};
        std::array<dReal, 3> ours{}, theirs{};
        frame.rotate(in[0], in[1], in[2], ours.data());
        dMultiply0_331(theirs.data(), dBodyGetRotation(e->body), in);
        EXPECT_EQ(ours, theirs);
        frame.unrotate(in[0], in[1], in[2], ours.data());
        dMultiply1_331(theirs.data(), dBodyGetRotation(e->body), in);
        EXPECT_EQ(ours, theirs);
        ours = theirs;
        BodyFrame::addCross(in, other, ours.data());
        dAddVectorCross3(theirs.data(), in, other);
        EXPECT_EQ(ours, theirs);

        const vector local = any(10), world = p + any(10), dir = any(1);
        const vector shifted = local + e->centreOffset;
        EXPECT_EQ(bits(e->localToWorld(local)), bits(engine(dBodyGetRelPointPos, e->body, shifted)));
        EXPECT_EQ(bits(e->worldToLocal(world)), bits(engine(dBodyGetPosRelPoint, e->body, world) - e->centreOffset));
        EXPECT_EQ(bits(e->localPointVelocity(local)), bits(engine(dBodyGetRelPointVel, e->body, shifted)));
        EXPECT_EQ(bits(e->pointVelocity(world)), bits(engine(dBodyGetPointVel, e->body, world)));
        EXPECT_EQ(bits(e->localToWorldDir(dir)), bits(engine(dBodyVectorToWorld, e->body, dir)));
        EXPECT_EQ(bits(e->worldToLocalDir(dir)), bits(engine(dBodyVectorFromWorld, e->body, dir)));
        EXPECT_EQ(bits(e->angularVelocity()), bits(fromArray(dBodyGetAngularVel(e->body))));

        // Three forces, one of them not finite (dropped by both).
        ForceSum sum(*e);
        for (int i = 0; i < 3; ++i) {
            vector f = any(1e5f);
            if (i == 1) f.y = nan32;
            const vector at = any(8);
            sum.add(f, at);
            twin->addForceAtLocalPoint(f, at);
        }
        sum.apply();
        EXPECT_EQ(doubles(dBodyGetForce(e->body)), doubles(dBodyGetForce(twin->body)));
        EXPECT_EQ(doubles(dBodyGetTorque(e->body)), doubles(dBodyGetTorque(twin->body)));
        if (HasFailure()) break;
    }
}

TEST_F(WorldTest, GravityOffKeepsTheBodyStill) {
    Entity* off = makeEntity();
    Entity* on = makeEntity();
    off->gravityOff();
    world->step(0.1f, nullptr);
    expectNear(off->velocity(), {0, 0, 0});
    EXPECT_LT(on->velocity().y, -0.9f);
}

}  // namespace
}  // namespace zelmora
