#include "presentation/soundManagers.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flight/aero.h"
#include "flight/engine.h"
#include "flight/flight_world.h"
#include "framework/camera.h"
#include "flight/rockets.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/rocketRenderer.h"
#include "support/testSounds.h"

namespace zelmora {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(WindLaw, GainAndPitchFollowTheDrag) {
    struct Case {
        float drag;
        bool followed;
        float gain, pitch;
    };
    for (Case c : {Case{50000, false, 0.8f, 1.43333f}, Case{50000, true, 0.4f, 1.43333f},
                   Case{0, false, 0, 0.6f}, Case{12500, false, 0.4f, 0.80833f},
                   Case{100000, false, 1.13137f, 1.75f}, Case{69000, false, 0.93981f, 1.75f},
                   // A broken drag is silence, never a gain OpenAL refuses.
                   Case{nan32, false, 0, 0.6f}, Case{inf, false, 0, 0.6f}, Case{-10, false, 0, 0.59983f}}) {
        SCOPED_TRACE(c.drag);
        EXPECT_NEAR(windGainTarget(c.drag, c.followed), c.gain, 1e-4f);
        EXPECT_NEAR(windPitchTarget(c.drag), c.pitch, 1e-4f);
    }
}

TEST(WindLaw, RisesAtOnceAndDiesAwaySmoothly) {
    struct Case {
        float current, target, dt, next;
    };
    for (Case c : {Case{0.8f, 0, 0.01f, 0.76f}, Case{0.2f, 0.5f, 0.01f, 0.5f}, Case{0.5f, 0.5f, 0.01f, 0.5f},
                   // Paused: a louder wind holds.
                   Case{0.8f, 0, 0, 0.8f},
                   // A long frame silences it instead of turning it negative.
                   Case{0.8f, 0, 0.5f, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " dt " << c.dt);
        EXPECT_NEAR(windFollow(c.current, c.target, c.dt), c.next, 1e-6f);
    }
}

TEST(EngineLaw, GainFollowsTheThrottleQuieterWhenFollowed) {
    struct Case {
        float throttle;
        bool followed;
        float gain;
    };
    for (Case c : {Case{1, true, 0.4f}, Case{1, false, 1}, Case{0.5f, false, 0.5f}, Case{1.2f, false, 1.2f},
                   Case{nan32, false, 0}, Case{inf, true, 0}, Case{-0.1f, false, 0}}) {
        SCOPED_TRACE(c.throttle);
        EXPECT_FLOAT_EQ(engineGainTarget(c.throttle, c.followed), c.gain);
    }
}

TEST(EngineLaw, SwellsOverAFifthOfASecondAndCutsAtOnce) {
    float gain = 0;
    int updates = 0;
    while (gain < 0.4f - 1e-6f && updates < 100) {
        gain = engineGainStep(gain, 0.4f, 0.01f);
        ++updates;
    }
    EXPECT_EQ(updates, 8);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_FLOAT_EQ(engineGainStep(1, 0.2f, 0.01f), 0.2f);
    EXPECT_FLOAT_EQ(engineGainStep(0.1f, 1, 0), 0.1f);  // paused: a quieter engine holds
}

TEST(EngineLaw, PitchByThePropellerOrTheJetLawNeverBelowTheLowest) {
    struct Case {
        bool propeller;
        float throttle, speedFraction, jitter, pitch;
    };
    for (Case c : {Case{true, 1, 0.5f, 1, 1.125f}, Case{false, 1, 0.5f, 1, 2.7f}, Case{false, 1, 0.5f, 1.04f, 2.808f},
                   Case{true, 0, 0, 0.95f, 0.76f}, Case{false, 0, 0, 1, 0.5f},
                   // A jet or a rocket falling tail first.
                   Case{false, 0, -1, 1, lowestSoundPitch}, Case{false, 1, -3, 1, lowestSoundPitch},
                   Case{false, nan32, 0.5f, 1, 1}, Case{false, 1, nan32, 1, 2.2f}, Case{true, 1, inf, 1, 1.1f}}) {
        SCOPED_TRACE(::testing::Message() << c.propeller << " " << c.throttle << " " << c.speedFraction);
        EXPECT_NEAR(enginePitch(c.propeller, c.throttle, c.speedFraction, c.jitter), c.pitch, 1e-5f);
    }
}

TEST(SoundCone, FrontFadesWithSpeed) {
    struct Case {
        float speedFraction, wind, windFollowed, engine;
    };
    for (Case c : {Case{0, 1, 1, 1}, Case{0.5f, 0.5f, 0.5f, 0.5f}, Case{0.6f, 0.4f, 0.4f, 0.4f},
                   Case{0.8f, 0.2f, 0.4f, 0.2f}, Case{1, 0.2f, 0.4f, 0.05f}, Case{2, 0.2f, 0.4f, 0.05f},
                   Case{-1, 1, 1, 1}, Case{nan32, 1, 1, 1}}) {
        SCOPED_TRACE(c.speedFraction);
        EXPECT_NEAR(windConeOuterGain(c.speedFraction, false), c.wind, 1e-6f);
        EXPECT_NEAR(windConeOuterGain(c.speedFraction, true), c.windFollowed, 1e-6f);
        EXPECT_NEAR(engineConeOuterGain(c.speedFraction), c.engine, 1e-6f);
    }
}

// The sources on OpenAL Soft's null output, over a flying test plane.
class AircraftSounds : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("sound/wind_whistle.wav", testing::wavFile(0.5f));
        dir.write("sound/jet2.wav", testing::wavFile(0.5f));
        initSound(true);
        ASSERT_TRUE(soundDeviceOpen());
        plane = flight.plane();
        plane->setPosition(place);
    }
    void TearDown() override { shutdownSound(); }

