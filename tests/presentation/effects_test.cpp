// The effect queues without a window: what each request leaves behind (flames, smoke, dust), in
// what numbers, and nothing for an entity that is gone; the exhaust glows' flicker; the tracer
// and spark geometry.
#include "presentation/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/flight_world.h"
#include "framework/mesh.h"
#include "framework/camera.h"
#include "framework/sound.h"
#include "support/testSounds.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/bulletRenderer.h"
#include "presentation/explosionRenderer.h"
#include "presentation/particles.h"
#include "presentation/scene.h"

namespace zelmora {
namespace {

using testing::CaptureStdout;
using testing::FlightWorld;

std::vector<int32_t> usedSlots(const ParticlePool& pool) {
    std::vector<int32_t> used;
    for (int32_t i = 0; i < pool.count; ++i)
        if (pool.fade(i) != 0) used.push_back(i);
    return used;
}

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        seedPresentationRandom(7);
        aircraft = flight.plane();
        aircraft->setPosition({0, 100, 0});
        aircraft->setVelocity({-90, 0, 0});
        // Big enough that the few particles of a request land in slots of their own.
        particlePool().init(1 << 20);
    }

    FlightWorld flight;
    Aircraft* aircraft = nullptr;
};

TEST_F(Effects, EveryShotShowsOneFlameForOneFrameAndTenPuffsOfSmoke) {
    cannonFireQueue().push_back({aircraft->id, 0, {-3, 0, 2}, {-1, 0, 0}});
    cannonFireQueue().push_back({aircraft->id, 1, {-3, 0, -2}, {-1, 0, 0}});
    processEffectQueues();
    EXPECT_TRUE(cannonFireQueue().empty());
    ASSERT_EQ(flameQueue().size(), 2u);
    EXPECT_EQ(flameQueue()[0].entityId, aircraft->id);
    EXPECT_EQ(flameQueue()[1].offset, vector(-3, 0, -2));
    EXPECT_EQ(usedSlots(particlePool()).size(), 20u);
    // Smoke starts a tenth of a metre ahead of the muzzle, carried with the aircraft.
    const vector start = aircraft->localToWorld({-3.1f, 0, 2});
    int32_t atFirstMuzzle = 0;
    for (int32_t i : usedSlots(particlePool())) {
        if (length(particlePool().position(i) - start) < 1e-3f) {
            ++atFirstMuzzle;
            EXPECT_LT(particlePool().velocity(i).x, -80);
        }
    }
    EXPECT_EQ(atFirstMuzzle, 10);

    expireFlames(0);
    EXPECT_EQ(flameQueue().size(), 2u) << "a pause keeps the last flames on screen";
    expireFlames(0.01f);
    EXPECT_TRUE(flameQueue().empty());
}

TEST_F(Effects, RequestsOfAnEntityThatIsGoneLeaveNothing) {
    const int32_t id = aircraft->id;
    aircraft->alive = false;
    flight.world->removeDead();
    cannonFireQueue().push_back({id, 0, {-3, 0, 2}, {-1, 0, 0}});
    rocketExhaustQueue().push_back({id, {0, -1, 2}});
    CaptureStdout out;
    processEffectQueues();
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(flameQueue().empty());
    EXPECT_TRUE(usedSlots(particlePool()).empty());
    EXPECT_TRUE(cannonFireQueue().empty());
    EXPECT_TRUE(rocketExhaustQueue().empty());
}

TEST_F(Effects, ARocketLaunchPuffsFifteenParticlesThatStartSmallAndGrow) {
    rocketExhaustQueue().push_back({aircraft->id, {0, -1, 2}});
    processEffectQueues();
    const auto used = usedSlots(particlePool());
    ASSERT_EQ(used.size(), 15u);
    for (int32_t i : used) {
        // r in [0, 0.15): start size 0.3 - 2r in (0, 0.3], fade from 30 % of the life down.
        EXPECT_GT(particlePool().size(i), 0);
        EXPECT_LE(particlePool().size(i), 0.3f + 1e-6f);
        EXPECT_GE(particlePool().fade(i), 1);
        EXPECT_LE(particlePool().fade(i), 1 / 0.7f + 1e-4f);
    }
}

