// What a frame of the real game costs at 1280 x 800: the game's own start-up, then a dogfight of
// sixteen fighters over the island chain, seen by the player's orbit camera from beside the
// fight, every pass of the scene on and post-processing on (every frame re-mapped through the
// pass); then the same with one aircraft alone. Each scene runs a fixed number of whole frames
// of the main loop (update, simulation, view, drawing, buffer swap) at a fixed pace of 60
// simulated frames a second, so that every run flies the same fight whatever its frames cost;
// each frame is timed on the wall clock. Needs a display (make bench starts a private one).
//
// Runs from the run directory; plays in a temporary copy of its data tree that adds a windowed
// "settings.txt" and the scenes' scripts. Keeps three screenshots of each scene in the run
// directory ("bench_dogfight_<aircraft>_<frame>.png") to show what was measured.
//
// "--passes" also times each pass of the view on its own: the renderer is made to finish before
// and after every pass (which costs the frame its overlap of drawing with the next pass's
// setup, so the headline figures of such a run read higher), and each pass's wall time and
// processor time, of all threads, is given a frame; a pass that holds others (the
// post-processing pass holds the scene) is given only its own share. "--counts" gives as well the pixels the renderer shaded in each pass, those that
// passed the depth test and the primitives it was sent, at the cost of slower passes.
// "--waits" times the passes as the frame draws them, without finishing the renderer round
// them: the driver sets up and bins every primitive on the game's thread and rasterises only at
// a flush, where the game's thread waits for its workers to finish (a backlog's finish, the
// post-processing pass's first draw from the scene's picture, the buffer swap), so a pass's
// wall time less its own thread's processor time is what the game waited for the renderer in
// it; the buffer swap is the rest's.
// "--unmapped" plays both scenes with post-processing off (the player's key for it), the
// picture copied onto the window as it was drawn.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "flight/aircraft.h"
#include "framework/camera.h"
#include "framework/gui.h"
#include "framework/log.h"
#include "framework/utils.h"
#include "game/main.h"
#include "game/zelmora.h"
#include "imagegen/image.h"
#include "options.h"
#include "playDirectory.h"
#include "processorTime.h"
#include "presentation/lightning.h"
#include "presentation/scene.h"
#include "presentation/view.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

constexpr int settleFrames = 60;
constexpr int defaultFrames = 600;
constexpr uint64_t microsecondsPerFrame = 1000000 / 60;

// Two lines abreast 700 m apart at 1200 m, heading for each other, every pilot told to attack;
// the player's aircraft flies in the middle of the eastern line on its own pilot. The orbit
// camera looks north across the fight from 160 m south of the player and a little above it.
std::string dogfightScript(int aircraft) {
    std::string text = "run world\n";
    const char* types[2][2] = {{"meteor", "vampire"}, {"sukhoi", "yak"}};
    const int perSide = std::max(aircraft / 2, 1);
    for (int n = 0; n < aircraft; ++n) {
        const int side = n < perSide ? 0 : 1;
        const int i = n % perSide;
        // The player's aircraft first, in the middle of its line.
        const int slot = i == 0 ? perSide / 2 : (i <= perSide / 2 ? i - 1 : i);
        const float x = side == 0 ? 350.0f : -350.0f;
        const float z = 40.0f * static_cast<float>(slot - perSide / 2);
        text += std::string("spawn ") + types[side][i % 2] + "\n";
        text += "faction " + toString(side + 1) + "\n";
        text += "position " + toString(vector{x, 1200.0f + 15.0f * static_cast<float>(slot % 3), z}) + "\n";
        text += std::string("direction ") + (side == 0 ? "(-1 0 0)" : "(1 0 0)") + "\n";
        text += "speed 150\npower 0.85\n";
        if (n == 0) text += "inhabit\ncamera (0 -0.2 -1) -6\n";
        if (aircraft > 1) text += "attack_planes\n";
    }
    return text;
}

