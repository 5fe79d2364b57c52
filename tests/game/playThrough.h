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
// after half a second, each next one after the wait of the one before), for the waits of its
// elements in order.
inline float boardWriting(const std::vector<float>& waits) {
    float writing = 0.5f;
    for (size_t i = 0; i + 1 < waits.size(); ++i) writing += waits[i];
    return writing;
}

inline float briefingWriting(const Mission& mission) {
    std::vector<float> waits;
    for (const ChalkElement& element : mission.createBriefing().elements) waits.push_back(element.seconds);
    return boardWriting(waits);
}

// The shortest debriefing: its status and both sides' headings with no losses under them.
inline float debriefingWriting() {
    std::vector<float> waits;
    for (const ChalkLine& line : statusLines("success")) waits.push_back(line.seconds);
    for (const ChalkLine& line : lossesText({})) waits.push_back(line.seconds);
    return boardWriting(waits);
}

// How a wait on the game's own time ended.
enum class GameTimeWait { done, timePassed, stoodStill };

// Watches the game run on a screen that moves (the title and the map, with the fly-by behind
// them; a flight) until `done` holds, or until it has run at least `seconds` of its own time:
// that long on the wall clock, and a changed picture for every longest step a frame can take,
// however slowly the frames come (a loaded machine, the checked build). Ends too when the
// picture stood still for `limit`. Without `done` it waits for the time alone.
inline GameTimeWait watchGameTime(float seconds, const std::function<bool()>& done, std::chrono::seconds limit) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(int(1000 * seconds));
    const int changes = int(std::ceil(seconds / maxFrameTime));
    std::string last = screenDigest();
    auto stillSince = clock::now();
    for (int seen = 0;;) {
        if (done && done()) return GameTimeWait::done;
        const auto now = clock::now();
        if (seen >= changes && !done) {
            std::this_thread::sleep_until(end);
            return GameTimeWait::timePassed;
        }
        if (seen >= changes && now >= end) return GameTimeWait::timePassed;
        if (now - stillSince >= limit) return GameTimeWait::stoodStill;
        std::string digest = screenDigest();
        if (digest != last) {
            last = std::move(digest);
            stillSince = now;
            ++seen;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Waits until the game has run at least `seconds` of its own time (watchGameTime). False when
// the picture stood still for `limit`.
inline bool waitForGameTime(float seconds, std::chrono::seconds limit = std::chrono::seconds(60)) {
    return watchGameTime(seconds, {}, limit) == GameTimeWait::timePassed;
}

// Waits until `done` holds, for at most `seconds` of the game's own time (watchGameTime), so
// that what the game does in its own time gets that time however slowly the frames come; the
// failure says which limit ran out.
inline ::testing::AssertionResult waitInGameTime(const std::function<bool()>& done, float seconds,
                                                 std::chrono::seconds limit = std::chrono::seconds(60)) {
    switch (watchGameTime(seconds, done, limit)) {
    case GameTimeWait::done:
        return ::testing::AssertionSuccess();
    case GameTimeWait::timePassed:
        return ::testing::AssertionFailure() << "not within " << seconds << " s of the game's time";
    case GameTimeWait::stoodStill:
        break;
    }
    return ::testing::AssertionFailure() << "the picture stood still for " << limit.count() << " s";
}

// Waits until the log holds `text` after its `from`-th `after` (from the start with `from`
// 0), at most `limit`; the failure says what was awaited.
inline ::testing::AssertionResult waitForLogAfter(const TempDir& dir, const std::string& text, const std::string& after,
                                                  size_t from, std::chrono::seconds limit) {
    auto logged = [&] {
        const std::string log = dir.read("log.txt");
        size_t at = 0;
        for (size_t n = 0; n < from; ++n, ++at)
            if ((at = log.find(after, at)) == std::string::npos) return false;
        return log.find(text, at) != std::string::npos;
    };
    if (waitUntil(logged, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" was not in the log " << limit.count() << " s on"
                                         << (from ? " after \"" + after + "\" number " + std::to_string(from) : "");
}

// A board (briefing or debriefing) that a level clear brought on: after the clear that makes
// `clears` of them in the log, waits until the board says it is written whole. The board writes
// in game time, which runs slower than the wall clock when frames take longer than the game's
// longest step: the limit allows for frames of three seconds, and a game that hangs still fails.
inline ::testing::AssertionResult waitForBoard(const TempDir& dir, size_t clears, float writing) {
    const std::string clear = "Clearing level...";
    if (!waitUntil([&] { return countOf(dir.read("log.txt"), clear) >= clears; }, std::chrono::seconds(120)))
        return ::testing::AssertionFailure() << "no level clear number " << clears << " for the board within 120 s";
    const auto limit = std::chrono::seconds(60 + int(30 * writing));
    return waitForLogAfter(dir, std::string(boardWritten) + "\r\n", clear, clears, limit);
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

// From the title screen (the game's frame loop running) to the mission's flight: success once
// the log says the flight's script runs, or what was awaited in vain. `atMap` and `atBriefing`
// run when the map shows the mission and when its board is written (a screenshot, say).
inline ::testing::AssertionResult flyMission(const TempDir& dir, const MissionWay& way, const std::string& mission,
                       const std::function<void()>& atMap = {}, const std::function<void()>& atBriefing = {}) {
    const size_t clears = countOf(dir.read("log.txt"), "Clearing level...");
    // Each screen fades in before its buttons take a click.
    if (!waitForGameTime(2)) return ::testing::AssertionFailure() << "the title screen stood still";
    clickAt(way.missions);
    if (!waitForGameTime(1)) return ::testing::AssertionFailure() << "the map stood still";
    for (int i = 0; i < mapIndex(mission); ++i) clickAt(way.next);
    if (atMap) atMap();
    clickAt(way.startMap);
    const Mission* chosen = findMission(mission);
    if (!chosen) return ::testing::AssertionFailure() << "no mission " << mission;
    if (::testing::AssertionResult written = waitForBoard(dir, clears + 1, briefingWriting(*chosen)); !written)
        return written << " (the briefing of " << mission << ")";
    if (atBriefing) atBriefing();
    clickAt(way.startBriefing);
    return waitForLogAfter(dir, "Running script " + chosen->script + "\r\n", "Clearing level...", clears + 1,
                           std::chrono::seconds(120));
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
    // Frames that have read the key, without the console, before whatever the test does next.
    waitForFrames(3, std::chrono::milliseconds(800));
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
