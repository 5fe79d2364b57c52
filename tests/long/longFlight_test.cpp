// Long flights of the real game as a player meets it: the binary started on an X server of its
// own at 1280 by 800, a flight chosen with the mouse (the free flight on the title screen, a
// mission on the map, its briefing written to its end), a battle of sixteen fighters joined by
// the player's aircraft (flown by its own computer pilot) beside what the flight brings, then
// ten minutes of the game at wall-clock speed with every pass of the view drawn.
// Through the flight the game's resident memory is read from /proc, and the console's census
// counts what the level holds (sound sources, particles, trail rows, overlays, GL textures and
// display lists, pending GL errors, the allocator's heap, and the processor time of one fixed
// view drawn again and again, of the world alone and with what flies in it, each frame beside
// the level's first drawing of the world replayed). After the first minute nothing may grow (a
// mission's result, shown once, is counted apart), the fixed view of the world costs at the end
// at most 10 % more against the replay than at the start, no GL error may be pending,
// and the log must hold no error line; back on the title screen after the flight, the counts of
// what comes and goes are what they were before it. The figures, the game's log and a
// screenshot of the battle are kept in the run directory (long_<flight>.txt, .log, .png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/utils.h"
#include "game/missionStates.h"
#include "game/playThrough.h"
#include "game/screenButtons.h"
#include "long/longFlightChecks.h"
#include "support/gameProcess.h"
#include "support/privateDisplay.h"
#include "support/testing.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

constexpr int width = 1280;
constexpr int height = 800;
constexpr auto flightTime = 600s;
constexpr auto settleTime = 60s;
constexpr auto memoryInterval = 10s;
constexpr auto censusInterval = 60s;
// Censuses taken together at each end of what is compared (typicalFixedView).
constexpr int censusesAtEachEnd = 5;
// Allocator slack: freed blocks are kept for reuse rather than given back at once.
constexpr double memorySlackMiB = 8;
constexpr double fixedViewTolerance = 0.10;

// Run by the flight's script right after it has put the player in an aircraft, which is then
// the current one: eight of the cool side (the player's first) from the east, eight raiders from
// the west, 3 km apart at 1200 m over the big island, every pilot told to attack.
constexpr const char* battleSet = "# Every fighter has its orders.";
std::string battleScript() {
    std::string text = "# Sixteen fighters meet over the island chain.\n";
    const char* types[2][2] = {{"meteor", "vampire"}, {"sukhoi", "yak"}};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 8; ++i) {
            // The first of the cool side is the player's own, already in the world.
            if (side > 0 || i > 0) text += std::string("spawn ") + types[side][i % 2] + "\nfaction " + std::to_string(side + 1) + "\n";
            const int x = side == 0 ? 1500 : -1500;
            text += "position (" + std::to_string(x) + " " + std::to_string(1200 + 10 * (i % 3)) + " " +
                    std::to_string(60 * (i - 4)) + ")\n";
            text += side == 0 ? "direction (-1 0 0)\n" : "direction (1 0 0)\n";
            text += "speed 180\npower 0.85\nattack_planes\n";
        }
    }
    return text + battleSet + "\n";
}

// The flight's script with the battle run straight after its "inhabit".
std::string withBattle(const std::string& script) {
    std::string text;
    bool placed = false;
    for (const std::string& line : splitTextLines(script)) {
        text += line + "\n";
        if (!placed && line == "inhabit") {
            text += "run long_battle\n";
            placed = true;
        }
    }
    EXPECT_TRUE(placed) << "the flight's script puts the player in no aircraft";
    return text;
}

struct Flight {
    std::string name;
    // The buttons clicked from the title screen, in order, for a flight off the title screen.
    std::vector<std::string> menuPath;
    // The mission picked on the map, for a mission's flight.
    std::string mission;
    // The script the flight runs, as the log names it.
    std::string script;
};

std::string printName(const ::testing::TestParamInfo<Flight>& info) { return info.param.name; }
void PrintTo(const Flight& flight, std::ostream* out) { *out << flight.name; }

using testing::CensusLine;
using testing::censusLines;
using testing::countNames;
using testing::fixedViewHeld;
using testing::grownCounts;
using testing::isErrorLine;
using testing::typicalFixedView;

