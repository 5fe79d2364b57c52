// What the game holds in memory: the peak resident size of the real game at 1280 by 800 flown
// through each of the missions' scripts in turn (every aircraft under its pilot, every pass of
// the view drawn), beside an empty window of the same size under the same GL driver, each in a
// fresh process, with what is resident at the end grouped by what it belongs to. Needs a display
// (make bench starts a private one). Runs from the run directory.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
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
        figures = {peakResidentMiB(), residentMiB(), heapMiB(), static_cast<double>(flown)};
    });
    closeLog();
    return figures;
}

int run() {
    Figures figures;
    PlayDirectory directory(std::filesystem::current_path(), "resolution 1280 800 window\n");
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

int main() { return zelmora::runOrReport(zelmora::run); }
