// What a frame of the 3-D scene costs: 1 and 16 of the game's own aircraft (its meshes and its
// "aircraft" program, from the run directory) in view of a 1280 x 800 window, over three islands
// with the sky, the cloud sea, the speckles and a lightning storm round them, each frame the
// scene's update, its draw and the buffer swap. Needs a display (the test runner's Xvfb, or
// any other); without one it reports why and measures nothing.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "benchmarkMain.h"
#include "flight/aircraft.h"
#include "flight/engine.h"
#include "flight/island.h"
#include "flight/resources.h"
#include "framework/camera.h"
#include "framework/entity.h"
#include "framework/game.h"
#include "framework/globals.h"
#include "framework/physics.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "presentation/aircraftRenderer.h"
#include "presentation/islandRenderer.h"
#include "presentation/lightning.h"
#include "presentation/panoramicRenderer.h"
#include "presentation/scene.h"

namespace zelmora {
namespace {

// Opened once for the program: SDL keeps one window.
bool openWindow(Screen& window, std::string& why) {
    static bool opened = false;
    static std::string failure;
    static Screen screen;
    if (!opened && failure.empty()) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure = std::string("no display: ") + SDL_GetError();
        } else {
            try {
                screen.set(1280, 800, 0.0f);
                screen.openWindow("Zelmora scene bench", false);
                checkExtensions();
                opened = true;
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
    }
    why = failure;
    window = screen;
    return opened;
}

const char* const types[] = {"yak", "meteor", "vampire", "sukhoi", "bomber", "tupolev", "york", "airliner"};

// As high as the dogfights fly, well above the cloud sea.
constexpr float altitude = 1200;

class Flight {
public:
    explicit Flight(int count) {
        world = std::make_unique<World>(0.01f);
        initResourceCache();
        installAircraftRenderer();
        installIslandRenderer();
        scene.create(game);
        // The islands below and beyond the fight, and a storm ten times as busy as the default.
        createIsland("island_large", {0, altitude - 400, -1600});
        createIsland("island_medium", {-900, altitude - 150, -900});
        createIsland("island_rock", {500, altitude - 120, -600});
        setStormRate(40);
        // A grid of aircraft 22 m apart, 45 to 105 m ahead of the camera, all in view and
        // filling much of it, as a dogfight seen from close by.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int i = 0; i < count; ++i) {
            const AircraftResource* resource = getAircraftResource(types[i % std::size(types)]);
            if (!resource) continue;
            Aircraft* a = createAircraft(*resource);
            if (!a) continue;
            const float column = static_cast<float>(i % side) - (side - 1) / 2.0f;
            const float row = static_cast<float>(i / side);
            a->setOrientation({-0.7f, 0, -0.7f}, {0, 1, 0});
            a->setPosition({22 * column, altitude + 9 * row - 22, -45 - 20 * row});
            a->engine->throttle = 0.5f;  // blurred propeller discs
            ++made;
        }
        camera->position = {0, altitude + 20, 0};
        camera->lookAlong({0, -0.25f, -1});
        scene.camera = camera;
    }
    std::unique_ptr<World> world;
    Game game;
    Scene scene;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
    int made = 0;
};

// 600 frames of the scene, each the scene's update, `drawFrame` (straight into the window or
// through the post-processing pass) and the buffer swap, with the 99th percentile of their times.
template <class DrawFrame>
void measureFrames(benchmark::State& state, DrawFrame drawFrame) {
    Screen screen;
    std::string why;
    if (!openWindow(screen, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    Flight flight(static_cast<int>(state.range(0)));
    if (flight.made != state.range(0)) {
        state.SkipWithError("the aircraft files or meshes are missing from the run directory");
        return;
    }
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        flight.scene.update(1.0f / 60.0f, nullptr);
        drawFrame(flight, screen);
        SDL_GL_SwapBuffers();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    glFinish();
    state.counters["aircraft"] = static_cast<double>(flight.made);
    // The slow frames a player notices: the 99th percentile of the frame times.
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
}

void BM_SceneFrame(benchmark::State& state) {
    measureFrames(state, [](Flight& flight, const Screen& screen) { flight.scene.draw(screen, nullptr); });
}
BENCHMARK(BM_SceneFrame)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(600);

// The same through the post-processing pass: the scene into the off-screen image, then the
// image onto the window through the "post" program.
void BM_SceneFramePostProcessed(benchmark::State& state) {
    std::unique_ptr<PanoramicRenderer> post;
    measureFrames(state, [&post](Flight& flight, const Screen& screen) {
        if (!post) post = std::make_unique<PanoramicRenderer>(screen);
        post->render([&](const Screen& image) { flight.scene.draw(image, nullptr); }, *flight.scene.camera, 0);
        useNoShader();
    });
    if (post) post->release();
}
BENCHMARK(BM_SceneFramePostProcessed)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::runBenchmarks(argc, argv); }
