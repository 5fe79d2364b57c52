#include "flight/aircraft.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include "flight/aero.h"
#include "flight/engine.h"
#include "flight_world.h"

namespace zelmora {
namespace {

class AircraftTest : public ::testing::Test {
protected:
    testing::FlightWorld flight;
};

TEST_F(AircraftTest, NewAircraftStandsAtTheOriginInBothLists) {
    Aircraft* a = flight.plane("faction 1\n");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, "aircraft");
    EXPECT_EQ(a->name, "Testplane [" + std::to_string(a->id) + "]");
    EXPECT_EQ(a->position(), vector(0, 0, 0));
    EXPECT_EQ(a->gLoad, 0.0f);
    EXPECT_EQ(a->faction, 1);
    EXPECT_EQ(a->radius, 5.0f);
    EXPECT_TRUE(a->avoidable);
    EXPECT_EQ(a->aircraftType, "plane");
    EXPECT_EQ(a->engine->throttle, 0.0f);
    EXPECT_FALSE(a->autoRepair);
    EXPECT_EQ(a->ai, nullptr);
    EXPECT_EQ(a->renderer, nullptr);
    EXPECT_EQ(a->trapeze(), nullptr);
    EXPECT_EQ(aircraftList(), std::vector<Aircraft*>{a});
    EXPECT_EQ(allAircraft(), std::vector<Aircraft*>{a});
    EXPECT_EQ(Entity::get(a->id), a);
    // The core comes first, then one point per wing.
    ASSERT_EQ(a->components->size(), 6u);
    EXPECT_EQ(a->core, &(*a->components)[0]);
    EXPECT_FLOAT_EQ(a->core->strength, 4.5f);
    EXPECT_FLOAT_EQ(a->core->radius, 1.5f);
}

TEST_F(AircraftTest, GasBagsMakeAnAirshipWithBagsAfterWings) {
    Aircraft* a = flight.plane("gasbag (0 5 3) 500 4\ngasbag (0 5 -3) 500 4\n");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->aircraftType, "airship");
    ASSERT_EQ(a->components->size(), 8u);
    for (size_t i = 1; i < 6; ++i) EXPECT_TRUE((*a->components)[i].isPoint()) << i;
    EXPECT_FALSE((*a->components)[6].isPoint());
    EXPECT_FALSE((*a->components)[7].isPoint());
}

