// The way a player goes from the title screen to a mission's flight in the real game binary,
// clicked on the test display: the map, the mission picked with "Next", "Start mission", the
// briefing written to its end, and its own "Start mission". Every step waits for what the game
// shows or writes to its log, never for a fixed time, so that a loaded machine only slows it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/briefingStates.h"
#include "game/main.h"
#include "game/missions.h"
#include "screenButtons.h"
#include "support/gameProcess.h"
#include "support/testing.h"

namespace zelmora::testing {

inline size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Game seconds from a board's first update until its last element is written (the first comes
// after half a second, each next one after the wait of the one before), and the longest of
// those waits, for the waits of its elements in order.
struct BoardTiming {
    float writing = 0.5f;
    float longestWait = 0.5f;
};

inline BoardTiming boardTiming(const std::vector<float>& waits) {
    BoardTiming timing;
    for (size_t i = 0; i + 1 < waits.size(); ++i) {
        timing.writing += waits[i];
        timing.longestWait = std::max(timing.longestWait, waits[i]);
    }
    return timing;
}

inline BoardTiming briefingTiming(const Mission& mission) {
    std::vector<float> waits;
    for (const ChalkElement& element : mission.createBriefing().elements) waits.push_back(element.seconds);
    return boardTiming(waits);
}

// The shortest debriefing: its status and both sides' headings with no losses under them.
inline BoardTiming debriefingTiming() {
    std::vector<float> waits;
    for (const ChalkLine& line : statusLines("success")) waits.push_back(line.seconds);
    for (const ChalkLine& line : lossesText({})) waits.push_back(line.seconds);
    return boardTiming(waits);
}

// Waits until the test display's picture has not changed for `quiet`; false when it still
// changed after `limit`.
inline bool waitForStillScreen(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    std::string last = screenDigest();
    auto stillSince = clock::now();
    while (clock::now() < deadline) {
        if (clock::now() - stillSince >= quiet) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string now = screenDigest();
        if (now != last) {
            last = now;
            stillSince = clock::now();
        }
    }
    return false;
}

// Waits until the game has run at least `seconds` of its own time on a screen that moves (the
// title and the map, with the fly-by behind them): that long on the wall clock, and a changed
// picture for every longest step a frame can take, however slowly the frames come (a loaded
// machine, the checked build). False when the picture stood still for `limit`.
inline bool waitForGameTime(float seconds, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(1000 * seconds));
    const int changes = int(std::ceil(seconds / maxFrameTime));
    std::string last = screenDigest();
    for (int seen = 0; seen < changes;) {
        std::string now;
        if (!waitUntil([&] { return (now = screenDigest()) != last; }, limit)) return false;
        last = now;
        ++seen;
    }
    std::this_thread::sleep_until(end);
    return true;
}

// A board (briefing or debriefing) that a level clear brought on: after the clear that makes
// `clears` of them in the log, waits until the whole board is written. A board writes in game
// time, which runs slower than the wall clock when frames take longer than the game's longest
// step, so the screen must hold still for twice the board's longest wait.
inline bool waitForBoard(const TempDir& dir, size_t clears, const BoardTiming& timing) {
    const auto start = std::chrono::steady_clock::now();
    if (!waitUntil([&] { return countOf(dir.read("log.txt"), "Clearing level...") >= clears; },
                   std::chrono::seconds(30)))
        return false;
    const auto writing = std::chrono::milliseconds(int(1000 * timing.writing));
    std::this_thread::sleep_until(start + writing);
    const auto quiet = std::chrono::milliseconds(int(2000 * timing.longestWait) + 500);
    return waitForStillScreen(quiet, std::chrono::seconds(60));
}

// Where the title, the map and the briefing put the buttons of the way to a mission.
struct MissionWay {
    std::string missions, next, startMap, startBriefing;
};

inline MissionWay missionWay(int width, int height) {
    ButtonPlaces places(width, height);
    MissionWay way;
    way.missions = places.centre("Missions");
    places.follow("Missions");
    way.next = places.centre("Next");
    way.startMap = places.centre("Start mission");
    places.show(std::make_unique<BriefingState>(15, 25, 380, 350));
    way.startBriefing = places.centre("Start mission");
    return way;
}

// The mission's place on the map, counted from the first.
inline int mapIndex(const std::string& mission) {
    registerMissions();
    for (size_t i = 0; i < missionList.size(); ++i)
        if (missionList[i]->name == mission) return int(i);
    ADD_FAILURE() << "no mission " << mission;
    return 0;
}

// From the title screen (the game's frame loop running) to the mission's flight: true once the
// log says the flight's script runs. `atMap` and `atBriefing` run when the map shows the mission
// and when its board is written (a screenshot, say).
inline bool flyMission(const TempDir& dir, const MissionWay& way, const std::string& mission,
                       const std::function<void()>& atMap = {}, const std::function<void()>& atBriefing = {}) {
    const size_t clears = countOf(dir.read("log.txt"), "Clearing level...");
    // Each screen fades in before its buttons take a click.
    if (!waitForGameTime(2)) return false;
    clickAt(way.missions);
    if (!waitForGameTime(1)) return false;
    for (int i = 0; i < mapIndex(mission); ++i) clickAt(way.next);
    if (atMap) atMap();
    clickAt(way.startMap);
    const Mission* chosen = findMission(mission);
    if (!chosen) return false;
    EXPECT_TRUE(waitForBoard(dir, clears + 1, briefingTiming(*chosen)))
        << "the briefing of " << mission << " was not written";
    if (atBriefing) atBriefing();
    clickAt(way.startBriefing);
    const std::string running = "Running script " + chosen->script + "\r\n";
    return waitUntil([&] { return dir.read("log.txt").find(running) != std::string::npos; }, std::chrono::seconds(30));
}

// Lines typed at the console, which the Backquote key opens and closes. The console takes keys
// from the frame that opens it; the pauses only let a slow frame loop keep up.
inline void typeAtConsole(const std::vector<std::string>& lines) {
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const std::string& line : lines) {
        ASSERT_EQ(std::system(("xdotool type --delay 40 '" + line + "'").c_str()), 0);
        ASSERT_EQ(std::system("xdotool key Return"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_EQ(std::system("xdotool key grave"), 0);
    // The console slides away.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
}

// Clicks at the place until `done` holds, at most three times, waiting up to `limit` after each
// click: for a button whose second press changes nothing more (Quit, say), when its first press
// may have come while the screen was still arriving.
inline bool clickUntil(const std::string& place, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        clickAt(place);
        if (waitUntil(done, limit)) return true;
    }
    return false;
}

}  // namespace zelmora::testing
