// The flight check of the aircraft types: what a type's `performance` line claims is what the
// flight model does with it. Each type flies level for minutes at full and at three-quarter
// throttle and must settle within 10 % of its top and cruise speeds; each type with wheels
// takes off from the big island, where its free-flight script sets it down. No window.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "flight/aero.h"
#include "flight/controls.h"
#include "flight/engine.h"
#include "flight/flight_world.h"
#include "flight/island.h"
#include "flight/turret.h"
#include "flight/undercarriage.h"
#include "framework/entity.h"
#include "pilots/ai.h"

namespace zelmora {
namespace {

// The throttle at which a type's cruise speed is given.
constexpr float cruiseThrottle = 0.75f;
constexpr float frameTime = 1.0f / 50;

class FlightCheck : public ::testing::Test, public testing::FlightWorld {
protected:
    Aircraft* spawn(const std::string& key) {
        testing::CaptureStdout quiet;
        installPilots();
        AircraftResource* r = getAircraftResource(key);
        if (!r) return nullptr;
        return createAircraft(*r);
    }

    struct Level {
        float speed = 0;     // m/s
        float elevator = 0;  // the control value, negative pulling
    };
    // Flies level and returns the means of the last 20 s.
    Level levelFlight(const std::string& key, float throttle, float startSpeed) {
        Aircraft* a = spawn(key);
        EXPECT_NE(a, nullptr);
        if (!a) return {};
        const float altitude = 1500;
        a->setPosition({0, altitude, 0});
        a->setOrientation({-1, 0, 0}, {0, 1, 0});
        a->setSpeed(startSpeed);
        a->engine->throttle = throttle;
        if (!pilotOf(*a)) {
            ADD_FAILURE() << "no computer pilot";
            return {};
        }
        pilotOf(*a)->simpleAutopilot(0, altitude, throttle, true);
        double sum = 0;
        double elevator = 0;
        int samples = 0;
        const float duration = 240, measured = 20;
        for (float t = 0; t < duration; t += frameTime) {
            frame(frameTime);
            if (t > duration - measured) {
                sum += a->forwardSpeed();
                elevator += currentControls(*a).elevator;
                ++samples;
                EXPECT_NEAR(a->position().y, altitude, 60) << "not level at " << t << " s";
            }
        }
        return {static_cast<float>(sum / samples), static_cast<float>(elevator / samples)};
    }
    float levelSpeed(const std::string& key, float throttle, float startSpeed) {
        return levelFlight(key, throttle, startSpeed).speed;
    }
    void clearAircraft() {
        testing::CaptureStdout quiet;
        world->clear();
    }
};

const char* const planes[] = {"meteor", "vampire", "york", "sukhoi", "yak", "tupolev", "airliner", "bomber"};

TEST_F(FlightCheck, EveryTypeReachesItsTopAndCruiseSpeeds) {
    std::vector<const char*> types(std::begin(planes), std::end(planes));
    types.push_back("airship");
    for (const char* key : types) {
        SCOPED_TRACE(key);
        AircraftResource* r = getAircraftResource(key);
        ASSERT_NE(r, nullptr);
        const float top = levelSpeed(key, 1.0f, r->cruiseSpeed);
        EXPECT_NEAR(top, r->topSpeed, 0.1f * r->topSpeed) << "full throttle";
        const float cruise = levelSpeed(key, cruiseThrottle, r->cruiseSpeed);
        EXPECT_NEAR(cruise, r->cruiseSpeed, 0.1f * r->cruiseSpeed) << "cruise throttle";
        clearAircraft();
    }
}

TEST_F(FlightCheck, EveryPlaneIsTrimmedNearItsCruiseSpeed) {
    // The computer pilots' laws assume a type that flies level at cruise with the stick near
    // the middle: one trimmed far nose-up turns their fine aiming the wrong way and makes their
    // climb holds drift. The full travel is 50 either way.
    for (const char* key : planes) {
        SCOPED_TRACE(key);
        AircraftResource* r = getAircraftResource(key);
        ASSERT_NE(r, nullptr);
        const float elevator = levelFlight(key, cruiseThrottle, r->cruiseSpeed).elevator;
        EXPECT_LT(std::fabs(elevator), 5.0f) << "elevator in level flight at cruise";
        clearAircraft();
    }
}

vector vectorWords(const std::vector<std::string>& w, size_t first) {
    return {std::stof(w.at(first).substr(1)), std::stof(w.at(first + 1)), std::stof(w.at(first + 2))};
}

// Where a free-flight script sets its type down and which way it points it.
struct Start {
    std::string key;
    vector ground{650, 0.05f, 0};
    vector direction{-1, 0, 0};
};

Start scriptedStart(const std::string& script) {
    Start start;
    for (const auto& w : testing::readWords(testing::runDir() / "scripts" / (script + ".txt"))) {
        if (w[0] == "spawn") start.key = w.at(1);
        if (w[0] == "ground") start.ground = vectorWords(w, 1);
        if (w[0] == "direction") start.direction = vectorWords(w, 1);
    }
    return start;
}

TEST_F(FlightCheck, EveryTypeWithWheelsTakesOffFromTheRunwayIsland) {
    // The island where the world script puts it; the free-flight types where their scripts
    // set them down, the others at the runway's east end.
    Island* island = nullptr;
    for (const auto& w : testing::readWords(testing::runDir() / "scripts" / "world.txt")) {
        if (w[0] == "island" && w.at(1) == "island_large" && !island) {
            testing::CaptureStdout quiet;
            island = createIsland("island_large", vectorWords(w, 2));
        }
    }
    ASSERT_NE(island, nullptr);
    ASSERT_EQ(island->position().x, 0.0f) << "the runway checks below assume the island at the origin";
    std::vector<Start> starts;
    for (const char* label : {"Meteor", "Vampire", "York", "Sukhoi", "Yak", "Tupolev"}) {
        starts.push_back(scriptedStart(std::string(label) + "flight"));
    }
    starts.push_back({"airliner"});
    starts.push_back({"bomber"});
    for (const Start& start : starts) {
        SCOPED_TRACE(start.key);
        Aircraft* a = spawn(start.key);
        ASSERT_NE(a, nullptr);
        a->setOrientation(start.direction, {0, 1, 0});
        a->undercarriage->placeOnGround(start.ground);
        a->undercarriage->brakesOn();
        for (float t = 0; t < 2; t += frameTime) frame(frameTime);  // settles on its wheels
        const float rest = a->position().y;
        a->undercarriage->brakesOff();
        a->engine->targetThrottle = 1;
        ASSERT_NE(pilotOf(*a), nullptr);
        pilotOf(*a)->simpleAutopilot(0, 300, 1, true);
        vector liftOff{};  // where the wheels left the island, NaN until then
        vector heading{};  // and which way the nose pointed then
        for (float t = 0; t < 90 && a->position().y < 200; t += frameTime) {
            frame(frameTime);
            if (!isFinite(liftOff) && a->position().y > rest + 15) {
                liftOff = a->position();
                heading = a->horizontalForward();
            }
        }
        ASSERT_TRUE(isFinite(liftOff)) << "never left the ground";
        // The computer pilot has no rudder on the runway: a little drift off its 40 m is
        // fine, but not into the trees 150 m out, nor a swing (a ground loop), nor a roll
        // longer than the runway (to x = -700).
        EXPECT_LT(std::abs(liftOff.z), 60) << "drifted far off the runway";
        EXPECT_GT(dot(heading, {-1, 0, 0}), std::cos(toRadians(15))) << "swung off the runway's heading";
        EXPECT_GT(liftOff.x, -700) << "ran past the end of the runway";
        EXPECT_GT(a->position().y, 150) << "did not climb away";
        EXPECT_GT(a->core->health, 0.9f) << "hurt on the way";
        testing::CaptureStdout quiet;
        a->alive = false;
        Entity::removeDead();
    }
}

TEST_F(FlightCheck, AnAirshipWhoseCoreIsDeadSinks) {
    // Its bags lift a little less than its weight: with the engines dead it must go down,
    // or a beaten airship would hang in the sky for ever, never counted as destroyed.
    Aircraft* a = spawn("airship");
    ASSERT_NE(a, nullptr);
    a->setPosition({0, 600, 0});
    a->core->health = 0;
    for (float t = 0; t < 120; t += frameTime) frame(frameTime);
    EXPECT_LT(a->velocity().y, -1.0f);
    EXPECT_LT(a->position().y, 450.0f);
}

}  // namespace
}  // namespace zelmora