// What the renderer did in a pass: the pixels it shaded, those of them that passed the depth
// test, and the triangles, lines and points sent to it (the last two where the renderer keeps
// pipeline statistics).
class PassCounts {
public:
    PassCounts() {
        if (!GLEW_ARB_occlusion_query) return;
        statistics = GLEW_ARB_pipeline_statistics_query;
        glGenQueriesARB(3, queries);
    }
    ~PassCounts() {
        if (GLEW_ARB_occlusion_query) glDeleteQueriesARB(3, queries);
    }
    PassCounts(const PassCounts&) = delete;
    PassCounts& operator=(const PassCounts&) = delete;
    [[nodiscard]] bool available() const { return queries[0] != 0; }
    void begin() {
        if (!available()) return;
        glBeginQueryARB(GL_SAMPLES_PASSED_ARB, queries[0]);
        if (!statistics) return;
        glBeginQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[1]);
        glBeginQueryARB(GL_CLIPPING_INPUT_PRIMITIVES_ARB, queries[2]);
    }
    // Ends the counts begun and adds them to `to` (shaded, passed, primitives).
    void end(double (&to)[3]) {
        if (!available()) return;
        glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        if (statistics) {
            glEndQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
            glEndQueryARB(GL_CLIPPING_INPUT_PRIMITIVES_ARB);
        }
        const int order[3] = {1, 0, 2};
        for (int k = 0; k < (statistics ? 3 : 1); ++k) {
            GLuint value = 0;
            glGetQueryObjectuivARB(queries[order[k]], GL_QUERY_RESULT_ARB, &value);
            to[k] += static_cast<double>(value);
        }
    }

private:
    GLuint queries[3] = {0, 0, 0};
    bool statistics = false;
};

// The wall and processor time of each pass, exclusive of the passes inside it, and what the
// renderer did in it.
class PassTimes {
public:
    void probe(const char* pass, bool starting) {
        // The counts run for the innermost pass alone: one inside another pauses the outer's.
        if (countsOpen) counts.end(totals[open.back().pass].counts);
        countsOpen = false;
        if (finishing) glFinish();
        const double wall = static_cast<double>(stopWatchMicroseconds()) / 1000.0;
        const double processor = processorMilliseconds(RUSAGE_SELF), own = processorMilliseconds(RUSAGE_THREAD);
        if (starting) {
            open.push_back({pass, wall, processor, own, 0, 0, 0});
            resumeCounts();
            return;
        }
        if (open.empty()) return;
        const Open done = open.back();
        open.pop_back();
        resumeCounts();
        const double w = wall - done.wall, p = processor - done.processor, o = own - done.own;
        if (counting) {
            Total& total = totals[done.pass];
            total.wall += w - done.innerWall;
            total.processor += p - done.innerProcessor;
            total.own += o - done.innerOwn;
        }
        if (!open.empty()) {
            open.back().innerWall += w;
            open.back().innerProcessor += p;
            open.back().innerOwn += o;
        }
    }
    bool counting = false;
    // Make the renderer finish at each probe, so that each pass is given its own drawing.
    bool finishing = true;
    // Also count what the renderer did in each pass. Its counters slow it down (the software
    // renderer leaves its fast copy of textured rectangles while it counts pixels), so such a
    // run's times are not the ones to read.
    bool countPixels = false;
    struct Total {
        double wall = 0, processor = 0, own = 0;
        // Pixels shaded, pixels that passed the depth test, primitives sent.
        double counts[3] = {0, 0, 0};
    };
    std::map<std::string, Total> totals;

private:
    void resumeCounts() {
        if (!counting || !countPixels || open.empty() || !counts.available()) return;
        counts.begin();
        countsOpen = true;
    }
    struct Open {
        std::string pass;
        double wall, processor, own, innerWall, innerProcessor, innerOwn;
    };
    std::vector<Open> open;
    PassCounts counts;
    bool countsOpen = false;
};

struct SceneRun {
    int aircraft = 0;
    std::vector<double> milliseconds;
    // What the measured frames cost the processors: a shared machine stretches the wall clock
    // by its load, the work much less.
    double processMilliseconds = 0, mainThreadMilliseconds = 0;
    // Aircraft inside the camera's view, summed over the frames.
    double inViewSum = 0;
    size_t liveAtEnd = 0;
    std::map<std::string, PassTimes::Total> passes;
    bool pixelsCounted = false;
    bool postProcessing = true;
};

// Inside the view of the camera as it drew the frame, for a window of that aspect.
bool inView(const Camera& camera, vector point, float aspect) {
    const vector d = point - camera.position;
    const float ahead = dot(d, camera.forward);
    if (!(ahead > 0)) return false;
    const float t = std::tan(toRadians(camera.fov) / 2);
    return std::abs(dot(d, camera.up)) <= t * ahead && std::abs(dot(d, camera.left)) <= t * aspect * ahead;
}