TEST_F(Effects, DustSlidesAlongTheSurfaceSizedByTheContact) {
    struct Case {
        float strength, size, alpha, life;
    };
    for (Case c : {Case{2, 0.8f, 0.4f, 0.9667f}, Case{0.5f, 0.5f, 0.25f, 0.4667f}, Case{0.1f, 0.2f, 0.1f, 0.3333f}}) {
        SCOPED_TRACE(c.strength);
        particlePool().init(1 << 20);
        dustPuffQueue().push_back({{5, 0, 5}, {10, -30, 0}, c.strength, {0, 1, 0}, 0});
        processEffectQueues();
        const auto used = usedSlots(particlePool());
        ASSERT_EQ(used.size(), 3u);
        for (int32_t i : used) {
            const ParticlePool& pool = particlePool();
            EXPECT_FLOAT_EQ(pool.size(i), c.size);
            EXPECT_FLOAT_EQ(pool.colours[4 * size_t(i) + 3], c.alpha);
            // Fade start 0.4: the fade value sinks 1 / 0.6 over the life.
            EXPECT_NEAR(pool.rates[3 * size_t(i) + 1], -(1 / 0.6f) / c.life, 1e-3f);
            // Nothing of the -30 into the ground: at most the random 2 up or down.
            EXPECT_LE(std::abs(pool.velocity(i).y), 2.0f);
        }
    }
}

TEST_F(Effects, AnExplosionRequestIsHeardNotSeen) {
    explosionQueue().push_back({{0, 0, 0}, true});
    processEffectQueues();
    EXPECT_TRUE(explosionQueue().empty());
    EXPECT_TRUE(usedSlots(particlePool()).empty());
}

TEST_F(Effects, ExhaustGlowFlickersWithTheThrottleAndHoldsWhilePaused) {
    Exhaust glow({3, 0, 0});
    aircraft->engine->throttle = 0;
    glow.update(0.01f, *aircraft);
    EXPECT_EQ(glow.length, 0) << "no glow at zero throttle";
    aircraft->engine->throttle = 1;
    for (int i = 0; i < 50; ++i) {
        glow.update(0.01f, *aircraft);
        EXPECT_GE(glow.length, 1);
        EXPECT_LT(glow.length, 1.2f);
        EXPECT_GE(glow.width, 0.9f);
        EXPECT_LT(glow.width, 1.1f);
        EXPECT_GE(glow.alpha, 0.23f);
        EXPECT_LT(glow.alpha, 0.33f);
    }
    const Exhaust before = glow;
    glow.update(0.0005f, *aircraft);
    EXPECT_EQ(glow.length, before.length);
    EXPECT_EQ(glow.alpha, before.alpha);
}

TEST_F(Effects, ABadlyHitAircraftSmokesFromItsComponentsAndItsHoles) {
    AircraftRenderer renderer(*aircraft);
    ASSERT_EQ(renderer.emitters.size(), aircraft->components->size());
    Camera camera;
    renderer.update(0.1f, camera);
    EXPECT_TRUE(usedSlots(particlePool()).empty()) << "sound components do not smoke";
    (*aircraft->components)[0].health = 0;
    renderer.update(0.1f, camera);
    // 60 a second from the start of the frame: the first at once, then one every 1/60 s.
    EXPECT_NEAR(double(usedSlots(particlePool()).size()), 7, 1);

    renderer.addDamageEmitter({0, 0, 0});
    ASSERT_EQ(renderer.emitters.size(), aircraft->components->size() + 1);
    EXPECT_EQ(renderer.emitters.back()->velocity, vector(0, 15, 0)) << "a hit on the long axis has no outward";
    renderer.addDamageEmitter({2, 3, 4});
    EXPECT_EQ(renderer.emitters.back()->velocity, vector(0, 9, 12));
    renderer.dispose();
    EXPECT_TRUE(renderer.emitters.empty());
    renderer.addDamageEmitter({2, 3, 4});
    EXPECT_TRUE(renderer.emitters.empty()) << "no new holes once the aircraft is gone";
}

TEST_F(Effects, AMissingFlameMeshIsReportedOnceNotEveryFrame) {
    testing::TempDir empty;  // no meshes here
    std::string log;
    {
        CaptureStdout out;
        for (int frame = 0; frame < 5; ++frame) {
            addFlame(*aircraft, {-3, 0, 2});
            drawFlames();
            expireFlames(0.01f);
        }
        log = out.take();
    }
    size_t reports = 0;
    for (size_t at = log.find("flame"); at != std::string::npos; at = log.find("flame", at + 1)) ++reports;
    EXPECT_GE(reports, 1u) << "the loader says what is missing";
    EXPECT_LE(reports, 2u) << "once, not every frame: " << log;
}

