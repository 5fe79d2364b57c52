// What a frame of the real game costs: the game's own start-up, a script run through the
// command table that puts sixteen fighters into a dogfight over the island chain, then a fixed
// number of whole frames of the main loop (update, simulation, view, drawing, buffer swap),
// timed with the loop's own stop watch. Needs a display (make bench starts a private one).
//
// Runs from the run directory; plays in a temporary copy of its data tree that adds a windowed
// "settings.txt" and the scene's script, so that nothing of the run directory is changed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "figures.h"
#include "flight/aircraft.h"
#include "framework/log.h"
#include "framework/utils.h"
#include "game/main.h"
#include "game/zelmora.h"
#include "options.h"
#include "playDirectory.h"

namespace zelmora {
namespace {

namespace fs = std::filesystem;

constexpr int aircraftPerSide = 8;
constexpr int settleFrames = 60;
constexpr int defaultFrames = 600;
constexpr const char* sceneName = "frame_scene";

// Two lines abreast 3 km apart at 1200 m, heading for each other, every pilot told to attack;
// the first is the player's, flown by its own pilot.
std::string sceneScript() {
    std::string text =
        "# Sixteen fighters meet over the island chain: the cool side from the east, the raiders\n"
        "# from the west.\n"
        "run world\n";
    const char* types[2][2] = {{"meteor", "vampire"}, {"sukhoi", "yak"}};
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? 1500.0f : -1500.0f;
        for (int i = 0; i < aircraftPerSide; ++i) {
            float z = 60.0f * static_cast<float>(i - aircraftPerSide / 2);
            text += std::string("spawn ") + types[side][i % 2] + "\n";
            text += "faction " + toString(side + 1) + "\n";
            text += "position " + toString(vector{x, 1200.0f + 10.0f * static_cast<float>(i % 3), z}) + "\n";
            text += std::string("direction ") + (side == 0 ? "(-1 0 0)" : "(1 0 0)") + "\n";
            text += "speed 180\npower 0.85\n";
            if (side == 0 && i == 0) text += "inhabit\n";
            text += "attack_planes\n";
        }
    }
    return text;
}

struct FrameTimes {
    std::vector<double> milliseconds;
    float simulatedSeconds = 0.0f;
    size_t liveAtEnd = 0;
};

FrameTimes playFrames(Zelmora& game, const Screen& screen, int frames) {
    FrameTimes times;
    // The game opens on the title screen over its fly-by: the fight takes the level instead.
    game.clearLevel();
    game.runScript(sceneName);
    FrameLoop loop(game, stopWatchMicroseconds());
    for (int i = 0; i < settleFrames + frames && !game.quitting; ++i) {
        float realDt = runFrame(loop, screen);
        if (i < settleFrames) continue;
        times.milliseconds.push_back(1000.0 * realDt);
        times.simulatedSeconds += loop.simulated;
    }
    times.liveAtEnd = liveAircraft().size();
    return times;
}

void report(std::ostream& out, const FrameTimes& times, size_t spawned) {
    std::vector<double> sorted = times.milliseconds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        out << "No frames were run\n";
        return;
    }
    double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    auto at = [&](double fraction) { return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1))]; };
    char line[400];
    std::snprintf(line, sizeof line,
                  "Frame time of the game with %zu aircraft, 640 x 400 window, %zu frames after %d to settle:\n"
                  "  mean %.3f ms, worst %.3f ms (median %.3f ms, 99th percentile %.3f ms)\n"
                  "  %.2f s simulated; %zu aircraft still flying at the end\n",
                  spawned, sorted.size(), settleFrames, mean, sorted.back(), at(0.5), at(0.99),
                  static_cast<double>(times.simulatedSeconds), times.liveAtEnd);
    out << line;
}

const std::vector<OptionSpec> options{{"--frames", true}};

int run(const BenchOptions& given) {
    const int frames = given.number("--frames", defaultFrames);
    Figures figures;
    PlayDirectory directory(fs::current_path(), "resolution 640 400 window\n", {{sceneName, sceneScript()}});
    openLog();
    // The same scene every run: the pilots' choices and the guns' spread draw from it.
    seedRandom(12345);
    FrameTimes times;
    size_t spawned = 0;
    int status = runGame([&](Zelmora& game, const Screen& screen) {
        times = playFrames(game, screen, frames);
        spawned = allAircraft().size();
    });
    closeLog();
    report(figures.out(), times, spawned);
    if (spawned != 2 * aircraftPerSide) {
        figures.out() << "The scene made " << spawned << " aircraft instead of " << 2 * aircraftPerSide << "\n";
        return 1;
    }
    return status;
}

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::benchMainWithOptions(argc, argv, zelmora::options, zelmora::run); }
