// The census line as the long flights read it back, and their rules on what may grow and on
// what the fixed view may cost.
#include "game/census.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "long/longFlightChecks.h"

namespace zelmora {
namespace {

using testing::CensusLine;

// Every field comes back from the line as it went in: a line the reader no longer matches
// would leave a long flight with nothing to compare.
TEST(CensusLine, TheLongFlightsReadBackEveryField) {
    Census census;
    census.aircraft = 16;
    census.rockets = 2;
    census.bullets = 140;
    census.soundSources = 33;
    census.particles = 1204;
    census.trailRows = 7900;
    census.overlays = 14;
    census.resultOverlays = 1;
    census.textures = 21;
    census.fontSheets = 7;
    census.fonts = 8;
    census.displayLists = 86;
    census.buffers = 240;
    census.glError = 0x0502;
    census.fixedViewMilliseconds = 12.25f;
    census.fixedViewWithTrafficMilliseconds = 17.5f;
    census.firstDrawingMilliseconds = 11.75f;
    census.fixedViewRatio = 1.125f;
    census.heapInUseKiB = 84008;
    census.heapHeldKiB = 87068;
    const std::vector<CensusLine> lines = testing::censusLines("> census\r\n" + censusLine(census) + "\r\n");
    ASSERT_EQ(lines.size(), 1u) << censusLine(census);
    const CensusLine& line = lines.front();
    EXPECT_EQ(line.aircraft, 16);
    EXPECT_EQ(line.rockets, 2);
    EXPECT_EQ(line.bullets, 140);
    EXPECT_EQ(line.counts, (std::vector<double>{33, 1204, 7900, 14, 21, 86, 240}));
    EXPECT_EQ(line.resultOverlays, 1);
    EXPECT_EQ(line.fontSheets, 7);
    EXPECT_EQ(line.fonts, 8);
    EXPECT_EQ(line.glError, "0x0502");
    EXPECT_DOUBLE_EQ(line.fixedViewMs, 12.25);
    EXPECT_DOUBLE_EQ(line.fixedViewWithTrafficMs, 17.5);
    EXPECT_DOUBLE_EQ(line.firstDrawingMs, 11.75);
    EXPECT_DOUBLE_EQ(line.fixedViewRatio, 1.125);
    EXPECT_EQ(line.heapInUseKiB, 84008);
    EXPECT_EQ(line.heapHeldKiB, 87068);
    EXPECT_FALSE(testing::isErrorLine(censusLine(Census{}))) << "no GL error pending is no fault";
    EXPECT_TRUE(testing::isErrorLine(censusLine(census)));
}

// A census of a flight: overlays, of them the result's; textures, of them font sheets; the
// fonts; display lists; buffers.
CensusLine flightCensus(double overlays, double result, double textures, double sheets, double fonts, double lists,
                        double buffers = 240) {
    CensusLine line;
    line.counts = {30, 500, 7000, overlays, textures, lists, buffers};
    line.resultOverlays = result;
    line.fontSheets = sheets;
    line.fonts = fonts;
    return line;
}

TEST(CensusLine, AFlightMayAddItsResultAndTheSheetOfItsLettersAndNothingElse) {
    const CensusLine start = flightCensus(12, 0, 19, 6, 8, 86);
    struct Case {
        const char* what;
        CensusLine now;
        std::vector<std::string> grown;
    };
    const Case cases[] = {
        {"as it was", flightCensus(12, 0, 19, 6, 8, 86), {}},
        {"fewer of everything", flightCensus(10, 0, 17, 6, 8, 80), {}},
        {"the result and its letters' sheet", flightCensus(13, 1, 20, 7, 8, 86), {}},
        {"the result drawn in letters already up", flightCensus(13, 1, 19, 6, 8, 86), {}},
        {"an overlay beside the result", flightCensus(14, 1, 20, 7, 8, 86), {"overlays"}},
        {"an overlay without a result", flightCensus(13, 0, 19, 6, 8, 86), {"overlays"}},
        {"a result of two overlays", flightCensus(14, 2, 19, 6, 8, 86), {"the result's overlays"}},
        {"a texture beside the sheet", flightCensus(13, 1, 21, 7, 8, 86), {"textures"}},
        {"a texture without a sheet", flightCensus(12, 0, 20, 6, 8, 86), {"textures"}},
        {"a font made in flight", flightCensus(12, 0, 20, 7, 9, 86), {"fonts"}},
        {"a display list", flightCensus(12, 0, 19, 6, 8, 87), {"display lists"}},
        {"a buffer", flightCensus(12, 0, 19, 6, 8, 86, 241), {"buffers"}},
    };
    for (const Case& c : cases) EXPECT_EQ(testing::grownCounts(start, c.now), c.grown) << c.what;
    // A result already shown at the start may stay; a second one may not come.
    const CensusLine won = flightCensus(13, 1, 20, 7, 8, 86);
    EXPECT_EQ(testing::grownCounts(won, flightCensus(13, 1, 20, 7, 8, 86)), std::vector<std::string>{});
    EXPECT_EQ(testing::grownCounts(won, flightCensus(14, 2, 20, 7, 8, 86)), std::vector<std::string>{"the result's overlays"});
}

// Censuses whose fixed view of the world cost these times its replayed first drawing.
std::vector<CensusLine> viewRatios(const std::vector<double>& ratios) {
    std::vector<CensusLine> lines;
    for (double ratio : ratios) {
        CensusLine line;
        line.fixedViewRatio = ratio;
        lines.push_back(line);
    }
    return lines;
}

std::vector<double> scaled(std::vector<double> ratios, double by) {
    for (double& ratio : ratios) ratio *= by;
    return ratios;
}

// The end of a flight against its first minute, each census's view weighed against the same
// replayed drawing.
TEST(CensusLine, TheFixedViewMayCostTenPercentMoreAtTheEndAgainstItsFirstDrawing) {
    const std::vector<double> first = {1.046, 1.052, 0.951, 1.049, 1.061};
    struct Case {
        const char* what;
        std::vector<double> last;
        bool held;
    };
    const Case cases[] = {
        {"as at the start", first, true},
        {"one lucky census at the start, no trend", {1.055, 1.047, 1.050, 1.058, 1.044}, true},
        {"one slow census at the end", {1.046, 1.052, 1.4, 1.049, 1.061}, true},
        {"faster at the end", scaled(first, 0.8), true},
        {"every census 9 % slower", scaled(first, 1.09), true},
        {"every census 11 % slower", scaled(first, 1.11), false},
        {"every census a quarter slower", scaled(first, 1.25), false},
        {"two lucky censuses at the end hide no growth", {0.95, 0.96, 1.2, 1.21, 1.23}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(testing::fixedViewHeld(viewRatios(first), viewRatios(c.last), 0.10), c.held) << c.what;
}

}  // namespace
}  // namespace zelmora