    static float alFloat(const SoundSource& s, ALenum what) {
        ALfloat v = -1;
        alGetSourcef(s.source, what, &v);
        return v;
    }
    static vector alVector(const SoundSource& s, ALenum what) {
        ALfloat x = 0, y = 0, z = 0;
        alGetSource3f(s.source, what, &x, &y, &z);
        return {x, y, z};
    }
    void expectAt(const SoundSource& s, vector p) {
        const vector at = alVector(s, AL_POSITION);
        EXPECT_NEAR(at.x, p.x, 1e-3f);
        EXPECT_NEAR(at.y, p.y, 1e-3f);
        EXPECT_NEAR(at.z, p.z, 1e-3f);
    }

    testing::ScopedEnvironment nullOutput{"ALSOFT_DRIVERS", "null"};
    testing::TempDir dir;
    testing::FlightWorld flight;
    Camera camera;
    Aircraft* plane = nullptr;
    const vector place{1200, 400, -300};
};

TEST_F(AircraftSounds, StartSilentAtTheirOwnerAndLoop) {
    auto wind = addSound<WindSound>("wind_whistle", *plane, *plane->aero).lock();
    auto engine = addSound<EngineSound>("jet2", *plane, *plane->engine).lock();
    for (SoundSource* s : {static_cast<SoundSource*>(wind.get()), static_cast<SoundSource*>(engine.get())}) {
        ASSERT_NE(s->source, 0u);
        EXPECT_EQ(alFloat(*s, AL_GAIN), 0);
        expectAt(*s, place);
        EXPECT_EQ(s->state(), AL_PLAYING);
        EXPECT_TRUE(s->looping);
        EXPECT_TRUE(s->ownVelocity);
    }
    EXPECT_FLOAT_EQ(alFloat(*wind, AL_ROLLOFF_FACTOR), 1.5f);
    EXPECT_FLOAT_EQ(alFloat(*wind, AL_REFERENCE_DISTANCE), 30);
    EXPECT_FLOAT_EQ(alFloat(*wind, AL_CONE_OUTER_ANGLE), 160);
    EXPECT_FLOAT_EQ(alFloat(*wind, AL_CONE_OUTER_GAIN), 0.2f);
    EXPECT_FLOAT_EQ(alFloat(*engine, AL_ROLLOFF_FACTOR), 0.4f);
    EXPECT_FLOAT_EQ(alFloat(*engine, AL_REFERENCE_DISTANCE), 70);
    EXPECT_FLOAT_EQ(alFloat(*engine, AL_CONE_INNER_ANGLE), 70);
    EXPECT_FLOAT_EQ(alFloat(*engine, AL_CONE_OUTER_ANGLE), 120);
    EXPECT_GE(engine->pitchJitter, 0.95f);
    EXPECT_LT(engine->pitchJitter, 1.05f);
}

TEST_F(AircraftSounds, MadeWhilePausedWaitForTheGame) {
    pauseSounds();
    auto engine = addSound<EngineSound>("jet2", *plane, *plane->engine).lock();
    EXPECT_EQ(engine->state(), AL_INITIAL);
    resumeSounds();
    EXPECT_EQ(engine->state(), AL_PLAYING);
}

