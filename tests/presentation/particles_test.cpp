// The particle pool and the emitters without a window: ageing, fading, the overwrite rule, and
// rates that must neither flood the pool nor spin.
#include "presentation/particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/damage.h"
#include "flight/flight_world.h"
#include "presentation/particleEmitter.h"

namespace zelmora {
namespace {

using testing::FlightWorld;

// The slot a lone particle went to in a pool that was empty.
int32_t usedSlot(const ParticlePool& pool) {
    for (int32_t i = 0; i < pool.count; ++i)
        if (pool.fade(i) != 0) return i;
    return -1;
}

int32_t usedSlots(const ParticlePool& pool) {
    int32_t n = 0;
    for (int32_t i = 0; i < pool.count; ++i) n += pool.fade(i) != 0;
    return n;
}

TEST(ParticlePool, FadeStartDecidesHowLongAParticleStaysOpaque) {
    struct Case {
        float fadeStart, birthFade;
    };
    for (Case c : {Case{0.65f, 2.857143f}, Case{0, 1}, Case{-0.5f, 1}, Case{1, 1000}, Case{3, 1000},
                   Case{NAN, 1}}) {
        SCOPED_TRACE(c.fadeStart);
        EXPECT_NEAR(particleBirthFade(c.fadeStart), c.birthFade, c.birthFade * 1e-4f);
    }
}

TEST(ParticlePool, AParticleGrowsFadesAndMovesLinearlyOverItsLife) {
    FlightWorld flight;
    ParticlePool& pool = particlePool();
    pool.init(50);
    pool.add({.position = {1, 2, 3}, .velocity = {10, 0, 0}, .life = 0.35f, .startSize = 0.3f, .endSize = 1.0f});
    const int32_t i = usedSlot(pool);
    ASSERT_GE(i, 0);
    EXPECT_NEAR(pool.fade(i), 2.857f, 1e-3f);
    // The fade value passes 1 at 65 % of the life and 0 at its end; the size grows evenly.
    pool.update(0.65f * 0.35f);
    EXPECT_NEAR(pool.fade(i), 1, 1e-4f);
    pool.update(0.35f * 0.35f);
    EXPECT_NEAR(pool.fade(i), 0, 1e-4f);
    EXPECT_NEAR(pool.size(i), 1.0f, 1e-4f);
    // Drag takes 5 % of the speed in a tenth of a second.
    const vector before = pool.velocity(i);
    pool.update(0.1f);
    EXPECT_NEAR(pool.velocity(i).x, before.x * 0.95f, 1e-4f);
    EXPECT_LT(pool.fade(i), 0) << "a spent particle keeps its slot with a negative fade value";
}

TEST(ParticlePool, APausedFrameChangesNothing) {
    FlightWorld flight;
    ParticlePool& pool = particlePool();
    pool.add({.position = {1, 2, 3}, .velocity = {10, 0, 0}});
    const std::vector<float> positions = pool.positions, params = pool.params;
    pool.update(0);
    EXPECT_EQ(pool.positions, positions);
    EXPECT_EQ(pool.params, params);
}

TEST(ParticlePool, ALifeOfZeroOrLessOrNaNGivesFiniteRates) {
    FlightWorld flight;
    for (float life : {0.0f, -1.0f, NAN}) {
        SCOPED_TRACE(life);
        ParticlePool& pool = particlePool();
        pool.init(4);
        pool.add({.position = {0, 0, 0}, .velocity = {0, 0, 0}, .life = life, .endSize = 2});
        pool.update(0.01f);
        for (float v : pool.params) EXPECT_TRUE(std::isfinite(v));
        for (float v : pool.rates) EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(pool.fade(usedSlot(pool)), 0) << "gone at once";
    }
}

TEST(ParticlePool, MoreParticlesThanSlotsOverwriteWithoutGrowing) {
    FlightWorld flight;
    ParticlePool& pool = particlePool();
    pool.init(3);
    for (int i = 0; i < 10; ++i) pool.add({.position = {float(i), 0, 0}, .velocity = {0, 0, 0}});
    EXPECT_EQ(pool.count, 3);
    EXPECT_EQ(pool.positions.size(), 9u);
    EXPECT_EQ(pool.params.size(), 9u);
    EXPECT_EQ(usedSlots(pool), 3);
}

TEST(ParticlePool, ALevelClearEmptiesThePoolAndNothingIsLeftToSee) {
    FlightWorld flight;
    ParticlePool& pool = particlePool();
    EXPECT_EQ(pool.count, particlePoolSize);
    EXPECT_FALSE(pool.anyLive());
    pool.add({.position = {0, 0, 0}, .velocity = {0, 0, 0}, .life = 0.5f});
    EXPECT_TRUE(pool.anyLive());
    pool.update(0.25f);
    EXPECT_TRUE(pool.anyLive());
    pool.update(0.26f);
    EXPECT_FALSE(pool.anyLive());
    pool.add({.position = {0, 0, 0}, .velocity = {0, 0, 0}});
    flight.world->clear();
    EXPECT_EQ(usedSlots(particlePool()), 0);
    EXPECT_EQ(particlePool().count, particlePoolSize);
}

TEST(ParticleEmitter, EmitsAtItsRateFromTheFirstFrame) {
    FlightWorld flight;
    particlePool().init(100000);
    ParticleEmitter emitter({5, 6, 7}, 10, 0);
    emitter.update(1.0f / 64);
    EXPECT_EQ(usedSlots(particlePool()), 1) << "the first update emits at once";
    for (int i = 0; i < 127; ++i) emitter.update(1.0f / 64);
    // Two seconds at 10 a second, one more for the start.
    EXPECT_NEAR(usedSlots(particlePool()), 21, 1);
}

TEST(ParticleEmitter, RatesThatAreNotPositiveStaySilentAndHugeOnesDoNotFlood) {
    FlightWorld flight;
    struct Case {
        float rate;
        float dt;
        int32_t most;
    };
    for (Case c : {Case{0, 1, 0}, Case{-5, 1, 0}, Case{NAN, 1, 0}, Case{INFINITY, 0.02f, 0},
                   Case{1e30f, 0.02f, maximumEmissionsPerUpdate}, Case{10, 1000, maximumEmissionsPerUpdate}}) {
        SCOPED_TRACE(c.rate);
        particlePool().init(20000);
        ParticleEmitter emitter({0, 0, 0}, c.rate, 0);
        emitter.update(c.dt);
        EXPECT_LE(usedSlots(particlePool()), c.most);
        if (c.most > 0) {
            EXPECT_GT(usedSlots(particlePool()), 0);
        }
        EXPECT_TRUE(std::isfinite(emitter.timer));
        // The next ordinary frame emits as an ordinary frame does.
        particlePool().init(20000);
        emitter.update(0.01f);
        EXPECT_LE(usedSlots(particlePool()), c.most);
    }
}

TEST(ParticleEmitter, HealthSourceStartsSmokingBelowSevenTenths) {
    struct Case {
        float health, rate;
    };
    for (Case c : {Case{1, 0}, Case{0.71f, 0}, Case{0.7f, 20}, Case{0.69f, 20}, Case{0.5f, 30}, Case{0, 60},
                   Case{-1, 60}, Case{NAN, 0}}) {
        SCOPED_TRACE(c.health);
        EXPECT_FLOAT_EQ(smokeRate(c.health), c.rate);
    }

    FlightWorld flight;
    Component part({1, 2, 3}, 10, 1);
    ParticleEmitter emitter({0, 0, 0}, 20, 0);
    emitter.healthSource = &part;
    emitter.timer = -0.3f;
    part.health = 0.71f;
    emitter.update(0.1f);
    EXPECT_FLOAT_EQ(emitter.timer, -0.3f) << "a sound component does not even run the timer";
    part.health = 0.5f;
    emitter.update(0.4f);
    EXPECT_FLOAT_EQ(emitter.interval, 1.0f / 30);
    EXPECT_EQ(emitter.offset, vector(1, 2, 3));

    ParticleEmitter never({0, 0, 0}, 0, 0);
    never.healthSource = &part;
    part.health = 0;
    particlePool().init(100);
    never.update(1);
    EXPECT_EQ(usedSlots(particlePool()), 0) << "made silent, silent for good";
}

TEST(ParticleEmitter, FollowsItsOwnerAndFallsBackToAWorldPointWithoutOne) {
    FlightWorld flight;
    Aircraft* a = flight.plane();
    a->setPosition({100, 50, 0});
    a->setVelocity({-40, 0, 0});
    ParticleEmitter onBoard({0, 0, 2}, 1, a->id);
    onBoard.spread = 0;
    particlePool().init(1);
    onBoard.update(0.01f);
    EXPECT_NEAR(length(particlePool().position(0) - a->localToWorld({0, 0, 2})), 0, 1e-3f);
    EXPECT_NEAR(length(particlePool().velocity(0) - a->localPointVelocity({0, 0, 2})), 0, 1e-3f);

    ParticleEmitter orphan({7, 8, 9}, 1, 987654);
    orphan.velocity = {0, 15, 0};
    orphan.spread = 0;
    orphan.update(0.01f);
    EXPECT_EQ(particlePool().position(0), vector(7, 8, 9));
    EXPECT_EQ(particlePool().velocity(0), vector(0, 15, 0));
}

}  // namespace
}  // namespace zelmora