TEST_F(AircraftTest, BodySitsAtTheCentreOfMass) {
    Aircraft* a = createAircraft(flight.resource(
        "name Offset\nmass (0 0 0) 500 2 2 2\nmass (2 0 0) 500 2 2 2\nwing (0 0 0) (0 1 0) 1 0\n"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->centreOffset, vector(-1, 0, 0));
    EXPECT_NEAR(a->massData().mass, 1000.0f, 1e-3f);
    EXPECT_NEAR(length(a->massData().centre), 0.0f, 1e-6f);
    // The body (the centre of mass) stands at the world origin, the model origin 1 m ahead.
    EXPECT_NEAR(length(a->localToWorld({1, 0, 0})), 0.0f, 1e-6f);
    EXPECT_NEAR(length(a->position() - vector(-1, 0, 0)), 0.0f, 1e-6f);
}

TEST_F(AircraftTest, ResourcesThatCannotFlyAreRefused) {
    testing::CaptureStdout out;
    AircraftResource& massless = flight.resource("name Ghost\n", "ghost");
    EXPECT_EQ(createAircraft(massless), nullptr);
    AircraftResource& meshless = flight.resource(testing::testPlaneText(), "meshless");
    meshless.mesh = nullptr;
    EXPECT_EQ(createAircraft(meshless), nullptr);
    std::string text = out.take();
    EXPECT_NE(text.find("Cannot create aircraft ghost: it has no valid mass"), std::string::npos);
    EXPECT_NE(text.find("Cannot create aircraft meshless: it has no mesh"), std::string::npos);
    EXPECT_TRUE(allAircraft().empty());
    EXPECT_TRUE(Entity::entityRegistry().empty());
}

TEST_F(AircraftTest, TrimmedLevelFlightCarriesItsWeightAtOneG) {
    Aircraft* a = flight.plane();
    ASSERT_NE(a, nullptr);
    const float cruise = a->resource->cruiseSpeed;
    a->setPosition({0, 500, 0});
    a->setSpeed(cruise);
    // Thrust equal to the drag at cruise, set before the first frame (thrust is taken once a
    // frame, after its steps).
    a->aero->computeForces();
    a->engine->throttle = a->engine->targetThrottle = a->aero->totalDrag / a->resource->maxThrust;
    a->engine->update(0.0f, a->core);

    for (int i = 0; i < 128; ++i) flight.frame(1.0f / 64.0f);  // 2 s

    const float weight = testing::testPlaneMass * 9.81f;
    float lift = 0.0f;
    for (size_t i = 0; i < a->aero->wings.size(); ++i) lift += a->aero->wingForces(i).lift.y;
    EXPECT_NEAR(lift / weight, 1.0f, 0.02f);
    EXPECT_NEAR(a->gLoad, 1.0f, 0.02f);
    EXPECT_NEAR(a->forwardSpeed(), cruise, 1.0f);
    EXPECT_NEAR(a->velocity().y, 0.0f, 0.5f);
    EXPECT_NEAR(a->position().y, 500.0f, 0.5f);
}

TEST_F(AircraftTest, WithoutLiftOrThrustTheLoadFactorIsZero) {
    Aircraft* a = flight.plane();
    ASSERT_NE(a, nullptr);
    flight.frame(0.01f);
    EXPECT_NEAR(a->gLoad, 0.0f, 1e-6f);
    EXPECT_LT(a->velocity().y, 0.0f);  // falling freely
}

TEST_F(AircraftTest, PullingUpRaisesTheLoadFactor) {
    Aircraft* a = flight.plane();
    ASSERT_NE(a, nullptr);
    a->setPosition({0, 500, 0});
    a->setSpeed(90);
    // About three times the trimmed incidence: 1.2 x 90^2 x 12 x 4 x sine over the weight.
    a->aero->wings[4].normal = normalize(vector(0.06f, 1, 0));
    a->aero->setWingControl(4, 0.0f);  // the new normal, undeflected
    flight.frame(0.01f);
    const float expected = 1.2f * 8100 * 12 * 4 * 0.06f / std::sqrt(1.0036f) / (1000 * 9.81f);
    EXPECT_NEAR(a->gLoad, expected, 0.01f);
    EXPECT_GT(a->gLoad, 2.8f);
}

// Each control turns the aircraft the way the controls are signed: negative elevator raises the
// nose, positive aileron rolls right, positive rudder swings the nose right.
TEST_F(AircraftTest, ControlSurfacesTurnTheAircraft) {
    struct Case {
        const char* name;
        float elevator, rudder, aileron;
        float (Entity::*rate)() const;
        float sign;
    };
    const Case cases[] = {
        {"elevator up", -20, 0, 0, &Entity::pitchRate, 1},
        {"elevator down", 20, 0, 0, &Entity::pitchRate, -1},
        {"aileron right", 0, 0, 20, &Entity::rollRate, 1},
        {"aileron left", 0, 0, -20, &Entity::rollRate, -1},
        {"rudder right", 0, 20, 0, &Entity::yawRate, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft* a = flight.plane();
        a->setPosition({0, 500, 0});
        a->setSpeed(90);
        a->aero->setControls(c.elevator, c.rudder, -c.aileron, c.aileron);
        for (int i = 0; i < 16; ++i) flight.frame(1.0f / 64.0f);
        EXPECT_GT(((*a).*c.rate)() * c.sign, 0.05f);
        a->markDestroyed();
    }
}

TEST_F(AircraftTest, UpdateRunsThePilotFirstAndTheEngine) {
    struct CountingPilot : Pilot {
        void update(float) override { ++updates; }
        bool announcedGoingDown() const override { return false; }
        int updates = 0;
    };
    setPilotFactory([](Aircraft&) { return std::make_unique<CountingPilot>(); });
    Aircraft* a = flight.plane();
    setPilotFactory(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->ai, nullptr);
    a->engine->targetThrottle = 1.0f;
    const float simulated = flight.frame(0.125f);
    EXPECT_EQ(static_cast<CountingPilot*>(a->ai.get())->updates, 1);
    // The engine opens at a fifth of full throttle per simulated second.
    EXPECT_FLOAT_EQ(a->engine->throttle, 0.2f * simulated);
}

TEST_F(AircraftTest, HandlesNameTheLastAircraftAndForgetRemovedOnes) {
    Aircraft* a = flight.plane();
    Aircraft* b = flight.plane();
    a->setHandle("red1");
    b->setHandle("red1");
    a->setHandle("lead");
    EXPECT_EQ(aircraftByHandle().at("red1"), b);
    // A kill command removes an aircraft in the middle of a level.
    const int bId = b->id;
    b->alive = false;
    testing::CaptureStdout out;
    Entity::removeDead();
    EXPECT_EQ(out.take(), "Removed aircraft Testplane [" + std::to_string(bId) + "]\r\n");
    EXPECT_EQ(aircraftByHandle().count("red1"), 0u);
    EXPECT_EQ(aircraftByHandle().at("lead"), a);
    EXPECT_EQ(allAircraft(), std::vector<Aircraft*>{a});
    EXPECT_EQ(aircraftList(), std::vector<Aircraft*>{a});
}

TEST_F(AircraftTest, AircraftOfOneTypeShareTheirMeshsCollisionData) {
    AircraftResource& type = flight.resource(testing::testPlaneText(), "shared");
    Aircraft* a = createAircraft(type);
    Aircraft* b = createAircraft(type);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->geom, nullptr);
    EXPECT_EQ(dGeomTriMeshGetData(a->geom->id), type.mesh->sharedTriMeshData());
    EXPECT_EQ(dGeomTriMeshGetData(b->geom->id), type.mesh->sharedTriMeshData());
    // Removing one leaves the other's data in place: a ray down through the survivor still
    // meets its 8 m long box.
    a->alive = false;
    testing::CaptureStdout quiet;
    Entity::removeDead();
    quiet.take();
    EXPECT_EQ(dGeomTriMeshGetData(b->geom->id), type.mesh->sharedTriMeshData());
    std::unique_ptr<Geom> ray = Geom::ray(nullptr, 10);
    ray->setRay({0, 5, 3.5f}, {0, -5, 3.5f});
    dContactGeom contact;
    EXPECT_EQ(dCollide(ray->id, b->geom->id, 1, &contact, sizeof contact), 1);
    EXPECT_NEAR(contact.pos[1], 1.0, 1e-4);
}

TEST_F(AircraftTest, RemovedAircraftDisposesItsRendererOnce) {
    int disposals = 0;
    struct CountingRenderer : Renderer {
        CountingRenderer(Entity& owner, int& n) : Renderer(owner), n(n) {}
        void dispose() override { ++n; }
        int& n;
    };
    setAircraftRendererFactory(
        [&disposals](Aircraft& a) { return std::make_unique<CountingRenderer>(a, disposals); });
    Aircraft* killed = flight.plane();
    Aircraft* shotDown = flight.plane();
    setAircraftRendererFactory(nullptr);
    ASSERT_NE(killed->renderer, nullptr);
    EXPECT_EQ(killed->aircraftRenderer(), nullptr);  // not an aircraft renderer
    shotDown->markDestroyed();
    EXPECT_EQ(disposals, 1);
    testing::CaptureStdout quiet;
    Entity::killAll();
    Entity::removeDead();
    quiet.take();
    EXPECT_EQ(disposals, 2);
    EXPECT_TRUE(allAircraft().empty());
}

TEST_F(AircraftTest, LevelClearRemovesEveryAircraft) {
    for (int i = 0; i < 3; ++i) flight.plane();
    flight.plane()->markDestroyed();
    testing::CaptureStdout quiet;
    Entity::killAll();
    Entity::removeDead();
    quiet.take();
    EXPECT_TRUE(allAircraft().empty());
    EXPECT_TRUE(liveAircraft().empty());
    EXPECT_EQ(destroyedAircraft().size(), 1u);
    clearAircraftRecords();
    EXPECT_TRUE(destroyedAircraft().empty());
    EXPECT_TRUE(Entity::entityRegistry().empty());
}

}  // namespace
}  // namespace zelmora