TEST_F(Effects, ASceneResetDropsTheLevelsParticlesFlamesAndRequests) {
    addParticle({.position = {0, 0, 0}, .velocity = {0, 0, 0}});
    addFlame(*aircraft, {0, 0, 0});
    cannonFireQueue().push_back({aircraft->id, 0, {-3, 0, 2}, {-1, 0, 0}});
    Scene scene;
    scene.reset();
    EXPECT_TRUE(usedSlots(particlePool()).empty());
    EXPECT_EQ(particlePool().count, particlePoolSize);
    EXPECT_TRUE(flameQueue().empty());
    EXPECT_TRUE(cannonFireQueue().empty());
}

struct BurstCase {
    int guns;
    size_t mostSources;  // four shots heard at once of each gun, and no more one-shots than may play
};

TEST(GunSounds, ALongBurstOfManyGunsHoldsABoundedNumberOfOpenAlSources) {
    testing::ScopedEnvironment nullOutput{"ALSOFT_DRIVERS", "null"};
    testing::TempDir dir;
    for (const char* name : {"gun1", "gun2", "gun3"}) dir.write(std::string("sound/") + name + ".wav", testing::wavFile(0.42f));
    dir.write("sound/long.wav", testing::wavFile(5.0f));
    for (const BurstCase c : {BurstCase{8, 32}, BurstCase{32, maxPlayingOneShots}}) {
        SCOPED_TRACE(c.guns);
        initSound(true);
        ASSERT_TRUE(soundDeviceOpen());
        FlightWorld flight;
        std::vector<Aircraft*> planes;
        for (int i = 0; i < c.guns; ++i) {
            planes.push_back(flight.plane());
            planes.back()->setPosition({2000 + 5.0f * float(i), 1000, 0});
        }
        Camera camera;
        size_t most = 0;
        // Five seconds of fast guns, each firing every third frame of 1/64 s, heard from 2 km.
        for (int frame = 0; frame < 320; ++frame) {
            if (frame % 3 == 0)
                for (Aircraft* plane : planes) cannonFireQueue().push_back({plane->id, 0, {-3, 0, 1}, {-1, 0, 0}});
            processEffectQueues();
            updateSounds(camera, 1.0f / 64, false);
            most = std::max(most, openAlSourceCount());
        }
        EXPECT_EQ(most, c.mostSources);
        // The engines of an aircraft that comes along now are heard.
        EXPECT_NE(playSound("long", true).lock()->source, 0u);
        shutdownSound();
    }
}

// Every sound a fight plays is read when the level starts, not at its first shot or blast.
TEST(EffectSounds, ALevelsFirstShotAndBlastReadNoFile) {
    testing::ScopedEnvironment nullOutput{"ALSOFT_DRIVERS", "null"};
    testing::TempDir dir;
    for (const char* name : {"gun1", "gun2", "gun3", "79658_pendulaxon_grenade_1", "79659_pendulaxon_grenade_2",
                             "79660_pendulaxon_grenade_3", "79661_pendulaxon_grenade_4", "79662_pendulaxon_grenade_5",
                             "87529__Wexlarmond4_01448_distant_big_explosion_2"})
        dir.write(std::string("sound/") + name + ".wav", testing::wavFile(0.2f));
    initSound(true);
    ASSERT_TRUE(soundDeviceOpen());
    FlightWorld flight;
    Aircraft* plane = flight.plane();
    Scene scene;
    {
        CaptureStdout quiet;
        scene.reset();
    }
    CaptureStdout out;
    for (int i = 0; i < 20; ++i) {
        cannonFireQueue().push_back({plane->id, 0, {-3, 0, 1}, {-1, 0, 0}});
        explosionQueue().push_back({{0, 1000, 0}, i % 2 == 0});
        processEffectQueues();
    }
    const std::string log = out.take();
    EXPECT_EQ(log.find("Loaded sound"), std::string::npos) << log;
    EXPECT_EQ(log.find("Problem loading sound"), std::string::npos) << log;
    shutdownSound();
}