int aircraftInView(const Zelmora& game, const Screen& screen) {
    const Camera* camera = game.view->scene->camera.get();
    if (!camera) return 0;
    int count = 0;
    for (const Aircraft* a : liveAircraft()) count += inView(*camera, a->position(), screen.aspect);
    return count;
}

// The picture of the frame just drawn (the back buffer keeps it after the swap with the
// software renderer), as a PNG in `directory`.
void keepScreenshot(const Screen& screen, const fs::path& file) {
    std::vector<unsigned char> pixels(static_cast<size_t>(screen.width) * screen.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screen.width, screen.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    imagegen::Image image(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(screen.height - 1 - y) * screen.width + x) * 3];
            image.at(x, y) = imagegen::rgb(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        }
    image.writePng(file.string(), false);
}

SceneRun playScene(Zelmora& game, const Screen& screen, int aircraft, int frames, const fs::path& shots,
                   bool timePasses, bool finishPasses, bool countPixels, bool postProcessing) {
    SceneRun run;
    run.postProcessing = postProcessing;
    PassTimes passes;
    passes.countPixels = countPixels;
    passes.finishing = finishPasses;
    if (timePasses) game.view->scene->passProbe = [&](const char* pass, bool starting) { passes.probe(pass, starting); };
    run.aircraft = aircraft;
    // The game opens on the title screen over its fly-by: the fight takes the level instead.
    game.clearLevel();
    game.runScript("dogfight" + toString(aircraft));
    // There is no flight screen yet: the fight plays behind the title's menu, which a flight
    // would not show.
    game.view->gui->visible = false;
    game.view->postProcessing = postProcessing;
    // A storm in the distance, as over most flights.
    setStormRate(1);
    uint64_t reading = stopWatchMicroseconds();
    FrameLoop loop(game, reading);
    // "the rest" would hold both: the drawing the frame hands over after the world (the
    // re-mapped picture, the cockpit and the overlays) and the copy onto the window.
    if (timePasses) loop.swapProbe = [&](const char* step, bool starting) { passes.probe(step, starting); };
    const int total = settleFrames + frames;
    for (int i = 0; i < total && !game.quitting; ++i) {
        if (i == settleFrames) {
            passes.counting = true;
            run.processMilliseconds = -processorMilliseconds(RUSAGE_SELF);
            run.mainThreadMilliseconds = -processorMilliseconds(RUSAGE_THREAD);
        }
        reading += microsecondsPerFrame;
        const uint64_t start = stopWatchMicroseconds();
        runFrame(loop, screen, reading);
        const uint64_t end = stopWatchMicroseconds();
        if (i < settleFrames) continue;
        run.milliseconds.push_back(static_cast<double>(end - start) / 1000.0);
        run.inViewSum += aircraftInView(game, screen);
        const int n = i - settleFrames;
        if (n == 0 || n == frames / 2 || n == frames - 1) {
            // Not counted: the picture is the benchmark's, not the game's.
            const double process = processorMilliseconds(RUSAGE_SELF), own = processorMilliseconds(RUSAGE_THREAD);
            keepScreenshot(screen, shots / ("bench_dogfight_" + toString(aircraft) + "_" + toString(n) + ".png"));
            run.processMilliseconds -= processorMilliseconds(RUSAGE_SELF) - process;
            run.mainThreadMilliseconds -= processorMilliseconds(RUSAGE_THREAD) - own;
        }
    }
    run.processMilliseconds += processorMilliseconds(RUSAGE_SELF);
    run.mainThreadMilliseconds += processorMilliseconds(RUSAGE_THREAD);
    run.liveAtEnd = liveAircraft().size();
    game.view->scene->passProbe = nullptr;
    run.passes = passes.totals;
    run.pixelsCounted = countPixels;
    return run;
}

double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

