// What the long flights read in the game's log, and their rules on it: which lines report a
// fault, the census lines the console's "census" prints, and which of a census's counts grew
// beyond what a flight may add.
#pragma once

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "game/missionStates.h"

namespace zelmora::testing {

// A line of the log that reports a fault. Every line that says "error", "warning", "could
// not", "cannot", "failed", "not found", "unknown", "no aircraft to apply", "not an aircraft"
// or "nan" (any case) counts, apart from the echo of script lines ("- ..."), the census saying
// that no GL error is pending, a mission's result "MISSION FAILED" (a mission lost in the battle
// is the game's to decide), and the two warnings that every start prints about the sound device
// the tests give it.
inline bool isErrorLine(const std::string& line) {
    static const std::regex fault(
        "error|warning|could not|cannot|failed|not found|unknown|no aircraft to apply|not an aircraft|\\bnan\\b",
        std::regex::icase);
    static const char* expected[] = {"WARNING: cannot find the OpenALsoft device (DirectSound Software)",
                                     "WARNING: will try the default device; it may not work well"};
    if (line.rfind("- ", 0) == 0) return false;
    for (const char* known : expected)
        if (line.rfind(known, 0) == 0) return false;
    if (line == missionFailed) return false;
    // The census says so when no GL error is pending.
    return std::regex_search(std::regex_replace(line, std::regex("GL error none"), ""), fault);
}

enum CountIndex { soundSources, particles, trailRows, overlays, textures, displayLists, buffers };
inline const char* countNames[] = {"sound sources", "particles", "trail rows", "overlays", "textures", "display lists", "buffers"};

struct CensusLine {
    double aircraft = 0, rockets = 0, bullets = 0;
    std::vector<double> counts;  // by CountIndex
    // Of the overlays, the mission's result; of the textures, the fonts' sheets; the fonts.
    double resultOverlays = 0, fontSheets = 0, fonts = 0;
    std::string glError;
    double fixedViewMs = 0, fixedViewWithTrafficMs = 0;
    // The level's first drawing of the world replayed, and the world's cost against it.
    double firstDrawingMs = 0, fixedViewRatio = 0;
    double heapInUseKiB = 0, heapHeldKiB = 0;
};

inline std::vector<CensusLine> censusLines(const std::string& log) {
    static const std::regex form(
        "Census: aircraft (\\d+), rockets (\\d+), bullets (\\d+), sound sources (\\d+), particles (\\d+), trail rows (\\d+), "
        "overlays (\\d+) \\(result (\\d+)\\), textures (\\d+) \\(font sheets (\\d+) of (\\d+)\\), display lists (\\d+), buffers (\\d+), "
        "GL error (\\S+), fixed view ([0-9.]+) ms, with what flies ([0-9.]+) ms, as first drawn ([0-9.]+) ms, against it ([0-9.]+), "
        "heap (\\d+) KiB in use of (\\d+) KiB");
    std::vector<CensusLine> lines;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), form); it != std::sregex_iterator(); ++it) {
        auto number = [&](int group) { return std::stod((*it)[group]); };
        CensusLine line;
        line.aircraft = number(1);
        line.rockets = number(2);
        line.bullets = number(3);
        line.counts = {number(4), number(5), number(6), number(7), number(9), number(12), number(13)};
        line.resultOverlays = number(8);
        line.fontSheets = number(10);
        line.fonts = number(11);
        line.glError = (*it)[14];
        line.fixedViewMs = number(15);
        line.fixedViewWithTrafficMs = number(16);
        line.firstDrawingMs = number(17);
        line.fixedViewRatio = number(18);
        line.heapInUseKiB = number(19);
        line.heapHeldKiB = number(20);
        lines.push_back(line);
    }
    return lines;
}

// A figure of the fixed view over several censuses taken together: their median. A loaded
// machine moves one census's figure by as much as 15 % either way, and now and then one census
// comes out lucky: the fastest of them took that one at one end and not at the other, while a
// view that costs more at every census moves the median all the way.
inline double typicalFixedView(const std::vector<CensusLine>& lines, double CensusLine::*view = &CensusLine::fixedViewMs) {
    std::vector<double> costs;
    for (const CensusLine& line : lines) costs.push_back(line.*view);
    if (costs.empty()) return 0;
    std::sort(costs.begin(), costs.end());
    const size_t middle = costs.size() / 2;
    return costs.size() % 2 ? costs[middle] : (costs[middle - 1] + costs[middle]) / 2;
}

// Whether the fixed view of the world costs at the end of a flight at most `tolerance` more
// than after its first minute. Each census weighs the view against the level's first drawing
// of it, replayed frame about frame with it: the machine's load, which moved the same picture's
// processor time by 12 % within a flight, weighs on both alike, while a view that gathered work
// since costs more against the same replay.
inline bool fixedViewHeld(const std::vector<CensusLine>& first, const std::vector<CensusLine>& last, double tolerance) {
    return typicalFixedView(last, &CensusLine::fixedViewRatio) <=
           (1 + tolerance) * typicalFixedView(first, &CensusLine::fixedViewRatio);
}

// The names of the GL objects and overlays that grew from `start` to `now`. Two things may come
// once in a flight and stay: the mission's result, one overlay that fades out and is kept until
// the flight ends, and the sheet of a font first drawn late (the result's large letters), which
// stays for the run. Each is counted apart and may add exactly itself; a second result text, a
// new font or anything else is growth.
inline std::vector<std::string> grownCounts(const CensusLine& start, const CensusLine& now) {
    std::vector<std::string> grown;
    if (now.counts[overlays] - now.resultOverlays > start.counts[overlays] - start.resultOverlays)
        grown.push_back(countNames[overlays]);
    if (now.resultOverlays > 1) grown.push_back("the result's overlays");
    if (now.counts[textures] - now.fontSheets > start.counts[textures] - start.fontSheets)
        grown.push_back(countNames[textures]);
    if (now.fonts > start.fonts) grown.push_back("fonts");
    if (now.counts[displayLists] > start.counts[displayLists]) grown.push_back(countNames[displayLists]);
    if (now.counts[buffers] > start.counts[buffers]) grown.push_back(countNames[buffers]);
    return grown;
}

}  // namespace zelmora::testing