TEST(ExhaustMesh, OnlyCornersPastHalfFadeOut) {
    CaptureStdout quiet;
    Mesh mesh("", "o main\nv 0 0 0\nv 0.5 1 0\nv 0.51 0 1\nv 1 1 1\nvn 0 1 0\nf 1//1 2//1 3//1\nf 2//1 3//1 4//1\n");
    fadeExhaustTail(mesh);
    ASSERT_EQ(mesh.triangleColours.size(), 24u);
    const float alphas[6] = {1, 1, 0, 1, 0, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(mesh.triangleColours[4 * i + 3], alphas[i]) << i;
}

TEST(BulletTracers, RunFromJustAheadOfTheBulletToHalfItsLengthBehind) {
    FlightWorld flight;
    Bullet* friendly = createBullet(0, 80);
    friendly->setPosition({10, 0, 0});
    Bullet* enemy = createBullet(0, 40);
    enemy->setEnemyColours();
    enemy->setPosition({0, 5, 0});
    updateBulletGeometry(bullets());
    const BulletGeometry& g = bulletGeometry();
    ASSERT_EQ(g.count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        const bool isFriendly = g.vertices[6 * size_t(i) + 1] == 0;
        const vector head = fromArray(&g.vertices[6 * size_t(i)]), tail = fromArray(&g.vertices[6 * size_t(i) + 3]);
        EXPECT_EQ(head, isFriendly ? vector(8, 0, 0) : vector(-1, 5, 0));
        EXPECT_EQ(tail, isFriendly ? vector(50, 0, 0) : vector(20, 5, 0));
        EXPECT_FLOAT_EQ(g.colours[8 * size_t(i) + 1], isFriendly ? 1 : 0.4f);
        EXPECT_FLOAT_EQ(g.colours[8 * size_t(i) + 5], isFriendly ? 1 : 0.4f);
    }
    // Fewer bullets: the arrays keep their length; none: nothing is drawn.
    enemy->alive = false;
    flight.world->removeDead();
    updateBulletGeometry(bullets());
    EXPECT_EQ(bulletGeometry().count, 1);
    EXPECT_EQ(bulletGeometry().vertices.size(), 12u);
    EXPECT_EQ(bulletGeometry().colours.size(), 16u);
    flight.world->clear();
    EXPECT_EQ(bulletGeometry().count, 0) << "a level clear drops the old level's tracers";
}

TEST(ExplosionSparks, FiftySparksInsideTheUnitSphereInTwoColourSets) {
    seedPresentationRandom(3);
    initExplosionGeometry();
    initExplosionGeometry();
    const SparkGeometry& g = sparkGeometry();
    ASSERT_EQ(g.vertices.size(), 6u * sparkCount) << "made anew, not appended";
    ASSERT_EQ(g.colours.size(), 8u * sparkCount);
    ASSERT_EQ(g.wreckColours.size(), 8u * sparkCount);
    for (size_t i = 0; i < size_t(sparkCount); ++i) {
        const vector outer = fromArray(&g.vertices[6 * i]), inner = fromArray(&g.vertices[6 * i + 3]);
        EXPECT_LT(length(outer), 1);
        EXPECT_EQ(inner, outer * 0.2f);
        const float* light = &g.colours[8 * i];
        const float* wreck = &g.wreckColours[8 * i];
        EXPECT_GE(light[0], 0.7f);
        EXPECT_LT(light[0], 1);
        EXPECT_EQ(light[1], light[0]);
        EXPECT_GE(light[3], 0.6f);
        EXPECT_FLOAT_EQ(wreck[0], 0.4f * light[0]);
        EXPECT_EQ(wreck[3], light[3]);
        EXPECT_EQ(std::vector<float>(light + 4, light + 8), (std::vector<float>{0.7f, 0.5f, 0.5f, 0}));
        EXPECT_EQ(std::vector<float>(wreck + 4, wreck + 8), (std::vector<float>{0.2f, 0, 0, 0}));
    }
}

TEST(ExplosionSparks, GrowToTheRadiusAndFadeOverTheDuration) {
    struct Case {
        float age, duration, scale, alpha;
    };
    for (Case c : {Case{0, 2.5f, 0, 1}, Case{1.25f, 2.5f, 5, 0.5f}, Case{2.5f, 2.5f, 10, 0},
                   Case{2.6f, 2.5f, 10, 0}, Case{0.5f, 0, 10, 0}}) {
        SCOPED_TRACE(c.age);
        const SparkLook look = sparkLook(c.age, c.duration, 10);
        EXPECT_FLOAT_EQ(look.scale, c.scale);
        EXPECT_FLOAT_EQ(look.alpha, c.alpha);
    }
}

}  // namespace
}  // namespace zelmora
