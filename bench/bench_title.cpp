// What the player waits for when the game starts, and what the title screen costs per frame:
//   - the time from the start of the game's start-up to its first buffer swap, and to the first
//     frame with the title fully shown (its fade-in from black ended), as medians of ten fresh
//     starts, each in a process of its own so that no cache is warm;
//   - where that time goes, each step timed in a fresh process;
//   - the title screen's frame time at 1280 by 800 with its fly-by, and the processor time of
//     its frames (of all threads: the software renderer's too), which the load of a shared
//     machine stretches much less than the wall clock.
// "--title-only" leaves out the start-up, to compare title frames of two builds quickly.
// Needs a display (make bench starts a private one). Runs from the run directory.
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "figures.h"
#include "framework/log.h"
#include "framework/music.h"
#include "framework/physics.h"
#include "framework/screen.h"
#include "framework/screenFader.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/main.h"
#include "game/zelmora.h"
#include "options.h"
#include "playDirectory.h"
#include "processorTime.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int startRuns = 10;
constexpr int settleFrames = 60;
constexpr int timedFrames = 600;

// The first swap, and the first frame after which the main fader is clear with its fade done.
std::vector<double> startToTitle() {
    const auto start = std::chrono::steady_clock::now();
    double firstSwap = -1, titleShown = -1;
    openLog();
    runGame([&](Zelmora& game, const Screen& screen) {
        FrameLoop loop(game, stopWatchMicroseconds());
        for (int frame = 0; frame < 2000 && !game.quitting; ++frame) {
            runFrame(loop, screen);
            if (frame == 0) firstSwap = secondsSince(start);
            if (game.view->fader->done && game.view->fader->currentColour.a == 0) {
                titleShown = secondsSince(start);
                break;
            }
        }
    });
    closeLog();
    return {firstSwap, titleShown};
}

// The steps of the start-up that take long enough to matter, each timed in a cold start: the
// video driver, the window (with the GL driver loaded), the sound devices, the title music
// opened for streaming, the game's set-up (world, view, fonts, the title and the fly-by's
// script), and the first frame that draws the title's scene (the scene compiled for the driver:
// display lists, shader variants).
std::vector<double> startUpSteps() {
    openLog();
    initPhysicsEngine();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO);
    readSettings();
    auto t = std::chrono::steady_clock::now();
    auto lap = [&t] {
        const double seconds = secondsSince(t);
        t = std::chrono::steady_clock::now();
        return seconds;
    };
    SDL_VideoInit("x11", 0);
    const double video = lap();
    Screen screen;
    screen.set(Settings::width, Settings::height, 0.0f);
    screen.openWindow("Zelmora", false);
    checkExtensions();
    const double window = lap();
    initSound(true);
    initMusic(true);
    const double devices = lap();
    std::vector<double> figures;
    {
        auto music = std::make_unique<Music>("Brenn-uranus.ogg");
        const double opened = lap();
        Zelmora game;
        game.music = std::move(music);
        game.init(screen);
        const double setUp = lap();
        game.view->fader->fadeTo({0, 0, 0, 0}, 0);
        game.draw();
        glFinish();
        figures = {video, window, devices, opened, setUp, lap()};
    }
    closeMusic();
    shutdownSound();
    closeLog();
    return figures;
}

// Mean, median, 99th percentile and worst frame on the wall clock, then the processor time of
// a frame.
std::vector<double> titleFrameTimes() {
    std::vector<double> milliseconds;
    double processor = 0;
    openLog();
    runGame([&](Zelmora& game, const Screen& screen) {
        FrameLoop loop(game, stopWatchMicroseconds());
        for (int i = 0; i < settleFrames + timedFrames && !game.quitting; ++i) {
            if (i == settleFrames) processor = -processorMilliseconds(RUSAGE_SELF);
            float realDt = runFrame(loop, screen);
            if (i >= settleFrames) milliseconds.push_back(1000.0 * realDt);
        }
        processor += processorMilliseconds(RUSAGE_SELF);
    });
    closeLog();
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty()) return {-1};
    double sum = 0;
    for (double m : milliseconds) sum += m;
    const double frames = static_cast<double>(milliseconds.size());
    return {sum / frames, milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 99 / 100],
            milliseconds.back(), processor / frames};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int run(bool titleOnly) {
    Figures figures;
    const fs::path runDir = fs::current_path();
    char line[600];
    std::vector<double> swaps, titles;
    if (!titleOnly) {
        PlayDirectory directory(runDir, "resolution 640 400 window\n");
        for (int i = 0; i < startRuns; ++i) {
            std::vector<double> times = inChild(startToTitle);
            if (times[0] < 0 || times[1] < 0) {
                figures.out() << "A start-up run failed\n";
                return 1;
            }
            swaps.push_back(times[0]);
            titles.push_back(times[1]);
        }
        std::snprintf(line, sizeof line,
                      "Start-up, 640 x 400 window, median of %d fresh starts:\n"
                      "  first buffer swap %.3f s (fastest %.3f s, slowest %.3f s)\n"
                      "  title fully shown %.3f s (fastest %.3f s, slowest %.3f s)\n",
                      startRuns, median(swaps), *std::min_element(swaps.begin(), swaps.end()),
                      *std::max_element(swaps.begin(), swaps.end()), median(titles),
                      *std::min_element(titles.begin(), titles.end()),
                      *std::max_element(titles.begin(), titles.end()));
        figures.out() << line;
        std::vector<double> steps = inChild(startUpSteps, 6);
        std::snprintf(line, sizeof line,
                      "  where it goes, each step timed in a cold start: video driver %.3f s, window and GL "
                      "driver %.3f s, sound devices %.3f s, title music opened %.3f s, game set-up with "
                      "the title and its fly-by %.3f s, the first frame that draws the title's scene "
                      "%.3f s (the first frame itself is black under the fade-in and draws none of it)\n",
                      steps[0], steps[1], steps[2], steps[3], steps[4], steps[5]);
        figures.out() << line;
        summarise("first_swap", formatted("%.3f s", median(swaps)));
        summarise("title_shown", formatted("%.3f s", median(titles)));
    }
    PlayDirectory directory(runDir, "resolution 1280 800 window\n");
    std::vector<double> frames = inChild(titleFrameTimes, 5);
    if (frames[0] <= 0) {
        figures.out() << "The title frames failed\n";
        return 1;
    }
    std::snprintf(line, sizeof line,
                  "Title screen with its fly-by, 1280 x 800 window, %d frames after %d to settle:\n"
                  "  mean %.3f ms (%.0f frames a second), median %.3f ms, 99th percentile %.3f ms, "
                  "worst %.3f ms\n"
                  "  processor time a frame %.2f ms in all threads\n",
                  timedFrames, settleFrames, frames[0], 1000.0 / frames[0], frames[1], frames[2],
                  frames[3], frames[4]);
    figures.out() << line;
    summarise("title_frame", formatted("%.1f ms", frames[0]) + formatted(" (%.0f frames a second)", 1000.0 / frames[0]) +
                                 formatted(", processor time %.0f ms", frames[4]));
    return 0;
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
    return zelmora::benchMainWithOptions(argc, argv, {{"--title-only"}}, [](const zelmora::BenchOptions& given) {
        return zelmora::run(given.has("--title-only"));
    });
}
