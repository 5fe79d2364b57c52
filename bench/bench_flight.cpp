// What flying costs: one 0.01 s physics step (every aircraft's wing forces, thrust and load
// factor, the collision pass and ODE's quick-step) with 1, 16 and 64 aircraft in the air, and
// one frame's update of the same aircraft. No window.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cmath>
#include <memory>
#include <vector>

#include "benchmarkMain.h"
#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/resources.h"
#include "framework/entity.h"
#include "framework/globals.h"
#include "framework/mesh.h"
#include "framework/physics.h"

namespace zelmora {
namespace {

// A 6 x 2 x 8 m box, wound outward.
const char* const boxMesh =
    "o main\n"
    "v -3 -1 -4\nv 3 -1 -4\nv -3 1 -4\nv 3 1 -4\nv -3 -1 4\nv 3 -1 4\nv -3 1 4\nv 3 1 4\n"
    "vn 0 1 0\n"
    "f 1//1 3//1 4//1 2//1\nf 5//1 6//1 8//1 7//1\nf 1//1 2//1 6//1 5//1\n"
    "f 3//1 7//1 8//1 4//1\nf 1//1 5//1 7//1 3//1\nf 2//1 4//1 8//1 6//1\n";

// A five-wing jet trimmed for level flight at 90 m/s.
const char* const planeText =
    "name Benchplane\n"
    "mass (0 0 0) 1000 6 2 8\n"
    "radius 5\n"
    "max_thrust 20000\n"
    "wing (4 0 0) (0 1 0) 2 0.01\n"
    "wing (4 0 0) (0 0 1) 1 0.01\n"
    "wing (0 0 3) (0 1 0) 1 0.01\n"
    "wing (0 0 -3) (0 1 0) 1 0.01\n"
    "wing (0 0 0) (0.021 1 0) 12 0\n";

class Sky {
public:
    explicit Sky(int count) {
        world = std::make_unique<World>(0.01f);
        mesh = std::make_unique<Mesh>("bench_box", boxMesh);
        resource.key = "benchplane";
        readAircraftResource(resource, planeText);
        resource.mesh = mesh.get();
        for (int i = 0; i < count; ++i) planes.push_back(createAircraft(resource));
        place();
    }

    // A grid 100 m apart at 1000 m, each at cruise with the thrust that holds it there.
    void place() {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(planes.size()))));
        for (size_t i = 0; i < planes.size(); ++i) {
            Aircraft* a = planes[i];
            a->setOrientation({-1, 0, 0}, {0, 1, 0});
            a->setPosition({100.0f * static_cast<float>(i % side), 1000, 100.0f * static_cast<float>(i / side)});
            a->setSpeed(90);
            dBodySetAngularVel(a->body, 0, 0, 0);
            a->aero->computeForces();
            a->engine->throttle = a->engine->targetThrottle = a->aero->totalDrag / resource.maxThrust;
            a->engine->update(0, a->core);
        }
    }

    std::unique_ptr<Mesh> mesh;  // outlives the world, whose aircraft fly with it
    std::unique_ptr<World> world;
    AircraftResource resource;
    std::vector<Aircraft*> planes;
};

void BM_PhysicsStep(benchmark::State& state) {
    Sky sky(static_cast<int>(state.range(0)));
    int steps = 0;
    for (auto _ : state) {
        sky.world->physics->step(0.01f, physicsStepAircraft);
        // Back to the start every 10 simulated seconds, so that every run measures flight.
        if (++steps % 1000 == 0) {
            state.PauseTiming();
            sky.place();
            state.ResumeTiming();
        }
    }
    state.counters["aircraft"] = static_cast<double>(state.range(0));
    state.counters["per_aircraft"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The flight model's own share of a step: wing forces, thrust and load factor, without the
// collision pass and the solver.
void BM_AircraftForces(benchmark::State& state) {
    Sky sky(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        physicsStepAircraft(0.01f);
        state.PauseTiming();
        for (Aircraft* a : sky.planes) {
            dBodySetForce(a->body, 0, 0, 0);
            dBodySetTorque(a->body, 0, 0, 0);
        }
        state.ResumeTiming();
    }
    state.counters["aircraft"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AircraftForces)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// One frame's part of flying: pilots (none here), engines, gas bags and damage.
void BM_FrameUpdate(benchmark::State& state) {
    Sky sky(static_cast<int>(state.range(0)));
    for (auto _ : state) Entity::updateAll(1.0f / 64.0f);
    state.counters["aircraft"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::runBenchmarks(argc, argv); }
