// What the game holds in memory: the peak resident size of the real game at 1280 by 800 flown
// through each of the missions' scripts in turn (every aircraft under its pilot, every pass of
// the view drawn), beside an empty window of the same size under the same GL driver, each in a
// fresh process, with what is resident at the end grouped by what it belongs to, and where the
// peak rose: in which pass of the view, or between the passes. Needs a display (make bench
// starts a private one). Runs from the run directory. "--game" flies only the missions, in this
// process, for a heap profiler that follows one process (heaptrack, massif).
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "child.h"
#include "figures.h"
#include "framework/log.h"
#include "framework/screen.h"
#include "game/introAnim.h"
#include "game/main.h"
#include "game/missions.h"
#include "game/zelmora.h"
#include "playDirectory.h"
#include "presentation/scene.h"
#include "presentation/view.h"
#include "processMemory.h"

namespace zelmora {
namespace {

constexpr int width = 1280;
constexpr int height = 800;
constexpr double secondsPerMission = 10;
constexpr size_t ownersShown = 6;

void reportOwners(std::ostream& out, const char* what) {
    char line[200];
    std::snprintf(line, sizeof line, "  %s, resident at the end (MiB):", what);
    out << line;
    const auto owners = residentByOwner();
    for (size_t i = 0; i < owners.size() && i < ownersShown; ++i) {
        std::snprintf(line, sizeof line, "%s %s %.1f", i ? "," : "", owners[i].first.c_str(), owners[i].second);
        out << line;
    }
    out << "\n";
}

double heapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void reportNow(std::ostream& out, const std::string& when) {
    char line[200];
    std::snprintf(line, sizeof line, "  %s: resident %.1f MiB, peak so far %.1f MiB, allocated on the heap %.1f MiB\n",
                  when.c_str(), residentMiB(), peakResidentMiB(), heapMiB());
    out << line;
}

// How far the peak resident size rose while each pass of the view drew, and between the passes.
// The software renderer keeps all that a frame draws until the frame is shown, so a pass that
// hands it many triangles raises the peak even though nothing of it stays.
class PeakByPass {
public:
    explicit PeakByPass(Scene& scene) : scene(scene), last(peakResidentMiB()) {
        scene.passProbe = [this](const char* pass, bool starting) {
            note();
            if (starting) drawing.push_back(pass);
            else if (!drawing.empty()) drawing.pop_back();
        };
    }
    ~PeakByPass() { scene.passProbe = nullptr; }
    // The highest the kernel's count read at any pass. Its own peak ("VmHWM") is brought up to
    // date only when memory is unmapped, so at the end it can read below a size seen on the way.
    [[nodiscard]] double highest() const { return last; }
    PeakByPass(const PeakByPass&) = delete;
    PeakByPass& operator=(const PeakByPass&) = delete;

    void report(std::ostream& out) {
        note();
        std::vector<std::pair<std::string, double>> list(rises.begin(), rises.end());
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        char line[200];
        out << "  The peak rose (MiB):";
        for (size_t i = 0; i < list.size() && i < ownersShown; ++i) {
            std::snprintf(line, sizeof line, "%s %s %.1f", i ? "," : "", list[i].first.c_str(), list[i].second);
            out << line;
        }
        out << "\n";
    }

private:
    // A pass drawn inside another (the scene inside the post pass) is its own. The kernel's
    // count may read a little lower at times: only a new highest counts.
    void note() {
        const double now = peakResidentMiB();
        if (now <= last) return;
        rises[drawing.empty() ? "between passes" : drawing.back()] += now - last;
        last = now;
    }

    Scene& scene;
    double last;
    std::vector<std::string> drawing;
    std::map<std::string, double> rises;
};

// A window and its context, cleared and shown for a second's worth of frames.
std::vector<double> emptyWindow(std::ostream& out) {
    if (SDL_VideoInit("x11", 0) != 0) return {};
    Screen screen;
    screen.set(width, height, 0.0f);
    screen.openWindow("Zelmora", false);
    checkExtensions();
    for (int i = 0; i < 60; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
    }
    reportOwners(out, "Empty window");
    return {peakResidentMiB(), residentMiB()};
}

// The game's start-up, its title screen for a moment, then each mission's script flown for
// `secondsPerMission` of frames.
std::vector<double> throughMissions(std::ostream& out) {
    std::vector<double> figures;
    size_t flown = 0;
    openLog();
    runGame([&](Zelmora& game, const Screen& screen) {
        FrameLoop loop(game, stopWatchMicroseconds());
        PeakByPass peaks(*game.view->scene);
        for (int i = 0; i < 60; ++i) runFrame(loop, screen);
        reportNow(out, "the title screen");
        for (const auto& mission : missionList) {
            game.intro.reset();
            game.clearLevel();
            game.runScript(mission->script);
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < secondsPerMission)
                runFrame(loop, screen);
            ++flown;
            reportNow(out, "after " + mission->script);
        }
        reportOwners(out, "The game through the missions");
        peaks.report(out);
        figures = {std::max(peakResidentMiB(), peaks.highest()), residentMiB(), heapMiB(), static_cast<double>(flown)};
    });
    closeLog();
    return figures;
}

bool gameAlone(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--game") return true;
    return false;
}

int run(int argc, char** argv) {
    Figures figures;
    PlayDirectory directory(std::filesystem::current_path(), "resolution 1280 800 window\n");
    if (gameAlone(argc, argv)) return throughMissions(figures.out()).empty() ? 1 : 0;
    const std::vector<double> empty = inChild([&] { return emptyWindow(figures.out()); });
    const std::vector<double> game = inChild([&] { return throughMissions(figures.out()); });
    if (empty[0] < 0 || game[0] < 0 || game[3] < 1) {
        figures.out() << "A memory run failed\n";
        return 1;
    }
    char line[400];
    std::snprintf(line, sizeof line,
                  "Peak resident memory, 1280 x 800 window:\n"
                  "  the game through %.0f missions' scripts, %.0f s each: peak %.1f MiB (%.1f MiB at the "
                  "end, of which %.1f MiB allocated on the heap)\n"
                  "  an empty window under the same driver: peak %.1f MiB\n",
                  game[3], secondsPerMission, game[0], game[1], game[2], empty[0]);
    figures.out() << line;
    summarise("peak_memory", formatted("%.1f MiB", game[0]));
    summarise("empty_window_memory", formatted("%.1f MiB", empty[0]));
    return 0;
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
    return zelmora::runOrReport([&] { return zelmora::run(argc, argv); });
}
