// What a dog fight costs: 16 and 64 aircraft in a free-for-all under their computer pilots, each
// frame the physics steps (wing forces, thrust, bullets, collisions, the solver), every entity's
// update (pilots, engines, guns, bullets, damage), the collision-avoidance sweep and the removal
// of the dead. Reported as simulated seconds per wall-clock second. No window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "benchmarkMain.h"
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
    explicit Battle(int count) {
        seedRandom(1);
        world = std::make_unique<World>(0.01f);
        resetMessengers();
        installPilots();
        world->attach(std::make_unique<AvoidanceSpace>());
        inbox = newMessenger();
        mesh = std::make_unique<Mesh>("bench_fighter", testing::fighterObj());
        for (int faction : {1, 2}) {
            types[faction - 1].key = "fighter";
            readAircraftResource(types[faction - 1], testing::fighterText(faction));
            types[faction - 1].mesh = mesh.get();
        }
        for (int i = 0; i < count; ++i) {
            const float angle = 2.0f * pi * static_cast<float>(i) / static_cast<float>(count);
            const vector p{1500.0f * std::cos(angle), 1000.0f + 20.0f * static_cast<float>(i % 5),
                           1500.0f * std::sin(angle)};
            Aircraft* a = createAircraft(types[i % 2]);
            a->setPosition(p);
            a->setOrientation(vector(0, 1000, 0) - p, {0, 1, 0});
            a->setSpeed(90);
            a->engine->throttle = a->engine->targetThrottle = 0.5f;
            AI& pilot = *pilotOf(*a);
            pilot.attack();
            pilot.setTarget(0);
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
        for (const Announcement& a : inbox->drain()) hits += a.message == "bullet_hit";
    }

    std::unique_ptr<World> world;
    std::unique_ptr<Mesh> mesh;
    AircraftResource types[2];
    std::shared_ptr<Messenger> inbox;
    int hits = 0;
};

// Each iteration is a fresh battle of 20 simulated seconds.
void BM_FreeForAll(benchmark::State& state) {
    constexpr int frames = 64 * 20;
    double simulated = 0;
    size_t survivors = 0;
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) battle->frame();
        simulated += frames * frameTime;
        state.PauseTiming();
        survivors += liveAircraft().size();
        hits += battle->hits;
        battle.reset();
        state.ResumeTiming();
    }
    state.counters["aircraft"] = static_cast<double>(state.range(0));
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["alive_after_20s"] =
        static_cast<double>(survivors) / static_cast<double>(state.iterations());
    state.counters["hits_in_20s"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FreeForAll)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::runBenchmarks(argc, argv); }