// Censuses a few seconds of the game apart. A census draws the fixed view for seconds within
// one frame, and the keys of the next one would wait for that frame's end and run it in the
// frame after: each waits for the one before to be logged, then lets the game fly on.
void takeCensuses(const testing::TempDir& dir, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t before = testing::countOf(dir.read("log.txt"), "Census: ");
        testing::typeAtConsole({"census"});
        ASSERT_TRUE(testing::waitUntil([&] { return testing::countOf(dir.read("log.txt"), "Census: ") > before; }, 60s))
            << "no census logged";
        std::this_thread::sleep_for(2s);
    }
}

class LongFlight : public ::testing::TestWithParam<Flight> {};

TEST_P(LongFlight, TenMinutesWithoutGrowth) {
    const Flight& flight = GetParam();

    testing::PrivateDisplay display;
    testing::ScopedEnvironment onDisplay("DISPLAY", display.name);
    testing::TempDir dir;
    dir.write("settings.txt", "resolution " + std::to_string(width) + " " + std::to_string(height) + " window\n");
    // The game's own scripts beside the battle's.
    std::filesystem::create_directory(dir.path() / "scripts");
    for (const auto& entry : std::filesystem::directory_iterator(testing::runDir() / "scripts"))
        std::filesystem::create_symlink(entry.path(), dir.path() / "scripts" / entry.path().filename());
    dir.write("scripts/long_battle.txt", battleScript());
    const std::string script = "scripts/" + flight.script + ".txt";
    const std::string flown = withBattle(dir.read(script));
    std::filesystem::remove(dir.path() / script);
    dir.write(script, flown);

    // No sound device, as every test of the game has it, whoever runs this one.
    const testing::Environment silent = {{"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}};
    // The way to the flight and back, on a loaded machine, besides the flight itself.
    testing::GameProcess game(dir, silent, int(std::chrono::duration_cast<std::chrono::seconds>(flightTime + 300s).count()));
    ASSERT_TRUE(game.waitForFrameLoop()) << dir.read("stderr.txt");
    // The title screen before the flight, to compare with the title screen after it.
    takeCensuses(dir, censusesAtEachEnd);
    if (flight.mission.empty()) {
        testing::ButtonPlaces places(width, height);
        for (const std::string& item : flight.menuPath) {
            const std::string place = places.centre(item);
            places.follow(item);
            ASSERT_TRUE(testing::waitForGameTime(2));
            testing::clickAt(place);
        }
    } else {
        ASSERT_TRUE(testing::flyMission(dir, testing::missionWay(width, height), flight.mission)) << dir.read("log.txt");
    }
    // A level's loading takes long on a loaded machine.
    ASSERT_TRUE(testing::waitForLogAfter(dir, "Running script " + flight.script + "\r\n", "", 0, 120s)) << dir.read("log.txt");
    ASSERT_TRUE(testing::waitForLogAfter(dir, std::string("- ") + battleSet + "\r\n", "", 0, 120s)) << dir.read("log.txt");

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    std::vector<std::pair<double, double>> memory;  // seconds into the flight, MiB
    auto sampleMemory = [&] {
        memory.push_back({std::chrono::duration<double>(elapsed()).count(), game.residentMiB()});
    };
    // A census inside the first minute: its fixed view is a picture the flight has not shown,
    // whose first draw makes the renderer build what it needs for it, once; and it records the
    // drawing that every later census replays.
    std::this_thread::sleep_for(settleTime / 2);
    takeCensuses(dir, 1);
    std::this_thread::sleep_until(start + settleTime);
    sampleMemory();
    const std::string shot = (testing::runDir() / ("long_" + flight.name + ".png")).string();
    EXPECT_EQ(std::system(("import -window root " + shot).c_str()), 0);
    takeCensuses(dir, censusesAtEachEnd);
    auto nextCensus = settleTime + censusInterval;
    while (elapsed() < flightTime - 20s) {
        std::this_thread::sleep_for(memoryInterval);
        sampleMemory();
        ASSERT_GT(memory.back().second, 0) << "the game ended early\n" << dir.read("log.txt");
        if (elapsed() >= nextCensus) {
            takeCensuses(dir, 1);
            nextCensus += censusInterval;
        }
    }
    takeCensuses(dir, censusesAtEachEnd);
    sampleMemory();
    // Back to the title: Escape pauses, leaves the flight, and leaves a mission's debriefing;
    // each step may take a while on a loaded machine.
    const std::string intro = "Running script intro\r\n";
    const size_t titles = testing::countOf(dir.read("log.txt"), intro);
    bool back = false;
    for (int i = 0; i < 4 && !back; ++i) {
        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        back = testing::waitUntil([&] { return testing::countOf(dir.read("log.txt"), intro) > titles; }, 15s);
    }
    ASSERT_TRUE(back) << dir.read("log.txt");
    std::this_thread::sleep_for(5s);
    takeCensuses(dir, censusesAtEachEnd);
    testing::typeAtConsole({"quit"});
    EXPECT_EQ(game.waitForExit(), 0) << dir.read("stderr.txt");

    const std::string log = dir.read("log.txt");
    std::ofstream(testing::runDir() / ("long_" + flight.name + ".log")) << log;
    const size_t flightStart = log.find("Running script " + flight.script + "\r\n");
    const size_t flightEnd = log.rfind(intro);
    ASSERT_LT(flightStart, flightEnd);
    const std::vector<CensusLine> titleBefore = censusLines(log.substr(0, flightStart));
    std::vector<CensusLine> lines = censusLines(log.substr(flightStart, flightEnd - flightStart));
    ASSERT_FALSE(lines.empty()) << log;
    const CensusLine firstMinute = lines.front();
    lines.erase(lines.begin());
    const std::vector<CensusLine> titleAfter = censusLines(log.substr(flightEnd));
    ASSERT_EQ(titleBefore.size(), size_t(censusesAtEachEnd));
    ASSERT_EQ(titleAfter.size(), size_t(censusesAtEachEnd));
    ASSERT_GE(lines.size(), size_t(2 * censusesAtEachEnd)) << log;
    const std::vector<CensusLine> first(lines.begin(), lines.begin() + censusesAtEachEnd),
        last(lines.end() - censusesAtEachEnd, lines.end());

    std::ostringstream figures;
    figures << flight.name << ": resident memory " << memory.front().second << " MiB after the first minute, "
            << std::max_element(memory.begin(), memory.end(), [](auto& a, auto& b) { return a.second < b.second; })->second
            << " MiB at most, " << memory.back().second << " MiB at the end\n";
    figures << "  resident memory every " << memoryInterval.count() << " s (MiB):";
    for (const auto& [seconds, mib] : memory) figures << " " << mib;
    figures << "\n";
    for (size_t i = 0; i < std::size(countNames); ++i)
        figures << "  " << countNames[i] << ": " << first[0].counts[i] << " after the first minute, "
                << last.back().counts[i] << " at the end\n";
    auto listCensuses = [&](const char* heading, const std::vector<CensusLine>& censuses) {
        figures << "  " << heading << " (aircraft, rockets, bullets, the counts above, of them the result's overlays, font sheets "
                   "and fonts, fixed view ms alone / with what flies / as first drawn, alone against that, heap in use / held "
                   "MiB):\n";
        for (const CensusLine& line : censuses) {
            figures << "   " << line.aircraft << " " << line.rockets << " " << line.bullets;
            for (double count : line.counts) figures << " " << count;
            figures << "  " << line.resultOverlays << " " << line.fontSheets << " " << line.fonts;
            figures << "  " << line.fixedViewMs << " / " << line.fixedViewWithTrafficMs << " / " << line.firstDrawingMs << "  "
                    << line.fixedViewRatio << "  " << line.heapInUseKiB / 1024 << " / " << line.heapHeldKiB / 1024;
            figures << "\n";
        }
    };
    listCensuses("the title before the flight", titleBefore);
    listCensuses("the census inside the first minute", {firstMinute});
    listCensuses("every census of the flight after it", lines);
    listCensuses("the title after the flight", titleAfter);
    figures << "  fixed view of the world: " << typicalFixedView(first) << " ms after the first minute, "
            << typicalFixedView(last) << " ms at the end; with what flies in it: "
            << typicalFixedView(first, &CensusLine::fixedViewWithTrafficMs) << " ms, "
            << typicalFixedView(last, &CensusLine::fixedViewWithTrafficMs) << " ms; as first drawn, "
            << typicalFixedView(first, &CensusLine::firstDrawingMs) << " ms, " << typicalFixedView(last, &CensusLine::firstDrawingMs)
            << " ms; alone against that, " << typicalFixedView(first, &CensusLine::fixedViewRatio) << " after the first minute, "
            << typicalFixedView(last, &CensusLine::fixedViewRatio) << " at the end; on the title, " << typicalFixedView(titleBefore)
            << " ms before the flight and " << typicalFixedView(titleAfter) << " ms after it\n";
    std::cout << figures.str();
    std::ofstream(testing::runDir() / ("long_" + flight.name + ".txt")) << figures.str();

    for (const auto& [seconds, mib] : memory)
        EXPECT_LE(mib, memory.front().second + memorySlackMiB) << seconds << " s into the flight";
    // The GL objects and the overlays stay as they were through the flight, but for a mission's
    // result and the sheet of its letters, each counted apart (grownCounts); and the trail rows
    // (a row for each aircraft's trail) never rise above what the battle's first half reached.
    const size_t firstHalf = std::max<size_t>(3, lines.size() / 2);
    for (const CensusLine& line : lines) {
        EXPECT_EQ(line.glError, "none");
        EXPECT_EQ(grownCounts(first[0], line), std::vector<std::string>{});
    }
    double mostRows = 0;
    for (size_t n = 0; n < firstHalf; ++n) mostRows = std::max(mostRows, lines[n].counts[2]);
    EXPECT_LE(last.back().counts[2], mostRows) << countNames[2];
    // Sounds and particles come and go with the fighting (a damaged aircraft that smokes for the
    // rest of the flight fills a thousand slots of the pool), so they are counted where nothing
    // fights: back on the title screen, with its fly-by as before, everything the flight made has
    // gone with it.
    for (size_t i : {0, 1, 2, 3})
        EXPECT_EQ(titleAfter.back().counts[i], titleBefore.back().counts[i]) << countNames[i] << " on the title";
    // The same picture of the world costs at the end at most 10 % more than after the first
    // minute: slower is what a flight that gathers work would be, while faster is no fault. Each
    // census weighs it against the level's first drawing of the world, replayed frame about
    // frame with it (fixedViewHeld): the software renderer's processor time moves with the
    // machine's load (41.6 to 51.8 ms of the same picture within one flight), alike for both.
    // What flies through it changes with the fighting, and is only reported.
    EXPECT_TRUE(fixedViewHeld(first, last, fixedViewTolerance))
        << "the fixed view against its first drawing: " << typicalFixedView(first, &CensusLine::fixedViewRatio)
        << " after the first minute, " << typicalFixedView(last, &CensusLine::fixedViewRatio) << " at the end";

    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_FALSE(isErrorLine(line)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Flights, LongFlight,
                         ::testing::Values(Flight{"FreeFlight", {"Free flight", "Meteor"}, "", "Meteorflight"},
                                           Flight{"TargetPractise", {}, "practise", "targetpractise"},
                                           Flight{"Patrol", {}, "patrol", "patrol"},
                                           Flight{"ConvoyDefense", {}, "defend", "convoy_defense"},
                                           Flight{"Escort", {}, "escort", "escort"}),
                         printName);

// The rule for the log's error lines, on lines a flight prints.
TEST(LongFlightLog, ErrorLinesAreThoseThatReportAFault) {
    const std::pair<const char*, bool> cases[] = {
        {"Running script Meteorflight", false},
        {"- # an error in a comment is the script's own text", false},
        {"WARNING: cannot find the OpenALsoft device (DirectSound Software)", false},
        {"WARNING: will try the default device; it may not work well", false},
        {"WARNING: no sound device", true},
        {"Error, could not find script scripts/x.txt", true},
        {"Could not load sound file sound/x.wav", true},
        {"No aircraft to apply the command to", true},
        {"MISSION FAILED", false},
        {"MISSION FAILED to load", true},
        {"Mesh x loaded, with nan triangles", true},
        {"Census: aircraft 16, rockets 0, bullets 120, sound sources 3, particles 0, trail rows 12, overlays 9 (result 0), textures 30 (font sheets 6 of 8), display lists 80, buffers 120, GL error none, fixed view 9.10 ms, with what flies 12.20 ms, as first drawn 9.00 ms, against it 1.011, heap 9000 KiB in use of 12000 KiB", false},
        {"Census: aircraft 16, rockets 0, bullets 120, sound sources 3, particles 0, trail rows 12, overlays 9 (result 0), textures 30 (font sheets 6 of 8), display lists 80, buffers 120, GL error 0x0502, fixed view 9.10 ms, with what flies 12.20 ms, as first drawn 9.00 ms, against it 1.011, heap 9000 KiB in use of 12000 KiB", true},
    };
    for (auto [line, error] : cases) EXPECT_EQ(isErrorLine(line), error) << line;
}

}  // namespace
}  // namespace zelmora