void report(std::ostream& out, const SceneRun& run) {
    std::vector<double> sorted = run.milliseconds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        out << "No frames were run\n";
        return;
    }
    const double count = static_cast<double>(sorted.size());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / count;
    char line[400];
    std::snprintf(line, sizeof line,
                  "%2d aircraft, 1280 x 800, post-processing %s, %zu frames after %d to settle:\n"
                  "  mean %.2f ms (%.0f frames a second), 99th percentile %.2f ms, median %.2f ms, worst %.2f ms\n"
                  "  processor time a frame %.2f ms in all threads, %.2f ms in the game's own\n"
                  "  %.1f aircraft in view on average; %zu still flying at the end\n",
                  run.aircraft, run.postProcessing ? "on" : "off", sorted.size(), settleFrames, mean, 1000.0 / mean,
                  percentile(sorted, 0.99),
                  percentile(sorted, 0.5), sorted.back(), run.processMilliseconds / count,
                  run.mainThreadMilliseconds / count, run.inViewSum / count, run.liveAtEnd);
    out << line;
    if (!run.passes.empty()) {
        out << "  per pass, a frame: wall ms, processor ms of all threads, of the game's own, the game's thread "
               "waiting (wall less its own)"
            << (run.pixelsCounted ? ";\n  thousands of pixels shaded, of them passing the depth test, primitives sent\n"
                                  : "\n");
        double wall = 0, processor = 0, own = 0;
        for (const auto& [pass, total] : run.passes) {
            std::snprintf(line, sizeof line, "    %-12s %7.2f %7.2f %7.2f %7.2f", pass.c_str(), total.wall / count,
                          total.processor / count, total.own / count, (total.wall - total.own) / count);
            out << line;
            if (run.pixelsCounted) {
                std::snprintf(line, sizeof line, " %8.1f %8.1f %8.2f", total.counts[0] / count / 1000,
                              total.counts[1] / count / 1000, total.counts[2] / count / 1000);
                out << line;
            }
            out << "\n";
            wall += total.wall;
            processor += total.processor;
            own += total.own;
        }
        const double restWall = mean - wall / count, restOwn = (run.mainThreadMilliseconds - own) / count;
        std::snprintf(line, sizeof line, "    %-12s %7.2f %7.2f %7.2f %7.2f\n", "the rest", restWall,
                      (run.processMilliseconds - processor) / count, restOwn, restWall - restOwn);
        out << line;
    }
    if (run.aircraft == 16 && run.postProcessing)
        summarise("mission_frame", formatted("mean %.1f ms", mean) + formatted(", 99th percentile %.1f ms",
                                                                               percentile(sorted, 0.99)));
}

// The software renderer draws with one thread per processor unless told otherwise: say what it
// had, so that a figure is never read without its machine.
void reportRenderer(std::ostream& out) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    int rendererThreads = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        rendererThreads += name.rfind("llvmpipe", 0) == 0;
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    out << "Renderer: " << reinterpret_cast<const char*>(glGetString(GL_RENDERER)) << ", " << samples
        << " samples a pixel; " << rendererThreads
        << " of its threads running, " << std::thread::hardware_concurrency() << " processors, LP_NUM_THREADS "
        << (threads ? threads : "not set") << "\n";
}

const std::vector<OptionSpec> options{
    {"--frames", true}, {"--point-sprites"}, {"--passes"}, {"--counts"}, {"--unmapped"}, {"--waits"}};

int run(const BenchOptions& given) {
    const int frames = given.number("--frames", defaultFrames);
    // "--point-sprites": the settings' use_point_sprites, which the software renderer draws
    // much faster than smooth points.
    const bool pointSprites = given.has("--point-sprites");
    const bool timePasses = given.has("--passes"), countPixels = given.has("--counts");
    const bool unmapped = given.has("--unmapped"), waits = given.has("--waits");
    Figures figures;
    const fs::path shots = fs::current_path();
    PlayDirectory directory(fs::current_path(),
                            std::string("resolution 1280 800 window\n") + (pointSprites ? "use_point_sprites\n" : ""),
                            {{"dogfight16", dogfightScript(16)}, {"dogfight1", dogfightScript(1)}});
    openLog();
    // The same fight every run: the pilots' choices and the guns' spread draw from it.
    seedRandom(12345);
    std::vector<SceneRun> runs;
    int status = runGame([&](Zelmora& game, const Screen& screen) {
        reportRenderer(figures.out());
        figures.out() << (pointSprites ? "Points drawn as point sprites\n" : "Points drawn smooth (the default)\n");
        for (int aircraft : {16, 1})
            runs.push_back(playScene(game, screen, aircraft, frames, shots, timePasses || countPixels || waits,
                                     timePasses || countPixels, countPixels,
                                     !unmapped));
    });
    closeLog();
    for (const SceneRun& run : runs) report(figures.out(), run);
    return status;
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::benchMainWithOptions(argc, argv, zelmora::options, zelmora::run); }
