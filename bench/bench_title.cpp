// What the player waits for when the game starts, and what the title screen costs per frame:
//   - the time from the start of the game's start-up to its first buffer swap, and to the first
//     frame with the title fully shown (its fade-in from black ended), as medians of ten fresh
//     starts, each in a process of its own so that no cache is warm;
//   - where that time goes: the window, the sound devices, the title music's decoding and the
//     game object's set-up (the title screen with its fly-by), each timed alone in a fresh
//     process;
//   - the title screen's frame time at 1280 by 800 with its fly-by.
// Needs a display (make bench starts a private one). Runs from the run directory.
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
#include "playDirectory.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int startRuns = 10;
constexpr int settleFrames = 60;
constexpr int timedFrames = 600;

// Runs `measure` in a child process, which hands back up to four figures through a pipe; all
// -1 when it failed.
std::vector<double> inChild(const std::function<std::vector<double>()>& measure) {
    int ends[2];
    if (pipe(ends) != 0) return {-1};
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::vector<double> figures = measure();
        figures.resize(4, -1);
        ssize_t written = write(ends[1], figures.data(), figures.size() * sizeof(double));
        _exit(written == static_cast<ssize_t>(figures.size() * sizeof(double)) ? 0 : 1);
    }
    close(ends[1]);
    std::vector<double> figures(4, -1);
    ssize_t got = read(ends[0], figures.data(), figures.size() * sizeof(double));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(figures.size() * sizeof(double)) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::vector<double>(4, -1);
    return figures;
}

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

// The steps of the start-up that take long enough to matter, each alone from a cold start.
std::vector<double> startUpSteps() {
    openLog();
    initPhysicsEngine();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    readSettings();
    auto t = std::chrono::steady_clock::now();
    Screen screen;
    screen.set(Settings::width, Settings::height, 0.0f);
    screen.openWindow("Zelmora", false);
    const double window = secondsSince(t);
    t = std::chrono::steady_clock::now();
    initSound(true);
    initMusic(true);
    const double devices = secondsSince(t);
    t = std::chrono::steady_clock::now();
    std::vector<double> figures;
    {
        Music music("Brenn-uranus.ogg");
        const double decode = secondsSince(t);
        t = std::chrono::steady_clock::now();
        Zelmora game;
        game.init(screen);
        figures = {window, devices, decode, secondsSince(t)};
    }
    closeMusic();
    shutdownSound();
    closeLog();
    return figures;
}

std::vector<double> titleFrameTimes() {
    std::vector<double> milliseconds;
    openLog();
    runGame([&](Zelmora& game, const Screen& screen) {
        FrameLoop loop(game, stopWatchMicroseconds());
        for (int i = 0; i < settleFrames + timedFrames && !game.quitting; ++i) {
            float realDt = runFrame(loop, screen);
            if (i >= settleFrames) milliseconds.push_back(1000.0 * realDt);
        }
    });
    closeLog();
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty()) return {-1};
    double sum = 0;
    for (double m : milliseconds) sum += m;
    return {sum / static_cast<double>(milliseconds.size()), milliseconds[milliseconds.size() / 2],
            milliseconds[milliseconds.size() * 99 / 100], milliseconds.back()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int run() {
    Figures figures;
    const fs::path runDir = fs::current_path();
    char line[600];
    std::vector<double> swaps, titles;
    {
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
        std::vector<double> steps = inChild(startUpSteps);
        std::snprintf(line, sizeof line,
                      "  of which: window %.3f s, sound and music devices %.3f s, title music "
                      "decoded %.3f s, game set-up with the title and its fly-by %.3f s\n",
                      steps[0], steps[1], steps[2], steps[3]);
        figures.out() << line;
    }
    PlayDirectory directory(runDir, "resolution 1280 800 window\n");
    std::vector<double> frames = inChild(titleFrameTimes);
    if (frames[0] <= 0) {
        figures.out() << "The title frames failed\n";
        return 1;
    }
    std::snprintf(line, sizeof line,
                  "Title screen with its fly-by, 1280 x 800 window, %d frames after %d to settle:\n"
                  "  mean %.3f ms (%.0f frames a second), median %.3f ms, 99th percentile %.3f ms, "
                  "worst %.3f ms\n",
                  timedFrames, settleFrames, frames[0], 1000.0 / frames[0], frames[1], frames[2],
                  frames[3]);
    figures.out() << line;
    return 0;
}

}  // namespace
}  // namespace zelmora

int main() {
    try {
        return zelmora::run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
