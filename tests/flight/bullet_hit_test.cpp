// Where a round strikes the game's own aircraft types: on the airframe, inside the round's box.
// The types and their meshes are read from the run directory.
#include <gtest/gtest.h>

#include <ode/ode.h>

#include <cmath>
#include <string>

#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/resources.h"
#include "flight_world.h"
#include "framework/physics.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A round's box as it lay against an aircraft in a duel, in that aircraft's model frame: its
// centre and the directions of its long (x) and first short (y) axes.
struct Strike {
    const char* type;
    vector centre, xAxis, yAxis;
};

// Strikes from the duels for which ODE's single deepest contact lay metres off the airframe, on
// the line of one of the box's long edges: the Sukhoi's left wing struck 16 m behind its tail,
// a Meteor's tailplane 21 m behind and 5 m above, a Yak's tail 18 m ahead of its nose.
const Strike strikes[] = {
    {"sukhoi", {-6.03403187f, -0.151862442f, -5.26453733f}, {0.993896484f, 0.0316122137f, 0.105690584f},
     {-0.0444911681f, 0.991555572f, 0.121811748f}},
    {"meteor", {-22.3949432f, -3.27559161f, -5.28329563f}, {0.974134684f, 0.197065905f, 0.11057397f},
     {-0.197810054f, 0.980230868f, -0.00430882769f}},
    {"meteor", {-1.39338851f, 1.71295536f, -2.49003744f}, {0.985637188f, 0.0904707238f, 0.142598853f},
     {-0.150825262f, 0.851428807f, 0.502315342f}},
    {"yak", {33.3451843f, 3.74266934f, -6.11093569f}, {0.986589968f, 0.122492909f, -0.107869044f},
     {0.162822887f, -0.784606516f, 0.598231852f}},
    {"yak", {37.7110634f, 2.73170543f, 1.9151994f}, {0.996722877f, 0.0439682677f, 0.067899026f},
     {-0.0765106902f, 0.784913361f, 0.614863515f}},
    {"yak", {39.1090317f, 3.0323801f, 6.31023979f}, {0.977041781f, 0.07455042f, 0.199578553f},
     {-0.152848318f, 0.897866189f, 0.412884563f}},
};

TEST(BulletHitTest, ARoundStrikesTheAirframeWhereItsBoxLies) {
    for (const Strike& s : strikes) {
        testing::FlightWorld flight;
        AircraftResource* r = nullptr;
        {
            testing::CaptureStdout quiet;
            r = getAircraftResource(s.type);
        }
        ASSERT_NE(r, nullptr) << s.type;
        Aircraft* a = createAircraft(*r);
        ASSERT_NE(a, nullptr) << s.type;
        a->gravityOff();
        a->setPosition({0, 1000, 0});
        a->setOrientation({-1, 0, 0}, {0, 1, 0});  // the model frame is the world's, moved up
        Bullet* b = createBullet(0, 80);
        const vector x = normalize(s.xAxis);
        const vector y = normalize(s.yAxis - x * dot(s.yAxis, x));
        const vector z = cross(x, y);
        const dMatrix3 rotation = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0};
        dBodySetRotation(b->body, rotation);
        b->setPosition(a->localToWorld(s.centre));
        bool hit = false;
        const vector c = a->worldToLocal(collisionPoint(*b, *a, hit));
        const std::string which = std::string(s.type) + " struck by a box centred at x " + std::to_string(s.centre.x);
        ASSERT_TRUE(hit) << which;
        EXPECT_LE(length(c), a->radius) << which << ": struck at " << c.x << " " << c.y << " " << c.z;
        // Inside the round's box, 80 m by 0.5 by 0.5, give or take a centimetre.
        const vector d = c - s.centre;
        EXPECT_LE(std::fabs(dot(d, x)), 40.01f) << which;
        EXPECT_LE(std::fabs(dot(d, y)), 0.26f) << which;
        EXPECT_LE(std::fabs(dot(d, z)), 0.26f) << which;
    }
}

}  // namespace
}  // namespace zelmora
