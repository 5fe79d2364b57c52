// What a dog fight costs: 16 and 64 aircraft in a battle under their computer pilots, flown on
// the pilots' test type and on the game's own fighters (Meteors and Vampires against Sukhois and
// Yaks), each frame the physics steps (wing forces, thrust, bullets, collisions, the solver),
// every entity's update (pilots, engines, guns, bullets, damage), the collision-avoidance sweep
// and the removal of the dead. Reported as simulated seconds per wall-clock second and per
// second of the thread's processor time, beside what the battle came to in its 120 s: hits,
// aircraft shot down and survivors. Each battle is flown five times, the same flight each time,
// and the median is reported: on a shared machine one flight's wall clock moves by a third
// with other people's work. No window; the game's types are read from the run directory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmarkMain.h"
#include "processorTime.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/resources.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/messenger.h"
#include "framework/physics.h"
#include "pilots/ai.h"
#include "pilots/avoidanceSpace.h"
#include "pilots/lowLevelAI.h"
// The fighter type of the pilots' tests.
#include "../tests/pilots/fighter.h"

namespace zelmora {
namespace {

constexpr float frameTime = 1.0f / 64.0f;

class Battle {
public:
    // `count` aircraft on a circle of 1.5 km at 1000 m, alternately of factions 1 and 2, all
    // heading for the centre and told to attack enemy planes of their own choosing.
    Battle(int count, bool gameTypes) {
        seedRandom(1);
        world = std::make_unique<World>(0.01f);
        resetMessengers();
        installPilots();
        world->attach(std::make_unique<AvoidanceSpace>());
        inbox = newMessenger();
        mesh = std::make_unique<Mesh>("bench_fighter", testing::fighterObj());
        for (int faction : {1, 2}) {
            testTypes[faction - 1].key = "fighter";
            readAircraftResource(testTypes[faction - 1], testing::fighterText(faction));
            testTypes[faction - 1].mesh = mesh.get();
        }
        for (int i = 0; i < count; ++i) {
            const int faction = 1 + i % 2;
            Aircraft* a = gameTypes ? gameFighter(faction, i / 2) : createAircraft(testTypes[faction - 1]);
            if (!a) throw std::runtime_error("no aircraft for the battle");
            const float angle = 2.0f * pi * static_cast<float>(i) / static_cast<float>(count);
            const vector p{1500.0f * std::cos(angle), 1000.0f + 20.0f * static_cast<float>(i % 5),
                           1500.0f * std::sin(angle)};
            a->faction = faction;
            a->setPosition(p);
            a->setOrientation(vector(0, 1000, 0) - p, {0, 1, 0});
            a->setSpeed(gameTypes ? a->resource->cruiseSpeed : 90.0f);
            a->engine->throttle = a->engine->targetThrottle = gameTypes ? 1.0f : 0.5f;
            AI& pilot = *pilotOf(*a);
            pilot.setTarget(0);
            pilot.attack();
            pilot.order = "choose_enemy_plane";
        }
    }
    ~Battle() {
        world.reset();
        resetMessengers();
    }

    // One frame as the game runs it.
    void frame() {
        world->simulate(frameTime);
        world->removeDead();
        for (const Announcement& a : inbox->drain()) {
            hits += a.message == "bullet_hit" || a.message == "rocket_hit";
            if (a.message == "damaged") damaged.insert(a.sourceId);
            shotDown += a.message == "destroyed" && damaged.count(a.sourceId);
        }
    }

    std::unique_ptr<World> world;
    std::unique_ptr<Mesh> mesh;
    AircraftResource testTypes[2];
    std::shared_ptr<Messenger> inbox;
    std::set<int> damaged;  // ids of aircraft hit at least once
    int hits = 0;
    int shotDown = 0;  // destroyed after being hit

private:
    // Meteors and Vampires for faction 1, Sukhois and Yaks for faction 2, by turns.
    static Aircraft* gameFighter(int faction, int n) {
        const char* ours[] = {"meteor", "vampire"};
        const char* theirs[] = {"sukhoi", "yak"};
        AircraftResource* r = getAircraftResource(faction == 1 ? ours[n % 2] : theirs[n % 2]);
        return r ? createAircraft(*r) : nullptr;
    }
};

// Each iteration is a fresh battle of 120 simulated seconds.
void BM_Battle(benchmark::State& state) {
    constexpr int frames = 64 * 120;
    double simulated = 0;
    double processorSeconds = 0;
    size_t survivors = 0;
    int hits = 0;
    int shotDown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(static_cast<int>(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        const double startedMs = processorMilliseconds(RUSAGE_THREAD);
        for (int i = 0; i < frames; ++i) battle->frame();
        processorSeconds += (processorMilliseconds(RUSAGE_THREAD) - startedMs) / 1000.0;
        simulated += frames * frameTime;
        state.PauseTiming();
        survivors += liveAircraft().size();
        hits += battle->hits;
        shotDown += battle->shotDown;
        battle.reset();
        state.ResumeTiming();
    }
    const auto perBattle = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.SetLabel(state.range(1) ? "the game's fighters" : "the test type");
    state.counters["aircraft"] = static_cast<double>(state.range(0));
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["sim_s_per_cpu_s"] = processorSeconds > 0 ? simulated / processorSeconds : 0;
    state.counters["hits"] = perBattle(hits);
    state.counters["shot_down"] = perBattle(shotDown);
    state.counters["survivors"] = perBattle(static_cast<double>(survivors));
}
BENCHMARK(BM_Battle)
    ->ArgNames({"aircraft", "game_types"})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({16, 1})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
    return zelmora::runBenchmarks(argc, argv, {{"BM_Battle/aircraft:64/game_types:1/iterations:1/repeats:5/real_time_median",
                                                "sim_s_per_wall_s", "simulation_speed",
                                                "%.1f x real time (median of five flights)"}});
}