TEST_F(AircraftSounds, FollowTheirOwnerAndItsEngine) {
    auto wind = addSound<WindSound>("wind_whistle", *plane, *plane->aero).lock();
    auto engine = addSound<EngineSound>("jet2", *plane, *plane->engine).lock();
    plane->engine->throttle = 1;
    plane->aero->totalDrag = 50000;
    const vector moved = place + vector(-50, 10, 0);
    plane->setPosition(moved);
    camera.followedId = plane->id;
    for (int i = 0; i < 10; ++i) updateSounds(camera, 0.01f, false);
    EXPECT_FLOAT_EQ(engine->gain, 0.4f);
    EXPECT_NEAR(alFloat(*engine, AL_GAIN), 0.4f, 1e-6f);
    EXPECT_NEAR(engine->pitch, (0.5f + 1.7f) * engine->pitchJitter, 1e-4f);
    EXPECT_FLOAT_EQ(wind->gain, 0.4f);
    EXPECT_NEAR(wind->pitch, 1.43333f, 1e-4f);
    expectAt(*wind, moved);
    expectAt(*engine, moved);
    // The tail is local +X, whichever way the aircraft faces.
    const vector tail = plane->localToWorldDir({1, 0, 0});
    const vector facing = alVector(*engine, AL_DIRECTION);
    EXPECT_NEAR(dot(tail, facing), 1, 1e-4f);

    // The camera elsewhere: the engine's full throttle is heard in full.
    camera.followedId = 0;
    for (int i = 0; i < 20; ++i) updateSounds(camera, 0.01f, false);
    EXPECT_FLOAT_EQ(engine->gain, 1);
    EXPECT_FLOAT_EQ(wind->gain, 0.8f);
}

TEST_F(AircraftSounds, StayWhereTheirOwnerWasOnceItIsGone) {
    auto engine = addSound<EngineSound>("jet2", *plane, *plane->engine).lock();
    plane->engine->throttle = 1;
    updateSounds(camera, 0.01f, false);
    const float gain = engine->gain;
    plane->active = false;  // no longer resolves
    plane->setPosition({0, 0, 0});
    for (int i = 0; i < 5; ++i) updateSounds(camera, 0.01f, false);
    EXPECT_EQ(engine->gain, gain);
    expectAt(*engine, place);
}

TEST_F(AircraftSounds, TheRendererStopsThemWhenItsAircraftGoesEitherWay) {
    for (bool disposeFirst : {true, false}) {
        SCOPED_TRACE(disposeFirst);
        removeAllSounds();
        updateSounds(camera, 0.01f, false);
        auto renderer = createAircraftRenderer(*plane);
        ASSERT_EQ(renderer->sounds.size(), 2u);
        EXPECT_EQ(liveSoundCount(), 2u);
        auto wind = renderer->sounds[0].lock();
        ASSERT_TRUE(dynamic_cast<WindSound*>(wind.get()));
        ASSERT_TRUE(dynamic_cast<EngineSound*>(renderer->sounds[1].lock().get()));
        if (disposeFirst) renderer->dispose();
        renderer.reset();
        EXPECT_TRUE(wind->delayedStop);
        // The stop travels to the listener at the origin, some 1300 units away.
        wind.reset();
        for (int i = 0; i < 250 && liveSoundCount() > 0; ++i) updateSounds(camera, 0.01f, false);
        EXPECT_EQ(liveSoundCount(), 0u);
    }
}

TEST_F(AircraftSounds, ARocketSoundsItsMotorUntilItsRendererGoes) {
    Rocket* rocket = createRocket(flight.resource(testing::testPlaneText(), "rocket"));
    ASSERT_NE(rocket, nullptr);
    rocket->setPosition(place);
    auto renderer = createRocketRenderer(*rocket);
    ASSERT_EQ(renderer->sounds.size(), 1u);
    auto motor = std::dynamic_pointer_cast<EngineSound>(renderer->sounds[0].lock());
    ASSERT_TRUE(motor);
    EXPECT_EQ(motor->ownerId, rocket->id);
    rocket->engine->throttle = 1;
    for (int i = 0; i < 30; ++i) updateSounds(camera, 0.01f, false);
    EXPECT_FLOAT_EQ(motor->gain, 1);
    expectAt(*motor, place);
    renderer.reset();
    EXPECT_TRUE(motor->delayedStop);
}

}  // namespace
}  // namespace zelmora
