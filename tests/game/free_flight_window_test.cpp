// A Meteor's free flight flown from its runway as a player flies it: the game runs whole, in a
// real window, and the test's hand gives it only what a player's hand gives it. The mouse moves
// (through the input module's mouse source, since events pushed into the window library's
// queue never move its mouse state), the wheel turns and keys go down and up (pushed events).
// What the hand does next it decides from what the game shows, read from the game's own state.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/damage.h"
#include "flight/resources.h"
#include "flight/undercarriage.h"
#include "framework/entity.h"
#include "framework/input.h"
#include "framework/messenger.h"
#include "framework/utils.h"
#include "game/flightStates.h"
#include "game/main.h"
#include "game/menuStates.h"
#include "game/zelmora.h"
#include "pilots/ai.h"
#include "pilots/player.h"
#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora {
namespace {

constexpr float pi = 3.14159265f;
constexpr float degrees = pi / 180;
// A frame of the hand and of the game, seconds: exact in binary, and a hand's pace.
constexpr float frameSeconds = 1.0f / 16;
constexpr uint64_t frameMicroseconds = 62500;

// The mouse the game reads, moved by the hand between frames.
MouseReading handMouse;

// Presses and releases as the window library queues them.
void pushKey(SDLKey key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushWheel(uint8_t button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    SDL_PushEvent(&event);
}
void pushWheelUp() { pushWheel(SDL_BUTTON_WHEELUP); }
void pushWheelDown() { pushWheel(SDL_BUTTON_WHEELDOWN); }

// What the pilot reads off the aircraft: its attitude and motion.
struct Attitude {
    float height, climbRate, speed, heading, pitch, bank, pitchRate, rollRate;
};

Attitude attitudeOf(const Aircraft& a) {
    const vector f = a.forward();
    const vector up = a.localToWorldDir({0, 1, 0});
    const vector right = cross(f, up);
    const vector v = a.velocity();
    return {a.position().y, v.y, length(v), heading(f), elevation(f), std::asin(clamp(-right.y, -1.0f, 1.0f)),
            a.pitchRate(), a.rollRate()};
}

// The smallest turn from heading `from` to heading `to`, radians, positive to the right.
float turnTo(float from, float to) {
    float d = to - from;
    while (d > pi) d -= 2 * pi;
    while (d < -pi) d += 2 * pi;
    return d;
}

// The hand on the mouse: moves it so that the elevator and ailerons come where the pilot wants
// them. The game's mouse flying then moves them (the elevator by 0.15 per pixel of forward and
// back, the ailerons by 0.3 per pixel sideways, re-centring on their own).
class Hand {
public:
    explicit Hand(Aircraft& aircraft) : aircraft(aircraft) {}

    void setControls(float elevator, float aileron) {
        const float e = aircraft.aero->controls[0];
        const float a = aircraft.aero->controls[3];
        elevator = clamp(elevator, -50.0f, 50.0f);
        aileron = clamp(aileron, -20.0f, 20.0f);
        handMouse.dy = static_cast<int32_t>(std::lround((e - elevator) / 0.15f));
        const float recentring = clamp(aileron, -10.0f, 10.0f) * 3 * frameSeconds;
        handMouse.dx = static_cast<int32_t>(std::lround((aileron + recentring - a) / 0.3f));
    }

    // Holds the bank, and the climb rate: the elevator where the climb needs it (found over
    // time, as a pilot finds the trim), more for a climb too fast or a nose still rising.
    void fly(float bank, float climbRate) {
        const Attitude now = attitudeOf(aircraft);
        const float aileron = 40 * (bank - now.bank) - 8 * now.rollRate;
        const float climbError = now.climbRate - climbRate;
        trim = clamp(trim + frameSeconds * 0.1f * climbError, -30.0f, 10.0f);
        elevator = trim + 0.8f * climbError + 25 * now.pitchRate;
        setControls(elevator, aileron);
    }

    // Points the nose at a place: the error above the nose pulls, the error to the side banks.
    void aimAt(vector place) {
        const Attitude now = attitudeOf(aircraft);
        const vector f = aircraft.forward();
        const vector up = aircraft.localToWorldDir({0, 1, 0});
        const vector right = cross(f, up);
        const vector to = normalize(place - aircraft.position());
        const float above = dot(to, up), aside = dot(to, right);
        trim = clamp(trim - frameSeconds * 40 * above, -30.0f, 10.0f);
        elevator = trim - 150 * above + 25 * now.pitchRate;
        const float bank = clamp(4 * aside, -0.5f, 0.5f);
        setControls(elevator, 40 * (bank - now.bank) - 8 * now.rollRate);
    }

    Aircraft& aircraft;
    float elevator = 0;
    float trim = 0;
};

// Keeps the mouse source in place for the test and takes it away afterwards.
struct HandOnTheMouse {
    HandOnTheMouse() {
        handMouse = {};
        mouseSource = [] {
            MouseReading reading = handMouse;
            // Motion is what moved since the last reading.
            handMouse.dx = handMouse.dy = 0;
            return reading;
        };
    }
    ~HandOnTheMouse() { mouseSource = nullptr; }
};

void screenshot(const std::string& file) {
    const std::string path = (testing::runDir() / file).string();
    EXPECT_EQ(std::system(("import -window root -crop 640x400+0+0 +repage " + path).c_str()), 0);
}

struct Flown {
    bool started = false;
    float liftOffSpeed = 0;
    float startHeading = 0;
    float heightAfterClimb = 0;
    float turnedBy = 0;
    float heightAfterTurn = 0;
    float speedAfterTurn = 0;
    float secondsToHit = -1;
    bool targetHit = false;
    bool targetDamaged = false;
    bool gearUp = false;
    std::string failure;
};

TEST(FreeFlightWindow, AMeteorTakesOffClimbsTurnsAndHitsATargetAhead) {
    testing::TempDir dir;
    dir.write("settings.txt", "resolution 640 400\n");
    testing::linkDataTree(dir);
    HandOnTheMouse hand;
    Flown flown;
    {
        testing::CaptureStdout quiet;
        runGame([&](Zelmora& game, const Screen& screen) {
            FrameLoop loop(game, 0);
            uint64_t clock = 0;
            auto frames = [&](float seconds) {
                for (float t = 0; t < seconds; t += frameSeconds) runFrame(loop, screen, clock += frameMicroseconds);
            };
            // The free-flight menu, and the Meteor chosen on it: the game's own way into a flight.
            frames(0.5f);
            game.state->next = std::make_unique<FreeFlightMenuState>();
            frames(0.25f);
            dynamic_cast<FreeFlightMenuState&>(*game.state).chooseAircraft("Meteor");
            frames(1.5f);
            Aircraft* own = game.player->aircraft();
            if (typeid(*game.state) != typeid(FlightState) || !own) {
                flown.failure = "no flight";
                return;
            }
            flown.started = true;
            Hand pilot(*own);
            flown.startHeading = attitudeOf(*own).heading;
            // Full throttle by the wheel, twenty steps up; the brakes let go (b down and up).
            for (int i = 0; i < 20; ++i) pushWheelUp();
            pushKey(SDLK_b, true);
            pushKey(SDLK_b, false);
            frames(frameSeconds);
            // The take-off run, then a pull to lift off.
            float elapsed = 0;
            while (attitudeOf(*own).speed < 75 && elapsed < 40) {
                pilot.setControls(0, 0);
                frames(frameSeconds);
                elapsed += frameSeconds;
            }
            flown.liftOffSpeed = attitudeOf(*own).speed;
            pilot.trim = -12;
            for (elapsed = 0; attitudeOf(*own).height < 20 && elapsed < 20; elapsed += frameSeconds) {
                pilot.fly(0, 10);
                frames(frameSeconds);
            }
            // Gear up once clear of the runway, and the climb to 300 m.
            pushKey(SDLK_g, true);
            pushKey(SDLK_g, false);
            for (elapsed = 0; attitudeOf(*own).height < 290 && elapsed < 90; elapsed += frameSeconds) {
                pilot.fly(0, 25);
                frames(frameSeconds);
            }
            for (elapsed = 0; elapsed < 4; elapsed += frameSeconds) {
                pilot.fly(0, clamp(0.5f * (310 - attitudeOf(*own).height), -10.0f, 10.0f));
                frames(frameSeconds);
            }
            flown.gearUp = !own->undercarriage->lowered;
            flown.heightAfterClimb = attitudeOf(*own).height;
            // The turn about at half throttle (ten steps down): a 60 degree bank until the nose
            // points back along the runway, holding the height.
            for (int i = 0; i < 10; ++i) pushWheelDown();
            const float back = flown.startHeading + pi;
            for (elapsed = 0; elapsed < 90; elapsed += frameSeconds) {
                const Attitude now = attitudeOf(*own);
                const float left = turnTo(now.heading, back);
                if (std::abs(left) < 2 * degrees) break;
                pilot.fly(clamp(2.5f * left, -60 * degrees, 60 * degrees), clamp(0.5f * (310 - now.height), -10.0f, 10.0f));
                frames(frameSeconds);
            }
            for (elapsed = 0; elapsed < 3; elapsed += frameSeconds) {
                pilot.fly(0, clamp(0.5f * (310 - attitudeOf(*own).height), -10.0f, 10.0f));
                frames(frameSeconds);
            }
            const Attitude turned = attitudeOf(*own);
            flown.turnedBy = std::abs(turnTo(flown.startHeading, turned.heading));
            flown.heightAfterTurn = turned.height;
            flown.speedAfterTurn = turned.speed;
            // The outside view and the cockpit view (Space held) of the flight.
            screenshot("flight_outside.png");
            pushKey(SDLK_SPACE, true);
            frames(0.5f);
            screenshot("flight_cockpit.png");
            pushKey(SDLK_SPACE, false);
            frames(frameSeconds);

            // A target placed 250 m ahead, flying the same way on its autopilot.
            Aircraft* target = createAircraft(*getAircraftResource("meteor"));
            target->setOrientation(own->forward(), {0, 1, 0});
            target->setPosition(own->position() + 250 * own->forward());
            target->setVelocity(own->velocity() * 0.8f);
            target->faction = 2;
            if (AI* ai = pilotOf(*target)) ai->simpleAutopilot(0, target->position().y, 0.6f, true);
            const int32_t targetId = target->id;
            std::shared_ptr<Messenger> hits = newMessenger();
            // q selects it: the only other aircraft about.
            pushKey(SDLK_q, true);
            pushKey(SDLK_q, false);
            // Guns: left Ctrl held while the nose is on it; the gunsight view (Alt held) shows it.
            pushKey(SDLK_LALT, true);
            pushKey(SDLK_LCTRL, true);
            for (elapsed = 0; elapsed < 20 && !flown.targetHit; elapsed += frameSeconds) {
                Aircraft* aimed = Entity::getAs<Aircraft>(targetId);
                if (!aimed) break;
                pilot.aimAt(aimed->position() + 0.3f * aimed->velocity());
                frames(frameSeconds);
                for (const Announcement& a : hits->drain())
                    if (a.sourceId == targetId && a.message == "bullet_hit") flown.targetHit = true;
                if (flown.targetHit) flown.secondsToHit = elapsed;
            }
            screenshot("flight_hud.png");
            pushKey(SDLK_LCTRL, false);
            pushKey(SDLK_LALT, false);
            frames(frameSeconds);
            if (Aircraft* aimed = Entity::getAs<Aircraft>(targetId)) flown.targetDamaged = !aimed->components->intact();
            else flown.targetDamaged = true;
        });
    }
    ASSERT_TRUE(flown.started) << flown.failure;
    RecordProperty("lift_off_speed", std::to_string(flown.liftOffSpeed));
    RecordProperty("seconds_to_hit", std::to_string(flown.secondsToHit));
    RecordProperty("height_after_climb", std::to_string(flown.heightAfterClimb));
    RecordProperty("turned_degrees", std::to_string(flown.turnedBy / degrees));
    RecordProperty("height_after_turn", std::to_string(flown.heightAfterTurn));
    RecordProperty("speed_after_turn", std::to_string(flown.speedAfterTurn));
    EXPECT_GT(flown.liftOffSpeed, 70);
    EXPECT_TRUE(flown.gearUp);
    EXPECT_GE(flown.heightAfterClimb, 300);
    EXPECT_NEAR(flown.turnedBy, pi, 10 * degrees);
    EXPECT_NEAR(flown.heightAfterTurn, 300, 60);
    EXPECT_GT(flown.speedAfterTurn, 90);
    EXPECT_TRUE(flown.targetHit);
    EXPECT_TRUE(flown.targetDamaged);
}

}  // namespace
}  // namespace zelmora
